// Task and results files as people write them, badly too, read by the real window: each gives a
// clear outcome, loses nothing that was there, and leaves the window usable.
#include "WindowFixture.h"

#include "name.h"

#include <QDir>
#include <QRandomGenerator>

#include <algorithm>

namespace {

QByteArray Noise(qsizetype size, quint32 seed) {
    QRandomGenerator random(seed);
    QByteArray bytes(size, Qt::Uninitialized);
    for (char &c : bytes)
        c = char(random.bounded(256));
    return bytes;
}

// The run of every results row: one pair, its last tick giving this score.
constexpr std::int32_t RunScore = 11;
const QString Runner = QStringLiteral("Тарас");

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
    // Lines made right after a first Enter, before the run ends; -1 when only "the run ends" is
    // known.
    QTest::addColumn<int>("accepted");
    QTest::addColumn<QString>("percent");

    QTest::newRow("empty file") << QByteArray() << QString() << QString() << qint64(0) << 0
                                << QStringLiteral("0%");
    // The gauge counts every pair, also those after an empty line and a lone last line.
    QTest::newRow("empty pair mid-file, a lone last line")
        << FileOfLines({"aa", "a", "bbb", "", "cccc", "c", "ddddd"}) << QStringLiteral("aa")
        << QStringLiteral("a") << qint64(2 + 3 + 4 + 5) << 1 << QStringLiteral("100%");
    QTest::newRow("LF after CR LF")
        << QByteArray("a\r\n\nb\r\nc\r\nd") << QStringLiteral("a") << QStringLiteral("\nb")
        << qint64(2) << 2 << QStringLiteral("100%");
    QTest::newRow("byte 26 ends the text")
        << QByteArray("a\r\nb\r\n\x1a"
                      "c\r\nd\r\n")
        << QStringLiteral("a") << QStringLiteral("b") << qint64(1) << 1 << QStringLiteral("100%");
    const QByteArray mega(1 << 20, 'a');
    // Each line keeps its first 32767 characters, which here agree; the gauge counts them whole.
    QTest::newRow("lines of 1 MB")
        << mega + "b\r\n" + mega + "c\r\nx\r\ny" << QString(32767, u'a') << QString(32767, u'a')
        << qint64(mega.size() + 2) << 1 << QStringLiteral("100%");
    QTest::newRow("NUL bytes") << QByteArray("a\0b\r\na\0\0\r\n", 10)
                               << QString::fromLatin1("a\0b", 3) << QString::fromLatin1("a\0\0", 3)
                               << qint64(3) << 1 << QStringLiteral("100%");
    QTest::newRow("only CRs") << QByteArray(5000, '\r') << QString() << QString() << qint64(0) << 0
                              << QStringLiteral("0%");
    // Without a CR, LF ends the lines: empty lines, as with CRs.
    QTest::newRow("only LFs") << QByteArray(5000, '\n') << QString() << QString() << qint64(0) << 0
                              << QStringLiteral("0%");
    QTest::newRow("byte the code page lacks")
        << QByteArray("\x98\r\n\x98!\r\n") << QStringLiteral("\u0098") << QStringLiteral("\u0098!")
        << qint64(1) << 1 << QStringLiteral("100%");
    for (quint32 seed : {1u, 2u, 3u})
        QTest::addRow("binary noise %u", seed) << Noise(64 * 1024, seed) << QString() << QString()
                                               << qint64(-1) << -1 << QStringLiteral("100%");
}

void TestBadInput::taskFiles() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, correct);
    QFETCH(QString, faulty);
    QFETCH(qint64, gauge);
    QFETCH(int, accepted);
    QFETCH(QString, percent);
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
    // Enter on the line as it is first, refused when it differs; then each line made right.
    const bool wrong = w.edit1()->text() != w.edit2()->text();
    w.key(Qt::Key_Return);
    QCOMPARE(w.fakes.beeps, wrong ? 1 : 0);
    const int done = w.finish({}, int(bytes.count('\r')) + 1);
    QVERIFY(done >= 0);
    if (accepted >= 0)
        QCOMPARE(done, accepted);
    QVERIFY(!w.state().Running);
    QCOMPARE(w.gauge()->text(), percent);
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
    // The grid once the kind is chosen, as "name|score" rows; empty when not known.
    QTest::addColumn<QStringList>("shown");
    // The file after a run that scores RunScore: the bytes it was when the run does not qualify;
    // empty when not known.
    QTest::addColumn<QByteArray>("saved");

    const QString runner = Runner + QStringLiteral("|11");
    QTest::newRow("empty") << QByteArray() << Defaults(10)
                           << ResultsFile(QStringList{runner} + Defaults(9));
    QTest::newRow("a score equal to the run's")
        << ResultsFile({"Рівний|11"}) << QStringList{"Рівний|11"} + Defaults(9)
        << ResultsFile(QStringList{"Рівний|11", runner} + Defaults(8));
    const QByteArray forms("a\r\n  -4\r\nb\r\n-3 \r\nc\r\n\t9\r\nd\r\n+2x\r\ne\r\n$10\r\n");
    QTest::newRow("number forms")
        << forms << QStringList{"a|-4", "c|0", "d|2", "b|3", "e|16"} + Defaults(5)
        << ResultsFile(QStringList{"a|-4", "c|0", "d|2", "b|3", runner, "e|16"} + Defaults(4));
    QTest::newRow("numbers out of range")
        << QByteArray("a\r\n99999999999\r\nb\r\n-99999999999\r\nc\r\n$FFFFFFFFFF\r\n")
        << QStringList{"b|-2147483648"} + Defaults(7) + QStringList{"c|2147483647", "a|2147483647"}
        << ResultsFile(QStringList{"b|-2147483648", runner} + Defaults(7) +
                       QStringList{"c|2147483647"});
    QTest::newRow("LF after CR LF is the score line's")
        << QByteArray("a\r\n\n5\r\n") << QStringList{"a|0"} + Defaults(9)
        << ResultsFile(QStringList{"a|0", runner} + Defaults(8));
    QTest::newRow("byte 26 ends the file") << QByteArray("a\r\n5\r\n\x1a"
                                                         "b\r\n1\r\n")
                                           << QStringList{"a|5"} + Defaults(9)
                                           << ResultsFile(QStringList{"a|5", runner} + Defaults(8));
    // Only the first twenty lines are read; the rest is never part of the table.
    const QByteArray huge = "first\r\n7\r\n" + QByteArray("x\r\n1\r\n").repeated(5 << 20);
    QTest::newRow("huge") << huge << QStringList(9, "x|1") + QStringList{"first|7"} << huge;
    // A name keeps the 32767 characters that the name field takes. Reading stops where a table
    // of such names would end: the entries after a name of 1 MB are not read.
    const QString keptName(32767, u'N');
    QTest::newRow("name of 1 MB") << QByteArray(1 << 20, 'N') + "\r\n3\r\nb\r\n4\r\n"
                                  << QStringList{keptName + "|99999"} + Defaults(9)
                                  << ResultsFile(QStringList{runner, keptName + "|99999"} +
                                                 Defaults(8));
    QTest::newRow("name of 32767 characters")
        << QByteArray(32767, 'N') + "\r\n3\r\nb\r\n4\r\n"
        << QStringList{keptName + "|3", "b|4"} + Defaults(8)
        << ResultsFile(QStringList{keptName + "|3", "b|4", runner} + Defaults(7));
    QTest::newRow("only CRs") << QByteArray(4096, '\r') << QStringList(10, "|0")
                              << QByteArray(4096, '\r');
    QTest::newRow("binary") << Noise(4096, 7) << QStringList() << QByteArray();
    // Names of any bytes but line ends, all scoring 500: the run comes first, then the others as
    // the file has them, byte for byte, and the tenth drops out.
    QByteArray binaryNames;
    QByteArray keptNames;
    for (quint32 seed = 0; seed < 10; ++seed) {
        const QByteArray entry =
            Noise(60, seed).replace('\r', 'r').replace('\n', 'n').replace('\x1a', 'z') +
            "\r\n500\r\n";
        binaryNames += entry;
        if (seed < 9)
            keptNames += entry;
    }
    QTest::newRow("binary names") << binaryNames << QStringList()
                                  << ResultsFile({runner}) + keptNames;
}

void TestBadInput::resultsFiles() {
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, shown);
    QFETCH(QByteArray, saved);
    WindowFixture w;
    w.dir.write(QStringLiteral("res3.dat"), bytes);
    w.click("But3rd");
    if (!shown.isEmpty())
        QCOMPARE(w.gridRows(), shown);

    // A name is asked for when the run beats the worst score shown.
    int worst = -1;
    for (const QString &row : w.gridRows())
        worst = std::max(worst, row.section(u'|', -1).toInt());
    if (RunScore < worst)
        w.answerNameDialog(Runner);
    w.task(3, {QStringLiteral("Зоря"), QStringLiteral("Зора")});
    w.click("ButStart");
    QCOMPARE(w.finish(RunScore), 1);
    QVERIFY(!w.state().Running);
    QCOMPARE(w.state().CurRes.Score, RunScore);
    const QByteArray after = w.dir.read(QStringLiteral("res3.dat"));
    if (RunScore >= worst) {
        QCOMPARE(w.fakes.boxes.size(), size_t(1));
        QCOMPARE(w.fakes.boxes[0].text, QStringLiteral("Багацько буде!"));
        QCOMPARE(after, bytes);
    } else {
        QVERIFY(w.fakes.boxes.empty());
        // What the window shows is what the file now holds, the run among it.
        QCOMPARE(w.gridRows(), RowsOfFile(after));
        QVERIFY(w.gridRows().contains(Runner + QStringLiteral("|11")));
    }
    if (!saved.isEmpty())
        QCOMPARE(after, saved);
}

QTEST_MAIN(TestBadInput)
#include "test_badinput.moc"
