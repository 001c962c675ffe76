// The task file reader: hands out the line pairs of one task file during a run.
#pragma once

#include "TaskText.h"

#include <QString>

#include <optional>

// One line pair of a task file; an empty text stands for a missing line.
struct String2 {
    QString Correct;
    QString Faulty;
    bool operator==(const String2 &) const = default;
};

// Opens the named task file afresh and returns its first pair. A file that cannot be opened is
// reported in a message box, and the process ends with exit code 255. The file's format is found
// by reading it through once, unless the counting pass has found it already.
String2 OpenTask(const QString &FileName);
String2 OpenTask(const QString &FileName, std::optional<TaskFormat> KnownFormat);

// The next pair, or two empty texts once the file is exhausted. Throws IoError when reading fails.
String2 NextPair();

// Shows that the task file cannot be opened, then ends the process with exit code 255.
void TaskFileMissing(const QString &FileName);
