// A 200 MB task file: Start's counting pass and first pair against `wc -l` on the same file, the
// peak growth of the resident set while the file is read, and the reader's rate over the whole
// file.
//
//   bench_taskfile [MEGABYTES] [RUNS] [utf8]      200 MB and 5 runs unless given
//
// The file, CR LF lines of 20 to 200 Windows-1251 Cyrillic characters (with utf8: the same text in
// UTF-8, as many bytes), lives in a temporary folder and is read once before the timed runs, so
// that every run reads it from the page cache. The rows say whether glibc has AVX2 in use
// (GLIBC_TUNABLES=glibc.cpu.hwcaps=-AVX2,-AVX hides it from glibc; wc -l asks the processor
// itself and keeps it) and how many CPUs the process may use (taskset narrows them).
#include "BenchSupport.h"

#include "ErrorReport.h"
#include "Main.h"
#include "TextFile.h"
#include "Threads.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#if defined(__x86_64__)
#include <sys/platform/x86.h>
#endif

extern char **environ;

namespace {

using bench::Clock;

// Writes lines until the file holds at least the given bytes; never holds more than a chunk.
qint64 writeTaskFile(const QString &name, qint64 bytes, bool utf8) {
    QFile f(name);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return -1;
    bench::CyrillicText words(2003);
    std::mt19937 random(1);
    std::uniform_int_distribution<int> length(20, 200);
    QByteArray chunk;
    qint64 written = 0;
    while (written < bytes) {
        chunk.clear();
        while (chunk.size() < 4 * 1024 * 1024 && written + chunk.size() < bytes) {
            const QByteArray line = words.line(length(random));
            chunk += utf8 ? fromCp1251(line).toUtf8() : line;
            chunk += "\r\n";
        }
        if (f.write(chunk) != chunk.size())
            return -1;
        written += chunk.size();
    }
    return written;
}

// Wall time of `wc -l FILE`, as a shell would run it.
double timeWc(const QString &file) {
    const QByteArray path = QFile::encodeName(file);
    char wc[] = "wc";
    char dashL[] = "-l";
    char *argv[] = {wc, dashL, const_cast<char *>(path.constData()), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    const auto t0 = Clock::now();
    pid_t pid = 0;
    if (posix_spawnp(&pid, "wc", &actions, nullptr, argv, environ) != 0)
        return NAN;
    int status = 0;
    waitpid(pid, &status, 0);
    const double ms = bench::msBetween(t0, Clock::now());
    posix_spawn_file_actions_destroy(&actions);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? ms : NAN;
}

double median(std::vector<double> v) {
    return bench::percentile(std::move(v), 0.5);
}

} // namespace

int main(int argc, char **argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    Application app(argc, argv);
    const qint64 megabytes = argc > 1 ? std::max(1, std::atoi(argv[1])) : 200;
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
    const bool utf8 = argc > 3 && std::strcmp(argv[3], "utf8") == 0;
#if defined(__x86_64__)
    const bool avx2 = CPU_FEATURE_ACTIVE(AVX2);
#else
    const bool avx2 = false;
#endif
    // The counting pass reads a long text in stretches, one a CPU that the process may use.
    const QString kind = QStringLiteral("%1, glibc %2 AVX2, %3 CPUs")
                             .arg(utf8 ? QStringLiteral("UTF-8") : QStringLiteral("Windows-1251"),
                                  avx2 ? QStringLiteral("with") : QStringLiteral("without"))
                             .arg(QThread::idealThreadCount());

    bench::SilentServices silent;
    QTemporaryDir dir;
    if (!dir.isValid() || !QDir::setCurrent(dir.path())) {
        std::fprintf(stderr, "bench_taskfile: no temporary folder\n");
        return 1;
    }
    const QString file = dir.filePath(QStringLiteral("correct1.txt"));
    const qint64 size = writeTaskFile(file, megabytes * 1000 * 1000, utf8);
    if (size < 0) {
        std::fprintf(stderr, "bench_taskfile: cannot write %s\n", qPrintable(file));
        return 1;
    }
    const double mb = double(size) / 1e6;

    Trainer() = TrainerState{};
    TForm1 form;
    form.show();
    QCoreApplication::processEvents();

    // One Start as the trainer runs it, from the Chosen state; back to the menu afterwards.
    const auto start = [&form] {
        form.But1stClick();
        const auto t0 = Clock::now();
        form.ButStartClick();
        const double ms = bench::msBetween(t0, Clock::now());
        form.findChild<QTimer *>(QStringLiteral("Timer1"))->stop();
        form.findChild<QTimer *>(QStringLiteral("Timer2"))->stop();
        return ms;
    };
    const auto backToMenu = [&form] {
        Trainer().Running = false;
        form.ButNextClick();
    };

    // Warm-up: both read the file once, so that both read it from the page cache.
    timeWc(file);
    start();
    backToMenu();

    std::vector<double> wcMs, startMs;
    long long startGrowthKb = 0;
    for (int run = 0; run < runs; ++run) {
        wcMs.push_back(timeWc(file));
        const bool peakReset = bench::resetPeakResident();
        const long long before = bench::residentKb();
        startMs.push_back(start());
        if (peakReset)
            startGrowthKb = std::max(startGrowthKb, bench::peakResidentKb() - before);
        else
            startGrowthKb = -1;
        backToMenu();
    }
    const double wcMedian = median(wcMs);
    const double startMedian = median(startMs);
    const QString of =
        QStringLiteral("%1 MB file (%2), median of %3").arg(qRound(mb)).arg(kind).arg(runs);
    // Each run's Start against the wc run beside it; the lowest and highest of each in brackets.
    std::vector<double> ratios;
    for (size_t i = 0; i < startMs.size(); ++i)
        ratios.push_back(startMs[i] / wcMs[i]);
    const auto range = [](const std::vector<double> &v, int decimals) {
        const auto [lo, hi] = std::minmax_element(v.begin(), v.end());
        return QStringLiteral(" (%1–%2)").arg(*lo, 0, 'f', decimals).arg(*hi, 0, 'f', decimals);
    };
    const double ratio = median(ratios);
    const double goal = utf8 ? 3.0 : 1.25;
    // The verdict is the median's; it holds beyond the noise only when no single run's ratio
    // lies on the goal's other side.
    const auto [lowest, highest] = std::minmax_element(ratios.begin(), ratios.end());
    const bool met = ratio <= goal;
    const bool crossed = met ? *highest > goal : *lowest <= goal;
    std::printf("| Start on a %s: count + first pair vs `wc -l` (ms; ratio: median of the runs' "
                "ratios) | %.1f%s | %.1f%s | %.2f%s | ≤ %.2f × wc -l | %s%s |\n",
                qPrintable(of), startMedian, qPrintable(range(startMs, 1)), wcMedian,
                qPrintable(range(wcMs, 1)), ratio, qPrintable(range(ratios, 2)), goal,
                met ? "yes" : "**no**", crossed ? " (a run's ratio on the other side)" : "");
    std::fflush(stdout);
    bench::row(QStringLiteral("Start on a %1 MB file (%2): peak resident growth (MB)")
                   .arg(qRound(mb))
                   .arg(kind),
               startGrowthKb < 0 ? NAN : double(startGrowthKb) / 1024.0, NAN, 2,
               QStringLiteral("flat: ≤ 4 MB"), startGrowthKb >= 0 && startGrowthKb <= 4 * 1024);

    // The whole file pair by pair, as the run would take it; wc's rate beside it for scale.
    form.But1stClick();
    form.ButStartClick();
    form.findChild<QTimer *>(QStringLiteral("Timer1"))->stop();
    form.findChild<QTimer *>(QStringLiteral("Timer2"))->stop();
    const bool peakReset = bench::resetPeakResident();
    const long long before = bench::residentKb();
    long long pairs = 1;
    const auto t0 = Clock::now();
    for (;;) {
        const String2 pair = NextPair();
        if (pair.Correct.isEmpty() && pair.Faulty.isEmpty())
            break;
        ++pairs;
    }
    const double readMs = bench::msBetween(t0, Clock::now());
    const long long readGrowthKb = peakReset ? bench::peakResidentKb() - before : -1;
    backToMenu();
    const double rate = mb / (readMs / 1000.0);
    bench::row(
        QStringLiteral("NextPair over the whole %1 MB file (%2), %3 pairs (MB/s; beside it: wc -l)")
            .arg(qRound(mb))
            .arg(kind)
            .arg(pairs),
        rate, mb / (wcMedian / 1000.0), 0, QStringLiteral("— (reported)"), std::nullopt);
    bench::row(QStringLiteral("NextPair over the whole file: peak resident growth (MB)"),
               readGrowthKb < 0 ? NAN : double(readGrowthKb) / 1024.0, NAN, 2,
               QStringLiteral("flat: ≤ 4 MB"), readGrowthKb >= 0 && readGrowthKb <= 4 * 1024);
    return 0;
}
