// The task line: the edit line that shows a task file's line to the pupil, the correct one and
// the one corrected alike. The window lays its two lines out with this face and size, and the
// teachers' tools measure a task file's lines in one made here, so the two cannot differ.
#pragma once

#include "KeyEdit.h"

#include <QFont>
#include <QSize>

#include <memory>

namespace controls {

// Arial, 21 pixels high.
QFont taskLineFont();
inline constexpr QSize TaskLineSize{650, 32};

// A task line of its own, never shown, for measuring texts: KeyEdit::textRoom and textWidth.
std::unique_ptr<KeyEdit> makeTaskLine();

} // namespace controls
