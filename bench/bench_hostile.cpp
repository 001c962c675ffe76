// A results file that a classmate made hostile, a name line of many megabytes: how long choosing
// the exercise takes in the window and how much memory it takes, beside a normal results file
// that holds the longest name a pupil can type, and what a save over it costs and leaves.
//
//   bench_hostile [MEGABYTES...]      20 and 200 unless given
//
// Choosing is the click on the exercise's button: the table read and shown. Peak growth is the
// kernel's high-water mark (VmHWM, reset through /proc/self/clear_refs) over the resident set
// before the click. Runs on the offscreen platform as well as on a display.
#include "BenchSupport.h"

#include "ErrorReport.h"
#include "Main.h"
#include "ReShow.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace {

using bench::Clock;

// A table of ten whose first name line holds `nameBytes` bytes (0: a normal table).
bool writeTable(qint64 nameBytes) {
    QFile f(QStringLiteral("res1.dat"));
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    const QByteArray chunk(1 << 20, 'N');
    for (qint64 written = 0; written < nameBytes;) {
        const qint64 n = std::min<qint64>(chunk.size(), nameBytes - written);
        if (f.write(chunk.constData(), n) != n)
            return false;
        written += n;
    }
    QByteArray rest = nameBytes > 0 ? "\r\n5\r\n" : "first\r\n5\r\n";
    for (int i = 2; i <= 10; ++i)
        rest += "pupil" + QByteArray::number(i) + "\r\n" + QByteArray::number(i * 10) + "\r\n";
    // On disk before it is measured, as a classmate's file of yesterday is.
    return f.write(rest) == rest.size() && f.flush() && ::fsync(f.handle()) == 0;
}

struct Figures {
    double ms = 0;
    double growthMb = 0;
    double readMs = 0; // of which reading the table
};

Figures choose(TForm1 &form) {
    Figures figures;
    const bool peakReset = bench::resetPeakResident();
    const long long before = bench::residentKb();
    const auto t0 = Clock::now();
    form.But1stClick();
    form.repaint();
    QCoreApplication::processEvents();
    figures.ms = bench::msBetween(t0, Clock::now());
    figures.growthMb = peakReset ? double(bench::peakResidentKb() - before) / 1024.0 : NAN;
    form.ButNextClick();
    QCoreApplication::processEvents();
    TResults table;
    const auto t1 = Clock::now();
    LoadResults(table, QStringLiteral("1"));
    figures.readMs = bench::msBetween(t1, Clock::now());
    return figures;
}

} // namespace

int main(int argc, char **argv) {
    Application app(argc, argv);
    const std::vector<qint64> sizes = bench::megabytesFrom(argc, argv, {20, 200});

    bench::SilentServices silent;
    QTemporaryDir dir;
    if (!bench::enterTemporaryFolder(dir, "bench_hostile"))
        return 1;
    QFile task(QStringLiteral("correct1.txt"));
    if (!task.open(QIODevice::WriteOnly) || task.write("ok\r\nok\r\n") != 8)
        return 1;
    task.close();
    Trainer() = TrainerState{};
    TForm1 form;
    form.show();
    QCoreApplication::processEvents();

    // A save entering the top ten; the window's pause is not set outside a run's end.
    const auto save = [] {
        TResults table;
        LoadResults(table, QStringLiteral("1"));
        const auto t0 = Clock::now();
        AddResult(table, {QStringLiteral("new"), 1}, QStringLiteral("1"));
        return bench::msBetween(t0, Clock::now());
    };
    if (!writeTable(0))
        return 1;
    choose(form);
    const Figures shortNames = choose(form);
    // The longest name the name dialog takes and a results file keeps: a normal file too.
    if (!writeTable(MaxNameLength))
        return 1;
    choose(form);
    const Figures normal = choose(form);
    const double normalSave = save();
    bench::row(QStringLiteral("Choosing the exercise, names of a few letters, against one of "
                              "32 767 letters (ms)"),
               shortNames.ms, normal.ms, 1, QString(), std::nullopt);
    for (const qint64 mb : sizes) {
        if (!writeTable(mb << 20)) {
            std::fprintf(stderr, "bench_hostile: cannot write res1.dat\n");
            return 1;
        }
        const Figures f = choose(form);
        bench::row(QStringLiteral("Choosing the exercise, a %1 MB name in its results file, "
                                  "against a name of 32 767 letters (ms)")
                       .arg(mb),
                   f.ms, normal.ms, 1, QStringLiteral("≤ 1.5"), f.ms <= 1.5 * normal.ms);
        bench::row(QStringLiteral("… of which reading the table (ms)"), f.readMs, normal.readMs, 1,
                   QString(), std::nullopt);
        bench::row(QStringLiteral("… peak growth (MB)"), f.growthMb, normal.growthMb, 1, QString(),
                   std::nullopt);
        const double ms = save();
        bench::row(QStringLiteral("A save over it, against one over a name of 32 767 letters (ms)"),
                   ms, normalSave, 1, QString(), std::nullopt);
        bench::row(QStringLiteral("… the results file after the save (KB)"),
                   double(QFileInfo(QStringLiteral("res1.dat")).size()) / 1024.0, NAN, 1, QString(),
                   std::nullopt);
    }
    return 0;
}
