// Switches the X keyboard's layout group the way a layout switcher does.
#pragma once

// Locks group `group` (0-based) over a connection of its own; false without a display.
bool lockKeyboardGroup(int group);
