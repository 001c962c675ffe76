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

private:
    Ui::TAboutForm *ui;
};
