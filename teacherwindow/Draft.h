// An exercise as the window builds it from the teacher's text: the task file's bytes as they
// would be saved, the pairs as the trainer will show them, and the check of that file. Each step
// is the teachers' library's; this only chains them.
#pragma once

#include "TaskCheck.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <utility>
#include <vector>

struct DraftOptions {
    int kind = 1;        // the exercise, 1 to 4
    bool paired = false; // the text is pairs already; otherwise the faults are made
    int fewestFaults = 1;
    int mostFaults = 2;
    quint64 seed = 0;
};

struct DraftPair {
    qint64 line = 0; // the correct line's number in the task file, from 1
    QString correct;
    QString faulty;
    // Where the faults lie in the faulty line: start and length, in UTF-16 units.
    std::vector<std::pair<qsizetype, qsizetype>> faults;
};

struct Draft {
    QByteArray task; // empty when no task file can be made of the text; `problem` says why
    QString problem;
    std::vector<DraftPair> pairs;
    TaskCheck check;
    // What the conversion mends in a text of pairs on its way into the task file, as remarks of
    // the check: the teacher may mend the text itself, a line or all of it (mendText).
    std::vector<TaskRemark> mends;
};

// A correct text made into an exercise of the kind, or a text of pairs (a correct line, then its
// faulty copy) taken as it is; checked with the tools given (the trainer's task line, the
// keyboards' characters).
Draft makeDraft(const QString &text, const DraftOptions &options, const CheckTools &tools = {});

// The teacher's text of pairs with what the conversion mends mended in it: in one line (from 1),
// or in all lines (0); its lines ended by LF.
QString mendText(const QString &text, qint64 line = 0);
