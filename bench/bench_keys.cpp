// Key press to repaint: the trainer's edited line during a run against a bare QLineEdit with the
// same text, font and size, for lines of 80 to 30,000 Cyrillic characters (a task line keeps
// its first 32,767).
//
// Each key is a press and a release sent straight to the line, then a forced repaint and one pass
// of the event loop; the time of all that is one sample. Keys alternate between a Cyrillic letter
// typed at the caret and Backspace, so the line keeps its length. The two lines take their keys in
// alternating blocks, each block with its own window active and each line first in every other
// round, so that drift of the machine and the order fall on both alike.
//
//   bench_keys [KEYS [LENGTHS]]
//                          KEYS for the longest line, 400 unless given; shorter lines are cheap
//                          and take more (5 x for 80 and 1,000 characters, 1.5 x for 10,000), so
//                          that their p99 rests on more than a handful of keys; LENGTHS, as in
//                          "80,10000", measures only those
//
// Needs a display (bench/run.sh runs it under a private Xvfb).
#include "BenchSupport.h"

#include "ErrorReport.h"
#include "Fonts.h"
#include "KeyEdit.h"
#include "Main.h"
#include "TextFile.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFont>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QTemporaryDir>
#include <QTimer>
#include <QWindow>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <limits>

namespace {

using bench::Clock;

bool waitUntil(const std::function<bool()> &done, int timeoutMs = 5000) {
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!done()) {
        if (Clock::now() > deadline)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

bool activate(QWidget *window) {
    window->activateWindow();
    return waitUntil([window] { return QApplication::activeWindow() == window; });
}

bool showActive(QWidget *window) {
    window->show();
    if (!waitUntil(
            [window] { return window->windowHandle() && window->windowHandle()->isExposed(); }))
        return false;
    return activate(window);
}

double timeKey(QLineEdit *edit, bool letter) {
    const int key = letter ? 0x0416 : Qt::Key_Backspace; // Qt names Cyrillic keys by capital
    const QString text = letter ? QStringLiteral("ж") : QStringLiteral("\b");
    const auto t0 = Clock::now();
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(edit, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QApplication::sendEvent(edit, &release);
    edit->repaint();
    QCoreApplication::processEvents();
    return bench::msBetween(t0, Clock::now());
}

struct Samples {
    std::vector<double> trainer;
    std::vector<double> bare;
};

// One task file with one pair: a line of the given length and its copy with one letter wrong in
// the middle, so that no key ever finds the two equal.
std::optional<Samples> measure(qsizetype length, int keys) {
    bench::CyrillicText words{unsigned(length)};
    const QByteArray correct = words.line(length);
    QByteArray faulty = correct;
    qsizetype p = length / 2;
    while (faulty[p] == ' ')
        ++p;
    faulty[p] = faulty[p] == char(0xEE) ? char(0xE0) : char(0xEE);
    {
        QFile f(QStringLiteral("correct1.txt"));
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return std::nullopt;
        f.write(joinLines({correct, faulty}));
    }

    Trainer() = TrainerState{};
    TForm1 form;
    if (!showActive(&form))
        return std::nullopt;
    auto *edit1 = form.findChild<controls::KeyEdit *>(QStringLiteral("Edit1"));
    auto *edit2 = form.findChild<controls::KeyEdit *>(QStringLiteral("Edit2"));
    if (!edit1 || !edit2)
        return std::nullopt;
    // A line edit holds 32767 characters unless told otherwise; longer lines would be cut short.
    for (QLineEdit *edit : {static_cast<QLineEdit *>(edit1), static_cast<QLineEdit *>(edit2)})
        if (edit->maxLength() < length) {
            std::fprintf(
                stderr,
                "bench_keys: %s holds at most %d characters; lifted for the %lld-character "
                "line\n",
                qPrintable(edit->objectName()), edit->maxLength(), static_cast<long long>(length));
            edit->setMaxLength(std::numeric_limits<int>::max());
        }
    form.But1stClick();
    form.ButStartClick();
    // The clocks' ticks are not part of a key's cost.
    form.findChild<QTimer *>(QStringLiteral("Timer1"))->stop();
    form.findChild<QTimer *>(QStringLiteral("Timer2"))->stop();
    const QString faultyText = fromCp1251(faulty);
    if (edit2->text() != faultyText || !Trainer().Running)
        return std::nullopt;

    QWidget bareWindow;
    bareWindow.setFixedSize(form.size());
    QLineEdit bare(&bareWindow);
    bare.setMaxLength(std::numeric_limits<int>::max());
    bare.setGeometry(edit2->geometry());
    bare.setFont(edit2->font());
    bare.setText(faultyText);
    bare.setCursorPosition(0);
    if (!showActive(&bareWindow))
        return std::nullopt;
    bare.setFocus();

    Samples s;
    constexpr int Block = 10;
    for (int done = 0; done < keys; done += Block) {
        const int n = std::min(Block, keys - done);
        // The line that goes first in a round is measured a little faster: every other round the
        // bare line goes first.
        const bool trainerFirst = (done / Block) % 2 == 0;
        for (int turn = 0; turn < 2; ++turn) {
            const bool trainer = (turn == 0) == trainerFirst;
            QWidget *window = trainer ? static_cast<QWidget *>(&form) : &bareWindow;
            QLineEdit *edit = trainer ? static_cast<QLineEdit *>(edit2) : &bare;
            std::vector<double> &out = trainer ? s.trainer : s.bare;
            if (!activate(window))
                return std::nullopt;
            edit->setFocus();
            // The focus moving repaints both lines; let that be done before the clock runs.
            for (int i = 0; i < 3; ++i)
                QCoreApplication::processEvents();
            for (int i = 0; i < n; ++i)
                out.push_back(timeKey(edit, (done + i) % 2 == 0));
        }
    }
    // Every letter was taken back: both lines are as they began, and the run goes on.
    if (edit2->text() != faultyText || bare.text() != faultyText || !Trainer().Running)
        return std::nullopt;
    Trainer().Running = false; // closing the form must play nothing
    return s;
}

} // namespace

int main(int argc, char **argv) {
    Application app(argc, argv);
    substituteWindowsFonts();
    const int keys = argc > 1 ? std::max(2, std::atoi(argv[1])) : 400;

    bench::SilentServices silent;
    QTemporaryDir dir;
    if (!bench::enterTemporaryFolder(dir, "bench_keys"))
        return 1;

    double median10k[2] = {NAN, NAN};
    double median30k[2] = {NAN, NAN};
    std::vector<std::pair<qsizetype, double>> lengths = {
        {80, 5}, {1000, 5}, {10000, 1.5}, {30000, 1}};
    // A subset of the lengths, for a quick look at one of them.
    if (argc > 2) {
        const QStringList wanted = QString::fromLocal8Bit(argv[2]).split(QLatin1Char(','));
        std::erase_if(lengths, [&wanted](const auto &l) {
            return !wanted.contains(QString::number(l.first));
        });
    }
    for (const auto &[length, share] : lengths) {
        const int count = int(keys * share);
        const std::optional<Samples> s = measure(length, count);
        if (!s) {
            std::fprintf(stderr, "bench_keys: the line of %lld characters could not be measured\n",
                         static_cast<long long>(length));
            return 1;
        }
        const double tm = bench::percentile(s->trainer, 0.5);
        const double bm = bench::percentile(s->bare, 0.5);
        const double t99 = bench::percentile(s->trainer, 0.99);
        const double b99 = bench::percentile(s->bare, 0.99);
        const QString chars = QLocale(QLocale::English).toString(qlonglong(length));
        const QString n = QString::number(count);
        bench::row(QStringLiteral("Key to repaint, %1 chars: median of %2 keys (ms)").arg(chars, n),
                   tm, bm, 3, QStringLiteral("≤ 1.1 × bare line edit"), tm <= 1.1 * bm);
        bench::row(QStringLiteral("Key to repaint, %1 chars: p99 of %2 keys (ms)").arg(chars, n),
                   t99, b99, 3, QStringLiteral("≤ 1.1 × bare line edit"), t99 <= 1.1 * b99);
        if (length == 10000) {
            median10k[0] = tm;
            median10k[1] = bm;
        }
        if (length == 30000) {
            median30k[0] = tm;
            median30k[1] = bm;
        }
    }
    // Three times the length: about three times the cost when it is linear.
    if (!std::isnan(median10k[0]) && !std::isnan(median30k[0])) {
        const double tg = median30k[0] / median10k[0];
        const double bg = median30k[1] / median10k[1];
        bench::row(
            QStringLiteral("Key to repaint, growth of the median from 10,000 to 30,000 chars (×)"),
            tg, bg, 2, QStringLiteral("linear: ≤ 3 × 1.2"), tg <= 3.6);
    }
    return 0;
}
