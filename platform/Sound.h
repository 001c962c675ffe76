// The two sound clips carried in the program's resources, played through SDL2 audio.
#pragma once

#include "Platform.h"

namespace platform {

// Starts the clip, stopping any clip still playing; with synchronous set, returns once it has
// been heard to its end. Without a sound device this is silent and returns at once.
void playClip(SoundClip clip, bool synchronous);

} // namespace platform
