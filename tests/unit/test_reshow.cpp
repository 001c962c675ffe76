/*
 * Tests the results table: ten entries of a name and a score, lowest score first, kept in a file
 * "res<key>.dat" of twenty lines. Parsing of one score line is checked first, then loading and
 * sorting, ranking, adding and the bytes saved, and last the saves that fail or are killed.
 * Expected tables are written as rows "name|score", and RowsOf turns a table into the same form
 * for comparing. Tests that touch files make their own TempWorkDir and pass a key such as "2",
 * never a path. AddResult goes by what the file holds, so a test that needs a certain table puts
 * it in the file before adding.
 */
#include "FailingDevice.h"
#include "Fakes.h"
#include "Files.h"
#include "ReShow.h"
#include "TextFile.h"

#include <QDir>
#include <QtTest>

#include <QRandomGenerator>

#include <csignal>
#include <limits>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The bounds to which scores outside 32 bits are clamped, in decimal and in hex.
constexpr std::int32_t Max = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t Min = std::numeric_limits<std::int32_t>::min();
// The name of an entry nobody has taken, whose score is 99999. It must stay the same text as
// NoneBytes, since one is written and the other is expected in the file.
const QString None = QStringLiteral("Ніякий");
// "Ніякий" in Windows-1251.
const QByteArray NoneBytes = "\xCD\xB3\xFF\xEA\xE8\xE9";

// Entries "n1", "n2" ... with the scores given, defaults after them.
TResults TableOfScores(const QList<int> &scores) {
    // The reset comes first so that entries past the end of the list keep their defaults: {1, 2,
    // 3} gives n1|1, n2|2, n3|3 and seven defaults. The index is not checked, so a list may hold
    // ten scores at most.
    TResults table;
    ResetResults(table);
    for (qsizetype i = 0; i < scores.size(); ++i)
        table[size_t(i)] = {QStringLiteral("n%1").arg(i + 1), scores[i]};
    return table;
}

// Exactly 20 lines, each ended by CR LF, with no other CR, LF or byte 26 anywhere.
void verifyTwentyLines(const QByteArray &bytes) {
    // The three counts work together: 20 pairs, 20 CRs and 20 LFs leave no CR or LF outside a
    // pair. A name with a stray line end would raise one count and fail here.
    QVERIFY(bytes.endsWith("\r\n"));
    QCOMPARE(bytes.count("\r\n"), 20);
    QCOMPARE(bytes.count('\r'), 20);
    QCOMPARE(bytes.count('\n'), 20);
    QVERIFY(!bytes.contains(char(26)));
}

} // namespace

// Qt Test runs the private slots as tests. A slot ending in _data is not a test itself: it builds
// the rows, and the slot of the same name without the ending runs once per row, so the two must
// agree on column names and types.
class TestReShow : public QObject {
    Q_OBJECT
private slots:
    void scoreFromLine_data();
    void scoreFromLine();
    void load_data();
    void load();
    void worstScore_data();
    void worstScore();
    void add_data();
    void add();
    void addWritesExactBytes();
    void writeToFailingDevice_data();
    void writeToFailingDevice();
    void failedSaveKeepsOldFile();
    void saveOverDirectoryFails();
    void killedWhileSavingLeavesAWholeFile();
    void savedNameLoadsBack_data();
    void savedNameLoadsBack();
};

void TestReShow::scoreFromLine_data() {
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<int>("score");

    QTest::newRow("plain") << QByteArray("42") << 42;
    QTest::newRow("leading zeros") << QByteArray("007") << 7;
    QTest::newRow("plus") << QByteArray("+42") << 42;
    QTest::newRow("minus") << QByteArray("-42") << -42;
    QTest::newRow("minus zero") << QByteArray("-0") << 0;
    QTest::newRow("leading spaces") << QByteArray("   -42") << -42;
    // Blanks before the number are skipped, a tab is not: it counts as junk before any digit,
    // hence 0.
    QTest::newRow("leading tab") << QByteArray("\t42") << 0;
    QTest::newRow("empty") << QByteArray("") << 0;
    QTest::newRow("only spaces") << QByteArray("   ") << 0;
    QTest::newRow("only plus") << QByteArray("+") << 0;
    QTest::newRow("only minus") << QByteArray("  -") << 0;
    QTest::newRow("junk after digits") << QByteArray("12x") << 12;
    // The minus takes effect only if the digits run to the end of the line. Anything after them,
    // even one blank, leaves the bare magnitude, so "-12x" is 12.
    QTest::newRow("junk loses sign") << QByteArray("-12x") << 12;
    QTest::newRow("trailing blank loses sign") << QByteArray("-12 ") << 12;
    QTest::newRow("blank inside") << QByteArray("1 2") << 1;
    QTest::newRow("blank after sign") << QByteArray("- 12") << 0;
    QTest::newRow("double sign") << QByteArray("--1") << 0;
    QTest::newRow("letters") << QByteArray("abc") << 0;
    // Read as the digit 0 followed by junk. The prefix for hex is "$".
    QTest::newRow("C hex is not hex") << QByteArray("0x10") << 0;
    QTest::newRow("hex lower") << QByteArray("$ff") << 255;
    QTest::newRow("hex upper") << QByteArray("$FF") << 255;
    QTest::newRow("hex after spaces") << QByteArray("  $10") << 16;
    QTest::newRow("hex largest") << QByteArray("$7FFFFFFF") << Max;
    // Up to eight significant hex digits are taken as the bit pattern of a signed 32-bit number,
    // so $80000000 is the minimum and $FFFFFFFF is -1.
    QTest::newRow("hex sign bit") << QByteArray("$80000000") << Min;
    QTest::newRow("hex all ones") << QByteArray("$FFFFFFFF") << -1;
    // Leading zeros do not count towards the width: twelve digits here, but one significant.
    QTest::newRow("hex leading zeros") << QByteArray("$000000000001") << 1;
    QTest::newRow("hex junk") << QByteArray("$1G") << 1;
    // Junk takes away a written minus, not a sign that comes from the bit pattern.
    QTest::newRow("hex all ones junk") << QByteArray("$FFFFFFFF ") << -1;
    QTest::newRow("hex only") << QByteArray("$") << 0;
    QTest::newRow("hex with sign") << QByteArray("$-5") << 0;
    QTest::newRow("sign before hex") << QByteArray("-$5") << 0;
    // Nine significant digits no longer fit 32 bits, so the value is clamped to the maximum
    // instead of wrapping to 0.
    QTest::newRow("hex wider than 32 bits") << QByteArray("$100000000") << Max;
    QTest::newRow("hex very long") << QByteArray("$" + QByteArray(40, 'F')) << Max;
    QTest::newRow("int32 max") << QByteArray("2147483647") << Max;
    QTest::newRow("int32 min") << QByteArray("-2147483648") << Min;
    QTest::newRow("above int32") << QByteArray("2147483648") << Max;
    QTest::newRow("below int32") << QByteArray("-2147483649") << Min;
    QTest::newRow("very long positive") << QByteArray(60, '9') << Max;
    QTest::newRow("very long negative") << QByteArray("-" + QByteArray(60, '9')) << Min;
    // Two rules meet: the junk drops the minus, and the magnitude 2147483648 left over is one
    // above the maximum, so it is clamped to Max, not Min.
    QTest::newRow("int32 min with junk") << QByteArray("-2147483648x") << Max;
}

void TestReShow::scoreFromLine() {
    QFETCH(QByteArray, line);
    QFETCH(int, score);
    QCOMPARE(ScoreFromLine(line), score);
}

// Defaults(n) stands for n untaken entries, so the rows of an expected table add up to ten.
void TestReShow::load_data() {
    QTest::addColumn<bool>("present");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("missing file") << false << QByteArray() << Defaults(10);
    QTest::newRow("empty file") << true << QByteArray() << Defaults(10);
    // An untaken entry sorts by its 99999 like any other, so a real score of 100000 ends up below
    // all seven of them.
    QTest::newRow("fewer than ten, padded and sorted")
        << true << QByteArray("Anna\r\n120\r\nBob\r\n80\r\nCid\r\n100000\r\n")
        << QStringList{"Bob|80", "Anna|120"} + Defaults(7) + QStringList{"Cid|100000"};
    QTest::newRow("out of order") << true << QByteArray("c\r\n300\r\na\r\n100\r\nb\r\n200\r\n")
                                  << QStringList{"a|100", "b|200", "c|300"} + Defaults(7);
    // Ties need not keep the order of the file. Swapping the first entry with the third puts the 3
    // on top and carries "first" past "second".
    QTest::newRow("equal scores 5 5 3 reverse")
        << true << QByteArray("first\r\n5\r\nsecond\r\n5\r\nthird\r\n3\r\n")
        << QStringList{"third|3", "second|5", "first|5"} + Defaults(7);
    QTest::newRow("ascending with ties keeps order")
        << true << QByteArray("a\r\n1\r\nb\r\n1\r\nc\r\n2\r\nd\r\n2\r\n")
        << QStringList{"a|1", "b|1", "c|2", "d|2"} + Defaults(6);
    // The score rules seen through a whole load: "-3 " loses its minus and is 3, the tab makes 0,
    // and "$10" is 16; the sort then runs on these values.
    QTest::newRow("number forms")
        << true << QByteArray("a\r\n  -4\r\nb\r\n$10\r\nc\r\n-3 \r\nd\r\n+2x\r\ne\r\n\t9\r\n")
        << QStringList{"a|-4", "e|0", "d|2", "c|3", "b|16"} + Defaults(5);
    // An empty line still fills its place, as an empty name or as a score of 0. Skipping it would
    // shift names into scores.
    QTest::newRow("empty lines") << true << QByteArray("\r\n\r\nx\r\n\r\n")
                                 << QStringList{"|0", "x|0"} + Defaults(8);
    // The literal is split after \x1a because a hex escape takes in all hex digits that follow,
    // and the "b" is one.
    QTest::newRow("byte 26 ends the file") << true
                                           << QByteArray("a\r\n5\r\n\x1a"
                                                         "b\r\n1\r\n")
                                           << QStringList{"a|5"} + Defaults(9);
    // The score is what stands before the byte, 5, and nothing after it is read, not even the rest
    // of the line.
    QTest::newRow("byte 26 inside a score line") << true
                                                 << QByteArray("a\r\n5\x1a"
                                                               "7\r\nb\r\n1\r\n")
                                                 << QStringList{"a|5"} + Defaults(9);
    QTest::newRow("CR only") << true << QByteArray("a\r5\rb\r3\r")
                             << QStringList{"b|3", "a|5"} + Defaults(8);
    QTest::newRow("no final terminator")
        << true << QByteArray("a\r\n5\r\nb\r\n3") << QStringList{"b|3", "a|5"} + Defaults(8);
    // CR LF ends the name, so the second LF opens the score line. That line is "\n5", which has
    // junk before its digit and gives 0.
    QTest::newRow("LF after CR LF begins the next line")
        << true << QByteArray("a\r\n\n5\r\n") << QStringList{"a|0"} + Defaults(9);
    QTest::newRow("lone LF is part of the line")
        << true << QByteArray("a\n5\r\n7\r\n") << QStringList{"a\n5|7"} + Defaults(9);
    // The name is taken over before its score is looked for, so a file that ends between them
    // leaves "b" with the default score.
    QTest::newRow("name without score keeps 99999")
        << true << QByteArray("a\r\n5\r\nb\r\n") << QStringList{"a|5", "b|99999"} + Defaults(8);
    QTest::newRow("Windows-1251 name") << true << QByteArray("\xCD\xB3\xFF\r\n1\r\n")
                                       << QStringList{QStringLiteral("Нія|1")} + Defaults(9);
    // The two clamped maxima tie; the swaps leave them in reverse.
    QTest::newRow("out of range")
        << true << QByteArray("a\r\n99999999999\r\nb\r\n-99999999999\r\nc\r\n$123456789\r\n")
        << QStringList{"b|-2147483648"} + Defaults(7) + QStringList{"c|2147483647", "a|2147483647"};

    // Ten full entries, p1|10 to p10|100. The "late" entry added after them has score 1 and would
    // come first if it were read.
    QByteArray eleven;
    QStringList firstTen;
    for (int i = 1; i <= 10; ++i) {
        eleven += "p" + QByteArray::number(i) + "\r\n" + QByteArray::number(i * 10) + "\r\n";
        firstTen << QStringLiteral("p%1|%2").arg(i).arg(i * 10);
    }
    QTest::newRow("lines after the tenth score ignored")
        << true << eleven + "late\r\n1\r\nlater\r\n"
        << firstTen;
}

void TestReShow::load() {
    QFETCH(bool, present);
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, expected);
    TempWorkDir dir;
    if (present)
        dir.write("res2.dat", bytes);
    // A neighbour's file must not be read.
    dir.write("res1.dat", "x\r\n-1\r\n");
    // The table starts with other entries so that loading has to replace them all, even when the
    // file is missing.
    TResults table = TableOfScores({1, 2, 3});
    LoadResults(table, "2");
    QCOMPARE(RowsOf(table), expected);
    if (present)
        QCOMPARE(dir.read("res2.dat"), bytes);
}

// The worst score is the largest in the table, but not less than -1: a table whose largest is -2
// still gives -1.
void TestReShow::worstScore_data() {
    QTest::addColumn<QList<int>>("scores");
    QTest::addColumn<int>("worst");
    QTest::newRow("defaults") << QList<int>{} << 99999;
    QTest::newRow("largest anywhere") << QList<int>{1, 2, 3, 4, 5, 6, 700, 8, 9, 10} << 700;
    QTest::newRow("all below -1") << QList<int>{-9, -8, -7, -6, -5, -5, -5, -5, -5, -2} << -1;
    QTest::newRow("-1 and below") << QList<int>{-9, -8, -7, -6, -5, -5, -5, -5, -5, -1} << -1;
    QTest::newRow("zero") << QList<int>{-9, -8, -7, -6, -5, -5, -5, -5, -5, 0} << 0;
}

void TestReShow::worstScore() {
    QFETCH(QList<int>, scores);
    QFETCH(int, worst);
    QCOMPARE(WorstScore(TableOfScores(scores)), worst);
}

void TestReShow::add_data() {
    QTest::addColumn<QList<int>>("scores");
    QTest::addColumn<int>("score");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("defaults: first place")
        << QList<int>{} << 99998 << QStringList{"new|99998"} + Defaults(9);
    QTest::newRow("best of all") << QList<int>{10, 20, 30, 40, 50, 60, 70, 80, 90, 100} << 5
                                 << QStringList{"new|5", "n1|10", "n2|20", "n3|30", "n4|40",
                                                "n5|50", "n6|60", "n7|70", "n8|80", "n9|90"};
    QTest::newRow("between") << QList<int>{10, 20, 30, 40, 50, 60, 70, 80, 90, 100} << 35
                             << QStringList{"n1|10", "n2|20", "n3|30", "new|35", "n4|40",
                                            "n5|50", "n6|60", "n7|70", "n8|80",  "n9|90"};
    // A new entry goes behind those with an equal score, so whoever reached it first stays ahead.
    // The tenth entry, n10|100, drops out.
    QTest::newRow("after equal scores") << QList<int>{10, 20, 20, 20, 50, 60, 70, 80, 90, 100} << 20
                                        << QStringList{"n1|10", "n2|20", "n3|20", "n4|20", "new|20",
                                                       "n5|50", "n6|60", "n7|70", "n8|80", "n9|90"};
    // 99 beats the last score, 100, and takes its place: the new entry is tenth itself.
    QTest::newRow("just before the last")
        << QList<int>{10, 20, 30, 40, 50, 60, 70, 80, 90, 100} << 99
        << QStringList{"n1|10", "n2|20", "n3|30", "n4|40", "n5|50",
                       "n6|60", "n7|70", "n8|80", "n9|90", "new|99"};
    QTest::newRow("negative") << QList<int>{-50, -20, 0, 40, 50, 60, 70, 80, 90, 100} << -30
                              << QStringList{"n1|-50", "new|-30", "n2|-20", "n3|0",  "n4|40",
                                             "n5|50",  "n6|60",   "n7|70",  "n8|80", "n9|90"};
    // Nothing is written outside the ten entries.
    QTest::newRow("no entry exceeds it")
        << QList<int>{-9, -8, -7, -6, -5, -5, -5, -5, -5, -2} << -1
        << QStringList{"n1|-9", "n2|-8", "n3|-7", "n4|-6", "n5|-5",
                       "n6|-5", "n7|-5", "n8|-5", "n9|-5", "n10|-2"};
}

void TestReShow::add() {
    QFETCH(QList<int>, scores);
    QFETCH(int, score);
    QFETCH(QStringList, expected);
    TempWorkDir dir;
    TResults table = TableOfScores(scores);
    // The file gets the same table as memory, because AddResult ranks the new entry among those in
    // the file.
    dir.write("res3.dat", ResultsFile(RowsOf(table)));
    // False when the entry gets no place: the file then stays as it was.
    QCOMPARE(AddResult(table, {QStringLiteral("new"), score}, "3"),
             expected.contains(QStringLiteral("new|%1").arg(score)));
    QCOMPARE(RowsOf(table), expected);

    // The file is checked three ways: its line structure, its rows, and what LoadResults makes of
    // it. All must agree with the table in memory.
    const QByteArray bytes = dir.read("res3.dat");
    verifyTwentyLines(bytes);
    QCOMPARE(RowsOfFile(bytes), expected);
    TResults reloaded;
    LoadResults(reloaded, "3");
    QCOMPARE(RowsOf(reloaded), expected);
}

// There is no res4.dat at the start, so the table is all defaults and the new entry pushes one
// out, leaving nine. The lock file stays after the save.
void TestReShow::addWritesExactBytes() {
    TempWorkDir dir;
    TResults table;
    LoadResults(table, "4");
    AddResult(table, {QStringLiteral("Ann"), -7}, "4");
    QCOMPARE(dir.read("res4.dat"), "Ann\r\n-7\r\n" + (NoneBytes + "\r\n99999\r\n").repeated(9));
    QCOMPARE(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
             (QStringList{"res4.dat", "res4.dat.lock"}));
}

namespace {
// A table in its order, not sorted: the writer writes what it is given.
const TResults WrittenTable = {{{QStringLiteral("Іван"), -7},
                                {QStringLiteral("Оксана Ґудзь"), 74},
                                {QString(), 100},
                                {QStringLiteral("Bob"), 5000},
                                {None, 99999},
                                {None, 99999},
                                {None, 99999},
                                {None, 99999},
                                {None, 99999},
                                {None, 99999}}};
// An empty name is written as a bare CR LF, so its score stays on the line after it. NoneBytes is
// defined higher up in the same file, which ensures that it is initialised before being used here.
const QByteArray WrittenBytes = "\xB2\xE2\xE0\xED\r\n-7\r\n"
                                "\xCE\xEA\xF1\xE0\xED\xE0 \xA5\xF3\xE4\xE7\xFC\r\n74\r\n"
                                "\r\n100\r\n"
                                "Bob\r\n5000\r\n" +
                                (NoneBytes + "\r\n99999\r\n").repeated(6);
} // namespace

void TestReShow::writeToFailingDevice_data() {
    QTest::addColumn<FailingDevice::Failure>("failure");
    QTest::addColumn<qint64>("failAt");
    // Every byte of the file, and the first past its end, where nothing fails.
    for (qint64 at = 0; at <= WrittenBytes.size(); ++at) {
        QTest::addRow("error at %lld", at) << FailingDevice::Failure::Error << at;
        QTest::addRow("short at %lld", at) << FailingDevice::Failure::Short << at;
    }
}

// The writer must report failure unless the whole table got through, and must send nothing after
// the failure: with failAt 3 the device holds exactly the first three bytes, with 0 none.
void TestReShow::writeToFailingDevice() {
    QFETCH(FailingDevice::Failure, failure);
    QFETCH(qint64, failAt);
    FailingDevice device(failAt, failure);
    const bool whole = failAt == WrittenBytes.size();
    QCOMPARE(WriteResults(device, WrittenTable), whole);
    QCOMPARE(device.taken(), WrittenBytes.left(failAt));
}

void TestReShow::failedSaveKeepsOldFile() {
    TempWorkDir dir;
    const TResults before = TableOfScores({10, 20, 30, 40, 50, 60, 70, 80, 90, 100});
    const QByteArray old = ResultsFile(RowsOf(before));
    dir.write("res1.dat", old);

    // On a real disk: the save writes beside the old file and renames over it only when whole.
    // Files may grow to a few bytes only; the write then fails with EFBIG rather than a signal.
    rlimit saved{};
    QVERIFY(getrlimit(RLIMIT_FSIZE, &saved) == 0);
    // Ignored before the limit is lowered, since the default action of SIGXFSZ ends the process.
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit tiny = saved;
    // The old table takes more than 16 bytes, so the new one cannot be written whole. Lowering
    // just the soft limit lets it be raised again without privileges.
    tiny.rlim_cur = 16;
    QVERIFY(setrlimit(RLIMIT_FSIZE, &tiny) == 0);
    TResults table = before;
    bool thrown = false;
    QString message;
    // The limit holds for the whole process, so the exception is caught here and the checks wait
    // until limit and handler are restored. A failing check would return early and leave both in
    // force for later tests.
    try {
        AddResult(table, {QStringLiteral("new"), 15}, "1");
    } catch (const IoError &e) {
        thrown = true;
        message = QString::fromUtf8(e.what());
    }
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previousHandler);

    QCOMPARE(dir.read("res1.dat"), old);
    QVERIFY(thrown);
    QVERIFY2(message.contains("res1.dat"), qPrintable(message));
    QCOMPARE(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
             (QStringList{"res1.dat", "res1.dat.lock"}));
    // The table in memory holds the new entry all the same.
    QCOMPARE(table[1], (TElemRes{QStringLiteral("new"), 15}));
    // 15 went in behind 10, so the others moved down one: n10|100 is out and n9|90 is last.
    QCOMPARE(table[9].Score, 90);
}

// A directory where the table should be cannot be replaced by a file, so the save must throw and
// leave it there. The entry is in the table in memory all the same.
void TestReShow::saveOverDirectoryFails() {
    TempWorkDir dir;
    QVERIFY(QDir(dir.path()).mkdir("res2.dat"));
    TResults table;
    ResetResults(table);
    QVERIFY_THROWS_EXCEPTION(IoError, AddResult(table, {QStringLiteral("x"), 1}, "2"));
    QVERIFY(QFileInfo(dir.path() + "/res2.dat").isDir());
    QCOMPARE(table[0], (TElemRes{QStringLiteral("x"), 1}));
}

void TestReShow::killedWhileSavingLeavesAWholeFile() {
    TempWorkDir dir;
    // Ten entries "first <i>" of score i; each save puts "late <k>" of score -k first, so the file
    // is whole when it holds the latest lates in order, then what is left of the first ten.
    TResults first;
    for (int i = 0; i < 10; ++i)
        first[size_t(i)] = {QStringLiteral("first %1").arg(i), i};
    dir.write("res1.dat", ResultsFile(RowsOf(first)));

    // The fixed seed repeats the same delays on each run; where in a save the kill lands still
    // depends on the machine.
    QRandomGenerator random(2024);
    for (int round = 1; round <= 150; ++round) {
        const pid_t saver = fork();
        QVERIFY(saver >= 0);
        if (saver == 0) {
            // The child never leaves this loop, so it cannot return into the test. Starting at
            // round * 100000 makes scores of a later round lower than those of earlier ones, as
            // long as a round has fewer than 100000 saves; the largest k stays well within int.
            for (int k = round * 100000;; ++k) {
                TResults table;
                AddResult(table, {QStringLiteral("late %1").arg(k), -k}, "1");
            }
        }
        // Once the saver has saved, the kill falls at a random point of a later save.
        const QByteArray before = dir.read("res1.dat");
        // Bounds the wait at 20 s, so a saver that never changes the file fails the test instead
        // of hanging it.
        QDeadlineTimer patience(20000);
        bool saved = false;
        while (!(saved = dir.read("res1.dat") != before) && !patience.hasExpired())
            usleep(200);
        usleep(random.bounded(10000u));
        QCOMPARE(kill(saver, SIGKILL), 0);
        int status = 0;
        // The saver is reaped before the file is read, so nothing is still writing to it. Whether
        // it had saved is checked after this, as an earlier return would leave the child running.
        QCOMPARE(waitpid(saver, &status, 0), saver);
        QVERIFY(WIFSIGNALED(status));
        QVERIFY(saved);

        const QByteArray bytes = dir.read("res1.dat");
        verifyTwentyLines(bytes);
        TResults loaded;
        LoadResults(loaded, "1");
        // The lates first, each with its own score, one save after another within a saver's
        // run; then the first entries that are left, in their order.
        std::size_t i = 0;
        // i is kept for the loop below, which goes on from the first entry that is not a late one.
        for (; i < 10 && loaded[i].Name.startsWith(QStringLiteral("late ")); ++i) {
            const int k = -loaded[i].Score;
            QCOMPARE(loaded[i].Name, QStringLiteral("late %1").arg(k));
            // k / 100000 is the round, 3 for 300005. Within a round the newest save has the lowest
            // score, so 300005 is followed by 300004; a gap would mean a lost save. Between rounds
            // the numbers jump, so they are not compared.
            if (i > 0 && k / 100000 == -loaded[i - 1].Score / 100000)
                QCOMPARE(k, -loaded[i - 1].Score - 1);
        }
        // Late entries push out the highest scores first: after four of them, places 4 to 9 hold
        // "first 0" to "first 5".
        for (std::size_t j = 0; i < 10; ++i, ++j)
            QCOMPARE(loaded[i], first[j]);
    }
    // A kill may leave a temporary file behind, which the next save removes; the lock goes with
    // its holder.
    const qsizetype left =
        QDir(dir.path()).entryList({"res1.dat.*.tmp"}, QDir::Files | QDir::Hidden).size();
    qInfo("150 savers killed; %lld temporary files left", qlonglong(left));
    QVERIFY(left <= 1);
}

// CR, LF and byte 26 would end a line or the file when loaded, so each is saved as a blank; CR LF
// therefore becomes two. A character the code page lacks becomes "?".
void TestReShow::savedNameLoadsBack_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("loaded");
    QTest::newRow("CR") << QStringLiteral("a\rb") << QStringLiteral("a b");
    QTest::newRow("LF") << QStringLiteral("a\nb") << QStringLiteral("a b");
    QTest::newRow("CR LF") << QStringLiteral("a\r\nb") << QStringLiteral("a  b");
    QTest::newRow("byte 26") << QStringLiteral("a\x1a"
                                               "b")
                             << QStringLiteral("a b");
    QTest::newRow("outside the code page") << QStringLiteral("日本 ok") << QStringLiteral("?? ok");
    // One "?" although the character takes two UTF-16 units.
    QTest::newRow("outside the BMP") << QStringLiteral("x😀") << QStringLiteral("x?");
    QTest::newRow("zero-width characters")
        << QStringLiteral("a\u200Db\uFEFF") << QStringLiteral("a?b?");
    QTest::newRow("in the code page") << QStringLiteral("Їжак €№") << QStringLiteral("Їжак €№");
    QTest::newRow("blanks kept") << QStringLiteral("  x  ") << QStringLiteral("  x  ");
    QTest::newRow("empty") << QString() << QString();
}

void TestReShow::savedNameLoadsBack() {
    QFETCH(QString, name);
    QFETCH(QString, loaded);
    TempWorkDir dir;
    TResults table = TableOfScores({10, 20, 30, 40, 50, 60, 70, 80, 90, 100});
    dir.write("res1.dat", ResultsFile(RowsOf(table)));
    // 5 is below all the scores in the file, so the name under test lands in the first place.
    AddResult(table, {name, 5}, "1");
    verifyTwentyLines(dir.read("res1.dat"));
    TResults reloaded;
    LoadResults(reloaded, "1");
    QCOMPARE(reloaded[0], (TElemRes{loaded, 5}));
    // The neighbours show that the name kept to its one line: an extra line end would have shifted
    // all the entries after it.
    QCOMPARE(reloaded[1], (TElemRes{QStringLiteral("n1"), 10}));
    QCOMPARE(reloaded[9], (TElemRes{QStringLiteral("n9"), 90}));
}

// Runs without a GUI, so no display is needed. The .moc is included below because the Q_OBJECT
// class is defined in this source file, not in a header.
QTEST_GUILESS_MAIN(TestReShow)
#include "test_reshow.moc"
