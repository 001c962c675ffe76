// Task files as editors write them: UTF-8 with and without a byte order mark, Linux line ends,
// and Windows-1251 that a detector could mistake for UTF-8. Each is read by the task reader
// (OpenTask, NextPair) and by the counting pass of Start; both must agree.
#include "Fakes.h"
#include "TaskText.h"
#include "TextFile.h"
#include "Threads.h"

#include <QtTest>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

using Pairs = QList<QStringList>;

namespace {

const QByteArray Bom("\xEF\xBB\xBF");
// "Зоря", "Зора", "Місто", "Мсто" in Windows-1251.
const QByteArray Zorya("\xC7\xEE\xF0\xFF");
const QByteArray Zora("\xC7\xEE\xF0\xE0");
// "ВІ" in Windows-1251 is C2 B2, which is also UTF-8 for "²".
const QByteArray VI("\xC2\xB2");
// 306 bytes of Windows-1251: two lines that are no UTF-8 from their first byte, then two lines of
// "НІ ЦІ ДІ ВІ ... НІ." (each capital, then "І", is a valid UTF-8 character), so that everything
// from byte 154 on, past the middle, is valid UTF-8.
const QByteArray HalfUtf8 =
    QByteArray("\xC7\xEE\xF0\xFF \xED\xE0\xE4 \xEB\xB3\xF1\xEE\xEC\r\n" // Зоря над лісом
               "\xC7\xEE\xF0\xE0 \xED\xE0\xE4 \xEB\xB3\xF1\xEE\xEC\r\n") + // Зора над лісом
    (QByteArray("\xCD\xB2 \xD6\xB2 \xC4\xB2 \xC2\xB2 ").repeated(11) + "\xCD\xB2.\r\n").repeated(2);

Pairs ReadAll(const QString &name) {
    Pairs got;
    String2 pair = OpenTask(name);
    for (int i = 0; i < 100 && !(pair.Correct.isEmpty() && pair.Faulty.isEmpty() && i > 0); ++i) {
        got.append({pair.Correct, pair.Faulty});
        pair = NextPair();
    }
    return got;
}

} // namespace

class TestTaskFormats : public QObject {
    Q_OBJECT
private slots:
    void read_data();
    void read();
    void specialFiles_data();
    void specialFiles();
    void utf8InPieces_data();
    void utf8InPieces();
    void firstLines_data();
    void firstLines();
};

void TestTaskFormats::read_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<Pairs>("pairs");
    QTest::addColumn<bool>("utf8");
    QTest::addColumn<bool>("lfLines");
    // The progress bar's maximum: characters of the pairs' first lines, whole.
    QTest::addColumn<qint64>("gauge");

    QTest::newRow("UTF-8 with BOM, CR LF") << Bom + "Київ\r\nКиїв\r\n"
                                           << Pairs{{"Київ", "Київ"}} << true << false << qint64(4);
    QTest::newRow("UTF-8 with BOM, LF") << Bom + "пʼять\nпять\n"
                                        << Pairs{{"пʼять", "пять"}} << true << true << qint64(5);
    QTest::newRow("UTF-8 without BOM, LF")
        << QByteArray("Зоря\nЗора\nМісто\nМсто") << Pairs{{"Зоря", "Зора"}, {"Місто", "Мсто"}}
        << true << true << qint64(9);
    QTest::newRow("UTF-8 without BOM, CR LF")
        << QByteArray("Зоря\r\nЗора\r\n") << Pairs{{"Зоря", "Зора"}} << true << false << qint64(4);
    QTest::newRow("UTF-8 outside the BMP counts one character")
        << QByteArray("a😀\nb\n") << Pairs{{"a😀", "b"}} << true << true << qint64(2);
    QTest::newRow("ASCII, LF") << QByteArray("abc\nabd\n") << Pairs{{"abc", "abd"}} << false << true
                               << qint64(3);
    QTest::newRow("Windows-1251, LF") << Zorya + "\n" + Zora + "\n"
                                      << Pairs{{"Зоря", "Зора"}} << false << true << qint64(4);
    QTest::newRow("Windows-1251, CR LF")
        << Zorya + "\r\n" + Zora << Pairs{{"Зоря", "Зора"}} << false << false << qint64(4);
    QTest::newRow("LF only, an empty line")
        << QByteArray("a\nb\nc\n\nd\ne\n") << Pairs{{"a", "b"}, {"c", ""}, {"d", "e"}} << false
        << true << qint64(1 + 1 + 1);
    // Any CR, and the CR rules hold for the whole file: a bare LF stays in its line.
    QTest::newRow("mixed CR LF with LF inside lines")
        << QByteArray("a\nb\r\nc\r\nd\ne") << Pairs{{"a\nb", "c"}, {"d\ne", ""}} << false << false
        << qint64(3 + 3);
    QTest::newRow("UTF-8, one CR among LFs")
        << QByteArray("Зоря\nЗора\rЗ") << Pairs{{"Зоря\nЗора", "З"}} << true << false << qint64(9);
    // Text after a 26 is never read, and decides nothing.
    QTest::newRow("CR only after byte 26")
        << QByteArray("a\nb\x1A\r\nc") << Pairs{{"a", "b"}} << false << true << qint64(1);
    QTest::newRow("bad UTF-8 only after byte 26")
        << QByteArray("ж\nж\x1A\xFF") << Pairs{{"ж", "ж"}} << true << true << qint64(1);
    // Valid UTF-8 for its first 64 KiB, then a byte that no UTF-8 has: Windows-1251 throughout.
    QTest::newRow("Windows-1251 that starts like UTF-8")
        << VI + "\r\n" + VI + "\r\n" + QByteArray(70000, 'x') + "\r\nx\r\n" + Zorya + "\r\n" + Zora
        << Pairs{{"ВІ", "ВІ"}, {QString(32767, u'x'), "x"}, {"Зоря", "Зора"}} << false << false
        << qint64(2 + 70000 + 4);
    QTest::newRow("Windows-1251 whose second half is valid UTF-8")
        << HalfUtf8
        << Pairs{{"Зоря над лісом", "Зора над лісом"},
                 {QString("НІ ЦІ ДІ ВІ ").repeated(11) + "НІ.",
                  QString("НІ ЦІ ДІ ВІ ").repeated(11) + "НІ."}}
        << false << false << qint64(14 + 135);
    // The rule's price: Windows-1251 that is valid UTF-8 throughout reads as UTF-8.
    QTest::newRow("Windows-1251 that is valid UTF-8 throughout")
        << VI + "\r\n" + VI << Pairs{{"²", "²"}} << true << false << qint64(1);
    QTest::newRow("UTF-8 that turns bad at its end")
        << QByteArray("Зоря\r\nЗора\xFF") << Pairs{{"Р—РѕСЂСЏ", "Р—РѕСЂР°я"}} << false << false
        << qint64(8);
    // The two bytes of "ж" lie on both sides of the reader's 64 KiB buffer boundary.
    QTest::newRow("UTF-8 character across the buffer boundary")
        << QByteArray(40000, 'x') + "\r\n" + QByteArray(25533, 'y') + "ж\r\nz"
        << Pairs{{QString(32767, u'x'), QString(25533, u'y') + "ж"}, {"z", ""}} << true << false
        << qint64(40000 + 1);
    QTest::newRow("UTF-8 line longer than the limit")
        << QByteArray("ж").repeated(40000) + "\nж" << Pairs{{QString(32767, u'ж'), "ж"}} << true
        << true << qint64(40000);
    QTest::newRow("BOM over bytes that are not UTF-8")
        << Bom + Zorya << Pairs{{"\uFFFD\uFFFD\uFFFD\uFFFD", ""}} << true << true << qint64(4);
    QTest::newRow("BOM only") << Bom << Pairs{{"", ""}} << true << true << qint64(0);
    QTest::newRow("U+FEFF beginning a later line is kept")
        << Bom + "a\n" + Bom + "b" << Pairs{{"a", QStringLiteral("\uFEFFb")}} << true << true
        << qint64(1);
}

void TestTaskFormats::read() {
    QFETCH(QByteArray, bytes);
    QFETCH(Pairs, pairs);
    QFETCH(bool, utf8);
    QFETCH(bool, lfLines);
    QFETCH(qint64, gauge);
    TempWorkDir dir;
    FakeServices fakes;
    dir.write(QStringLiteral("task.txt"), bytes);

    QCOMPARE(ReadAll(QStringLiteral("task.txt")), pairs);
    QVERIFY(fakes.boxes.empty());

    LineReader counter(QStringLiteral("task.txt"));
    QVERIFY(counter.open());
    const TaskScan scan = scanTask(counter);
    QCOMPARE(scan.format.utf8, utf8);
    QCOMPARE(scan.format.lfLines, lfLines);
    QCOMPARE(scan.lengthOfFirstLines, gauge);
    QVERIFY(counter.atEnd());

    // Read in stretches as a long text is: two, beginning near each offset (near the ends and at
    // a stride in a long text), and three, near each pair of offsets of a short one.
    std::vector<std::vector<qint64>> splits;
    const qint64 size = bytes.size();
    for (qint64 at = 1; at < size; at += at < 300 || at > size - 300 ? 1 : 4099)
        splits.push_back({at});
    for (qint64 at = 1; size <= 64 && at < size; ++at)
        for (qint64 second = at + 1; second < size; ++second)
            splits.push_back({at, second});
    for (const std::vector<qint64> &near : splits) {
        QVERIFY(counter.rewind());
        const TaskScan inStretches = scanTask(counter, nullptr, near);
        const QByteArray where = "stretches near " + QByteArray::number(near.front()) +
                                 (near.size() > 1 ? " and " + QByteArray::number(near.back()) : "");
        QVERIFY2(inStretches.format == scan.format && inStretches.lengthOfFirstLines == gauge,
                 where.constData());
        QVERIFY2(counter.atEnd(), where.constData());
    }
}

// Anything but a regular file is a task file that cannot be opened; a link to a regular file is
// read through.
void TestTaskFormats::specialFiles_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("opens");
    QTest::newRow("FIFO") << "fifo" << false;
    QTest::newRow("socket") << "socket" << false;
    QTest::newRow("link to /dev/zero") << "zero" << false;
    QTest::newRow("folder") << "folder" << false;
    QTest::newRow("link to a regular file") << "link" << true;
}

void TestTaskFormats::specialFiles() {
    QFETCH(QString, kind);
    QFETCH(bool, opens);
    TempWorkDir dir;
    FakeServices fakes;
    const QString name = QStringLiteral("correct1.txt");
    const QByteArray path = QFile::encodeName(dir.path() + QStringLiteral("/") + name);
    int socket = -1;
    const auto closeSocket = qScopeGuard([&socket] {
        if (socket >= 0)
            ::close(socket);
    });
    if (kind == QStringLiteral("fifo")) {
        QCOMPARE(::mkfifo(path.constData(), 0600), 0);
    } else if (kind == QStringLiteral("socket")) {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        QVERIFY(size_t(path.size()) < sizeof address.sun_path);
        std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
        socket = ::socket(AF_UNIX, SOCK_STREAM, 0);
        QVERIFY(socket >= 0);
        QCOMPARE(::bind(socket, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
        QCOMPARE(::listen(socket, 1), 0);
    } else if (kind == QStringLiteral("zero")) {
        QVERIFY(QFile::link(QStringLiteral("/dev/zero"), name));
    } else if (kind == QStringLiteral("folder")) {
        QVERIFY(QDir().mkdir(name));
    } else {
        dir.write(QStringLiteral("real.txt"), "a\r\nb\r\n");
        QVERIFY(QFile::link(QStringLiteral("real.txt"), name));
    }
    LineReader reader(name);
    QCOMPARE(reader.open(), opens);
    const String2 pair = OpenTask(name);
    if (opens) {
        QCOMPARE(pair, (String2{"a", "b"}));
        QVERIFY(fakes.exits.empty());
    } else {
        QCOMPARE(fakes.boxes.size(), size_t(1));
        QCOMPARE(fakes.boxes[0].text, QStringLiteral("Не могу открыть файл задания correct1.txt"));
        QCOMPARE(fakes.exits, std::vector<int>{255});
    }
}

// The check of UTF-8 fed in two pieces, split at every byte: the same verdict and the same first
// faulty character wherever the split falls.
void TestTaskFormats::utf8InPieces_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<bool>("possible");
    QTest::addColumn<qint64>("validBytes");
    QTest::newRow("Cyrillic") << QByteArray("Київ ").repeated(60) << true << true << qint64(540);
    QTest::newRow("four bytes") << QByteArray("a😀b").repeated(70) << true << true << qint64(420);
    QTest::newRow("lead without its continuation")
        << QByteArray(300, 'a') + "\xD0" + "a" << false << false << qint64(300);
    QTest::newRow("surrogate") << QByteArray("ж").repeated(200) + "\xED\xA0\x80" << false << false
                               << qint64(400);
    QTest::newRow("overlong") << QByteArray("ж").repeated(150) + "\xC0\x80" << false << false
                              << qint64(300);
    QTest::newRow("above U+10FFFF")
        << QByteArray("\xF4\x90\x80\x80") << false << false << qint64(0);
    QTest::newRow("stray continuation")
        << QByteArray("ж").repeated(130) + "\x80" + QByteArray("ж").repeated(10) << false << false
        << qint64(260);
    QTest::newRow("cut short at the end") << QByteArray("ab\xE2\x82") << false << true << qint64(4);
    // Two-byte characters go eight bytes at a time, others through the state machine: runs that
    // switch from one to the other, and the edges of the two-byte leads.
    QTest::newRow("apostrophes, dashes and quotes among Cyrillic")
        << QByteArray("Пʼять — п’ять, «так». ").repeated(12) << true << true << qint64(480);
    QTest::newRow("C2 80 and DF BF")
        << QByteArray("жж\xC2\x80ж\xDF\xBFж").repeated(40) << true << true << qint64(480);
    QTest::newRow("C1 among Cyrillic")
        << QByteArray("ж").repeated(50) + "\xC1\xBF" + QByteArray("ж").repeated(50) << false
        << false << qint64(100);
    QTest::newRow("three-byte lead cut short among Cyrillic")
        << QByteArray("ж").repeated(50) + "\xE2\x80" + QByteArray("ж").repeated(50) << false
        << false << qint64(100);
    QTest::newRow("continuation after ASCII among Cyrillic")
        << QByteArray("ж").repeated(50) + "a\xB6" + QByteArray("ж").repeated(50) << false << false
        << qint64(101);
    // Whole, the piece is long enough for a check to be tempted to split it.
    QTest::newRow("fault before the middle of a long piece")
        << QByteArray("ж").repeated(100) + "\xFF" + QByteArray("ж").repeated(400) << false << false
        << qint64(200);
    QTest::newRow("Windows-1251 whose second half is valid UTF-8")
        << HalfUtf8 << false << false << qint64(0);
}

void TestTaskFormats::utf8InPieces() {
    QFETCH(QByteArray, bytes);
    QFETCH(bool, valid);
    QFETCH(bool, possible);
    QFETCH(qint64, validBytes);
    for (qsizetype split = 0; split <= bytes.size(); ++split) {
        Utf8Check check;
        check.feed(QByteArrayView(bytes).first(split));
        check.feed(QByteArrayView(bytes).sliced(split));
        QCOMPARE(check.valid(), valid);
        QCOMPARE(check.possible(), possible);
        QCOMPARE(check.validBytes(), validBytes);
        QVERIFY(check.multibyte());
    }
}

// The counting of the pairs' first lines, in two buffers split at every byte: the count carries
// over, a CR LF split between the buffers too.
void TestTaskFormats::firstLines_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("lfLines");
    QTest::addColumn<qint64>("bytesOfFirstLines");
    QTest::addColumn<qint64>("characters");
    QTest::newRow("CR LF") << QByteArray("a\r\nb\r\n") << false << qint64(1) << qint64(1);
    QTest::newRow("CR only") << QByteArray("ab\rcd\ref\r") << false << qint64(4) << qint64(4);
    QTest::newRow("LF before CR is text")
        << QByteArray("a\n\rb") << false << qint64(2) << qint64(2);
    QTest::newRow("one LF after CR")
        << QByteArray("a\r\n\nb\rcc") << false << qint64(3) << qint64(3);
    QTest::newRow("empty lines") << QByteArray("\r\r\r") << false << qint64(0) << qint64(0);
    QTest::newRow("no terminator") << QByteArray("abc") << false << qint64(3) << qint64(3);
    QTest::newRow("empty") << QByteArray() << false << qint64(0) << qint64(0);
    QTest::newRow("LF lines, nothing follows")
        << QByteArray("a\nbb\nccc\n\n") << true << qint64(4) << qint64(4);
    QTest::newRow("LF lines, CR is text")
        << QByteArray("a\rb\nc\nd") << true << qint64(4) << qint64(4);
    QTest::newRow("UTF-8: characters, not bytes")
        << QByteArray("Зоря\r\nЗора\r\nпʼять😀\r\nx") << false << qint64(8 + 14) << qint64(4 + 6);
    QTest::newRow("UTF-8 lines longer than a word")
        << QByteArray("Київ ").repeated(5) + "\r\nx\r\n" + QByteArray("ж").repeated(9) << false
        << qint64(45 + 18) << qint64(25 + 9);
    QTest::newRow("high bytes are text")
        << QByteArray(70, char(0xE0)) + "\r\n" + QByteArray(3, char(0x8D)) + "\r" +
               QByteArray(5, char(0xFF))
        << false << qint64(75) << qint64(75);
}

void TestTaskFormats::firstLines() {
    QFETCH(QByteArray, bytes);
    QFETCH(bool, lfLines);
    QFETCH(qint64, bytesOfFirstLines);
    QFETCH(qint64, characters);
    const LineRules rules = lfLines ? LineRules{'\n', false} : LineRules{};
    for (qsizetype split = 0; split <= bytes.size(); ++split) {
        PairLines count;
        count.count(QByteArrayView(bytes).first(split), rules, true);
        count.count(QByteArrayView(bytes).sliced(split), rules, true);
        QCOMPARE(count.bytes[0], bytesOfFirstLines);
        QCOMPARE(count.characters[0], characters);
    }
}

QTEST_GUILESS_MAIN(TestTaskFormats)
#include "test_taskformats.moc"
