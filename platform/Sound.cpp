#include "Sound.h"

namespace platform {

void playClip(SoundClip, bool) {}

} // namespace platform
