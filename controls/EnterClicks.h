// Enter on a focused push button presses it, as Space does (Qt gives Enter only to a dialog's
// default button). A key held down presses it once: its repeats press nothing.
#pragma once

class QAbstractButton;

namespace controls {

void clickOnEnter(QAbstractButton *button);

} // namespace controls
