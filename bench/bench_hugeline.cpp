// A task file of one huge line: how long the window stops answering and how much memory it takes,
// from the click on Start through the first pair's paint and a few keys in the edited line.
//
//   bench_hugeline [MEGABYTES...]      20 and 50 unless given
//
// The file is one line of Windows-1251 Cyrillic text without CR, the faulty copy's place empty;
// a second file holds two such lines, so that the edited line is huge too. A 5 ms timer beats in
// the event loop: the longest gap between two beats is the longest time the window did not
// answer. Peak resident growth is the kernel's high-water mark (VmHWM, reset through
// /proc/self/clear_refs) over the resident set before Start. Needs a display (bench/run.sh runs
// it under a private Xvfb); the offscreen platform gives the same figures.
#include "BenchSupport.h"

#include "ErrorReport.h"
#include "Main.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <cstdlib>

namespace {

using bench::Clock;

bool writeHugeLines(const QString &name, qint64 bytes, int lines) {
    QFile f(name);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    bench::CyrillicText words(2003);
    const QByteArray chunk = words.line(1 << 20);
    for (int line = 0; line < lines; ++line) {
        // The faulty copy starts with a letter more, so that the lines differ wherever cut.
        if (line == 1 && f.write("\xE6") != 1)
            return false;
        for (qint64 written = 0; written < bytes;) {
            const qint64 n = std::min<qint64>(chunk.size(), bytes - written);
            if (f.write(chunk.constData(), n) != n)
                return false;
            written += n;
        }
        if (line + 1 < lines && f.write("\r\n") != 2)
            return false;
    }
    return true;
}

struct Figures {
    double longestGapMs = 0;
    double startMs = 0;
    double growthMb = 0;
};

// Start on the task file, the first pair painted, then End, a letter and Backspace in the edited
// line, each in its own pass of the event loop, with the heartbeat running throughout.
Figures measure(TForm1 &form) {
    Figures figures;
    form.But1stClick();
    QCoreApplication::processEvents();

    QTimer beat;
    beat.setInterval(5);
    auto last = Clock::now();
    QObject::connect(&beat, &QTimer::timeout, [&] {
        const auto now = Clock::now();
        figures.longestGapMs = std::max(figures.longestGapMs, bench::msBetween(last, now));
        last = now;
    });
    const bool peakReset = bench::resetPeakResident();
    const long long before = bench::residentKb();
    beat.start();
    const auto settle = [](int ms) {
        const auto until = Clock::now() + std::chrono::milliseconds(ms);
        while (Clock::now() < until)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    };
    settle(50);
    last = Clock::now();
    figures.longestGapMs = 0;

    const auto t0 = Clock::now();
    QTimer::singleShot(0, &form, [&form] { form.ButStartClick(); });
    settle(1);
    form.repaint();
    figures.startMs = bench::msBetween(t0, Clock::now());
    settle(100);

    QWidget *edit2 = form.findChild<QWidget *>(QStringLiteral("Edit2"));
    const auto key = [edit2](int code, const QString &text) {
        QKeyEvent press(QEvent::KeyPress, code, Qt::NoModifier, text);
        QApplication::sendEvent(edit2, &press);
        QKeyEvent release(QEvent::KeyRelease, code, Qt::NoModifier, text);
        QApplication::sendEvent(edit2, &release);
    };
    if (edit2) {
        for (const auto &[code, text] :
             {std::pair{int(Qt::Key_End), QString()}, std::pair{0x0416, QStringLiteral("ж")},
              std::pair{int(Qt::Key_Backspace), QStringLiteral("\b")}}) {
            QTimer::singleShot(0, edit2, [&key, code, text] { key(code, text); });
            settle(50);
        }
    }
    settle(100);
    beat.stop();
    form.findChild<QTimer *>(QStringLiteral("Timer1"))->stop();
    form.findChild<QTimer *>(QStringLiteral("Timer2"))->stop();
    figures.growthMb = peakReset ? double(bench::peakResidentKb() - before) / 1024.0 : NAN;
    Trainer().Running = false;
    form.ButNextClick();
    QCoreApplication::processEvents();
    return figures;
}

} // namespace

int main(int argc, char **argv) {
    Application app(argc, argv);
    const std::vector<qint64> sizes = bench::megabytesFrom(argc, argv, {20, 50});

    bench::SilentServices silent;
    QTemporaryDir dir;
    if (!bench::enterTemporaryFolder(dir, "bench_hugeline"))
        return 1;
    Trainer() = TrainerState{};
    TForm1 form;
    form.show();
    QCoreApplication::processEvents();

    for (const qint64 mb : sizes) {
        for (const int lines : {1, 2}) {
            const QString file = dir.filePath(QStringLiteral("correct1.txt"));
            if (!writeHugeLines(file, mb * 1000 * 1000, lines)) {
                std::fprintf(stderr, "bench_hugeline: cannot write %s\n", qPrintable(file));
                return 1;
            }
            const Figures f = measure(form);
            const QString what = QStringLiteral("%1 MB %2")
                                     .arg(mb)
                                     .arg(lines == 1 ? QStringLiteral("one-line file")
                                                     : QStringLiteral("two-line file"));
            bench::row(QStringLiteral("Huge line, %1: longest time not answering (ms)").arg(what),
                       f.longestGapMs, NAN, 0, QStringLiteral("≤ 1000 ms"), f.longestGapMs <= 1000);
            bench::row(QStringLiteral("Huge line, %1: Start to first pair painted (ms)").arg(what),
                       f.startMs, NAN, 0, QStringLiteral("— (reported)"), std::nullopt);
            bench::row(QStringLiteral("Huge line, %1: peak resident growth (MB)").arg(what),
                       f.growthMb, double(mb * lines), 1, QStringLiteral("≤ 2 × file"),
                       f.growthMb <= 2.0 * double(mb * lines));
            QFile::remove(file);
        }
    }
    return 0;
}
