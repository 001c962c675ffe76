#include "KeyboardLayout.h"

namespace platform {

std::uint16_t activeLayoutLanguage() { return 0; }

} // namespace platform
