// The wide search for line ends: every way of making masks this processor runs, the first-of
// search, the scanner that walks the hits and the walk over all of them, at the edges of the
// 64-byte blocks and of the 4 KiB windows.
#include "ByteScan.h"

#include <QtTest>

#include <random>
#include <string>
#include <vector>

using Positions = QList<int>;
// QTest keeps the cells of a data table by metatype, so the tables below need std::string known to
// Qt before addColumn and QFETCH can carry it.
Q_DECLARE_METATYPE(std::string)

namespace {

// A buffer of `size` filler bytes with CR at the given positions.
std::string withCrAt(int size, const Positions &at, char filler = 'x') {
    std::string bytes(size_t(size), filler);
    // The positions must lie below `size`, since nothing checks them here. Their order does not
    // matter for the filling, but tests that compare hits with the same list need it ascending and
    // without repeats.
    for (int p : at)
        bytes[size_t(p)] = '\r';
    return bytes;
}

// Positions at block and window edges, in a buffer of 10,000 bytes.
const Positions edges{0,    1,    62,   63,   64,   65,   127,  128, 4031,
                      4095, 4096, 4097, 8191, 8192, 9936, 9998, 9999};

} // namespace

// The tests come in pairs: a _data function fills a table, and the test of the same name runs once
// for each row. The scanner and forEachOf tests use no table; they share one buffer layout with
// CRs at `edges` and compare offsets from its start.
class TestByteScan : public QObject {
    Q_OBJECT
private slots:
    void masksOfEveryMaker_data();
    void masksOfEveryMaker();
    void findFirstOf_data();
    void findFirstOf();
    void scannerWalksEveryHit();
    void scannerSkipsAhead();
    void forEachOfSeesEveryHit();
    void countFirstLines_data();
    void countFirstLines();
};

// Each block of 64 bytes gives one 64-bit mask, in which bit k stands for byte k of the block, the
// first byte being the lowest bit. The buffers are whole blocks, so `expected` has one mask for
// every 64 bytes.
void TestByteScan::masksOfEveryMaker_data() {
    QTest::addColumn<std::string>("bytes");
    QTest::addColumn<char>("a");
    QTest::addColumn<char>("b");
    QTest::addColumn<QList<quint64>>("expected");
    std::string crs(128, 'x');
    // Bytes 0 and 63 are the ends of the first block, 64 and 127 those of the second. Both masks
    // therefore have bits 0 and 63 set, which is 0x8000000000000001.
    crs[0] = crs[63] = crs[64] = crs[127] = '\r';
    QTest::newRow("CR at block edges")
        << crs << '\r' << '\r' << QList<quint64>{0x8000000000000001ull, 0x8000000000000001ull};
    std::string two(64, 'x');
    two[5] = '\r';
    two[6] = char(26);
    two[40] = char(26);
    QTest::newRow("either of two bytes")
        << two << '\r' << char(26) << QList<quint64>{(1ull << 5) | (1ull << 6) | (1ull << 40)};
    // Bytes with the high bit set must not be mistaken for one another or for ASCII.
    std::string high(64, char(0xE0));
    // Only 0xFF at 1 and 62 is a hit. 0x7F differs from it in the high bit alone, as 0x8D does
    // from CR, so a comparison of seven bits would wrongly set bits 2 and 3.
    high[1] = char(0xFF);
    high[2] = char(0x7F);
    high[3] = char(0x8D); // 0x0D with the high bit set
    high[62] = char(0xFF);
    QTest::newRow("high bytes") << high << char(0xFF) << '\r'
                                << QList<quint64>{(1ull << 1) | (1ull << 62)};
    // All 64 bits set and none set: the two extremes a mask can take.
    QTest::newRow("every byte") << std::string(64, '\n') << '\n' << '\r' << QList<quint64>{~0ull};
    QTest::newRow("no byte") << std::string(64, '\n') << '\r' << char(26) << QList<quint64>{0};
}

void TestByteScan::masksOfEveryMaker() {
    QFETCH(std::string, bytes);
    QFETCH(char, a);
    QFETCH(char, b);
    QFETCH(QList<quint64>, expected);
    const auto makers = bytescan::maskMakers();
    // Without this check an empty list would let the loop pass with no maker tried.
    QVERIFY(!makers.empty());
    for (const bytescan::MaskMaker &maker : makers) {
        // The masks start as 0xDEAD, which no row expects, so a maker that leaves a block
        // unwritten fails even where the right mask is 0.
        std::vector<std::uint64_t> masks(size_t(expected.size()), 0xDEAD);
        // The second argument counts blocks, not bytes: 2 for the row of 128 bytes.
        maker.masks(bytes.data(), masks.size(), a, b, masks.data());
        for (qsizetype k = 0; k < expected.size(); ++k)
            QVERIFY2(masks[size_t(k)] == expected[k],
                     qPrintable(QStringLiteral("%1, block %2: %3")
                                    .arg(maker.name)
                                    .arg(k)
                                    .arg(masks[size_t(k)], 16, 16, QLatin1Char('0'))));
    }
    // And the one chosen for this processor.
    std::vector<std::uint64_t> chosen(size_t(expected.size()));
    bytescan::masksOf(bytes.data(), chosen.size(), a, b, chosen.data());
    for (qsizetype k = 0; k < expected.size(); ++k)
        QCOMPARE(chosen[size_t(k)], expected[k]);
}

void TestByteScan::findFirstOf_data() {
    QTest::addColumn<std::string>("bytes");
    QTest::addColumn<char>("a");
    QTest::addColumn<char>("b");
    QTest::addColumn<int>("expected"); // offset; the size for none
    QTest::newRow("empty") << std::string() << '\r' << '\r' << 0;
    QTest::newRow("none in a short tail") << std::string(10, 'x') << '\r' << '\n' << 10;
    QTest::newRow("none in blocks and tail") << std::string(200, 'x') << '\r' << '\n' << 200;
    // The offsets fall on both sides of block and window edges. The buffer holds 156 whole blocks,
    // 9984 bytes, so 9999 is found in the 16 bytes left after them.
    for (int at : {0, 63, 64, 65, 130, 4095, 4096, 4097, 9999})
        QTest::addRow("at %d", at) << withCrAt(10000, {at}) << '\r' << '\r' << at;
    // LF at 4 comes before CR at 7, so the answer is 4 although CR is passed first: the place in
    // the buffer decides, not the order of the two arguments.
    QTest::newRow("the second byte first") << std::string("xxxx\nxx\rxx") << '\r' << '\n' << 4;
    QTest::newRow("byte 26 before CR")
        << withCrAt(100, {90}).replace(70, 1, 1, char(26)) << '\r' << char(26) << 70;
    QTest::newRow("a Cyrillic byte") << std::string("ab\xE0\xE1") << char(0xE1) << char(0xE1) << 3;
}

void TestByteScan::findFirstOf() {
    QFETCH(std::string, bytes);
    QFETCH(char, a);
    QFETCH(char, b);
    QFETCH(int, expected);
    const char *begin = bytes.data();
    // With no hit the search returns the end pointer, so the difference is the buffer's size, as
    // the rows without a hit expect, and 0 for the empty buffer.
    QCOMPARE(int(bytescan::findFirstOf(begin, begin + bytes.size(), a, b) - begin), expected);
}

void TestByteScan::scannerWalksEveryHit() {
    const std::string bytes = withCrAt(10000, edges);
    const char *begin = bytes.data();
    bytescan::Scanner scanner(begin, begin + bytes.size(), '\r', '\r');
    Positions got;
    // next(p) may return p itself, so the walk goes on from p + 1. The last hit is at 9999, the
    // last byte, so the final call starts exactly at the end.
    for (const char *p = scanner.next(begin); p != begin + bytes.size(); p = scanner.next(p + 1))
        got.append(int(p - begin));
    QCOMPARE(got, edges);
    // At the end it stays at the end.
    QCOMPARE(scanner.next(begin + bytes.size()), begin + bytes.size());
}

void TestByteScan::scannerSkipsAhead() {
    const std::string bytes = withCrAt(10000, edges);
    const char *begin = bytes.data();
    // No LF is in the buffer, so the hits are still the CRs at `edges`. The calls below only move
    // forward, as a reader of the buffer does.
    bytescan::Scanner scanner(begin, begin + bytes.size(), '\r', '\n');
    // From a position between hits, past a window's worth of them, and onto a hit.
    QCOMPARE(int(scanner.next(begin + 2) - begin), 62);
    // The hits at 63, 64, 65, 127 and 128 were never asked for. They must be dropped rather than
    // returned late, and the next one from 4000 is at 4031.
    QCOMPARE(int(scanner.next(begin + 4000) - begin), 4031);
    QCOMPARE(int(scanner.next(begin + 4096) - begin), 4096);
    QCOMPARE(int(scanner.next(begin + 9000) - begin), 9936);
    QCOMPARE(int(scanner.next(begin + 9999) - begin), 9999);
    // A buffer shorter than a block, and an empty one.
    const std::string tail("ab\rcd\r");
    bytescan::Scanner shortScan(tail.data(), tail.data() + tail.size(), '\r', '\r');
    QCOMPARE(int(shortScan.next(tail.data()) - tail.data()), 2);
    QCOMPARE(int(shortScan.next(tail.data() + 3) - tail.data()), 5);
    QCOMPARE(int(shortScan.next(tail.data() + 6) - tail.data()), 6);
    bytescan::Scanner empty(tail.data(), tail.data(), '\r', '\r');
    QCOMPARE(empty.next(tail.data()), tail.data());
}

void TestByteScan::forEachOfSeesEveryHit() {
    // The filler is CR with its high bit set, so a search that lost that bit would report every
    // byte.
    const std::string bytes = withCrAt(10000, edges, char(0x8D));
    const char *begin = bytes.data();
    Positions got;
    bytescan::forEachOf(begin, begin + bytes.size(), '\r', '\r',
                        [&](const char *p) { got.append(int(p - begin)); });
    QCOMPARE(got, edges);
    // Only what lies in the range: a range that starts and ends inside blocks.
    got.clear();
    // The end is exclusive: the CR at 63 is the first byte of the range and is seen, while the one
    // at 4096 lies just past it and is not.
    bytescan::forEachOf(begin + 63, begin + 4096, '\r', '\r',
                        [&](const char *p) { got.append(int(p - begin)); });
    QCOMPARE(got, (Positions{63, 64, 65, 127, 128, 4031, 4095}));
}

// The expected count is the bytes of the first, third, fifth line and so on, without line ends. In
// "ab", "cd", "ef" that is ab and ef, 4 bytes. One `follow` byte straight after a line end belongs
// to that end.
void TestByteScan::countFirstLines_data() {
    QTest::addColumn<std::string>("bytes");
    QTest::addColumn<char>("lineEnd");
    QTest::addColumn<char>("follow");
    QTest::addColumn<int>("expected");
    // The last LF comes after the second line's CR. Taken as text, it would open a third line and
    // make the count 2 instead of 1.
    QTest::newRow("CR LF") << std::string("a\r\nb\r\n") << '\r' << '\n' << 1;
    QTest::newRow("CR only") << std::string("ab\rcd\ref\r") << '\r' << '\n' << 4;
    QTest::newRow("LF before CR is text") << std::string("a\n\rb") << '\r' << '\n' << 2;
    QTest::newRow("one LF after CR") << std::string("a\r\n\nb\rcc") << '\r' << '\n' << 3;
    QTest::newRow("empty lines") << std::string("\r\r\r") << '\r' << '\n' << 0;
    QTest::newRow("no terminator") << std::string("abc") << '\r' << '\n' << 3;
    QTest::newRow("empty") << std::string() << '\r' << '\n' << 0;
    QTest::newRow("lines across blocks")
        << std::string(100, 'x') + "\r\n" + std::string(100, 'y') + "\r\n" + std::string(100, 'z')
        << '\r' << '\n'
        << 200;
    // CR is byte 63, the last of the first block, and LF is byte 64, the first of the next. The
    // count is 63 for the first line and 2 for the third.
    QTest::newRow("CR LF across a block edge")
        << std::string(63, 'x') + "\r\n" + std::string(70, 'y') + "\r" + "zz" << '\r' << '\n'
        << 65;
    QTest::newRow("LF lines, nothing follows") << std::string("a\nbb\nccc\n\n") << '\n'
                                               << '\n'
                                               << 4;
    // The second line is three bytes of 0x8D. Were they taken for CRs, the five bytes of 0xFF
    // would land in an even line and the count would be 70, not 75.
    QTest::newRow("high bytes are text")
        << std::string(70, char(0xE0)) + "\r\n" + std::string(3, char(0x8D)) + "\r" +
               std::string(5, char(0xFF))
        << '\r' << '\n'
        << 75;
}

void TestByteScan::countFirstLines() {
    QFETCH(std::string, bytes);
    QFETCH(char, lineEnd);
    QFETCH(char, follow);
    QFETCH(int, expected);
    const char *begin = bytes.data();
    const char *end = begin + bytes.size();
    for (const bytescan::FirstLineCounter &counter : bytescan::firstLineCounters()) {
        // Whole, and in two buffers split at every byte: the count carries over.
        for (size_t split = 0; split <= bytes.size(); ++split) {
            // The count also carries the state between calls, so each split needs a new one. Split
            // at 5, "a\r\nb\r\n" leaves CR to the first call and its LF to the second. Splits at 0
            // and at the size make one of the buffers empty.
            bytescan::FirstLineCount count;
            counter.count(begin, begin + split, lineEnd, follow, count);
            counter.count(begin + split, end, lineEnd, follow, count);
            QVERIFY2(count.total == expected, qPrintable(QStringLiteral("%1, split at %2: %3")
                                                             .arg(counter.name)
                                                             .arg(split)
                                                             .arg(count.total)));
        }
    }
    bytescan::FirstLineCount chosen;
    bytescan::countFirstLines(begin, end, lineEnd, follow, chosen);
    QCOMPARE(chosen.total, (long long)expected);
}

QTEST_APPLESS_MAIN(TestByteScan)
#include "test_bytescan.moc"
