// The class journal's costs: the end of a run's save with its journal row against the save
// alone, the SHA-256 that Start's counting pass takes of the task file's text, and `results`
// (reading and summing up) on a journal of a large school's year.
//
//   bench_journal [SAVES] [ROWS]      200 saves and 100 000 rows unless given
//
// The saves run in a temporary folder, each with a score that enters the top ten, so that every
// one rewrites the results file (and flushes it to disk) as a run's end does.
#include "BenchSupport.h"

#include "Journal.h"
#include "JournalSummary.h"
#include "ReShow.h"
#include "Results.h"
#include "TaskText.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimeZone>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

using bench::Clock;

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

JournalRow rowFor(int i) {
    JournalRow row;
    row.moment = QDateTime(QDate(2026, 9, 1).addDays(i % 270), QTime(8 + i % 8, i % 60),
                           QTimeZone(3 * 3600));
    row.login = QStringLiteral("pupil%1").arg(i % 600);
    row.fullName = QStringLiteral("Учень Номер %1").arg(i % 600);
    row.typedName = QStringLiteral("Учень");
    row.host = QStringLiteral("class-%1").arg(i % 30);
    row.exercise = 1 + i % 4;
    row.taskSha256 = QString(64, u'a');
    row.taskFirstLine = QStringLiteral("Восени ліс у золотому вбранні, а під ногами шелестить");
    row.end = i % 7 == 0 ? RunEnd::Interrupted : RunEnd::Completed;
    row.pairsDone = 10;
    row.pairsInFile = 10;
    row.keys = 300 + i % 97;
    row.rejectedEnters = i % 3;
    row.seconds = 120 + i % 61;
    row.score = std::int32_t(row.keys + 50 * row.rejectedEnters + row.seconds);
    row.version = QStringLiteral("1.0");
    return row;
}

// Median milliseconds of one save, with or without its row.
double saves(int n, bool journal) {
    QTemporaryDir dir;
    const QString previous = QDir::currentPath();
    QDir::setCurrent(dir.path());
    std::vector<double> times;
    TResults table;
    for (int i = 0; i < n; ++i) {
        LoadResults(table, QStringLiteral("1"));
        const TElemRes entry{QStringLiteral("Учень"), WorstScore(table) - 1};
        const auto t0 = Clock::now();
        AddResult(table, entry, QStringLiteral("1"));
        if (journal)
            AppendJournal(rowFor(i));
        times.push_back(bench::msBetween(t0, Clock::now()));
    }
    QDir::setCurrent(previous);
    return median(times);
}

} // namespace

int main(int argc, char **argv) {
    const int n = argc > 1 ? std::atoi(argv[1]) : 200;
    const int rows = argc > 2 ? std::atoi(argv[2]) : 100000;

    // Alternated, so that the disk's mood falls on both alike.
    std::vector<double> without, with;
    for (int round = 0; round < 4; ++round) {
        without.push_back(saves(n / 4, false));
        with.push_back(saves(n / 4, true));
    }
    const double a = median(without), b = median(with);
    std::printf("end-of-run save, median of %d: results file alone %.2f ms, with the journal row "
                "%.2f ms, ratio %.2f\n",
                n, a, b, b / a);

    // The text's hash in Start's counting pass, over a 64 MB Windows-1251 task file.
    QTemporaryDir dir;
    const QString task = dir.filePath(QStringLiteral("correct1.txt"));
    {
        QFile f(task);
        if (!f.open(QIODevice::WriteOnly))
            return 1;
        bench::CyrillicText words(2003);
        QByteArray chunk;
        while (f.size() < 64LL * 1024 * 1024) {
            chunk.clear();
            for (int i = 0; i < 1000; ++i)
                chunk += words.line(60) + "\r\n";
            f.write(chunk);
        }
    }
    std::vector<double> plain, hashed;
    for (int i = 0; i < 5; ++i) {
        for (bool hash : {false, true}) {
            LineReader reader(task);
            reader.open();
            TextDigest text;
            const auto t0 = Clock::now();
            scanTask(reader, hash ? &text : nullptr);
            (hash ? hashed : plain).push_back(bench::msBetween(t0, Clock::now()));
        }
    }
    std::printf("Start's counting pass over 64 MB: %.0f ms, with the text's digest %.0f ms\n",
                median(plain), median(hashed));

    // `results` on a journal of `rows` rows: read, summed up, the page made.
    const QString journal = dir.filePath(QStringLiteral("journal.csv"));
    {
        QFile f(journal);
        if (!f.open(QIODevice::WriteOnly))
            return 1;
        f.write(JournalHeader());
        for (int i = 0; i < rows; ++i)
            f.write(JournalLine(rowFor(i)));
    }
    const auto t0 = Clock::now();
    const JournalReading reading = ReadJournal(journal);
    const auto t1 = Clock::now();
    const std::vector<PupilExercise> summary = SummarizeJournal(reading.rows, {});
    const auto t2 = Clock::now();
    const QByteArray page = ResultsPage(summary, {});
    const auto t3 = Clock::now();
    std::printf("results on %d rows (%.1f MB): read %.0f ms, summed up %.0f ms, page %.0f ms "
                "(%.1f MB, %zu pupils' exercises); rows read %zu, skipped %zu\n",
                rows, double(QFileInfo(journal).size()) / 1e6, bench::msBetween(t0, t1),
                bench::msBetween(t1, t2), bench::msBetween(t2, t3), double(page.size()) / 1e6,
                summary.size(), reading.rows.size(), reading.skippedLines.size());
    return 0;
}
