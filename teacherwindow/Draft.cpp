/*
 * Turns the teacher's text into a Draft for the window. makeDraft takes one of two paths: a
 * correct text goes through makeExercise, whose result already carries its check and faults, while
 * a text of pairs is converted, written to a temporary file and checked there, and its pairs are
 * read back up to the count the check gives. On either path an empty task tells the caller there
 * is nothing to save. mendText stands apart: it changes the text, not the draft.
 */
#include "Draft.h"

#include "TaskConvert.h"
#include "TaskMake.h"
#include "TaskText.h"
#include "TaskWords.h"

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
    // Finding the format reads from the file, so the reader goes back to the start before the
    // pairs are read.
    reader.rewind();
    startText(reader, format);
    for (qint64 i = 0; i < count && !reader.atEnd(); ++i) {
        DraftPair pair;
        pair.line = 2 * i + 1;
        pair.correct = readTaskLine(reader, format);
        // A correct line with no line after it keeps an empty faulty one.
        if (!reader.atEnd())
            pair.faulty = readTaskLine(reader, format);
        pairs.push_back(std::move(pair));
    }
    return pairs;
}

// The remarks that the conversion's mends answer: one for each run of a kind in a line.
std::vector<TaskRemark> mendRemarks(const QString &text,
                                    const std::vector<TaskConversion::Place> &places) {
    using Kind = TaskRemark::Kind;
    const QStringList lines = text.split(u'\n');
    std::vector<TaskRemark> remarks;
    for (const TaskConversion::Place &p : places) {
        Kind kind = Kind::ZeroWidth;
        if (p.character == U'\t') {
            kind = Kind::Tab;
        } else if (p.character == 0xA0 || p.character == 0x2007 || p.character == 0x202F) {
            kind = Kind::NoBreakSpace;
        } else if (p.character == U' ') {
            // A space before all of the line's text starts it; any other ends it.
            const QList<uint> chars =
                p.line <= lines.size() ? lines[p.line - 1].toUcs4() : QList<uint>();
            // Columns count code points from 1, so the loop looks only at what stands before the
            // space. In a line of two spaces, "ab" and a space, the space at column 2 is leading;
            // the one at column 5 has letters before it and is trailing.
            bool leading = true;
            for (qint64 i = 0; i + 1 < p.column && i < chars.size(); ++i)
                leading = leading && QChar::isSpace(chars[i]);
            kind = leading ? Kind::LeadingSpace : Kind::TrailingSpace;
        }
        // Neighbours in the list fold into one remark at the first column: trailing spaces at
        // columns 5, 6 and 7 give one remark at 5.
        if (!remarks.empty() && remarks.back().line == p.line && remarks.back().kind == kind)
            continue;
        remarks.push_back({kind, p.line, p.column, p.character});
    }
    return remarks;
}

} // namespace

QString mendText(const QString &text, qint64 line) {
    std::vector<TaskConversion::Place> places;
    const QString all = mendInvisible(text, places);
    if (line <= 0)
        return all;
    // Line n is index n - 1 in both lists, so one line can be swapped while the rest stay as
    // typed. This holds only while both split into the same number of lines.
    QStringList before = text.split(u'\n');
    const QStringList after = all.split(u'\n');
    // Lines that end at a CR too: the whole text, as the conversion reads it.
    if (before.size() != after.size() || line > before.size())
        return all;
    before[line - 1] = after[line - 1];
    return before.join(u'\n');
}

namespace {

Draft madeDraft(const QString &text, const DraftOptions &options, const CheckTools &tools) {
    MakeOptions make;
    make.kind = ExerciseKind(options.kind);
    make.fewestFaults = options.fewestFaults;
    // The two bounds are set independently in the window, so 4 to 2 becomes 4 to 4.
    make.mostFaults = std::max(options.fewestFaults, options.mostFaults);
    make.seed = options.seed;
    const MadeExercise made = makeExercise(text.toUtf8(), make, tools);
    Draft draft;
    draft.check = made.check;
    if (made.outcome != MadeExercise::Outcome::Made) {
        draft.problem = madeWords(made, make, QStringLiteral("текст"),
                                  QStringLiteral("correct%1.txt").arg(options.kind))
                            .join(u' ');
        return draft;
    }
    draft.task = made.task;
    qint64 line = 1;
    for (const MadePair &pair : made.pairs) {
        DraftPair shown{line, pair.correct, pair.faulty, {}};
        // The faults count characters; the marks count UTF-16 units.
        const QList<uint> points = pair.faulty.toUcs4();
        const auto *begin = reinterpret_cast<const char32_t *>(points.constData());
        for (const MadeFault &fault : pair.faults) {
            // With one character beyond U+FFFF among the first three, a fault at 3 starts at unit
            // 4. A position past the end is held to the end; there, as for Missing, the mark has
            // length 0.
            const qsizetype before = std::min<qsizetype>(fault.at, points.size());
            const qsizetype at = QString::fromUcs4(begin, before).size();
            const qsizetype length =
                fault.type == MadeFault::Type::Missing || before >= points.size()
                    ? 0
                    : QString::fromUcs4(begin + before, 1).size();
            shown.faults.emplace_back(at, length);
        }
        draft.pairs.push_back(std::move(shown));
        line += 2;
    }
    return draft;
}

} // namespace

Draft makeDraft(const QString &text, const DraftOptions &options, const CheckTools &tools) {
    if (!options.paired)
        return madeDraft(text, options, tools);
    Draft draft;
    TaskConversion conversion;
    draft.task = convertText(text.toUtf8(), conversion);
    draft.mends = mendRemarks(text, conversion.mended);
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
    // Written bytes may still sit in QFile's buffer, so a full disk can show only at flush, which
    // therefore comes before the check reads the file by name.
    if (!dir.isValid() || !file.open(QIODevice::WriteOnly) ||
        file.write(draft.task) != draft.task.size() || !file.flush()) {
        draft.problem = QStringLiteral("Не вдалося перевірити вправу: немає місця для тимчасового "
                                       "файла (%1).")
                            .arg(file.errorString());
        // The window takes a non-empty task as ready to save, so bytes that could not be checked
        // are dropped.
        draft.task.clear();
        return draft;
    }
    file.close();
    draft.check = checkTask(name, tools);
    draft.pairs = shownPairs(name, draft.check.shownPairs);
    return draft;
}
