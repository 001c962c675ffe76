// What the in-process benchmarks share: platform services that do nothing, Cyrillic text in
// Windows-1251, statistics and the table row format of bench/run.sh.
#pragma once

#include "Services.h"

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

#include <chrono>
#include <optional>
#include <random>
#include <vector>

namespace bench {

using Clock = std::chrono::steady_clock;

inline double msBetween(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double, std::milli>(b - a).count();
}

// Puts the core services in place while it lives (the real clock; no beep, no sound, no
// clipboard; a box is a line on standard error), with the English layout and an end of the
// process that throws.
class SilentServices {
public:
    SilentServices();
    ~SilentServices();
    SilentServices(const SilentServices &) = delete;
    SilentServices &operator=(const SilentServices &) = delete;

private:
    platform::Services saved_;
};

// Windows-1251 bytes of Cyrillic words and blanks; the same seed gives the same text.
class CyrillicText {
public:
    explicit CyrillicText(unsigned seed) : random_(seed) {}
    QByteArray line(qsizetype length);

private:
    std::mt19937 random_;
};

double percentile(std::vector<double> values, double p);

// The sizes in megabytes given on the command line, each at least 1, or the defaults.
std::vector<qint64> megabytesFrom(int argc, char **argv, std::vector<qint64> defaults);

// Makes `dir` the working folder, as the trainer's data folder is; says so on standard error,
// under the program's name, where it cannot.
bool enterTemporaryFolder(const QTemporaryDir &dir, const char *program);

// Memory of this process from /proc, in KiB.
long long residentKb();
long long peakResidentKb();
// Starts a new peak: the kernel's high-water mark drops to the present resident set.
bool resetPeakResident();

// One row of the table: figure, trainer, reference, trainer/reference, goal, met.
void row(const QString &figure, double trainer, double reference, int decimals, const QString &goal,
         std::optional<bool> met);

} // namespace bench
