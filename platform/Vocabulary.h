// The words the trainer and its platform services share.
#pragma once

#include <cstdint>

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

} // namespace platform
