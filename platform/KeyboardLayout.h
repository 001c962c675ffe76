// Language of the desktop's active keyboard layout.
#pragma once

#include <cstdint>
#include <string_view>

namespace platform {

// A Windows language identifier (0x0409, 0x0419, 0x0422, ...) for the active layout,
// or 0 when it cannot be told (no X11 display, unknown layout). GUI thread only.
std::uint16_t activeLayoutLanguage();

// The language of keyboard group `group` (0-based) in an XKB symbols name such as
// "pc+us+ru:2+ua:3+inet(evdev)": the layouts "us", "ru" and "ua" (any variant) give
// 0x0409, 0x0419 and 0x0422, anything else 0.
std::uint16_t layoutLanguageInSymbols(std::string_view symbols, int group);

// The language of a keyboard group by its XKB name, as xkeyboard-config names its layouts:
// "English (US)" and its variants ("English (US, intl., with dead keys)"), "Russian" and
// "Ukrainian" and theirs ("Ukrainian (WinKeys)") give 0x0409, 0x0419 and 0x0422, anything else 0.
std::uint16_t layoutLanguageOfGroupName(std::string_view name);

} // namespace platform
