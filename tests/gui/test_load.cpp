// The drill under load: key presses queued faster than they are handled, and a task file far
// larger than any exercise, which is read as it goes and never held whole.
#include "WindowFixture.h"

#include <QDir>

#include <malloc.h>

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer's allocator keeps its own books; GCC ships no header for this call.
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace {

// Bytes of heap in use by the whole process.
qint64 HeapInUse() {
#if defined(__SANITIZE_ADDRESS__)
    return qint64(__sanitizer_get_current_allocated_bytes());
#else
    return qint64(mallinfo2().uordblks);
#endif
}

void PostKey(QWidget *target, Qt::Key key, const QString &text, bool autoRepeat) {
    QCoreApplication::postEvent(
        target, new QKeyEvent(QEvent::KeyPress, key, Qt::NoModifier, text, autoRepeat));
    if (!autoRepeat)
        QCoreApplication::postEvent(
            target, new QKeyEvent(QEvent::KeyRelease, key, Qt::NoModifier, text, false));
}

} // namespace

class TestLoad : public QObject {
    Q_OBJECT
private slots:
    void burstOfKeys_data();
    void burstOfKeys();
    void thirtyThousandPairs();
};

void TestLoad::burstOfKeys_data() {
    QTest::addColumn<bool>("autoRepeat");
    QTest::addColumn<int>("backspaceEvery");
    // Mostly letter and Backspace in turn: the line stays short, as the typist's would.
    QTest::newRow("separate presses") << false << 2;
    QTest::newRow("auto-repeat") << true << 2;
    QTest::newRow("more letters than backspaces") << false << 5;
}

void TestLoad::burstOfKeys() {
    QFETCH(bool, autoRepeat);
    QFETCH(int, backspaceEvery);
    WindowFixture w;
    w.task(1, {QStringLiteral("кінець"), QStringLiteral("кінецт")});
    w.start();
    w.edit2()->end(false);

    // All queued before the first is handled, as when the handler falls behind the typist.
    constexpr int Keys = 5000;
    qsizetype expected = w.edit2()->text().size();
    for (int i = 1; i <= Keys; ++i) {
        if (backspaceEvery && i % backspaceEvery == 0) {
            PostKey(w.edit2(), Qt::Key_Backspace, QStringLiteral("\b"), autoRepeat);
            --expected;
        } else {
            PostKey(w.edit2(), Qt::Key_X, QStringLiteral("x"), autoRepeat);
            ++expected;
        }
    }
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    QCoreApplication::sendPostedEvents();

    QCOMPARE(w.state().KeyCount, Keys);
    QCOMPARE(w.edit2()->text().size(), expected);
    QVERIFY(w.state().Running);
}

void TestLoad::thirtyThousandPairs() {
    WindowFixture w;
    // Each pair's lines agree, so one Enter moves on; long lines make a whole-file read plain.
    constexpr int Pairs = 30000;
    {
        QFile file(w.dir.path() + QStringLiteral("/correct1.txt"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        const QByteArray filler(300, 'p');
        for (int i = 1; i <= Pairs; ++i) {
            const QByteArray line = "pair " + QByteArray::number(i) + ' ' + filler + "\r\n";
            QVERIFY(file.write(line + line) == 2 * line.size());
        }
    }
    const qint64 fileSize = QFileInfo(w.dir.path() + QStringLiteral("/correct1.txt")).size();
    const qint64 before = HeapInUse();
    w.start();
    // Events are processed here, so the clock is stopped: the run must not qualify.
    w.timer("Timer2")->stop();
    w.state().CurRes.Score = 1 << 30;
    // Enters queued a thousand at a time, so that the window repaints between batches only.
    constexpr int Batch = 1000;
    qint64 early = 0;
    for (int done = 0; done < Pairs; done += Batch) {
        QVERIFY2(w.state().Running, qPrintable(QString::number(done)));
        QCOMPARE(w.edit1()->text().section(u' ', 1, 1), QString::number(done + 1));
        for (int i = 0; i < Batch; ++i)
            PostKey(w.edit2(), Qt::Key_Return, QStringLiteral("\r"), false);
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        QCoreApplication::sendPostedEvents();
        if (done == 0)
            early = HeapInUse();
    }
    const qint64 late = HeapInUse();

    QVERIFY(!w.state().Running);
    QCOMPARE(w.state().KeyCount, Pairs);
    QCOMPARE(w.gauge()->text(), QStringLiteral("100%"));
    qInfo("file %lld KiB; heap %+lld KiB from Start to pair 1000, %+lld KiB over %d pairs",
          fileSize / 1024, (early - before) / 1024, (late - early) / 1024, Pairs - Batch);
    // The reader holds one buffer, whatever the file's size, and nothing grows pair by pair.
    QVERIFY(fileSize > 16 << 20);
    QVERIFY(early - before < 4 << 20);
    QVERIFY(late - early < 1 << 20);
}

QTEST_MAIN(TestLoad)
#include "test_load.moc"
