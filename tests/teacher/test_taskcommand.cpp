// The teachers' command, lorvin-task, run as a teacher runs it: a table of task files for `check`
// and of texts for `convert`, each with the exit status and the key words of what it says; and
// converted files read back by the trainer's own reader.
#include "Fakes.h"
#include "ProgramRun.h"
#include "Threads.h"

#include <QtTest>

#include <sys/stat.h>

using Words = QStringList;

namespace {

// Standard output and standard error in one, in the order written.
ProgramRun RunCommand(const QStringList &args) {
    // The channels are merged because the tests look for words without asking on which channel
    // they were said.
    return RunProgram(QStringLiteral(LORVIN_TASK_PROGRAM), args, Channels::Merged);
}

// Covers ASCII, the letters А to я and «і», «ї», «є», which is what the rows need. А to я lie in
// one run in both encodings, so «З» (U+0417) becomes 0xC0 + 7 = 0xC7. Any other character ends the
// program, so that a new row cannot silently test wrong bytes.
QByteArray Cp1251(const char *utf8) {
    QByteArray bytes;
    for (const QChar c : QString::fromUtf8(utf8)) {
        if (c.unicode() < 0x80)
            bytes += char(c.unicode());
        else if (c.unicode() >= 0x410 && c.unicode() <= 0x44F)
            bytes += char(0xC0 + (c.unicode() - 0x410));
        else if (c == u'і')
            bytes += char(0xB3);
        else if (c == u'ї')
            bytes += char(0xBF);
        else if (c == u'є')
            bytes += char(0xBA);
        else
            qFatal("no Windows-1251 byte in this test for U+%04X", c.unicode());
    }
    return bytes;
}

// A failed QVERIFY2 returns from this function and not from the test that called it: the failure
// is recorded, and the caller goes on with its next check. The message carries the whole output,
// so the log shows what the command said instead.
void VerifyWords(const QString &output, const Words &words) {
    for (const QString &w : words)
        QVERIFY2(output.contains(w), qPrintable(QStringLiteral("no «%1» in:\n%2").arg(w, output)));
}

} // namespace

// The tests here work in a temporary folder of their own and judge the command by its exit status,
// its words and the files it leaves. The rows agree on the status: 0 when the work is done or the
// task is good, 1 when the text itself is at fault, 2 when a file cannot be opened or written or
// an argument is wrong.
class TestTaskCommand : public QObject {
    Q_OBJECT
private slots:
    void check_data();
    void check();
    void convert_data();
    void convert();
    void convertedFileReadsBack();
    void failedConversionLeavesOutputAlone();
    void endlessInputsAreRefused_data();
    void endlessInputsAreRefused();
    void makeWritesOneExercise();
    void newTextOffersNewTable();
    void setsOfExercises_data();
    void setsOfExercises();
};

// `bytes` is the content of correct1.txt, except for two marker words that check() looks for:
// "fifo" puts a FIFO in its place, and "none" leaves the file out.
void TestTaskCommand::check_data() {
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("status");
    QTest::addColumn<Words>("words");
    // The letter is two bytes in UTF-8, and repeated() repeats both together, so this is 60
    // letters. The width of the real field is not known here, so the line is simply made far too
    // long for it.
    const QByteArray wide = QByteArray("Ш").repeated(60);

    QTest::newRow("Windows-1251, CR LF")
        << QStringList{} << Cp1251("Зоря\r\nЗорря\r\nМісто\r\nМіссто\r\n") << 0
        << Words{"Пар, які покаже вправа: 2.", "Усе гаразд"};
    QTest::newRow("details") << QStringList{"--details"}
                             << Cp1251("Зоря\r\nЗорря\r\nМісто\r\nМіссто\r\n") << 0
                             << Words{"Кодування: Windows-1251.", "CR LF (як у Windows) — 4",
                                      "Поле тренажера вміщає"};
    QTest::newRow("empty line mid-file")
        << QStringList{} << QByteArray("Зоря\nЗорря\nМісто\nМіссто\n\nЛіс\nЛісс\n") << 1
        << Words{"Рядок 5 порожній", "Вилучіть порожній рядок."};
    QTest::newRow("a character no layout types")
        << QStringList{} << QByteArray("Café\nCaf\n") << 1
        << Words{"Рядок 1, символ 4: «é» — цей символ не набрати"};
    // The faulty line lacks the two apostrophes, so the pupil has to type them. Unlike the check
    // in process, which is given its own set of characters, this row depends on the layouts that
    // the command itself knows.
    QTest::newRow("typographic characters of the Ukrainian layout")
        << QStringList{} << QByteArray("«Так» — ’ʼ\n«Так» —\n") << 0 << Words{"Усе гаразд"};
    // Both lines of the pair are measured, and each gets its own remark.
    QTest::newRow("line wider than the field")
        << QStringList{} << wide + "\n" + wide + "Ш\n"
        << 1 << Words{"Рядок 1 не вміщається в поле тренажера", "Рядок 2 не вміщається"};
    // Eight bytes are given by number, since the zero bytes would end a plain C string.
    QTest::newRow("UTF-16") << QStringList{}
                            << QByteArray("\xFF\xFE"
                                          "a\0\r\0\n\0",
                                          8)
                            << 1 << Words{"UTF-16"};
    // A file that cannot be opened gives status 2, apart from the 1 for a file that was read and
    // has faults.
    QTest::newRow("FIFO") << QStringList{} << QByteArray("fifo") << 2
                          << Words{"Не вдалося відкрити: це не звичайний файл"};
    QTest::newRow("no file") << QStringList{} << QByteArray("none") << 2
                             << Words{"немає такого файлу або каталогу"};
}

void TestTaskCommand::check() {
    QFETCH(QStringList, options);
    QFETCH(QByteArray, bytes);
    QFETCH(int, status);
    QFETCH(Words, words);
    TempWorkDir dir;
    const QString name = QStringLiteral("correct1.txt");
    // The markers are compared with the whole content, so a real task text must not be just one of
    // these words. Nobody writes to the FIFO, so the command has to refuse it without waiting for
    // data.
    if (bytes == "fifo")
        QCOMPARE(::mkfifo(QFile::encodeName(name).constData(), 0600), 0);
    else if (bytes != "none")
        dir.write(name, bytes);
    // The options go between the word `check` and the file name.
    const ProgramRun run =
        RunCommand(QStringList{QStringLiteral("check")} + options + QStringList{name});
    QCOMPARE(run.status, status);
    VerifyWords(run.out, words);
}

void TestTaskCommand::convert_data() {
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<int>("status");
    QTest::addColumn<Words>("words");
    // The file written, or empty when none may be.
    QTest::addColumn<QByteArray>("written");

    // «ʼ» (U+02BC) has no byte in Windows-1251, so «’» is written for it as 0x92, and the output
    // names the change. The dash and the quotation marks have bytes of their own and stay. The
    // mark at the start of the input is not written.
    QTest::newRow("UTF-8 with BOM and CR LF, apostrophe and dash")
        << QByteArray("\xEF\xBB\xBFПʼять — «так»\r\nПять\r\n") << 0
        << Words{"Записано correct1.txt: 2 рядки, Windows-1251, кінці рядків CR LF",
                 "«ʼ» (U+02BC) замінено на «’» (U+2019): 1 раз", "Перевірка записаного файлу"}
        << QByteArray("\xCF\x92\xFF\xF2\xFC \x97 \xAB\xF2\xE0\xEA\xBB\r\n\xCF\xFF\xF2\xFC\r\n");
    // The last line has no end in the input and gets CR LF like the others.
    QTest::newRow("UTF-8 with LF, no end of line at the end")
        << QByteArray("Київ\nКиів") << 0 << Words{"2 рядки"}
        << QByteArray("\xCA\xE8\xBF\xE2\r\n\xCA\xE8\xB3\xE2\r\n");
    // Columns are counted in the text as it was given: the zero-width space is character 10,
    // though the line written has 8 characters. The space and the invisible character are reported
    // by place, the hyphen and the accent by how often they occurred.
    QTest::newRow("stand-ins and left-out characters")
        << QByteArray("a\u2011b\u00A0c\u2009d\u0301e\u200B\nx\n") << 0
        << Words{"Рядок 1, символ 4: нерозривний пробіл замінено звичайним.",
                 "Рядок 1, символ 10: невидимий символ U+200B вилучено.",
                 "замінено на «-» (U+002D): 1 раз", "Вилучено знак над літерою U+0301: 1 раз"}
        << QByteArray("a-b c de\r\nx\r\n");
    // The correct line loses the spaces at its ends, each reported by its place in the input, and
    // its tab becomes a space. The faulty line keeps its own spaces in the written file and gets a
    // remark instead.
    QTest::newRow("spaces at the ends of a correct line, and a tab")
        << QByteArray("  Ліс\tранком  \n Ліс ранком \n") << 0
        << Words{"Рядок 1, символ 1: пробіл на кінці правильного рядка вилучено.",
                 "Рядок 1, символ 2: пробіл на кінці правильного рядка вилучено.",
                 "Рядок 1, символ 6: табуляцію замінено звичайним пробілом.",
                 "Рядок 1, символ 13: пробіл на кінці правильного рядка вилучено.",
                 "Рядок 1, символ 14: пробіл на кінці правильного рядка вилучено.",
                 "Рядок 2, символ 1: пробіл на початку рядка, якого учень не побачить."}
        << QByteArray("\xCB\xB3\xF1 \xF0\xE0\xED\xEA\xEE\xEC\r\n \xCB\xB3\xF1 "
                      "\xF0\xE0\xED\xEA\xEE\xEC \r\n");
    // All such characters are listed, not just the first. Columns count code points: «é» is
    // character 6, where counting UTF-16 units would give 7, since «😀» takes two.
    QTest::newRow("characters without a stand-in")
        << QByteArray("ok\nab😀c é\n") << 1
        << Words{"яких немає у Windows-1251 і яким немає заміни, у mine.txt: 2",
                 "рядок 2, символ 3: «😀» (U+1F600)", "рядок 2, символ 6: «é» (U+00E9)",
                 "не записано"}
        << QByteArray();
    // A task file ends at byte 26, so the text after it would be lost; the conversion stops and
    // writes nothing. The literal is split because the letter b would be read as one more hex
    // digit.
    QTest::newRow("byte 26 in the text")
        << QByteArray("a\x1A"
                      "b\nab\n")
        << 1 << Words{"рядок 1, символ 2: символ Ctrl-Z (байт 26)"} << QByteArray();
    // `check` reads Windows-1251, `convert` does not. The text starts with the bytes C7 EE: the
    // first opens a two-byte UTF-8 character and the second cannot continue it, so the fault is
    // reported at byte 1.
    QTest::newRow("Windows-1251 input")
        << Cp1251("Зоря\r\nЗорря\r\n") << 1 << Words{"не в UTF-8 (рядок 1, байт 1)", "не записано"}
        << QByteArray();
    // Two lines of 4 letters and CR LF are 12 units, or 24 bytes. The cast takes the units in the
    // byte order of the machine, which agrees with the FF FE mark on a little-endian one.
    QTest::newRow("UTF-16 with its mark, as Notepad saves it")
        << QByteArray("\xFF\xFE") +
               QByteArray(reinterpret_cast<const char *>(u"Київ\r\nКиів\r\n"), 24)
        << 0 << Words{"2 рядки"} << QByteArray("\xCA\xE8\xBF\xE2\r\n\xCA\xE8\xB3\xE2\r\n");
    // The mark alone is not text, so the file counts as empty, just as one with nothing but line
    // ends does in the next row.
    QTest::newRow("BOM only") << QByteArray("\xEF\xBB\xBF") << 1
                              << Words{"немає жодного рядка з текстом"} << QByteArray();
    QTest::newRow("empty lines only")
        << QByteArray("\n\r\n\n") << 1 << Words{"немає жодного рядка з текстом"} << QByteArray();
}

void TestTaskCommand::convert() {
    QFETCH(QByteArray, input);
    QFETCH(int, status);
    QFETCH(Words, words);
    QFETCH(QByteArray, written);
    TempWorkDir dir;
    dir.write(QStringLiteral("mine.txt"), input);
    // Both names are relative, so the command has to run in the folder of this test.
    const ProgramRun run = RunCommand(
        {QStringLiteral("convert"), QStringLiteral("mine.txt"), QStringLiteral("correct1.txt")});
    QCOMPARE(run.status, status);
    VerifyWords(run.out, words);
    // An empty `written` means that the output file must not exist at all, not that it is empty.
    if (written.isEmpty()) {
        QVERIFY(!dir.exists(QStringLiteral("correct1.txt")));
    } else {
        QCOMPARE(dir.read(QStringLiteral("correct1.txt")), written);
    }
    // Nothing else is left in the folder: no temporary file.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files).size(), written.isEmpty() ? 1 : 2);
}

// The command writes the file and the trainer's reader, called in this process, reads it back, so
// the two have to agree on the encoding and the line ends.
void TestTaskCommand::convertedFileReadsBack() {
    TempWorkDir dir;
    FakeServices fakes;
    // The line ends are mixed on purpose: three LF and one CR LF have to come out as four separate
    // lines.
    dir.write(QStringLiteral("mine.txt"),
              "Пʼять учнів пишуть диктант.\nПʼять учнів пишутьь диктант.\r\n"
              "«Київ» — столиця.\nКиїв — столиця.\n");
    const ProgramRun run = RunCommand(
        {QStringLiteral("convert"), QStringLiteral("mine.txt"), QStringLiteral("correct1.txt")});
    QCOMPARE(run.status, 0);
    // OpenTask opens the file and gives the first pair, and NextPair goes on from there, so the
    // calls must stay in this order. The apostrophe comes back as «’», which the conversion put
    // for «ʼ».
    QCOMPARE(OpenTask(QStringLiteral("correct1.txt")),
             (String2{QStringLiteral("П’ять учнів пишуть диктант."),
                      QStringLiteral("П’ять учнів пишутьь диктант.")}));
    QCOMPARE(NextPair(),
             (String2{QStringLiteral("«Київ» — столиця."), QStringLiteral("Київ — столиця.")}));
    // After the last pair an empty one marks the end of the exercise. No box may have been shown
    // on the way.
    QCOMPARE(NextPair(), String2{});
    QVERIFY(fakes.boxes.empty());
}

void TestTaskCommand::failedConversionLeavesOutputAlone() {
    TempWorkDir dir;
    dir.write(QStringLiteral("mine.txt"), "ab😀\nab\n");
    dir.write(QStringLiteral("correct1.txt"), "old\r\nold\r\n");
    QCOMPARE(RunCommand({QStringLiteral("convert"), QStringLiteral("mine.txt"),
                         QStringLiteral("correct1.txt")})
                 .status,
             1);
    QCOMPARE(dir.read(QStringLiteral("correct1.txt")), QByteArray("old\r\nold\r\n"));

    // A folder that cannot be written: nothing at all is left.
    dir.write(QStringLiteral("good.txt"), "ab\nab\n");
    const ProgramRun run = RunCommand({QStringLiteral("convert"), QStringLiteral("good.txt"),
                                       QStringLiteral("no-such-folder/correct1.txt")});
    // Status 2, not 1: the text is good and it is the writing that failed.
    QCOMPARE(run.status, 2);
    VerifyWords(run.out, {QStringLiteral("Не вдалося записати no-such-folder/correct1.txt")});
}

// /dev/zero gives bytes without end, and a FIFO without a writer keeps its reader waiting. Each
// command must look at the kind of file before it reads, or the run would not finish. A FIFO given
// to `check` is a row of check_data().
void TestTaskCommand::endlessInputsAreRefused_data() {
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("input");
    QTest::newRow("convert /dev/zero") << QStringLiteral("convert") << QStringLiteral("/dev/zero");
    QTest::newRow("convert a FIFO") << QStringLiteral("convert") << QStringLiteral("fifo");
    QTest::newRow("make /dev/zero") << QStringLiteral("make") << QStringLiteral("/dev/zero");
    QTest::newRow("make a FIFO") << QStringLiteral("make") << QStringLiteral("fifo");
    QTest::newRow("check /dev/zero") << QStringLiteral("check") << QStringLiteral("/dev/zero");
}

void TestTaskCommand::endlessInputsAreRefused() {
    QFETCH(QString, command);
    QFETCH(QString, input);
    TempWorkDir dir;
    QCOMPARE(::mkfifo("fifo", 0600), 0);
    QStringList args{command};
    // `make` gets its kind here so that the input is the one thing wrong with the command.
    if (command == QStringLiteral("make"))
        args << QStringLiteral("--kind") << QStringLiteral("1");
    args << input;
    // `check` takes one file and writes none, so it gets no output name.
    if (command != QStringLiteral("check"))
        args << QStringLiteral("correct1.txt");
    const ProgramRun run = RunCommand(args);
    QCOMPARE(run.status, 2);
    VerifyWords(run.out, {QStringLiteral("це не звичайний файл (канал, пристрій чи сокет)")});
    QVERIFY(!dir.exists(QStringLiteral("correct1.txt")));
}

void TestTaskCommand::makeWritesOneExercise() {
    TempWorkDir dir;
    // Two sentences, so two pairs are expected. The first sentence ends at character 60 and two
    // spaces follow it; the second of them, character 62, is the one reported as left out.
    dir.write(QStringLiteral("text.txt"),
              "Восени ліс у золотому вбранні, а під ногами шелестить листя.  Пʼять учнів пишуть "
              "диктант.\n");
    // The seed is fixed so that the exercise can be made again. The name of the output file is
    // added by each call.
    const QStringList args{"make",   "--kind", "2",     "--faults", "1-2",
                           "--seed", "41",     "--key", "text.txt"};
    const ProgramRun first = RunCommand(args + QStringList{"a.txt"});
    QCOMPARE(first.status, 0);
    VerifyWords(first.out, {"Рядок 1 тексту, символ 62: зайвий пробіл між словами вилучено.",
                            "Записано a.txt: вправа «Вставити пропущений», 2 пари, "
                            "Windows-1251, кінці рядків CR LF.",
                            "Зерно: 41 (з --seed 41 вийде та сама вправа).",
                            "Ключ до вправи «Вставити пропущений», зерно 41.",
                            "Найменше клавіш на всю вправу:"});
    // The same text, options and seed under another name have to give the same bytes, which is
    // what the line about the seed promises the teacher.
    QCOMPARE(RunCommand(args + QStringList{"b.txt"}).status, 0);
    QCOMPARE(dir.read(QStringLiteral("b.txt")), dir.read(QStringLiteral("a.txt")));
    // What `make` writes has to pass `check` without a single remark.
    QCOMPARE(RunCommand({"check", "a.txt"}).status, 0);
    // Without a seed one is drawn, and said.
    VerifyWords(RunCommand({"make", "--kind", "1", "text.txt", "c.txt"}).out, {"Зерно: "});
}

// The same command is run before and after a table of results appears, so the offer of a new term
// can come from nothing but the table.
void TestTaskCommand::newTextOffersNewTable() {
    TempWorkDir dir;
    dir.write(QStringLiteral("text.txt"), "Восени ліс у золотому вбранні.\n");
    const QStringList args{"make", "--kind", "3", "--seed", "7", "text.txt", "correct3.txt"};
    // No table yet, or one of defaults only: nothing to offer.
    QVERIFY(!RunCommand(args).out.contains(QStringLiteral("new-term")));
    // Ten pairs of a name and a number. The first holds a result of 120; the other nine repeat one
    // name with 99999.
    QByteArray table;
    for (int i = 0; i < 10; ++i)
        table += i == 0 ? QByteArray("Olena\r\n120\r\n")
                        : QByteArray("\xcd\xB3\xff\xea\xe8\xe9\r\n99999\r\n");
    dir.write(QStringLiteral("res3.dat"), table);
    // correct3.txt is there from the first run and is written again here, with status 0: the offer
    // is advice and does not stop the work.
    const ProgramRun run = RunCommand(args);
    QCOMPARE(run.status, 0);
    // The expected words end at the opening quote, because the path of the temporary folder
    // follows it.
    VerifyWords(run.out, {"У таблиці res3.dat уже є результати попереднього тексту вправи 3.",
                          "lorvin-task new-term --exercise 3 '"});
    // other.txt is not the task file of exercise 3, so the results in res3.dat do not concern it
    // and nothing is offered.
    QVERIFY(!RunCommand({"make", "--kind", "3", "--seed", "7", "text.txt", "other.txt"})
                 .out.contains(QStringLiteral("new-term")));
}

void TestTaskCommand::setsOfExercises_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("status");
    QTest::addColumn<Words>("words");
    QTest::addColumn<QString>("written"); // the task file made, or empty
    QTest::addColumn<QString>("absent");  // what must not be there afterwards, or empty

    // The common start of the `make` rows; the seed keeps the exercise the same from run to run.
    const QStringList make{"make", "--kind", "1", "--seed", "5"};
    // The folder of the set does not exist yet, so the command makes it and says so. --set changes
    // where the task file goes; text.txt is still taken from the current folder. The last column
    // shows that no copy was written outside the set.
    QTest::newRow("make, a new set")
        << make + QStringList{"--set", "Урок 2 — апостроф", "text.txt", "correct1.txt"} << 0
        << Words{"Створено набір вправ «Урок 2 — апостроф»", "Урок 2 — апостроф/correct1.txt"}
        << "Урок 2 — апостроф/correct1.txt"
        << "correct1.txt";
    // setsOfExercises() makes the folder «Урок 1» beforehand, so this is the case of a set that is
    // already there.
    QTest::newRow("convert, a set there")
        << QStringList{"convert", "--set", "Урок 1", "good.txt", "correct2.txt"} << 0
        << Words{"Урок 1/correct2.txt"} << "Урок 1/correct2.txt"
        << "correct2.txt";
    // A set is one folder inside the class folder, so a name with «/» or with a dot in front is
    // refused with status 2 before anything is written.
    QTest::newRow("a path for a name")
        << QStringList{"convert", "--set", "../Урок 3", "good.txt", "correct2.txt"} << 2
        << Words{"«../Урок 3» не може бути назвою набору вправ: це має бути назва однієї теки, "
                 "без «/» і не з крапки на початку."}
        << ""
        << "correct2.txt";
    QTest::newRow("up") << make + QStringList{"--set", "..", "text.txt", "correct1.txt"} << 2
                        << Words{"«..» не може бути назвою набору вправ"} << ""
                        << "correct1.txt";
    // --set stands last, with nothing after it to take as the name.
    QTest::newRow("no name") << make + QStringList{"text.txt", "correct1.txt", "--set"} << 2
                             << Words{"Після --set назвіть набір вправ"} << ""
                             << "correct1.txt";
    // Nothing written, nothing made: no empty set is left behind.
    QTest::newRow("make fails") << make + QStringList{"--set", "Новий", "empty.txt", "correct1.txt"}
                                << 1 << Words{} << ""
                                << "Новий";
    // empty.txt holds a single line end, so there is no text to convert and the status is 1. The
    // folder of the set must not appear either.
    QTest::newRow("convert fails")
        << QStringList{"convert", "--set", "Новий", "empty.txt", "correct2.txt"} << 1 << Words{}
        << ""
        << "Новий";
}

void TestTaskCommand::setsOfExercises() {
    QFETCH(QStringList, args);
    QFETCH(int, status);
    QFETCH(Words, words);
    QFETCH(QString, written);
    QFETCH(QString, absent);
    TempWorkDir dir;
    dir.write(QStringLiteral("text.txt"), "Восени ліс у золотому вбранні.\n");
    dir.write(QStringLiteral("good.txt"), "Тиха вода\nТиха ввода\n");
    dir.write(QStringLiteral("empty.txt"), "\n");
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("Урок 1")));
    const ProgramRun run = RunCommand(args);
    // QVERIFY2 is used so that a wrong status is reported with the whole output, which tells more
    // than two numbers would.
    QVERIFY2(run.status == status, qPrintable(run.out));
    VerifyWords(run.out, words);
    // The file in the set's folder has to pass `check` as any other task file does. The path in
    // `written` is relative to the test folder.
    if (!written.isEmpty())
        QCOMPARE(RunCommand({"check", written}).status, 0);
    // Looks for a file or a folder alike: it is a stray task file in some rows and a set that
    // should not have been made in others.
    if (!absent.isEmpty())
        QVERIFY2(!QFileInfo::exists(dir.path() + u'/' + absent), qPrintable(absent));
}

// The command runs as a process of its own, and the reader called in this one needs no window, so
// the tests do without a GUI application.
QTEST_GUILESS_MAIN(TestTaskCommand)
#include "test_taskcommand.moc"
