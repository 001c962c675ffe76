// The dialog that asks for the player's name.
#pragma once

#include <QDialog>
#include <QString>

// The name last confirmed in the dialog; empty at start.
extern QString UserName;

namespace Ui {
class TAboutForm;
}

class TAboutForm : public QDialog {
    Q_OBJECT
public:
    explicit TAboutForm(QWidget *parent = nullptr);
    ~TAboutForm() override;

    // Takes the name and closes the dialog.
    void ButOkClick();
    // Sees each character before Edit1 gets it; Enter confirms.
    void Edit1KeyPress(QChar Key);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    Ui::TAboutForm *ui;
};
