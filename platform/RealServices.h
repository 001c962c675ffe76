// The real platform services: Qt's window system, X11 and SDL2 behind the services table.
#pragma once

#include "Services.h"

namespace platform {

// The real services, for a test that wants to put one of them back. With LORVIN_SOUND=quiet in
// the environment the beep and the clips are silent.
Services realServices();

// Puts the real services in the table; needs the application object.
void installRealServices();

} // namespace platform
