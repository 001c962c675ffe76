#include "name.h"

#include "Fonts.h"
#include "KeyEdit.h"
#include "Placement.h"

#include "ui_name.h"

#include <QKeyEvent>

QString UserName;

TAboutForm::TAboutForm(QWidget *parent) : QDialog(parent), ui(new Ui::TAboutForm) {
    ui->setupUi(this);
    setFont(pixelFont(QStringLiteral("MS Sans Serif"), 11));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    setFixedSize(size());

    centreOnScreen(this);

    // A screen reader names the field by its caption.
    ui->StaticText1->setBuddy(ui->Edit1);
    ui->Edit1->setAccessibleName(ui->StaticText1->text());

    connect(ui->ButOk, &QPushButton::clicked, this, &TAboutForm::ButOkClick);
    ui->Edit1->installEventFilter(this);
    ui->ButOk->installEventFilter(this);
    ui->Edit1->setFocus();
}

TAboutForm::~TAboutForm() {
    delete ui;
}

void TAboutForm::ButOkClick() {
    UserName = ui->Edit1->text();
    accept();
}

void TAboutForm::Edit1KeyPress(QChar Key) {
    if (Key == QChar(13))
        ButOkClick();
}

bool TAboutForm::eventFilter(QObject *watched, QEvent *event) {
    if (event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (watched == ui->Edit1) {
            const auto c = controls::KeyEdit::characterOf(*key);
            if (!c && !key->text().isEmpty()) {
                // A key that gives a Windows edit no character (an Alt or Meta combination, Ctrl
                // with the keypad) types nothing.
                const auto bare = controls::KeyEdit::withoutText(*key);
                QCoreApplication::sendEvent(ui->Edit1, bare.get());
                event->setAccepted(bare->isAccepted());
                return true;
            }
            if (c)
                Edit1KeyPress(*c);
            // The field still gets the key.
            return false;
        }
        if (watched == ui->ButOk && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)) {
            // A button that is not a default one ignores Enter; a focused Windows button does not.
            ui->ButOk->click();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TAboutForm::keyPressEvent(QKeyEvent *event) {
    // There is no cancel: Escape must not reject the dialog.
    if (event->matches(QKeySequence::Cancel)) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}
