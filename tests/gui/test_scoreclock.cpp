// The score's seconds follow the time that really passed: a clock set back or forward, midnight
// and a network time step in the middle of a run leave the score right.
#include "WindowFixture.h"

using platform::UtcTime;

namespace {
const QStringList Pair = {QStringLiteral("Сонце сідає"), QStringLiteral("Сонце сдає")};

UtcTime At(const QTime &t) {
    return {t.hour(), t.minute(), t.second(), t.msec()};
}
} // namespace

class TestScoreClock : public QObject {
    Q_OBJECT
private slots:
    void clockSetDuringRun_data();
    void clockSetDuringRun();
    void recordedScoreIgnoresClockSetBack();
};

void TestScoreClock::clockSetDuringRun_data() {
    // Time passes (the clock shows `before`), then the clock is set to `setTo` without time
    // passing, then time passes `after` milliseconds more and the score clock ticks.
    QTest::addColumn<QTime>("start");
    QTest::addColumn<QTime>("before");
    QTest::addColumn<QTime>("setTo");
    QTest::addColumn<int>("after");
    QTest::addColumn<int>("typed");
    QTest::addColumn<int>("score");
    QTest::newRow("undisturbed, same second")
        << QTime(10, 0, 0, 0) << QTime(10, 0, 0, 400) << QTime() << 0 << 0 << 1;
    QTest::newRow("undisturbed, whole seconds")
        << QTime(10, 0, 0, 999) << QTime(10, 0, 1, 0) << QTime() << 0 << 0 << 2;
    QTest::newRow("undisturbed, keys")
        << QTime(9, 15, 30, 500) << QTime(9, 15, 40, 499) << QTime() << 0 << 5 << 16;
    QTest::newRow("across midnight")
        << QTime(23, 59, 59, 500) << QTime(0, 0, 2, 0) << QTime() << 0 << 3 << 7;
    QTest::newRow("set back 10 s, three seconds in")
        << QTime(10, 0, 0, 0) << QTime(10, 0, 3, 0) << QTime(9, 59, 53, 0) << 0 << 0 << 4;
    QTest::newRow("set back 10 s, then 2.5 s more")
        << QTime(10, 0, 0, 0) << QTime(10, 0, 3, 0) << QTime(9, 59, 53, 0) << 2500 << 0 << 6;
    QTest::newRow("set back 1 h") << QTime(10, 0, 0, 0) << QTime(10, 0, 3, 0) << QTime(9, 0, 3, 0)
                                  << 0 << 3 << 7;
    QTest::newRow("set forward 1 h")
        << QTime(10, 0, 0, 0) << QTime(10, 0, 2, 0) << QTime(11, 0, 2, 0) << 1000 << 0 << 4;
    QTest::newRow("set back across midnight")
        << QTime(0, 0, 1, 0) << QTime(0, 0, 4, 0) << QTime(23, 59, 0, 0) << 0 << 0 << 4;
    QTest::newRow("network step of 0.6 s back")
        << QTime(10, 0, 0, 700) << QTime(10, 0, 1, 200) << QTime(10, 0, 0, 600) << 0 << 0 << 2;
    QTest::newRow("time zone set, clock one hour off")
        << QTime(8, 30, 0, 0) << QTime(8, 30, 20, 0) << QTime(7, 30, 20, 0) << 10000 << 0 << 31;
}

void TestScoreClock::clockSetDuringRun() {
    QFETCH(QTime, start);
    QFETCH(QTime, before);
    QFETCH(QTime, setTo);
    QFETCH(int, after);
    QFETCH(int, typed);
    QFETCH(int, score);
    WindowFixture w;
    w.task(1, Pair);
    w.fakes.now = At(start);
    w.start();
    w.type(QString(typed, QLatin1Char('x')));
    w.fakes.now = At(before);
    if (setTo.isValid())
        w.fakes.setClock(At(setTo));
    const UtcTime n = w.fakes.now;
    w.fakes.now = At(QTime(n.hour, n.minute, n.second, n.millisecond).addMSecs(after));
    w.form->Timer2Timer();
    QCOMPARE(w.shown("StaticText2"), QString::number(score));
    QCOMPARE(w.state().CurRes.Score, score);
}

void TestScoreClock::recordedScoreIgnoresClockSetBack() {
    // Three seconds into a one-pair run the clock goes back 10 s; the run ends two seconds later.
    WindowFixture w;
    w.task(1, {QStringLiteral("abc"), QStringLiteral("ab")});
    w.fakes.now = {10, 0, 0, 0};
    w.start();
    w.key(Qt::Key_End);
    w.type(QStringLiteral("c"));
    w.fakes.now = {10, 0, 3, 0};
    w.fakes.setClock({9, 59, 53, 0});
    w.fakes.now = {9, 59, 55, 0};
    w.form->Timer2Timer();
    QCOMPARE(w.shown("StaticText2"), QStringLiteral("7"));
    w.answerNameDialog(QStringLiteral("Olia"));
    w.key(Qt::Key_Return);
    QVERIFY(!w.state().Running);
    QCOMPARE(Lines(w.dir.read(QStringLiteral("res1.dat"))).mid(0, 2),
             (QStringList{QStringLiteral("Olia"), QStringLiteral("7")}));
}

QTEST_MAIN(TestScoreClock)
#include "test_scoreclock.moc"
