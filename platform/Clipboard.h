// Keeps the clipboards empty during a run.
#pragma once

namespace platform {

// Empties the clipboard and, where the desktop has one, the primary selection, leaving an empty
// text on each; a clipboard that cannot be taken is left as it was.
void emptyClipboards();

} // namespace platform
