#include "RealServices.h"

#include "Clipboard.h"
#include "KeyboardLayout.h"
#include "Sound.h"

#include <QApplication>
#include <QMessageBox>

namespace platform {

namespace {

void messageBox(const QString &text, const QString &caption, MessageIcon icon) {
    // An empty title would be shown as the program's name; a blank one shows as empty.
    QMessageBox box(icon == MessageIcon::Error ? QMessageBox::Critical : QMessageBox::Warning,
                    caption.isEmpty() ? QStringLiteral(" ") : caption, text, QMessageBox::Ok);
    box.exec();
}

} // namespace

Services realServices() {
    Services real = coreServices();
    real.beep = [] { QApplication::beep(); };
    real.messageBox = messageBox;
    real.emptyClipboard = emptyClipboards;
    real.keyboardLanguage = activeLayoutLanguage;
    real.playSound = playClip;
    // A quiet room: the menu entry's launcher passes its sound setting on in LORVIN_SOUND.
    if (qEnvironmentVariable("LORVIN_SOUND") == u"quiet") {
        real.beep = [] {};
        real.playSound = [](SoundClip, bool) {};
    }
    return real;
}

void installRealServices() {
    services() = realServices();
}

} // namespace platform
