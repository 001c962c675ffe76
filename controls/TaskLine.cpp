/*
 * Makes an edit line with a fixed face and size, polished at once so that its style is settled
 * without showing it.
 */
#include "TaskLine.h"

#include "Fonts.h"

namespace controls {

QFont taskLineFont() {
    return pixelFont(QStringLiteral("Arial"), 21);
}

std::unique_ptr<KeyEdit> makeTaskLine() {
    auto line = std::make_unique<KeyEdit>();
    line->setFont(taskLineFont());
    line->resize(TaskLineSize);
    line->ensurePolished();
    return line;
}

} // namespace controls
