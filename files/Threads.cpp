/*
 * Keeps one task file open between calls and hands out its lines in twos. OpenTask replaces the
 * shared reader and format and returns the first pair; NextPair carries on from there. Both drop
 * the reader once the text runs out, so later calls return empty pairs.
 */
#include "Threads.h"

#include "Services.h"
#include "TextFile.h"

#include <memory>

namespace {

std::unique_ptr<LineReader> TaskFile;
TaskFormat Format;
bool TaskEnd = true;

String2 ReadPair() {
    String2 pair;
    if (!TaskFile->atEnd()) {
        pair.Correct = readTaskLine(*TaskFile, Format);
        // With an odd number of lines the last pair has only Correct: three lines give two pairs,
        // the second with Faulty empty.
        if (!TaskFile->atEnd())
            pair.Faulty = readTaskLine(*TaskFile, Format);
    }
    return pair;
}

void CloseAtEnd() {
    if (TaskFile->atEnd()) {
        TaskFile->close();
        TaskFile.reset();
        TaskEnd = true;
    }
}

} // namespace

void TaskFileMissing(const QString &FileName) {
    platform::services().messageBox(QStringLiteral("Не могу открыть файл задания ") + FileName,
                                    QStringLiteral("Error!"), platform::MessageIcon::Error);
    platform::services().exitProcess(255);
}

String2 OpenTask(const QString &FileName) {
    return OpenTask(FileName, std::nullopt);
}

String2 OpenTask(const QString &FileName, std::optional<TaskFormat> KnownFormat) {
    TaskFile = std::make_unique<LineReader>(FileName);
    TaskEnd = false;
    if (!TaskFile->open()) {
        TaskFile.reset();
        TaskEnd = true;
        TaskFileMissing(FileName);
        return {};
    }
    // Errors while finding the format or reading the first pair go unchecked: what was read
    // stands.
    if (KnownFormat) {
        Format = *KnownFormat;
    } else {
        Format = scanTask(*TaskFile).format;
        // The scan has consumed the text, so reading must start again from the first byte.
        TaskFile->rewind();
    }
    startText(*TaskFile, Format);
    String2 pair = ReadPair();
    CloseAtEnd();
    return pair;
}

String2 NextPair() {
    if (TaskEnd || !TaskFile)
        return {};
    String2 pair = ReadPair();
    // Taken before CloseAtEnd: a failed read looks like the end of the text, so that call destroys
    // the reader holding the error.
    const bool failed = TaskFile->failed();
    const QString why = QStringLiteral("Не вдалося прочитати файл завдання %1: %2")
                            .arg(TaskFile->fileName(), TaskFile->errorText());
    CloseAtEnd();
    if (failed)
        throw IoError(why.toStdString());
    return pair;
}
