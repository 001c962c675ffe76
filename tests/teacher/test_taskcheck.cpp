// The check of task files in process: byte fixtures, and what it finds as data in line order,
// with a width of 10 pixels a character in a room of 100 and layouts that type ASCII and
// Cyrillic; the words of a check; the Ukrainian plural.
#include "Files.h"
#include "TaskCheck.h"
#include "TaskWords.h"

#include <QtTest>

#include <sys/stat.h>

namespace {

// Fixed tools in place of real fonts and keyboard layouts, so that the expected numbers can be
// worked out by hand and are the same on every machine.
CheckTools Tools() {
    CheckTools tools;
    tools.room = 100;
    // Counts code points, not UTF-16 units, so a character outside the basic plane is one
    // character wide. Ten characters fill the room of 100 exactly, and an eleventh goes over.
    tools.width = [](const QString &text) { return int(text.toUcs4().size()) * 10; };
    QSet<char32_t> typable;
    // Printable ASCII, from the space to the tilde; DEL at 0x7F is left out. With the Cyrillic
    // block below, «é» (U+00E9) cannot be typed, and some rows count on that.
    for (char32_t c = 0x20; c < 0x7F; ++c)
        typable.insert(c);
    for (char32_t c = 0x400; c < 0x500; ++c)
        typable.insert(c);
    tools.typable = typable;
    return tools;
}

// A remark as "kind line:column detail".
QString Brief(const TaskRemark &r) {
    // Indexed by the number of the kind, so the names must stand in the order of the enum. A kind
    // added in the middle without its name here would shift all the names after it.
    static const char *const kinds[] = {
        "ReadFailed",   "Empty",     "Utf16",        "TextAfterEnd",  "FirstPairEmpty",
        "Stop",         "LfInside",  "BadUtf8",      "SameLines",     "TooLong",
        "Untypable",    "TooWide",   "LeadingSpace", "TrailingSpace", "DoubledSpace",
        "NoBreakSpace", "ZeroWidth", "Tab",          "LostCharacter", "OtherScript"};
    QString text = QStringLiteral("%1 %2").arg(QLatin1String(kinds[int(r.kind)])).arg(r.line);
    // Column, character and amount are written only when they are not zero. A remark on a whole
    // line therefore has no column, as in "Stop 5 (2)".
    if (r.column)
        text += QStringLiteral(":%1").arg(r.column);
    if (r.character)
        text += QStringLiteral(" U+%1").arg(uint(r.character), 4, 16, QLatin1Char('0')).toUpper();
    if (r.amount)
        text += QStringLiteral(" (%1)").arg(r.amount);
    return text;
}

// Keeps the order of the remarks, so that one comparison checks both what was found and in which
// order.
QStringList Briefs(const TaskCheck &c) {
    QStringList out;
    for (const TaskRemark &r : c.remarks)
        out << Brief(r);
    return out;
}

} // namespace

class TestTaskCheck : public QObject {
    Q_OBJECT
private slots:
    void remarks_data();
    void remarks();
    void notRegular_data();
    void notRegular();
    void words();
    void plural_data();
    void plural();
};

// `pairs` is the number of pairs the exercise will show, which can be less than the file holds.
void TestTaskCheck::remarks_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("pairs");
    QTest::addColumn<QStringList>("remarks");

    QTest::newRow("Windows-1251, CR LF")
        << Cp1251(QStringLiteral("Зоря\r\nЗорря\r\nМісто\r\nМіссто\r\n")) << 2 << QStringList{};
    QTest::newRow("empty line mid-file") << QByteArray("Зоря\nЗорря\nМісто\nМіссто\n\nЛіс\nЛісс\n")
                                         << 2 << QStringList{"Stop 5 (2)"};
    QTest::newRow("odd last line")
        << QByteArray("Зоря\nЗорря\nМісто\nМіссто\nЛіс\n") << 2 << QStringList{"Stop 5 (1)"};
    QTest::newRow("empty lines at the end only")
        << QByteArray("Зоря\nЗорря\n\n\n") << 1 << QStringList{};
    QTest::newRow("LF inside lines of a CR LF file")
        << QByteArray("a\nb\r\nab\r\n") << 1 << QStringList{"LfInside 1"};
    // The faulty line lacks the «é», so the pupil would have to type it. In the next row the
    // faulty line already has one, and there is nothing to remark.
    QTest::newRow("a character to type that no layout types")
        << QByteArray("Café x\nCaf x\n") << 1 << QStringList{"Untypable 1:4 U+00E9"};
    QTest::newRow("the character is there to keep")
        << QByteArray("Café\nCaféé\n") << 1 << QStringList{};
    // The correct line has «é» at 2 and 4 and the faulty one has it once. The first is kept and
    // the second has to be typed, so the remark is at column 4.
    QTest::newRow("one of two to type")
        << QByteArray("aébé\naébbe\n") << 1 << QStringList{"Untypable 1:4 U+00E9"};
    QTest::newRow("wider than the field by one character")
        << QByteArray("abcdefghijk\nabcdefghij\n") << 1 << QStringList{"TooWide 1 (1)"};
    // The width is measured on what is left after the line is cut to 32767 characters: 32767 less
    // the 10 that fit gives 32757.
    QTest::newRow("longer than the trainer keeps")
        << QByteArray(40000, 'a') + "\nb\n"
        << 1 << QStringList{"TooLong 1 (40000)", "TooWide 1 (32757)"};
    // The 7 counts the bytes after byte 26, line ends included. The literal is split because a hex
    // escape would take the letters c and d as further digits.
    QTest::newRow("byte 26 hides text") << QByteArray("ab\r\na\r\n\x1A"
                                                      "cd\r\nc\r\n")
                                        << 1 << QStringList{"TextAfterEnd 2 (7)"};
    QTest::newRow("byte 26 at the very end") << QByteArray("ab\r\na\r\n\x1A") << 1 << QStringList{};
    QTest::newRow("faulty line already right")
        << QByteArray("ab\nab\nc\nd\n") << 2 << QStringList{"SameLines 1"};
    QTest::newRow("UTF-16") << QByteArray("\xFF\xFE"
                                          "a\0\r\0\n\0",
                                          8)
                            << 0 << QStringList{"Utf16 0"};
    QTest::newRow("empty file") << QByteArray() << 0 << QStringList{"Empty 0"};
    // An empty line in the first pair does not stop the exercise as a later one does, so both
    // pairs are counted.
    QTest::newRow("first pair with an empty line")
        << QByteArray("\nabc\nx\ny\n") << 2 << QStringList{"FirstPairEmpty 1"};
    // The mark at the start settles that the file is UTF-8, so the stray byte is reported and the
    // file is not read as Windows-1251.
    QTest::newRow("bytes that are not UTF-8 in a UTF-8 file")
        << QByteArray("\xEF\xBB\xBFКиїв\nКи\xFFв\n") << 1 << QStringList{"BadUtf8 2"};
    // Of two spaces together the second is the one remarked on: they stand at 5 and 6, and the
    // remark is at 6.
    QTest::newRow("spaces the pupil cannot see")
        << QByteArray(" Ліс  як \nЛісс як\n") << 1
        << QStringList{"LeadingSpace 1:1", "DoubledSpace 1:6", "TrailingSpace 1:9"};
    QTest::newRow("no-break, zero-width spaces and a tab")
        << QByteArray("Ліс\u00A0я\u200B\tт\nЛіс я т\n") << 1
        << QStringList{"NoBreakSpace 1:4 U+00A0", "ZeroWidth 1:6 U+200B", "Tab 1:7"};
    QTest::newRow("a character lost by a save in Windows-1251")
        << Cp1251(QStringLiteral("П?ять\r\nП?ятьь\r\n")) << 1
        << QStringList{"LostCharacter 1:2", "LostCharacter 2:2"};
    QTest::newRow("a Latin letter in a Cyrillic word, and one the other way")
        << QByteArray("Kиїв Lvіv\nКиїв\n") << 1
        << QStringList{"OtherScript 1:1 U+004B", "OtherScript 1:8 U+0456"};
    // Sorted by kind, Stop would come first; by line it comes last. Remarks on the same line
    // follow each other.
    QTest::newRow("in line order, not by kind")
        << QByteArray("abcdefghijkl\nabcdefghijkl\n\nx\ny\n") << 1
        << QStringList{"SameLines 1", "TooWide 1 (2)", "TooWide 2 (2)", "Stop 3 (2)"};
}

void TestTaskCheck::remarks() {
    QFETCH(QByteArray, bytes);
    QFETCH(int, pairs);
    QFETCH(QStringList, remarks);
    const TaskCheck c = checkTaskBytes(bytes, Tools());
    QVERIFY(c.opened);
    QCOMPARE(Briefs(c), remarks);
    QCOMPARE(c.shownPairs, pairs);
    // A check is good exactly when it has no remarks.
    QCOMPARE(c.good(), remarks.isEmpty());
}

// Opening a FIFO that nobody writes to waits, and /dev/zero never ends, so checkTask has to refuse
// these before it reads. A mistake there would show as a test that hangs.
void TestTaskCheck::notRegular_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("error");
    QTest::newRow("FIFO") << QStringLiteral("fifo")
                          << QStringLiteral("це не звичайний файл (канал, пристрій чи сокет)");
    QTest::newRow("endless device") << QStringLiteral("/dev/zero")
                                    << QStringLiteral("це не звичайний файл (канал, пристрій чи "
                                                      "сокет)");
    QTest::newRow("folder") << QStringLiteral(".") << QStringLiteral("це тека, а не файл");
}

void TestTaskCheck::notRegular() {
    QFETCH(QString, name);
    QFETCH(QString, error);
    QTemporaryDir dir;
    // The names in the rows are relative to this folder, except /dev/zero. The FIFO is made for
    // each row, used or not.
    QVERIFY(QDir::setCurrent(dir.path()));
    QCOMPARE(::mkfifo("fifo", 0600), 0);
    const TaskCheck c = checkTask(name, Tools());
    QVERIFY(!c.opened && !c.regular);
    QCOMPARE(c.openError, error);
}

void TestTaskCheck::words() {
    const TaskCheck c =
        checkTaskBytes("Кава з молоком\nКаава з молоком\nЗоря\nЗорря\nЛіс\n", Tools());
    QCOMPARE(checkWords(c, false),
             (QStringList{
                 "Пар, які покаже вправа: 2.",
                 "Рядок 1 не вміщається в поле тренажера: він довший на 4 символи, і кінець "
                 "рядка учень побачить, лише дійшовши до нього курсором. Скоротіть рядок або "
                 "перенесіть частину в нову пару.",
                 "Рядок 2 не вміщається в поле тренажера: він довший на 5 символів, і кінець "
                 "рядка учень побачить, лише дійшовши до нього курсором. Скоротіть рядок або "
                 "перенесіть частину в нову пару.",
                 "Рядок 5 — останній і не має пари: тренажер його не покаже. Допишіть під ним "
                 "рядок з помилками або вилучіть його.",
             }));
    const QStringList details = checkWords(c, true);
    QCOMPARE(details.mid(0, 5),
             (QStringList{"Кодування: UTF-8.", "Кінці рядків у файлі: LF (як у Linux) — 5.",
                          "Рядок закінчується на LF: у файлі немає жодного CR.", "Рядків: 5.",
                          "Поле тренажера вміщає 100 пікселів."}));
    // The pixels come from the same tools: 14 characters make 140 against the room of 100.
    QVERIFY2(details[6].contains(QStringLiteral("на 4 символи (140 пікселів при 100 доступних)")),
             qPrintable(details[6]));
}

void TestTaskCheck::plural_data() {
    QTest::addColumn<qint64>("n");
    QTest::addColumn<QString>("text");
    // Numbers that end in 11 to 14 take the third form whatever their last digit, as 111 and 1011
    // do. Otherwise the last digit decides, as in 21, 101 and 122.
    const QList<std::pair<qint64, const char *>> rows = {
        {0, "0 рядків"},     {1, "1 рядок"},      {2, "2 рядки"},     {4, "4 рядки"},
        {5, "5 рядків"},     {10, "10 рядків"},   {11, "11 рядків"},  {12, "12 рядків"},
        {13, "13 рядків"},   {14, "14 рядків"},   {15, "15 рядків"},  {21, "21 рядок"},
        {22, "22 рядки"},    {25, "25 рядків"},   {101, "101 рядок"}, {111, "111 рядків"},
        {112, "112 рядків"}, {114, "114 рядків"}, {122, "122 рядки"}, {1011, "1011 рядків"},
    };
    for (const auto &[n, text] : rows)
        QTest::newRow(text) << n << QString::fromUtf8(text);
}

void TestTaskCheck::plural() {
    QFETCH(qint64, n);
    QFETCH(QString, text);
    // The :: is needed: inside the class the plain name finds the test slot, which takes no
    // arguments.
    QCOMPARE(::plural(n, "рядок", "рядки", "рядків"), text);
}

// The width comes from the function in Tools(), so no font is needed and neither is a GUI
// application.
QTEST_GUILESS_MAIN(TestTaskCheck)
#include "test_taskcheck.moc"
