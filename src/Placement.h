// Where the windows open: in the middle of the screen, not over their owner.
#pragma once

class QWidget;

// Puts a top-level window's client area in the middle of the free area of its screen (its
// owner's, or the primary one). The frame is not known before the window is mapped, so the
// client area is what is centred. Having been placed, the window stays there when shown: a dialog
// is then not centred over its owner.
void centreOnScreen(QWidget *window);
