/*
 * Provides a services table that works without a window system, and holds the table in force.
 * services() starts from coreServices() on its first call and returns the same object by reference
 * afterwards, so assigning to it replaces the services for later callers.
 */
#include "Services.h"

#include <QDateTime>

#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace platform {

namespace {

UtcTime utcTimeOfDay() {
    const QTime t = QDateTime::currentDateTimeUtc().time();
    return {t.hour(), t.minute(), t.second(), t.msec()};
}

std::int64_t monotonicMs() {
    using namespace std::chrono;
    // The cast drops fractions: 1999 microseconds become 1 millisecond.
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

} // namespace

Services coreServices() {
    return Services{
        .utcTimeOfDay = utcTimeOfDay,
        .monotonicMs = monotonicMs,
        .beep = [] {},
        .messageBox =
            [](const QString &text, const QString &caption, MessageIcon) {
                std::fprintf(stderr, "%s: %s\n", qUtf8Printable(caption), qUtf8Printable(text));
            },
        .exitProcess =
            [](int exitCode) {
                std::fflush(nullptr);
                // Static destructors and atexit handlers are skipped, hence the flush before it.
                std::_Exit(exitCode);
            },
        .emptyClipboard = [] {},
        .keyboardLanguage = [] { return std::uint16_t(0); },
        .playSound = [](SoundClip, bool) {},
    };
}

Services &services() {
    static Services table = coreServices();
    return table;
}

} // namespace platform
