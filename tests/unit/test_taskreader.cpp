// The task file reader over byte-level fixtures of the line rules.
#include "Fakes.h"
#include "TaskText.h"
#include "TextFile.h"
#include "Threads.h"

#include <QtTest>

using Pairs = QList<QStringList>;

namespace {
// A file of the given bytes in a folder of its own, and a reader on it.
struct ReaderOn {
    // Declared before the reader because members are built in this order and the reader's path is
    // taken from the folder. The bytes are written only in the constructor body, after both
    // members exist, so the reader is given its path before the file is there and must be opened
    // later.
    TempWorkDir dir;
    LineReader reader{dir.path() + QStringLiteral("/f.txt")};
    explicit ReaderOn(const QByteArray &bytes) { dir.write(QStringLiteral("f.txt"), bytes); }
};
} // namespace

// Qt Test runs each slot once for every row that the slot of the same name ending in _data has
// filled in. Some tests go through OpenTask and NextPair, which give pairs of lines; others drive
// LineReader or scanTask directly, where single lines, lengths and digests can be seen.
class TestTaskReader : public QObject {
    Q_OBJECT
private slots:
    void pairs_data();
    void pairs();
    void windows1251();
    void missingFile();
    void reopenStartsAfresh();
    void skipLineCountsWithoutKeeping();
    void lengthOfFirstLines_data();
    void lengthOfFirstLines();
    void digestOfTheCountedText_data();
    void digestOfTheCountedText();
    void textWrittenOnOneLine_data();
    void textWrittenOnOneLine();
};

void TestTaskReader::pairs_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<Pairs>("expected");
    // 2^18 - 1 characters: the CR after them ends a buffer for any power-of-two buffer size
    // up to 256 KiB, and the LF begins the next. A line keeps its first 32767 characters.
    const QByteArray big(262143, 'x');
    const QString kept(32767, QLatin1Char('x'));
    QTest::newRow("CR LF") << QByteArray("a\r\nb\r\nc\r\nd\r\n") << Pairs{{"a", "b"}, {"c", "d"}};
    QTest::newRow("CR only") << QByteArray("a\rb\rc\rd") << Pairs{{"a", "b"}, {"c", "d"}};
    // The LF in "a\nb" stays in the text because only CR ends a line here. The LF right after the
    // CR belongs to that line end.
    QTest::newRow("bare LF is part of a line once the file has a CR")
        << QByteArray("a\nb\r\nc\nd") << Pairs{{"a\nb", "c\nd"}};
    // The CR takes only the first LF with it. The second LF is the first character of the next
    // line, which gives "\nb".
    QTest::newRow("one LF after CR skipped") << QByteArray("a\r\n\nb") << Pairs{{"a", "\nb"}};
    // The LF comes before the CR, so it belongs to the first line and the CR alone ends that line.
    QTest::newRow("LF CR") << QByteArray("a\n\rb") << Pairs{{"a\n", "b"}};
    QTest::newRow("CR CR is an empty line") << QByteArray("a\r\rb") << Pairs{{"a", ""}, {"b", ""}};
    // The literal is split after \x1A because a hex escape takes in every hex digit that follows,
    // and the "c" would become part of it.
    QTest::newRow("byte 26 ends the text") << QByteArray("a\r\nb\r\n\x1A"
                                                         "c\r\nd")
                                           << Pairs{{"a", "b"}};
    // Nothing past byte 26 is read, not even the rest of its own line, so "cd" and "x" are both
    // lost and the second half of the pair is empty.
    QTest::newRow("byte 26 inside a line") << QByteArray("ab\x1A"
                                                         "cd\r\nx")
                                           << Pairs{{"ab", ""}};
    QTest::newRow("no final terminator") << QByteArray("a\r\nb") << Pairs{{"a", "b"}};
    QTest::newRow("empty file") << QByteArray() << Pairs{{"", ""}};
    QTest::newRow("only byte 26") << QByteArray("\x1A") << Pairs{{"", ""}};
    QTest::newRow("odd line count") << QByteArray("a\r\nb\r\nc") << Pairs{{"a", "b"}, {"c", ""}};
    // An empty pair is not a sign of the end: "c" and "d" must still come after it.
    QTest::newRow("empty pair mid-file")
        << QByteArray("a\r\nb\r\n\r\n\r\nc\r\nd") << Pairs{{"a", "b"}, {"", ""}, {"c", "d"}};
    QTest::newRow("first two lines empty")
        << QByteArray("\r\n\r\nx\r\ny") << Pairs{{"", ""}, {"x", "y"}};
    QTest::newRow("one line") << QByteArray("only") << Pairs{{"only", ""}};
    QTest::newRow("CR LF split across buffers")
        << (big + "\r\ny\r\nz") << Pairs{{kept, "y"}, {"z", ""}};
    // 524286 characters without a line end. What goes past the first 32767 is dropped up to the CR
    // and must not turn up as a second line, so "y" is still the other half of the pair.
    QTest::newRow("line longer than the buffer") << (big + big + "\r\ny") << Pairs{{kept, "y"}};
}

void TestTaskReader::pairs() {
    QFETCH(QByteArray, bytes);
    QFETCH(Pairs, expected);
    TempWorkDir dir;
    FakeServices fakes;
    dir.write(QStringLiteral("task.txt"), bytes);
    Pairs got;
    String2 pair = OpenTask(QStringLiteral("task.txt"));
    got.append({pair.Correct, pair.Faulty});
    // With the pair from OpenTask this makes five, more than any row expects, so each row also
    // reads past the end of its text.
    for (int i = 0; i < 4; ++i) {
        pair = NextPair();
        got.append({pair.Correct, pair.Faulty});
    }
    // Reads past the end give empty pairs, which are dropped only while there are more pairs than
    // expected. The one empty pair expected of an empty file therefore stays, and a surplus pair
    // with text in it still fails the comparison.
    while (got.size() > expected.size() && got.last() == QStringList{"", ""})
        got.removeLast();
    QCOMPARE(got, expected);
    // Reading past the end must not bring up a message box either.
    QVERIFY(fakes.boxes.empty());
}

void TestTaskReader::windows1251() {
    TempWorkDir dir;
    FakeServices fakes;
    QByteArray high;
    // The counter is an int because an unsigned char could never exceed 0xFF and the loop would
    // not end.
    for (int b = 0x80; b <= 0xFF; ++b)
        high.append(char(b));
    dir.write(QStringLiteral("task.txt"),
              "\xCF\xF0\xE8\xE2\xB3\xF2, \xAA\xE2\xE3\xE5\xED\xB3\xFF \xA5\xBF\r\n" + high);
    const String2 pair = OpenTask(QStringLiteral("task.txt"));
    QCOMPARE(pair.Correct, QStringLiteral("Привіт, Євгенія Ґї"));
    // 0x80 to 0xFF are 128 values. The count would be smaller if a byte without a letter of its
    // own, such as 0x98 in this code page, were dropped.
    QCOMPARE(pair.Faulty.size(), 128); // every byte is one character
    QCOMPARE(pair.Faulty.back(), QStringLiteral("я").front());
}

void TestTaskReader::missingFile() {
    TempWorkDir dir;
    FakeServices fakes;
    const String2 pair = OpenTask(QStringLiteral("correct2.txt"));
    QCOMPARE(pair, String2{});
    QCOMPARE(fakes.boxes.size(), size_t(1));
    QCOMPARE(fakes.boxes[0].text, QStringLiteral("Не могу открыть файл задания correct2.txt"));
    QCOMPARE(fakes.boxes[0].caption, QStringLiteral("Error!"));
    QCOMPARE(fakes.boxes[0].icon, platform::MessageIcon::Error);
    // The fake notes the exit code and lets the test run on, so the state after a failed open can
    // be checked as well.
    QCOMPARE(fakes.exits, std::vector<int>{255});
    // With no file open, asking for the next pair gives an empty one.
    QCOMPARE(NextPair(), String2{});
}

void TestTaskReader::reopenStartsAfresh() {
    TempWorkDir dir;
    FakeServices fakes;
    dir.write(QStringLiteral("task.txt"), "a\r\nb\r\nc\r\nd\r\ne\r\nf\r\n");
    OpenTask(QStringLiteral("task.txt"));
    QCOMPARE(NextPair(), (String2{"c", "d"}));
    // The third pair is still unread at this point. Opening the file again must drop the old
    // position and begin with the first pair, not go on with "e" and "f".
    QCOMPARE(OpenTask(QStringLiteral("task.txt")), (String2{"a", "b"}));
    QCOMPARE(NextPair(), (String2{"c", "d"}));
}

void TestTaskReader::skipLineCountsWithoutKeeping() {
    TempWorkDir dir;
    dir.write(QStringLiteral("f.txt"), "abc\r\n\r\nde\nf\rxyz\x1A"
                                       "tail");
    LineReader r(dir.path() + QStringLiteral("/f.txt"));
    QVERIFY(r.open());
    QList<qint64> lengths;
    while (!r.atEnd())
        lengths.append(r.skipLine());
    QCOMPARE(lengths, (QList<qint64>{3, 0, 4, 3}));
    QVERIFY(!r.failed());
}

void TestTaskReader::lengthOfFirstLines_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<qint64>("length");
    // Only the first line of each pair counts, without its line end: "aa", "ccc" and "e" make 2 +
    // 3 + 1 = 6.
    QTest::newRow("odd line count") << QByteArray("aa\r\nb\r\nccc\r\nd\r\ne") << qint64(6);
    QTest::newRow("LF after CR LF begins the next line")
        << QByteArray("x\r\ny\r\n\nzz") << qint64(1 + 3);
    // The lines are "aa", three empty ones and "ccc". The first, third and fifth count, so 2 + 0 +
    // 3 = 5.
    QTest::newRow("empty pair counts on") << QByteArray("aa\r\n\r\n\r\n\r\nccc") << qint64(5);
    // The long line counts in full, not cut to the 32767 characters that a read line keeps: 300000
    // + 2 for "zz". What follows byte 26 adds nothing.
    QTest::newRow("byte 26 in a later buffer") << (QByteArray(300000, 'x') + "\r\nq\r\nzz\x1A"
                                                                             "yy\r\nw")
                                               << qint64(300002);
    QTest::newRow("empty file") << QByteArray() << qint64(0);
}

void TestTaskReader::lengthOfFirstLines() {
    QFETCH(QByteArray, bytes);
    QFETCH(qint64, length);
    ReaderOn file(bytes);
    LineReader &r = file.reader;
    QVERIFY(r.open());
    QCOMPARE(scanTask(r).lengthOfFirstLines, length);
    // The scan has to use up the whole text, not stop at the last line it counts.
    QVERIFY(r.atEnd());
}

// The counting pass hashes its first piece itself and leaves the rest of the first 4 MiB to a
// thread that reads the file on its own: the digest is what sha256sum gives for the text.
void TestTaskReader::digestOfTheCountedText_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("digest");
    QTest::newRow("one piece")
        << QByteArray("ab\r\nax\r\n")
        << QStringLiteral("369395b8c51e521435c20877d9307d5cc0d29a658cf069a8607a45feee6ae3e4");
    QTest::newRow("a byte 26 past the first piece")
        << QByteArray(100000, 'a') + "\x1A" + "bbb"
        << QStringLiteral("6d1cf22d7cc09b085dfc25ee1a1f3ae0265804c607bc2074ad253bcc82fd81ee");
    // The letter takes two bytes in UTF-8, so 40000 of them make the 80 000 bytes.
    QTest::newRow("byte order mark and 80 000 bytes")
        << QByteArray("\xEF\xBB\xBF") + QByteArray("ж").repeated(40000) + "\r\n"
        << QStringLiteral("0c249af45a669c16aac4eb1d0372b234ec1c68999764002f0ea5722660f2ef66");
    // The first 4 MiB, then the length.
    QTest::newRow("4 MiB and 10 bytes")
        << QByteArray(4 * 1024 * 1024 + 10, 'a')
        << QStringLiteral("48fb0c9cbf098ddf75cde0b27073ebceaa8e8a9f4bcf667bdc11fbe6eb4f963c");
}

void TestTaskReader::digestOfTheCountedText() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, digest);
    ReaderOn file(bytes);
    LineReader &r = file.reader;
    QVERIFY(r.open());
    TextDigest text;
    scanTask(r, &text);
    QCOMPARE(text.hex(), digest);
    // Read in two stretches, the second read apart from the digest.
    QVERIFY(r.rewind());
    TextDigest inStretches;
    // The split is a plain byte offset and may fall inside a line: the row with byte 26 has 100004
    // bytes and is cut at 50002, in the middle of its long line. The digest must not depend on
    // where the cut is.
    scanTask(r, &inStretches, {bytes.size() / 2});
    r.close();
    // The digest is asked for after the reader is closed, so it must not need the reader to be
    // open.
    QCOMPARE(inStretches.hex(), digest);
}

void TestTaskReader::textWrittenOnOneLine_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("cyrillic") << QStringLiteral("Ґанна Їжак")
                              << QByteArray("\xA5\xE0\xED\xED\xE0 \xAF\xE6\xE0\xEA");
    // Each character is replaced by itself, so CR LF becomes two spaces and a lone CR or LF
    // becomes one.
    QTest::newRow("line breaks") << QStringLiteral("a\r\nb\rc\nd") << QByteArray("a  b c d");
    QTest::newRow("byte 26") << QStringLiteral("a\x1A"
                                               "b")
                             << QByteArray("a b");
    QTest::newRow("outside the code page") << QStringLiteral("日本 ü") << QByteArray("?? ?");
    // The emoji is two UTF-16 units but one character, and must give a single question mark.
    QTest::newRow("outside the BMP") << QStringLiteral("x😀y") << QByteArray("x?y");
    // Characters a converter may treat as invisible, and unpaired surrogates, are lacking too.
    QTest::newRow("zero-width joiner") << QStringLiteral("a\u200Db") << QByteArray("a?b");
    QTest::newRow("byte order mark") << QStringLiteral("\uFEFFa\uFEFF") << QByteArray("?a?");
    QTest::newRow("high surrogate at the end")
        << QString::fromUtf16(u"x\xD83D") << QByteArray("x?");
    QTest::newRow("low surrogate alone") << QString::fromUtf16(u"\xDE00x") << QByteArray("?x");
    QByteArray upperHalf;
    for (int b = 0x80; b <= 0xFF; ++b)
        upperHalf.append(char(b));
    // A round trip: all 128 bytes are turned into text and must come back unchanged, so no byte of
    // the upper half may be lost in either direction.
    QTest::newRow("every byte of the upper half") << fromCp1251(upperHalf) << upperHalf;
}

void TestTaskReader::textWrittenOnOneLine() {
    QFETCH(QString, text);
    QFETCH(QByteArray, bytes);
    const QByteArray got = toCp1251Line(text);
    QCOMPARE(got, bytes);
    // CR and byte 26 would end the line or the text when LineReader reads it back, and LF can end
    // a line in a file that has no CR.
    QVERIFY(!got.contains('\r') && !got.contains('\n') && !got.contains('\x1A'));
}

QTEST_GUILESS_MAIN(TestTaskReader)
#include "test_taskreader.moc"
