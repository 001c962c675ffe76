#include "Clipboard.h"

namespace platform {

void emptyClipboards() {}

} // namespace platform
