/*
 * Opens SDL2 at run time and collects the functions it needs in a table of pointers. sdl() runs
 * load() on its first call and keeps the answer, nullptr included, so a failed load is not tried
 * again. Callers get either a complete table or nullptr.
 */
#include "SdlLibrary.h"

#include <dlfcn.h>

namespace platform {

namespace {

template <typename Function> bool resolve(void *library, const char *name, Function &function) {
    // The cast takes its type from the field passed in; dlsym looks up the name and cannot check
    // the signature.
    function = reinterpret_cast<Function>(dlsym(library, name));
    return function != nullptr;
}

const SdlLibrary *load() {
    // RTLD_NOW makes unresolved symbols fail here instead of at a later call.
    void *library = dlopen("libSDL2-2.0.so.0", RTLD_NOW | RTLD_LOCAL);
    if (!library)
        return nullptr;
    // Static, because the returned pointer must outlive this call.
    static SdlLibrary s;
    // The chain stops at the first missing symbol, leaving later pointers null; such a table is
    // withheld below.
    const bool complete = resolve(library, "SDL_InitSubSystem", s.InitSubSystem) &&
                          resolve(library, "SDL_QuitSubSystem", s.QuitSubSystem) &&
                          resolve(library, "SDL_SetHint", s.SetHint) &&
                          resolve(library, "SDL_RWFromConstMem", s.RWFromConstMem) &&
                          resolve(library, "SDL_LoadWAV_RW", s.LoadWAV_RW) &&
                          resolve(library, "SDL_FreeWAV", s.FreeWAV) &&
                          resolve(library, "SDL_OpenAudioDevice", s.OpenAudioDevice) &&
                          resolve(library, "SDL_CloseAudioDevice", s.CloseAudioDevice) &&
                          resolve(library, "SDL_QueueAudio", s.QueueAudio) &&
                          resolve(library, "SDL_GetQueuedAudioSize", s.GetQueuedAudioSize) &&
                          resolve(library, "SDL_PauseAudioDevice", s.PauseAudioDevice) &&
                          resolve(library, "SDL_GetAudioDeviceStatus", s.GetAudioDeviceStatus) &&
                          resolve(library, "SDL_Delay", s.Delay) &&
                          resolve(library, "SDL_GetTicks64", s.GetTicks64);
    return complete ? &s : nullptr;
}

} // namespace

const SdlLibrary *sdl() {
    static const SdlLibrary *library = load();
    return library;
}

} // namespace platform
