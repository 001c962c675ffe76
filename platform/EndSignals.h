// The signals that ask a program to end (SIGINT from a terminal, SIGTERM from kill or a session's
// logout, SIGHUP from a closed terminal), brought into the event loop: each one closes the main
// window as its close box does.
#pragma once

class QWidget;

namespace platform {

// Catches the three signals from now on and keeps them until the event loop can take them.
// Call it first in main: a signal that comes before still ends the process at once.
void catchEndSignals();

// From the event loop on, each signal caught closes the window as its close box does. What is
// under way finishes first: an open menu or modal dialog is closed as by its own close box, and
// its handler runs to its end, so that the window closes once the program is back in its main
// loop.
void closeOnEndSignals(QWidget *window);

} // namespace platform
