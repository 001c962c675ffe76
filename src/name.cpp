#include "name.h"

#include "Fonts.h"
#include "KeyEdit.h"
#include "Placement.h"
#include "ReShow.h"
#include "Services.h"

#include "ui_name.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QWindow>

QString UserName;

namespace {
// An Enter this soon after the dialog is up is the second tap of a double Enter that ended the
// run, not an answer to the dialog: it confirms no empty name.
constexpr std::int64_t DoubleTapMs = 500;
// A press this soon after the same key was let go is a repeat of a held key: no finger presses a
// key again so fast.
constexpr std::int64_t RepeatGapMs = 50;
} // namespace

TAboutForm::TAboutForm(QWidget *parent) : QDialog(parent), ui(new Ui::TAboutForm) {
    ui->setupUi(this);
    setFont(pixelFont(QStringLiteral("MS Sans Serif"), 11));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    setFixedSize(size());

    centreOnScreen(this);
    // What a results file keeps of a name.
    ui->Edit1->setMaxLength(int(MaxNameLength));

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

void TAboutForm::showEvent(QShowEvent *event) {
    QDialog::showEvent(event);
    connect(qApp, &QGuiApplication::focusWindowChanged, this, &TAboutForm::noteReady,
            Qt::UniqueConnection);
    noteReady();
}

void TAboutForm::noteReady() {
    // Ready once the window system has given it the keyboard. (An owned window counts as active
    // while its owner has the keyboard: that is not enough.)
    if (!readySince_ && windowHandle() && QGuiApplication::focusWindow() == windowHandle())
        readySince_ = platform::services().monotonicMs();
}

bool TAboutForm::takes(const QKeyEvent &key) {
    noteReady();
    const int k = key.key();
    // A held key repeats; X11 repeats it as a release and a press of one moment, which Qt joins
    // only when it has read both at once. The press is then told by its time stamp, or, where it
    // has none (an accessibility bridge passes key events on as copies without one), by coming
    // right after the release. Its repeats go where its press went.
    const auto released = releasedAt_.constFind(k);
    const bool repeat =
        key.isAutoRepeat() ||
        (released != releasedAt_.cend() &&
         (key.timestamp() != 0 ? released->stamp == key.timestamp()
                               : platform::services().monotonicMs() - released->at < RepeatGapMs));
    if (repeat)
        return readySince_ && taken_.contains(k);
    // Keys typed before the dialog had the keyboard were meant for what was there before it.
    const bool take =
        readySince_ &&
        !(controls::KeyEdit::characterOf(key) == QChar(13) && ui->Edit1->text().isEmpty() &&
          platform::services().monotonicMs() - *readySince_ < DoubleTapMs);
    if (take)
        taken_.insert(k);
    else
        taken_.remove(k);
    return take;
}

bool TAboutForm::eventFilter(QObject *watched, QEvent *event) {
    if (event->type() == QEvent::KeyRelease) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (!key->isAutoRepeat())
            releasedAt_[key->key()] = {key->timestamp(), platform::services().monotonicMs()};
    }
    if (event->type() == QEvent::KeyPress && (watched == ui->Edit1 || watched == ui->ButOk) &&
        !takes(*static_cast<QKeyEvent *>(event)))
        return true;
    if (event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (watched == ui->Edit1) {
            const auto c = controls::KeyEdit::characterOf(*key);
            if (!c && !key->text().isEmpty()) {
                // A key that gives the line no character (an Alt or Meta combination, Ctrl with
                // the keypad) types nothing.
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
            // Enter presses the focused button, as Space does (Qt gives Enter only to a
            // default button).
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
