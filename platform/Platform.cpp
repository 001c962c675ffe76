/*
 * Fills one table with the clock, beep, message box, process exit, clipboard, keyboard layout and
 * sound functions. services() returns a reference to a single table, so an entry replaced there
 * affects later calls through it. realServices() builds a separate table on every call.
 */
#include "Platform.h"

#include "Clipboard.h"
#include "KeyboardLayout.h"
#include "Sound.h"

#include <QApplication>
#include <QDateTime>
#include <QMessageBox>

#include <cstdio>
#include <cstdlib>

namespace platform {

namespace {

UtcTime utcTimeOfDay() {
    // All four fields come from one reading, so they cannot straddle a second or midnight.
    const QTime t = QDateTime::currentDateTimeUtc().time();
    return {t.hour(), t.minute(), t.second(), t.msec()};
}

void messageBox(const QString &text, const QString &caption, MessageIcon icon) {
    // An empty title would be shown as the program's name; a blank one shows as empty.
    QMessageBox box(icon == MessageIcon::Error ? QMessageBox::Critical : QMessageBox::Warning,
                    caption.isEmpty() ? QStringLiteral(" ") : caption, text, QMessageBox::Ok);
    box.exec();
}

void exitProcess(int exitCode) {
    // _Exit runs no atexit handlers or static destructors and need not flush stdio, so buffered
    // output is written first.
    std::fflush(nullptr);
    std::_Exit(exitCode);
}

} // namespace

Services realServices() {
    return Services{
        .utcTimeOfDay = utcTimeOfDay,
        .beep = [] { QApplication::beep(); },
        .messageBox = messageBox,
        .exitProcess = exitProcess,
        .emptyClipboard = emptyClipboards,
        .keyboardLanguage = activeLayoutLanguage,
        .playSound = playClip,
    };
}

Services &services() {
    static Services table = realServices();
    return table;
}

} // namespace platform
