// Which of the desktop's window systems the program talks to.
#pragma once

namespace platform {

// In a Wayland session that also offers X11 (XWayland, as GNOME and KDE do), Qt would run the
// program as a Wayland client, where neither the keyboard layout's language nor the clipboard of
// a window without the focus can be reached. Through X11 both can: prefer it, unless the user
// chose a platform (QT_QPA_PLATFORM). Call before the application object is made.
void preferX11();

// Keeps every window of fixed size (minimum size = maximum size) at its size when its title bar
// asks the compositor to maximize it, or the compositor maximizes it by itself. Natively on
// Wayland Qt draws the title bar itself, with a maximize button whatever the window's flags say,
// and a compositor may maximize a window of fixed size all the same (weston does, also on its own
// key) and then end the connection of a program whose window stays smaller than the screen. Call
// once the application object is made.
void keepFixedSizes();

} // namespace platform
