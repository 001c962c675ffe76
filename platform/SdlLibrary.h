// SDL2, loaded the first time a sound is played. Linked in, it would bring its many audio and
// display libraries into every start of the program, long before any sound is wanted.
#pragma once

#include <SDL.h>

namespace platform {

struct SdlLibrary {
    decltype(&::SDL_InitSubSystem) InitSubSystem;
    decltype(&::SDL_QuitSubSystem) QuitSubSystem;
    decltype(&::SDL_SetHint) SetHint;
    decltype(&::SDL_RWFromConstMem) RWFromConstMem;
    decltype(&::SDL_LoadWAV_RW) LoadWAV_RW;
    decltype(&::SDL_FreeWAV) FreeWAV;
    decltype(&::SDL_OpenAudioDevice) OpenAudioDevice;
    decltype(&::SDL_CloseAudioDevice) CloseAudioDevice;
    decltype(&::SDL_QueueAudio) QueueAudio;
    decltype(&::SDL_GetQueuedAudioSize) GetQueuedAudioSize;
    decltype(&::SDL_PauseAudioDevice) PauseAudioDevice;
    decltype(&::SDL_GetAudioDeviceStatus) GetAudioDeviceStatus;
    decltype(&::SDL_Delay) Delay;
    decltype(&::SDL_GetTicks64) GetTicks64;
};

// The library's functions, or nullptr when it cannot be loaded: then there is no sound.
const SdlLibrary *sdl();

} // namespace platform
