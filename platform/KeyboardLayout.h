// Language of the desktop's active keyboard layout.
#pragma once

#include <cstdint>

namespace platform {

// A Windows language identifier (0x0409, 0x0419, 0x0422, ...) for the active layout,
// or 0 when it cannot be told (no X11 display, unknown layout).
std::uint16_t activeLayoutLanguage();

} // namespace platform
