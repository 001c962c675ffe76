/*
 * Surrounds an in-process benchmark and turns its measurements into printed rows. A guard object
 * swaps the process-wide platform services while it lives, helpers prepare sizes, text and a
 * working folder, and memory figures come from /proc/self. A caller resets the peak before the
 * measured step and reads it afterwards; a figure it could not take travels as NAN, which the row
 * printer shows as text.
 */
#include "BenchSupport.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

namespace bench {

// saved_ is copied before the body overwrites the shared services, so the destructor can put them
// back. Nested guards must end in reverse order.
SilentServices::SilentServices() : saved_(platform::services()) {
    platform::Services &s = platform::services();
    // Goes first: it replaces the whole set and would wipe out the two overrides below.
    s = platform::coreServices();
    // A run that ends the process would print no figures: say why instead.
    s.exitProcess = [](int code) {
        throw std::runtime_error("the trainer asked to end the process with " +
                                 std::to_string(code));
    };
    s.keyboardLanguage = [] { return platform::language::EnglishUS; };
}

SilentServices::~SilentServices() {
    platform::services() = saved_;
}

QByteArray CyrillicText::line(qsizetype length) {
    // Windows-1251: а..я at 0xE0..0xFF, і ї є ґ at 0xB3 0xBF 0xBA 0xB4, capitals 0xC0..0xDF.
    static const char extra[] = {char(0xB3), char(0xBF), char(0xBA), char(0xB4)};
    std::uniform_int_distribution<int> wordLength(2, 11);
    // 0 to 31 pick from the run at 0xE0, 32 to 35 one of the four extra letters.
    std::uniform_int_distribution<int> letter(0, 35);
    QByteArray out;
    out.reserve(length);
    bool first = true;
    // Stops at exactly length bytes: the last word is cut short there, or a blank takes the last
    // place.
    while (out.size() < length) {
        if (!first)
            out += ' ';
        const int n = wordLength(random_);
        for (int i = 0; i < n && out.size() < length; ++i) {
            const int l = letter(random_);
            char c = l < 32 ? char(0xE0 + l) : extra[l - 32];
            if (first && i == 0 && l < 32)
                c = char(0xC0 + l);
            out += c;
        }
        first = false;
    }
    // A blank at the end would read the same as a missing letter; keep the last one a letter.
    if (out.endsWith(' '))
        out[out.size() - 1] = char(0xE0);
    return out;
}

std::vector<qint64> megabytesFrom(int argc, char **argv, std::vector<qint64> defaults) {
    std::vector<qint64> sizes;
    // Text that is not a number reads as 0 and so becomes 1.
    for (int i = 1; i < argc; ++i)
        sizes.push_back(std::max(1, std::atoi(argv[i])));
    return sizes.empty() ? defaults : sizes;
}

bool enterTemporaryFolder(const QTemporaryDir &dir, const char *program) {
    if (dir.isValid() && QDir::setCurrent(dir.path()))
        return true;
    std::fprintf(stderr, "%s: no temporary folder\n", program);
    return false;
}

double percentile(std::vector<double> values, double p) {
    if (values.empty())
        return NAN;
    std::sort(values.begin(), values.end());
    // Nearest rank: the smallest value with at least p of the values at or below it.
    const size_t rank = size_t(std::ceil(p * double(values.size())));
    // Ten values and p = 0.95 give rank 10, index 9; the clamp lifts the rank 0 of p = 0 to 1.
    return values[std::clamp<size_t>(rank, 1, values.size()) - 1];
}

namespace {
long long statusKb(const char *key) {
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return -1;
    // The colon keeps a key from matching a longer field name that starts with it.
    const QByteArray wanted = QByteArray(key) + ':';
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith(wanted))
            return line.mid(wanted.size()).trimmed().split(' ').front().toLongLong();
    return -1;
}
} // namespace

long long residentKb() {
    return statusKb("VmRSS");
}

long long peakResidentKb() {
    return statusKb("VmHWM");
}

bool resetPeakResident() {
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    return f.open(QIODevice::WriteOnly) && f.write("5") == 1;
}

void row(const QString &figure, double trainer, double reference, int decimals, const QString &goal,
         std::optional<bool> met) {
    const auto number = [decimals](double v) {
        return std::isnan(v) ? QStringLiteral("n/a") : QString::number(v, 'f', decimals);
    };
    // Dividing needs both figures and a reference above zero; otherwise the column gets a dash.
    const QString ratio = reference > 0 && !std::isnan(reference) && !std::isnan(trainer)
                              ? QString::number(trainer / reference, 'f', 2)
                              : QStringLiteral("—");
    const QString verdict = !met ? QStringLiteral("—") : *met ? "yes" : "**no**";
    std::printf("| %s | %s | %s | %s | %s | %s |\n", qPrintable(figure),
                qPrintable(number(trainer)),
                qPrintable(std::isnan(reference) ? QStringLiteral("—") : number(reference)),
                qPrintable(ratio), qPrintable(goal), qPrintable(verdict));
    std::fflush(stdout);
}

} // namespace bench
