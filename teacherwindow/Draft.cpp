#include "Draft.h"

#include "TaskConvert.h"
#include "TaskText.h"

#include <QFile>
#include <QTemporaryDir>

namespace {

// The pairs a run shows, read from the file as the trainer reads it.
std::vector<DraftPair> shownPairs(const QString &fileName, qint64 count) {
    std::vector<DraftPair> pairs;
    LineReader reader(fileName);
    if (!reader.open())
        return pairs;
    const TaskFormat format = scanTask(reader).format;
    reader.rewind();
    startText(reader, format);
    for (qint64 i = 0; i < count && !reader.atEnd(); ++i) {
        DraftPair pair;
        pair.line = 2 * i + 1;
        pair.correct = readTaskLine(reader, format);
        if (!reader.atEnd())
            pair.faulty = readTaskLine(reader, format);
        pairs.push_back(std::move(pair));
    }
    return pairs;
}

} // namespace

Draft makeDraft(const QString &text, const DraftOptions &, const CheckTools &tools) {
    Draft draft;
    TaskConversion conversion;
    draft.task = convertText(text.toUtf8(), conversion);
    using Outcome = TaskConversion::Outcome;
    if (conversion.outcome == Outcome::NoText)
        draft.problem = QStringLiteral("У тексті немає жодного рядка.");
    else if (conversion.outcome == Outcome::Unconvertible)
        draft.problem = QStringLiteral("У тексті є символи, яких немає у Windows-1251 і яким "
                                       "немає заміни: %1. Замініть їх.")
                            .arg(conversion.unconvertibleCount);
    if (draft.task.isEmpty()) {
        if (draft.problem.isEmpty())
            draft.problem = QStringLiteral("З цього тексту не вийшло файла вправи.");
        return draft;
    }
    // The check and the trainer read a file: the bytes go to one of their own.
    QTemporaryDir dir;
    const QString name = dir.filePath(QStringLiteral("correct.txt"));
    QFile file(name);
    if (!dir.isValid() || !file.open(QIODevice::WriteOnly) ||
        file.write(draft.task) != draft.task.size() || !file.flush()) {
        draft.problem = QStringLiteral("Не вдалося перевірити вправу: немає місця для тимчасового "
                                       "файла (%1).")
                            .arg(file.errorString());
        draft.task.clear();
        return draft;
    }
    file.close();
    draft.check = checkTask(name, tools);
    draft.pairs = shownPairs(name, draft.check.shownPairs);
    return draft;
}
