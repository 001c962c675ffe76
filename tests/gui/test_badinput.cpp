// Task and results files that somebody typed badly, read by the real window: each gives a clear
// outcome, loses nothing that was there, and leaves the window usable.
#include "WindowFixture.h"

#include "ReShow.h"
#include "name.h"

#include <QDir>
#include <QRandomGenerator>

namespace {

QByteArray Noise(qsizetype size, quint32 seed) {
    QRandomGenerator random(seed);
    QByteArray bytes(size, Qt::Uninitialized);
    for (char &c : bytes)
        c = char(random.bounded(256));
    return bytes;
}

// Presses Enter on a wrong line once, then makes each line right and presses Enter until the run
// ends; returns how many lines it made right, or -1 if the run outlasts `limit` lines.
int SolveToEnd(WindowFixture &w, int limit) {
    const bool wrong = w.edit1()->text() != w.edit2()->text();
    w.key(Qt::Key_Return);
    if (wrong && w.fakes.beeps != 1)
        return -2;
    for (int accepted = 0; accepted <= limit; ++accepted) {
        if (!w.state().Running)
            return accepted;
        w.edit2()->setText(w.edit1()->text());
        w.key(Qt::Key_Return);
    }
    return -1;
}

// One pair done, its last tick at ten seconds: a score of RunScore.
constexpr std::int32_t RunScore = 11;

void RunOnePair(WindowFixture &w, int kind) {
    w.task(kind, {QStringLiteral("Зоря"), QStringLiteral("Зора")});
    w.fakes.now = {9, 0, 0, 0};
    w.start(kind);
    w.edit2()->setText(w.edit1()->text());
    w.fakes.now = {9, 0, 10, 0};
    w.form->Timer2Timer();
    w.key(Qt::Key_Return);
}

} // namespace

class TestBadInput : public QObject {
    Q_OBJECT
private slots:
    void init() { UserName.clear(); }
    void taskFiles_data();
    void taskFiles();
    void taskFileIsAFolder();
    void resultsFiles_data();
    void resultsFiles();
};

void TestBadInput::taskFiles_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("correct");
    QTest::addColumn<QString>("faulty");
    QTest::addColumn<qint64>("gauge");
    // Lines made right before the run ends; -1 when only "the run ends" is known.
    QTest::addColumn<int>("accepted");

    const QByteArray mega(1 << 20, 'a');
    QTest::newRow("lines of 1 MB")
        << mega + "b\r\n" + mega + "c\r\nx\r\ny" << QString::fromLatin1(mega + "b")
        << QString::fromLatin1(mega + "c") << qint64(mega.size() + 2) << 2;
    QTest::newRow("NUL bytes") << QByteArray("a\0b\r\na\0\0\r\n", 10)
                               << QString::fromLatin1("a\0b", 3) << QString::fromLatin1("a\0\0", 3)
                               << qint64(3) << 1;
    QTest::newRow("only CRs") << QByteArray(5000, '\r') << QString() << QString() << qint64(0) << 0;
    // One line of line feeds and no faulty copy: shown, and Enter is refused until it agrees.
    QTest::newRow("only LFs") << QByteArray(5000, '\n') << QString(5000, u'\n') << QString()
                              << qint64(5000) << 1;
    QTest::newRow("byte the code page lacks")
        << QByteArray("\x98\r\n\x98!\r\n") << QStringLiteral("\u0098") << QStringLiteral("\u0098!")
        << qint64(1) << 1;
    for (quint32 seed : {1u, 2u, 3u})
        QTest::addRow("binary noise %u", seed)
            << Noise(64 * 1024, seed) << QString() << QString() << qint64(-1) << -1;
}

void TestBadInput::taskFiles() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, correct);
    QFETCH(QString, faulty);
    QFETCH(qint64, gauge);
    QFETCH(int, accepted);
    WindowFixture w;
    w.dir.write(QStringLiteral("correct1.txt"), bytes);
    w.state().CurRes.Score = 100000; // no clock tick: the run never qualifies
    w.start();
    QVERIFY(w.state().Running);
    QVERIFY(w.fakes.exits.empty());
    if (accepted >= 0) {
        QCOMPARE(w.edit1()->text(), correct);
        QCOMPARE(w.edit2()->text(), faulty);
        QCOMPARE(w.gauge()->maxValue(), gauge);
    }
    const int done = SolveToEnd(w, int(bytes.count('\r')) + 1);
    QVERIFY2(done >= 0, qPrintable(QString::number(done)));
    if (accepted >= 0)
        QCOMPARE(done, accepted);
    QVERIFY(!w.state().Running);
    QCOMPARE(w.gauge()->text(),
             w.gauge()->maxValue() > 0 ? QStringLiteral("100%") : QStringLiteral("0%"));
    QCOMPARE(w.fakes.boxes.size(), size_t(1));
    QCOMPARE(w.fakes.boxes[0].text, QStringLiteral("Багацько буде!"));
    // The window goes on: back to the menu and another run.
    w.click("ButNext");
    w.task(2, {QStringLiteral("так"), QStringLiteral("так")});
    w.start(2);
    QCOMPARE(w.edit1()->text(), QStringLiteral("так"));
}

void TestBadInput::taskFileIsAFolder() {
    WindowFixture w;
    QVERIFY(QDir(w.dir.path()).mkdir(QStringLiteral("correct2.txt")));
    w.start(2);
    QCOMPARE(w.fakes.boxes.size(), size_t(1));
    QCOMPARE(w.fakes.boxes[0].text, QStringLiteral("Не могу открыть файл задания correct2.txt"));
    QCOMPARE(w.fakes.exits, std::vector<int>{255});
}

void TestBadInput::resultsFiles_data() {
    QTest::addColumn<QByteArray>("bytes");
    // The grid's first and last rows as "name|score" once the kind is chosen.
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("last");

    QTest::newRow("empty") << QByteArray() << QStringLiteral("Ніякий|99999")
                           << QStringLiteral("Ніякий|99999");
    QTest::newRow("numbers out of range")
        << QByteArray("a\r\n99999999999\r\nb\r\n-99999999999\r\nc\r\n$FFFFFFFFFF\r\n")
        << QStringLiteral("b|-2147483648") << QStringLiteral("a|2147483647");
    // Only the first twenty lines are read; the rest is never part of the table.
    QTest::newRow("huge") << QByteArray("first\r\n7\r\n") +
                                 QByteArray("x\r\n1\r\n").repeated(5 << 20)
                          << QStringLiteral("x|1") << QStringLiteral("first|7");
    QTest::newRow("name of 1 MB") << QByteArray(1 << 20, 'N') + "\r\n3\r\n"
                                  << QString(1 << 20, u'N') + QStringLiteral("|3")
                                  << QStringLiteral("Ніякий|99999");
    QTest::newRow("binary") << Noise(4096, 7) << QString() << QString();
    QByteArray binaryNames;
    for (quint32 seed = 0; seed < 10; ++seed)
        binaryNames += Noise(60, seed).replace('\r', 'r').replace('\n', 'n').replace('\x1a', 'z') +
                       "\r\n500\r\n";
    QTest::newRow("binary names") << binaryNames << QString() << QString();
    QTest::newRow("only CRs") << QByteArray(4096, '\r') << QStringLiteral("|0")
                              << QStringLiteral("|0");
}

void TestBadInput::resultsFiles() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, first);
    QFETCH(QString, last);
    WindowFixture w;
    w.dir.write(QStringLiteral("res3.dat"), bytes);
    w.click("But3rd");
    QTableWidget *grid = w.grid();
    const auto row = [grid](int r) {
        return grid->item(r, 0)->text() + u'|' + grid->item(r, 1)->text();
    };
    if (!first.isEmpty()) {
        QCOMPARE(row(0), first);
        QCOMPARE(row(9), last);
    }
    TResults before;
    LoadResults(before, QStringLiteral("3"));

    const bool qualifies = RunScore < WorstScore(before);
    if (qualifies)
        w.answerNameDialog(QStringLiteral("Тарас"));
    RunOnePair(w, 3);
    QVERIFY(!w.state().Running);
    QCOMPARE(w.state().CurRes.Score, RunScore);
    const QByteArray saved = w.dir.read(QStringLiteral("res3.dat"));
    if (!qualifies) {
        QCOMPARE(saved, bytes);
        return;
    }
    QVERIFY(w.fakes.boxes.empty());
    // The old entries that still have a place are all kept, around the new one.
    QCOMPARE(Lines(saved).size(), 20);
    TResults after;
    LoadResults(after, QStringLiteral("3"));
    TResults expected = before;
    AddResult(expected, {QStringLiteral("Тарас"), RunScore}, QStringLiteral("3"));
    QCOMPARE(after, expected);
    QCOMPARE(grid->item(0, 0)->text(), after[0].Name);
}

QTEST_MAIN(TestBadInput)
#include "test_badinput.moc"
