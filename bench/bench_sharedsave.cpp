// Saving into a class folder: one save alone, and 32 classmates who finish at the same moment.
// Built from this tree and, by bench/save-before-after.sh, from an earlier commit, so that the
// two locks are measured side by side in one run.
//
//   bench_sharedsave [ROUNDS]      20 rounds of 32 unless given; one save: 10 × ROUNDS saves
//
// Prints "figure<TAB>value" lines. Run as root, half of the classmates save as a second account
// of the class group (as in a class folder), else all as the caller.
#include "ReShow.h"
#include "SharedFile.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <grp.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point t0) {
    return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

// Nearest rank, by value so that the caller's order is kept: 200 samples at 0.9 give 0.9 × 199 +
// 0.5 = 179.6, so index 179. A p of 1 gives the largest sample, and an empty list gives 0.
double percentile(std::vector<double> v, double p) {
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, size_t(p * double(v.size() - 1) + 0.5))];
}

// Used as bare numbers, so no account or group entry has to exist on the machine.
constexpr gid_t ClassGroup = 4242;
constexpr uid_t Pupils[2] = {4243, 4244};

// The parent never installs the handler, so each forked child starts from 0 and reports a count of
// its own.
int warnings = 0;
void countWarnings(QtMsgType type, const QMessageLogContext &, const QString &) {
    if (type != QtDebugMsg && type != QtInfoMsg)
        ++warnings;
}

// Leaves ten old entries with scores of step, 2 × step, up to 10 × step. The old file goes first,
// so that nothing of an earlier round stays in the ranking.
void fillTable(int step) {
    TResults table;
    for (size_t i = 0; i < table.size(); ++i)
        table[i] = {QStringLiteral("old%1").arg(i), int(step * (i + 1))};
    QFile::remove(QStringLiteral("res1.dat"));
    // Through the trainer's own save, so that the file is as a trainer leaves it.
    TResults empty;
    for (const TElemRes &e : table)
        AddResult(empty, e, QStringLiteral("1"));
    // Both accounts reach the file through the group's read and write bits, whichever of them owns
    // it.
    if (::geteuid() == 0) {
        [[maybe_unused]] const int a = ::chown("res1.dat", Pupils[0], ClassGroup);
        [[maybe_unused]] const int b = ::chmod("res1.dat", 0660);
    }
}

// Only saves that threw count as failed. Expected is the number of classmates' entries that belong
// in the final ten, found the number of those the file really holds.
struct Round {
    double wallMs = 0;
    std::vector<double> saveMs;
    int failed = 0, warned = 0, expected = 0, found = 0;
};

// One round: `n` classmates load the table, wait at a gate, and save a score that differs from
// every other.
Round classmates(int n, int round) {
    Round r;
    fillTable(1000);
    std::vector<int> scores;
    // The scores cannot repeat within a round: 37 × i gives different remainders modulo the prime
    // 997, and the last part adds only 1 to 10 to a multiple of ten. In round 0, classmate 1 gets
    // 372 and classmate 27 gets 28.
    for (int i = 0; i < n; ++i)
        scores.push_back(1 + (i * 37 + round * 11) % 997 * 10 + i % 10);
    int gate[2], report[2];
    if (::pipe(gate) != 0 || ::pipe(report) != 0)
        std::abort();
    std::vector<pid_t> pids;
    for (int i = 0; i < n; ++i) {
        const pid_t pid = ::fork();
        // The gate opens at end of file, which needs every copy of its write end closed, the
        // children's too. So no child passes before all have been forked and have closed theirs.
        if (pid == 0) {
            ::close(gate[1]);
            ::close(report[0]);
            if (::geteuid() == 0) {
                const uid_t uid = Pupils[i % 2];
                // The groups must change before the user: once the uid is given up, the process
                // may no longer change them.
                if (::setgroups(1, &ClassGroup) != 0 ||
                    ::setresgid(ClassGroup, ClassGroup, ClassGroup) != 0 ||
                    ::setresuid(uid, uid, uid) != 0)
                    ::_exit(99);
                ::umask(i % 4 < 2 ? 007 : 022);
            }
            qInstallMessageHandler(countWarnings);
            TResults table;
            LoadResults(table, QStringLiteral("1"));
            char c;
            while (::read(gate[0], &c, 1) < 0) {
            }
            const auto t0 = Clock::now();
            int saved = 0;
            try {
                saved = AddResult(table, {QStringLiteral("p%1").arg(i), scores[size_t(i)]},
                                  QStringLiteral("1"))
                            ? 1
                            : 0;
            } catch (...) {
                saved = -1;
            }
            char line[64];
            const int len = std::snprintf(line, sizeof line, "%d %d %d %.3f\n", i, saved, warnings,
                                          msSince(t0));
            // A line this short goes into the pipe in one piece, so the children's lines never
            // mix.
            [[maybe_unused]] const ssize_t w = ::write(report[1], line, size_t(len));
            ::_exit(0);
        }
        pids.push_back(pid);
    }
    ::close(gate[0]);
    ::close(report[1]);
    const auto t0 = Clock::now();
    ::close(gate[1]);
    QByteArray out;
    char buffer[4096];
    // Ends when the last child has exited and closed its end, so the wall time runs from the
    // opening of the gate to the slowest classmate.
    for (ssize_t got; (got = ::read(report[0], buffer, sizeof buffer)) > 0;)
        out.append(buffer, got);
    r.wallMs = msSince(t0);
    ::close(report[0]);
    for (const pid_t pid : pids)
        ::waitpid(pid, nullptr, 0);

    std::vector<std::pair<int, int>> all; // score, classmate (-1: old)
    // Must match the scores of fillTable(1000) above.
    for (int i = 0; i < 10; ++i)
        all.push_back({1000 * (i + 1), -1});
    std::vector<int> reported(size_t(n), 0);
    for (const QByteArray &line : out.split('\n')) {
        const QList<QByteArray> f = line.split(' ');
        // Also skips the empty piece after the last line break.
        if (f.size() != 4)
            continue;
        const int i = f[0].toInt();
        reported[size_t(i)] = f[1].toInt();
        r.failed += f[1].toInt() < 0;
        r.warned += f[2].toInt();
        r.saveMs.push_back(f[3].toDouble());
    }
    for (int i = 0; i < n; ++i)
        if (reported[size_t(i)] == 1)
            all.push_back({scores[size_t(i)], i});
    // The lowest scores rank first. If all savers of round 0 report success, the ten run from 1 to
    // 1485: nine classmates and the old 1000.
    std::sort(all.begin(), all.end());
    all.resize(10);
    TResults saved;
    LoadResults(saved, QStringLiteral("1"));
    for (const auto &[score, i] : all) {
        if (i < 0)
            continue;
        ++r.expected;
        r.found += std::find(saved.begin(), saved.end(),
                             TElemRes{QStringLiteral("p%1").arg(i), score}) != saved.end();
    }
    return r;
}

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;
    QTemporaryDir dir;
    QDir::setCurrent(dir.path());
    if (::geteuid() == 0) {
        [[maybe_unused]] const int a = ::chown(".", 0, ClassGroup);
        // The set-group-ID bit gives new files the class group, whichever account creates them.
        [[maybe_unused]] const int b = ::chmod(".", 02770);
    }

    // One save alone, each entering the table: the lock, the reload, the new file on disk.
    std::vector<double> one;
    fillTable(1000);
    TResults table;
    for (int i = 0; i < 10 * rounds; ++i) {
        LoadResults(table, QStringLiteral("1"));
        // One below the last place, so that the entry always qualifies: 9999 against the first
        // table's 10000.
        const TElemRes entry{QStringLiteral("one"), table[9].Score - 1};
        const auto t0 = Clock::now();
        AddResult(table, entry, QStringLiteral("1"));
        one.push_back(msSince(t0));
        if (table[9].Score < 20)
            fillTable(1000);
    }
    std::printf("one save, median ms\t%.2f\n", percentile(one, 0.5));
    std::printf("one save, 90th percentile ms\t%.2f\n", percentile(one, 0.9));

    std::vector<double> wall, each;
    int failed = 0, warned = 0, expected = 0, found = 0;
    for (int round = 0; round < rounds; ++round) {
        const Round r = classmates(32, round);
        wall.push_back(r.wallMs);
        each.insert(each.end(), r.saveMs.begin(), r.saveMs.end());
        failed += r.failed;
        warned += r.warned;
        expected += r.expected;
        found += r.found;
    }
    std::printf("32 at once, all done, median ms\t%.1f\n", percentile(wall, 0.5));
    std::printf("32 at once, all done, slowest round ms\t%.1f\n", percentile(wall, 1));
    std::printf("32 at once, one save, median ms\t%.1f\n", percentile(each, 0.5));
    std::printf("32 at once, one save, slowest ms\t%.1f\n", percentile(each, 1));
    std::printf("32 at once, saves failed\t%d of %d\n", failed, 32 * rounds);
    std::printf("32 at once, warnings\t%d\n", warned);
    std::printf("32 at once, ranking entries lost\t%d of %d\n", expected - found, expected);
    std::printf("accounts\t%s\n", ::geteuid() == 0 ? "two of the class group" : "one");
    return 0;
}
