// The task file reader: hands out the line pairs of one task file during a run.
#pragma once

#include <QString>

// One line pair of a task file; an empty text stands for a missing line.
struct String2 {
    QString Correct;
    QString Faulty;
    bool operator==(const String2 &) const = default;
};

// Opens the named task file afresh and returns its first pair. A file that cannot be opened is
// reported in a message box, and the process ends with exit code 255.
String2 OpenTask(const QString &FileName);

// The next pair, or two empty texts once the file is exhausted. Throws IoError when reading fails.
String2 NextPair();

// Shows that the task file cannot be opened, then ends the process with exit code 255.
void TaskFileMissing(const QString &FileName);
