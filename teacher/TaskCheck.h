// What a task file gives the trainer: how it will be read, how much of it a run shows, and what a
// teacher would want to mend before a pupil meets it. Facts only, as data, in line order; the
// words are TaskWords'.
#pragma once

#include "TaskText.h"

#include <QByteArray>
#include <QSet>
#include <QString>

#include <functional>
#include <map>
#include <optional>
#include <vector>

// What the check needs from outside the file: the trainer's edit line, and the keyboards.
struct CheckTools {
    // The width a line may take before the edit line scrolls, and the width of a text there, in
    // pixels. Without `width` the lines are not measured.
    int room = 0;
    std::function<int(const QString &)> width;
    // What the classroom's keyboard layouts type; none: the characters are not checked.
    std::optional<QSet<char32_t>> typable;
};

struct TaskRemark {
    enum class Kind {
        ReadFailed,     // the file could not be read to its end
        Empty,          // no line at all
        Utf16,          // a UTF-16 file, which the trainer reads as bytes
        TextAfterEnd,   // a byte 26 ends the text; `amount` bytes follow it, never read
        FirstPairEmpty, // the first pair has an empty or missing line; shown as it is
        Stop,           // the exercise ends at `line` (see TaskCheck::Stop)
        LfInside,       // an LF inside the line, in a file whose lines end at CR
        BadUtf8,        // bytes of the line that are not UTF-8 (shown as U+FFFD)
        SameLines,      // the faulty line of the pair at `line` is its correct line already
        TooLong,        // `amount`: the line's length, of which the trainer keeps MaxLineLength
        Untypable,      // `character` at `column` must be typed, and no layout types it
        TooWide,        // `amount` characters too many for the field; `width` pixels wide
        // What the pupil cannot see, at `column`:
        LeadingSpace,  // a space starts the line
        TrailingSpace, // a space ends it
        DoubledSpace,  // a space after a space
        NoBreakSpace,  // a space that does not break (`character`)
        ZeroWidth,     // a character of no width (`character`)
        Tab,           // a tab
        LostCharacter, // a "?" between two letters: what a lossy save leaves of a character
        OtherScript,   // a Latin letter in a Cyrillic word, or a Cyrillic one in a Latin word
    };
    Kind kind;
    qint64 line = 0;   // from 1; 0 for the file as a whole
    qint64 column = 0; // in characters, from 1, where the remark is about one place
    char32_t character = 0;
    qint64 amount = 0;
    int width = 0;
    bool operator==(const TaskRemark &) const = default;
};

struct TaskCheck {
    bool opened = false;
    bool regular = true; // false: a FIFO, a device, a socket or a folder, which is not opened
    QString openError;   // why the file could not be opened or read, in Ukrainian
    TaskFormat format;

    // The line ends of the text as they are in the file.
    qint64 crLf = 0;
    qint64 loneCr = 0;
    qint64 loneLf = 0;

    qint64 lines = 0;      // lines of the text
    qint64 shownPairs = 0; // pairs a run shows
    // A run that ends before the text does: at the first pair after the first with an empty
    // or missing line.
    struct Stop {
        qint64 line = 0;        // the empty or missing line
        bool missing = false;   // the pair's correct line is the last line of the file
        qint64 unreadLines = 0; // lines from the stopping pair on that hold text
        qint64 firstUnread = 0; // the first of them
        QString firstUnreadText;
    };
    std::optional<Stop> stop;
    int room = 0;          // the tools' room, for the words
    bool measured = false; // lines were measured
    bool typed = false;    // characters were checked against the layouts

    // In line order; of each kind the first KeptRemarks, and how many more there were.
    std::vector<TaskRemark> remarks;
    std::map<TaskRemark::Kind, qint64> notKept;

    bool good() const { return opened && openError.isEmpty() && remarks.empty(); }
};

// How many remarks of a kind are kept with their places.
constexpr std::size_t KeptRemarks = 10;

// Reads the file as the trainer does.
TaskCheck checkTask(const QString &fileName, const CheckTools &tools = {});

// The same for a task file's bytes, as if read from a file.
TaskCheck checkTaskBytes(const QByteArray &bytes, const CheckTools &tools = {});

// How many characters must go from the end of `text` for it to fit in `room`.
qint64 charactersTooMany(const QString &text, int room,
                         const std::function<int(const QString &)> &width);
