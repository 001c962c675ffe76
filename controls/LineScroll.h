// How far a line edit has scrolled its text, in pixels, reckoned from its paints as the line edit
// reckons it when it paints (Qt keeps that rule inside QLineEdit's paint, so it is written out
// here; tests/gui/test_caretfollow holds it to the line's own pixels).
//
// The line shows `room` pixels of its text. A text that fits, with a pixel for the caret, is not
// scrolled. Otherwise the part in view moves only as far as it must to hold the caret:
// - a caret at or past the right edge (x - scroll >= room) becomes the last pixel in view;
// - a caret left of the part in view becomes its first pixel;
// - when the end of the text has come into view short of the right edge (a shorter text), the
//   text is pulled back until its end is at that edge.
// The rule is followed for text that runs left to right; for any other, and after a text that
// fits in a line not aligned left (which the line then shifts by its alignment), the scroll is
// not known until a text fits whole in a left-aligned line again.
#pragma once

#include <algorithm>

namespace controls {

class LineScroll {
public:
    // A paint with the caret at pixel caretX of a text `used` pixels wide (the caret's pixel
    // included) in a line `room` pixels wide.
    void paint(int caretX, int used, int room, bool leftToRight, bool leftAligned) {
        if (used <= room) {
            scroll_ = 0;
            known_ = leftToRight && leftAligned;
        } else if (!leftToRight || !known_) {
            known_ = false;
        } else if (caretX - scroll_ >= room) {
            scroll_ = caretX - room + 1;
        } else if (caretX - scroll_ < 0 && scroll_ < used) {
            scroll_ = caretX;
        } else if (used - scroll_ < room) {
            scroll_ = used - room + 1;
        } else {
            scroll_ = std::max(0, scroll_);
        }
    }

    // The paints since the last one reckoned were of a layout that is gone.
    void lose() { known_ = false; }

    // Whether a caret at pixel x of a text `used` pixels wide would make the line scroll from
    // where its last paint left it; when that is not known, it would.
    bool scrollsFor(int x, int used, int room) const {
        if (used <= room)
            return false;
        if (!known_)
            return true;
        return x - scroll_ < 0 || x - scroll_ >= room;
    }

    int scroll() const { return scroll_; }

private:
    int scroll_ = 0;
    bool known_ = true;
};

} // namespace controls
