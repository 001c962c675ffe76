// Operating-system services the trainer relies on, reached through one replaceable table so that
// tests can put fakes in place of the clock, the beep, message boxes, the end of the process,
// the clipboard, the keyboard layout and sound.
#pragma once

#include "Vocabulary.h"

#include <QString>

#include <cstdint>
#include <functional>

namespace platform {

struct Services {
    std::function<UtcTime()> utcTimeOfDay;
    // Milliseconds of a clock that runs at the pace of real time and is never set: midnight, a
    // clock set by hand, a time zone change or a network time step leave it alone. Its origin
    // means nothing; only differences between two readings do.
    std::function<std::int64_t()> monotonicMs;
    std::function<void()> beep;
    // A modal box with one OK button, owned by no window.
    std::function<void(const QString &text, const QString &caption, MessageIcon icon)> messageBox;
    // Ends the process at once. The real one never returns; a fake may throw.
    std::function<void(int exitCode)> exitProcess;
    // Empties the clipboard (and the primary selection where there is one) and leaves an empty
    // text on it; a clipboard that cannot be taken is left alone.
    std::function<void()> emptyClipboard;
    // Language of the active keyboard layout as a Windows language identifier, 0 when unknown.
    std::function<std::uint16_t()> keyboardLanguage;
    // Starting a clip stops the one playing; a synchronous play returns when the clip has ended.
    std::function<void(SoundClip clip, bool synchronous)> playSound;
};

// The services that need no window system: the clock and the end of the process are the real
// ones; a box is a line on standard error, and the rest are silent.
Services coreServices();

// The table in force: the core services until the window's application installs the real ones.
Services &services();

} // namespace platform
