#include "KeyboardGroup.h"

// Xlib stays in this file: its macros break Qt's test headers.
#include <X11/XKBlib.h>
#include <X11/Xlib.h>

bool lockKeyboardGroup(int group) {
    Display *const display = XOpenDisplay(nullptr);
    if (!display)
        return false;
    const bool locked = XkbLockGroup(display, XkbUseCoreKbd, static_cast<unsigned>(group));
    XSync(display, False);
    XCloseDisplay(display);
    return locked;
}
