// Operating-system services the trainer relies on, reached through one replaceable table so that
// tests can put fakes in place of the clock, the beep, message boxes, the end of the process,
// the clipboard, the keyboard layout and sound.
#pragma once

#include <QString>

#include <cstdint>
#include <functional>

namespace platform {

// UTC time of day; the trainer never needs the date.
struct UtcTime {
    int hour = 0;
    int minute = 0;
    int second = 0;
    int millisecond = 0;
};

enum class MessageIcon { Error, Warning };

enum class SoundClip { Finish, NotFinish };

// Windows language identifiers of the layouts the trainer names.
namespace language {
constexpr std::uint16_t EnglishUS = 0x0409;
constexpr std::uint16_t Russian = 0x0419;
constexpr std::uint16_t Ukrainian = 0x0422;
} // namespace language

struct Services {
    std::function<UtcTime()> utcTimeOfDay;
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

// The table in force. Starts with the real services.
Services &services();

// The real services, for a test that wants to put one of them back.
Services realServices();

} // namespace platform
