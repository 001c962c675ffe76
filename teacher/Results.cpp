/*
 * Sums up the journal of a folder, or of each set in it, and prints the sums as tables, with CSV
 * and HTML copies on request. ResultsCommand reads the words, makes one SetSummary per journal,
 * fills it through ReadJournal and SummarizeJournal, and hands it to printSummary. The same
 * summaries then go to csvOf and ResultsPage, so the terminal and both files show the same
 * selection. The worst status among the sets becomes the exit status, and a file that cannot be
 * written turns it into Failed.
 */
#include "Results.h"

#include "Console.h"

#include "ExerciseSets.h"
#include "Journal.h"
#include "ResultsTable.h"
#include "TaskWords.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>
#include <cstdio>

namespace {

// Text columns to the left, numbers to the right, each as wide as its widest cell.
void printTable(const QStringList &header, const std::vector<QStringList> &rows) {
    // There is one width per header column, so a row must not have more cells than the header: the
    // loops below index this vector by the row's own columns.
    std::vector<qsizetype> width(size_t(header.size()));
    for (qsizetype c = 0; c < header.size(); ++c)
        width[size_t(c)] = header[c].size();
    for (const QStringList &row : rows)
        for (qsizetype c = 0; c < row.size(); ++c)
            width[size_t(c)] = std::max(width[size_t(c)], row[c].size());
    // The column number alone decides the side a cell is padded on, through ResultsNumberColumn,
    // so the header's names line up with the cells under them.
    const auto line = [&](const QStringList &cells) {
        QString text;
        for (qsizetype c = 0; c < cells.size(); ++c) {
            if (c > 0)
                text += QStringLiteral("  ");
            const qsizetype w = width[size_t(c)];
            text += ResultsNumberColumn(c) ? cells[c].rightJustified(w) : cells[c].leftJustified(w);
        }
        // Padding after a last column on the left side would only leave blanks at the line's end.
        while (text.endsWith(u' '))
            text.chop(1);
        out(text);
    };
    line(header);
    for (const QStringList &row : rows)
        line(row);
}

// One set's journal, summed up: the folder itself (its set name empty) or a set of it.
struct SetSummary {
    QString name; // the set's name, or ownSetName for the folder itself; empty without sets
    QString folder;
    QString journal;
    JournalReading reading;
    std::vector<PupilExercise> summary;
};

// Across sets the CSV has the set's name in a first column; one folder's CSV is as ever.
QByteArray csvOf(const std::vector<SetSummary> &sets, bool named) {
    // The header and the rows must get the set column under the same condition, or the cells would
    // shift by one against their names.
    const QString setColumn = QStringLiteral("Набір");
    QByteArray csv = ResultsCsvHeader(named ? &setColumn : nullptr);
    for (const SetSummary &s : sets)
        for (const PupilExercise &p : s.summary)
            csv += ResultsCsvRow(p, named ? &s.name : nullptr);
    return csv;
}

// Writes a file whole or not at all.
bool save(const QString &name, const QByteArray &bytes) {
    // QSaveFile writes to a temporary file and puts it in place of the target only in commit().
    // After a failed open, write or commit the old file is still there, which is what the message
    // promises.
    QSaveFile file(name);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        err(QStringLiteral("Не вдалося записати %1: %2. Файл не змінено.")
                .arg(name, file.errorString()));
        return false;
    }
    return true;
}

// Gives nothing for a text that is no ISO date and for a day the calendar lacks, such as
// 2026-02-30.
std::optional<QDate> dateOf(const QString &text) {
    const QDate day = QDate::fromString(text, Qt::ISODate);
    return day.isValid() ? std::optional<QDate>(day) : std::nullopt;
}

// Names at most ten lines, then counts the others: 13 damaged lines give ten numbers and " і ще
// 3".
QString linesText(const std::vector<std::int64_t> &lines) {
    QStringList numbers;
    for (size_t i = 0; i < lines.size() && i < 10; ++i)
        numbers << QString::number(lines[i]);
    QString text = numbers.join(QStringLiteral(", "));
    if (lines.size() > 10)
        text += QStringLiteral(" і ще %1").arg(lines.size() - 10);
    return text;
}

void resultsUsage() {
    err(QStringLiteral("Використання: lorvin-task results [--csv ФАЙЛ] [--html ФАЙЛ] "
                       "[--from РРРР-ММ-ДД] [--to РРРР-ММ-ДД] [--exercise 1–4] [ТЕКА]"));
}

} // namespace

// A number outside 1 to 4 is shown as itself, so that it is never cast to an ExerciseKind.
QString ExerciseName(int exercise) {
    return exercise >= 1 && exercise <= 4 ? kindName(ExerciseKind(exercise))
                                          : QString::number(exercise);
}

namespace {

// Prints what one journal says; returns the status of that part.
ExitStatus printSummary(const SetSummary &s, const QStringList &selection) {
    const JournalReading &reading = s.reading;
    // A journal that does not exist yet is no failure: the class has simply finished nothing
    // there, so the status stays Good.
    if (reading.missing) {
        out(QStringLiteral("У теці %1 журналу %2 ще немає: жодної вправи там ще не закінчено.")
                .arg(s.folder, QString::fromLatin1(JournalFileName)));
        return Good;
    }
    // Only an error that left no rows at all is Failed. If some rows were read before it, they are
    // shown with a note that the journal is incomplete, and the status is Findings.
    if (!reading.error.isEmpty() && reading.rows.empty()) {
        err(QStringLiteral("Не вдалося прочитати %1: %2.").arg(s.journal, reading.error));
        return Failed;
    }
    // This counts the rows as read, before the selection, so it can be larger than the runs in the
    // table add up to.
    out(QStringLiteral("Журнал: %1; записів: %2.").arg(s.journal).arg(reading.rows.size()));
    if (!reading.error.isEmpty())
        out(QStringLiteral("Журнал прочитано не весь: %1.").arg(reading.error));
    if (!reading.skippedLines.empty())
        out(QStringLiteral("Пропущено пошкоджених рядків: %1 (%2 %3) — мабуть, тренажер "
                           "закрили чи диск заповнився, поки він їх записував.")
                .arg(reading.skippedLines.size())
                .arg(reading.skippedLines.size() == 1 ? QStringLiteral("рядок")
                                                      : QStringLiteral("рядки"))
                .arg(linesText(reading.skippedLines)));
    if (!selection.isEmpty())
        out(QStringLiteral("Відбір: %1.").arg(selection.join(QStringLiteral(", "))));
    out(QString());
    if (s.summary.empty()) {
        out(QStringLiteral("Жодної спроби не знайдено."));
    } else {
        std::vector<QStringList> rows;
        for (const PupilExercise &p : s.summary)
            rows.push_back(ResultsCells(p));
        printTable(ResultsHeader(), rows);
    }
    return reading.skippedLines.empty() && reading.error.isEmpty() ? Good : Findings;
}

} // namespace

int ResultsCommand(const QStringList &args) {
    QString csvName, htmlName, folder = QStringLiteral("."), set;
    JournalFilter filter;
    bool folderGiven = false, setGiven = false;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString &a = args[i];
        // An option without a value falls through to the last branch, because it starts with '-'
        // and so cannot be taken for the folder.
        const bool hasValue = i + 1 < args.size();
        if (a == u"--csv" && hasValue) {
            csvName = args[++i];
        } else if (a == u"--html" && hasValue) {
            htmlName = args[++i];
        } else if (a == u"--set" && hasValue) {
            set = args[++i];
            setGiven = true;
        } else if ((a == u"--from" || a == u"--to") && hasValue) {
            const auto day = dateOf(args[++i]);
            if (!day) {
                err(QStringLiteral("Дату «%1» не зрозуміло: пишіть її як 2026-09-01.")
                        .arg(args[i]));
                return Failed;
            }
            (a == u"--from" ? filter.from : filter.to) = day;
        } else if (a == u"--exercise" && hasValue) {
            bool ok = false;
            // The filter's exercise is tested as a truth value further down, so 0 stands for no
            // choice and is refused here as a typed value.
            filter.exercise = args[++i].toInt(&ok);
            if (!ok || filter.exercise < 1 || filter.exercise > 4) {
                err(QStringLiteral("Вправа — число від 1 до 4, а не «%1».").arg(args[i]));
                return Failed;
            }
        } else if (!a.startsWith(u'-') && !folderGiven) {
            folder = a;
            folderGiven = true;
        } else {
            resultsUsage();
            return Failed;
        }
    }
    if (!QFileInfo(folder).isDir()) {
        err(QStringLiteral("Теки %1 немає.").arg(folder));
        return Failed;
    }
    if (setGiven) {
        QString error;
        folder = set.isEmpty() ? QString() : ExerciseSets::setFolder(folder, set, false, error);
        if (folder.isEmpty()) {
            err(set.isEmpty() ? QStringLiteral("Після --set назвіть набір вправ.") : error);
            return Failed;
        }
    }

    // A folder that holds sets is summed up set by set (the folder itself first, where it holds
    // exercises or a journal of its own): each set has its own texts, so its scores stand alone.
    std::vector<SetSummary> sets;
    const QString journalFile = QString::fromLatin1(JournalFileName);
    // With --set, folder is already the set's own folder, so it is treated as a single folder and
    // not searched for sets.
    const QStringList names = setGiven ? QStringList() : ExerciseSets::namesIn(folder);
    const bool across = !names.isEmpty();
    // Without sets the folder is always taken, so the list is never empty and sets.front() below
    // is valid. Among sets the folder itself is left out when it has neither exercises nor a
    // journal.
    if (!across || ExerciseSets::holdsTasks(folder) ||
        QFileInfo::exists(QDir(folder).filePath(journalFile)))
        sets.push_back(
            {across ? ExerciseSets::ownSetName() : QString(), folder, QString(), {}, {}});
    for (const QString &name : names)
        sets.push_back({name, QDir(folder).filePath(name), QString(), {}, {}});
    // The filter narrows only the summary. The reading keeps the rows and skipped lines of the
    // whole journal for the counts shown.
    for (SetSummary &s : sets) {
        s.journal = QDir(s.folder).filePath(journalFile);
        s.reading = ReadJournal(s.journal);
        s.summary = SummarizeJournal(s.reading.rows, filter);
    }

    // The selection in words, shared by the terminal and the page's heading line.
    QStringList selection;
    if (filter.from)
        selection << QStringLiteral("від %1").arg(filter.from->toString(Qt::ISODate));
    if (filter.to)
        selection << QStringLiteral("до %1").arg(filter.to->toString(Qt::ISODate));
    if (filter.exercise)
        selection << QStringLiteral("вправа %1").arg(filter.exercise);

    ExitStatus status = Good;
    for (size_t i = 0; i < sets.size(); ++i) {
        if (across) {
            if (i > 0)
                out(QString());
            out(QStringLiteral("== Набір «%1» ==").arg(sets[i].name));
        }
        // std::max works because the statuses grow with their gravity: one unreadable journal
        // makes the whole command Failed, and a good set after it does not hide that.
        status = std::max(status, printSummary(sets[i], selection));
    }
    // A single unreadable folder ends here and no file is written. Across sets the work goes on,
    // so that the readable ones still reach the files.
    if (status == Failed && !across)
        return Failed;
    // With no journal there is nothing to export, so no CSV or page is made even if one was asked
    // for.
    if (!across && sets.front().reading.missing)
        return Good;

    bool written = true;
    if (!csvName.isEmpty())
        written = save(csvName, csvOf(sets, across)) && written;
    // save() stands before "&& written", so the page is still tried when the CSV has failed.
    if (!htmlName.isEmpty()) {
        ResultsPageInfo info;
        info.folder = QFileInfo(folder).absoluteFilePath();
        info.filter = selection.join(QStringLiteral(", "));
        info.made = QDateTime::currentDateTime();
        std::vector<ResultsPageSet> parts;
        for (const SetSummary &s : sets) {
            // The page has a single line for these counts, so they are added up over the sets.
            info.rows += qsizetype(s.reading.rows.size());
            info.skipped += qsizetype(s.reading.skippedLines.size());
            parts.push_back({s.name, s.summary});
        }
        written = save(htmlName, ResultsPage(parts, info)) && written;
    }
    if (!written)
        return Failed;
    return status;
}
