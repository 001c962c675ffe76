// What a task file gives the trainer: how it will be read, how much of it a run shows, and what a
// teacher would want to mend before a pupil meets it. The facts only; the teacher's command words
// them.
#pragma once

#include "TaskText.h"

#include <QString>

#include <functional>
#include <optional>
#include <vector>

struct TaskCheck {
    bool opened = false;
    bool regular = true; // false: a FIFO, a device, a socket or a folder, which is not opened
    QString openError;   // why the file could not be opened or read, in Ukrainian
    bool utf16 = false;  // starts with a UTF-16 byte order mark: the trainer reads it as bytes
    TaskFormat format;

    // The line ends of the text as they are in the file.
    qint64 crLf = 0;
    qint64 loneCr = 0;
    qint64 loneLf = 0;
    // Lines that hold an LF that does not end them (a file with CRs), the first ones.
    std::vector<qint64> lfInside;
    qint64 lfInsideCount = 0;
    // Lines whose bytes are not valid UTF-8 in a UTF-8 file (read as U+FFFD), the first ones.
    std::vector<qint64> badUtf8;
    qint64 badUtf8Count = 0;

    qint64 lines = 0;      // lines of the text
    qint64 shownPairs = 0; // pairs a run shows
    bool firstPairEmpty = false;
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
    // Pairs whose faulty line is the correct line already (numbers of their first line).
    std::vector<qint64> sameLines;
    qint64 sameLinesCount = 0;
    // Lines longer than the trainer keeps: line and its whole length in characters.
    std::vector<std::pair<qint64, qint64>> tooLong;
    qint64 tooLongCount = 0;
    // A byte 26 ends the text before the end of the file; what follows it is never read.
    std::optional<qint64> bytesAfterEnd;
    qint64 endOfTextLine = 0;

    bool good() const;
};

// Reads the file as the trainer does and calls shownLine for each line a run shows (its number,
// from 1, and its text as the trainer shows it).
TaskCheck checkTask(const QString &fileName,
                    const std::function<void(qint64 line, const QString &text)> &shownLine = {});

// How many findings of a kind are kept with their line numbers.
constexpr std::size_t KeptFindings = 10;
