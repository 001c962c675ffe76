// The dialog that asks for the player's name.
#pragma once

#include <QDialog>
#include <QHash>
#include <QSet>
#include <QString>

#include <cstdint>
#include <optional>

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
    void showEvent(QShowEvent *event) override;

private:
    // Whether the dialog takes the key: not one pressed before it had the keyboard, nor the
    // repeats of a key held down since then, nor the second Enter of a double tap.
    bool takes(const QKeyEvent &key);
    // Notes the moment the dialog first has the keyboard.
    void noteReady();

    Ui::TAboutForm *ui;
    // The monotonic clock when the dialog first had the keyboard.
    std::optional<std::int64_t> readySince_;
    // Keys whose last press the dialog took, and when each key was last let go: the event's time
    // stamp and the monotonic clock.
    struct Release {
        quint64 stamp = 0;
        std::int64_t at = 0;
    };
    QSet<int> taken_;
    QHash<int, Release> releasedAt_;
};
