// The class records of lorvin-task, run as a teacher runs it: `results` on a journal with a torn
// row (the tables written out), and `new-term`, which moves the files whole and never over an
// earlier term's.
#include "Fakes.h"
#include "ProgramRun.h"

#include <QDir>
#include <QtTest>

namespace {

// No channel argument is passed here, so the tests can compare standard output and standard error
// apart, for instance to require an empty run.err beside a full run.out.
ProgramRun RunCommand(const QStringList &args) {
    return RunProgram(QStringLiteral(LORVIN_TASK_PROGRAM), args);
}

// Gives the raw bytes, with no text mode, so that an archived copy can be compared byte for byte.
// A missing fixture ends the whole program through qFatal, because QVERIFY returns without a value
// and cannot stand in a function that returns one.
QByteArray Fixture() {
    QFile f(QStringLiteral(LORVIN_JOURNAL_FIXTURE));
    if (!f.open(QIODevice::ReadOnly))
        qFatal("no fixture journal");
    return f.readAll();
}

} // namespace

// Qt Test finds the slots by name: results_data() fills the rows and results() then runs once for
// each row, while newTerm() and sets() run once.
class TestClassRecords : public QObject {
    Q_OBJECT
private slots:
    void results_data();
    void results();
    void newTerm();
    void sets();
};

// `args` goes between the word `results` and the folder. `lines` is what must follow the two lines
// about the journal, which results() checks itself since both rows share them.
void TestClassRecords::results_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QStringList>("lines");
    // The attempts add up to the 7 records of the journal: 1 + 3 + 1 + 2. A lower result is the
    // better one, so 350 after 320 reads +30 (гірше). An exercise that was never finished has
    // dashes for its results, and a single finished attempt has a dash for the change.
    QTest::newRow("all")
        << QStringList{}
        << QStringList{
               "Учень                 Вправа  Спроб  Завершено  Найкращий  Останній        Зміна  "
               "Остання спроба",
               "ivan                       3      1          0          —         —            —  "
               "2026-09-06 11:00",
               "Олена Коваль (olena)       1      3          2        250       250  -50 (краще)  "
               "2026-09-03 08:30",
               "Олена Коваль (olena)       2      1          1        400       400            —  "
               "2026-09-03 09:00",
               "Петро Бондар (petro)       1      2          2        320       350  +30 (гірше)  "
               "2026-09-05 10:00"};
    // Both end days count: the attempts of 3 September at 08:30 and of 4 September at 10:00 are
    // kept. The attempt of 5 September falls out, so this pupil goes from 2 attempts to 1 and the
    // change becomes a dash. The line that names the filter comes straight after the lines about
    // the journal.
    QTest::newRow("exercise 1, 3 to 4 September")
        << QStringList{"--exercise", "1", "--from", "2026-09-03", "--to", "2026-09-04"}
        << QStringList{"Відбір: від 2026-09-03, до 2026-09-04, вправа 1.", "",
                       "Учень                 Вправа  Спроб  Завершено  Найкращий  Останній  "
                       "Зміна  Остання спроба",
                       "Олена Коваль (olena)       1      1          1        250       250      "
                       "—  2026-09-03 08:30",
                       "Петро Бондар (petro)       1      1          1        320       320      "
                       "—  2026-09-04 10:00"};
}

void TestClassRecords::results() {
    QFETCH(QStringList, args);
    QFETCH(QStringList, lines);
    TempWorkDir dir;
    dir.write(QStringLiteral("journal.csv"), Fixture());
    // The options stand before the folder, which is the last argument.
    const ProgramRun run =
        RunCommand(QStringList{QStringLiteral("results")} + args + QStringList{dir.path()});
    // The torn row is reported, and makes the status 1.
    QCOMPARE(run.status, 1);
    QCOMPARE(run.err, QString());
    // The output ends with a line feed, so the split leaves an empty string at the end; the last
    // comparison adds one to the expected lines for it.
    QStringList shown = run.out.split(u'\n');
    // The count is of the whole journal, before any filter: it stays 7 in the row that selects 2
    // attempts. The torn row is not among the 7.
    QCOMPARE(shown.takeFirst(),
             QStringLiteral("Журнал: %1/journal.csv; записів: 7.").arg(dir.path()));
    QCOMPARE(shown.takeFirst(),
             QStringLiteral("Пропущено пошкоджених рядків: 1 (рядок 7) — мабуть, тренажер "
                            "закрили чи диск заповнився, поки він їх записував."));
    // Without a filter an empty line parts the head from the table. With one, the filter line
    // comes first and the empty line is part of the row's own expected lines.
    if (args.isEmpty())
        QCOMPARE(shown.takeFirst(), QString());
    QCOMPARE(shown, lines + QStringList{QString()});
}

// The runs share one folder and build on each other: each needs the files and archive folders that
// the earlier ones left, so their order cannot change.
void TestClassRecords::newTerm() {
    TempWorkDir dir;
    // The archive folder is named after the day of the run, so the expected names are built from
    // the current date.
    const QString today = QDate::currentDate().toString(Qt::ISODate);
    // There is no res2.dat at first, so the run has to pass over a missing table and still end
    // with status 0.
    dir.write(QStringLiteral("res1.dat"), "Оля\r\n250\r\n");
    dir.write(QStringLiteral("res3.dat"), "Петро\r\n320\r\n");
    dir.write(QStringLiteral("journal.csv"), Fixture());
    dir.write(QStringLiteral("correct1.txt"), "ab\r\nax\r\n");
    // The link is made by its relative name, so the current directory has to be the test folder.
    // It stands where a table would, and shows that new-term leaves anything but a regular file in
    // place and names it.
    QVERIFY(QFile::link(QStringLiteral("correct1.txt"), QStringLiteral("res4.dat")));

    ProgramRun run = RunCommand({QStringLiteral("new-term"), dir.path()});
    QCOMPARE(run.status, 0);
    QVERIFY2(
        run.out.contains(QStringLiteral("archive/%1: res1.dat, res3.dat, journal.csv").arg(today)),
        qPrintable(run.out));
    QVERIFY2(run.out.contains(QStringLiteral("res4.dat — не звичайний файл")), qPrintable(run.out));
    const QString first = QStringLiteral("archive/") + today;
    // Comparing the bytes shows that the files moved whole, CR LF included.
    QCOMPARE(dir.read(first + QStringLiteral("/res1.dat")), QByteArray("Оля\r\n250\r\n"));
    QCOMPARE(dir.read(first + QStringLiteral("/res3.dat")), QByteArray("Петро\r\n320\r\n"));
    QCOMPARE(dir.read(first + QStringLiteral("/journal.csv")), Fixture());
    // The lock files stay, for the next saves to lock.
    QCOMPARE(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::System),
             (QStringList{"archive", "correct1.txt", "journal.csv.lock", "res1.dat.lock",
                          "res2.dat.lock", "res3.dat.lock", "res4.dat", "res4.dat.lock"}));
    QVERIFY(QFileInfo(dir.path() + QStringLiteral("/res4.dat")).isSymLink());

    // The same day again, the whole term and then one table: new folders, the first untouched.
    dir.write(QStringLiteral("res1.dat"), "Марко\r\n99\r\n");
    dir.write(QStringLiteral("res2.dat"), "Ганна\r\n77\r\n");
    // With --exercise 2 the table res2.dat goes alone, into a folder with -2 after the date
    // because the plain date is taken. The res1.dat written just before has to stay for the next
    // run.
    run = RunCommand({QStringLiteral("new-term"), QStringLiteral("--exercise"), QStringLiteral("2"),
                      dir.path()});
    QCOMPARE(run.status, 0);
    QCOMPARE(dir.read(first + QStringLiteral("-2/res2.dat")), QByteArray("Ганна\r\n77\r\n"));
    QCOMPARE(dir.read(QStringLiteral("res1.dat")), QByteArray("Марко\r\n99\r\n"));
    // This run takes the res1.dat left by the one before, and the next free name is -3.
    run = RunCommand({QStringLiteral("new-term"), dir.path()});
    QCOMPARE(run.status, 0);
    QCOMPARE(dir.read(first + QStringLiteral("-3/res1.dat")), QByteArray("Марко\r\n99\r\n"));
    QCOMPARE(dir.read(first + QStringLiteral("/res1.dat")), QByteArray("Оля\r\n250\r\n"));
    QCOMPARE(QDir(dir.path() + QStringLiteral("/archive"))
                 .entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
             (QStringList{today, today + QStringLiteral("-2"), today + QStringLiteral("-3")}));
    // Exactly the three files of the first run: neither a later table nor a lock file has got in.
    QCOMPARE(QDir(dir.path() + u'/' + first).entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
             (QStringList{"journal.csv", "res1.dat", "res3.dat"}));

    // Nothing left to move: nothing made.
    run = RunCommand({QStringLiteral("new-term"), dir.path()});
    // Having nothing to move is no failure. The count of 3 folders below shows that no empty one
    // was made.
    QCOMPARE(run.status, 0);
    QCOMPARE(QDir(dir.path() + QStringLiteral("/archive"))
                 .entryList(QDir::NoDotAndDotDot | QDir::AllEntries)
                 .size(),
             3);
}

// A class folder with exercises of its own and two sets: `results` gives a block per set, `--set`
// one set as a folder of its own, `new-term --set` the set's tables alone.
void TestClassRecords::sets() {
    TempWorkDir dir;
    // Takes the header line with its line feed, so the rows written below stand under the
    // journal's real columns.
    const QByteArray header = Fixture().left(Fixture().indexOf('\n') + 1);
    dir.write(QStringLiteral("correct1.txt"), "ab\r\nax\r\n");
    dir.write(QStringLiteral("journal.csv"),
              header + "2026-09-01T08:30:00+03:00,olena,Олена Коваль,Оля,pc-01,1,0374514b,"
                       "Тиха вода,завершено,3,3,200,1,50,300,1,1.0\r\n");
    // The name holds spaces, a dash and Cyrillic letters, so it is tried as an argument, as a path
    // and in the output.
    QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("Урок 1 — кома")));
    QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("Урок 2")));
    dir.write(QStringLiteral("Урок 1 — кома/correct2.txt"), "ab\r\nax\r\n");
    dir.write(QStringLiteral("Урок 1 — кома/journal.csv"),
              header + "2026-09-08T09:00:00+03:00,petro,Петро Бондар,,pc-03,2,9f00aa11,Кома,"
                       "завершено,4,4,300,1,60,410,,1.0\r\n");
    // This set has a task file and no journal: `results` must say so in the set's block and still
    // end with status 0.
    dir.write(QStringLiteral("Урок 2/correct3.txt"), "ab\r\nax\r\n");

    ProgramRun run = RunCommand({QStringLiteral("results"), QStringLiteral("--csv"),
                                 QStringLiteral("all.csv"), dir.path()});
    QCOMPARE(run.status, 0);
    QCOMPARE(run.err, QString());
    const QString d = dir.path();
    // The whole output is compared, so the order counts too: the folder's own exercises first,
    // then the sets by name, with an empty line between the blocks.
    QCOMPARE(run.out.split(u'\n'),
             (QStringList{
                 "== Набір «Основні вправи» ==", "Журнал: " + d + "/journal.csv; записів: 1.", "",
                 "Учень                 Вправа  Спроб  Завершено  Найкращий  Останній  Зміна  "
                 "Остання спроба",
                 "Олена Коваль (olena)       1      1          1        300       300      —  "
                 "2026-09-01 08:30",
                 "", "== Набір «Урок 1 — кома» ==",
                 "Журнал: " + d + "/Урок 1 — кома/journal.csv; записів: 1.", "",
                 "Учень                 Вправа  Спроб  Завершено  Найкращий  Останній  Зміна  "
                 "Остання спроба",
                 "Петро Бондар (petro)       2      1          1        410       410      —  "
                 "2026-09-08 09:00",
                 "", "== Набір «Урок 2» ==",
                 "У теці " + d +
                     "/Урок 2 журналу journal.csv ще немає: жодної вправи там ще не "
                     "закінчено.",
                 ""}));
    // Splitting at the line feed leaves the CR on each line, which shows that the file has CR LF.
    // The set without a journal gives no row. The change is an empty field after a single attempt,
    // and the time keeps its seconds and offset.
    QCOMPARE(dir.read(QStringLiteral("all.csv")).split('\n'),
             (QByteArrayList{"Набір,Логін,Повне ім'я,Вправа,Назва вправи,Спроб,Завершено,"
                             "Найкращий,Перший,Останній,Зміна,Остання спроба\r",
                             "Основні вправи,olena,Олена Коваль,1,Вилучити зайвий,1,1,300,300,"
                             "300,,2026-09-01T08:30:00+03:00\r",
                             "Урок 1 — кома,petro,Петро Бондар,2,Вставити пропущений,1,1,410,410,"
                             "410,,2026-09-08T09:00:00+03:00\r",
                             ""}));

    run = RunCommand({QStringLiteral("results"), QStringLiteral("--set"),
                      QStringLiteral("Урок 1 — кома"), dir.path()});
    QCOMPARE(run.status, 0);
    // For one set the output starts with the journal line, without the heading that parts the
    // blocks.
    QCOMPARE(run.out.split(u'\n').first(),
             "Журнал: " + d + "/Урок 1 — кома/journal.csv; записів: 1.");
    run = RunCommand(
        {QStringLiteral("results"), QStringLiteral("--set"), QStringLiteral("Урок 3"), dir.path()});
    // An unknown set ends with status 2, and the message lists the sets that can be named; the
    // folder's own exercises are not among them.
    QCOMPARE(run.status, 2);
    QCOMPARE(run.err, "Набору вправ «Урок 3» у теці «" + d +
                          "» немає. Наявні набори: «Урок 1 — кома», «Урок 2».\n");
    // The name «..» would mean the folder above, so it is refused as a name before any table is
    // moved.
    run = RunCommand(
        {QStringLiteral("new-term"), QStringLiteral("--set"), QStringLiteral(".."), dir.path()});
    QCOMPARE(run.status, 2);
    QVERIFY2(run.err.startsWith("«..» не може бути назвою набору вправ"), qPrintable(run.err));

    const QString today = QDate::currentDate().toString(Qt::ISODate);
    run = RunCommand({QStringLiteral("new-term"), QStringLiteral("--set"),
                      QStringLiteral("Урок 1 — кома"), dir.path()});
    QCOMPARE(run.status, 0);
    // The set's archive lies inside the set's own folder, and the journal of the outer folder is
    // not touched.
    QVERIFY(dir.exists("Урок 1 — кома/archive/" + today + "/journal.csv"));
    QVERIFY(dir.exists(QStringLiteral("journal.csv")));
    // The folder's new term leaves its sets' tables, and says so.
    dir.write(QStringLiteral("Урок 2/res3.dat"), "Оля\r\n250\r\n");
    run = RunCommand({QStringLiteral("new-term"), dir.path()});
    QCOMPARE(run.status, 0);
    // The note has to open the output. It puts the folder in single quotes, so the command can be
    // pasted into a shell.
    QVERIFY2(run.out.startsWith("Набори вправ цієї теки мають свої таблиці, їх не зачеплено: "
                                "«Урок 1 — кома», «Урок 2». Для набору: lorvin-task new-term "
                                "--set НАБІР '" +
                                d + "'\n"),
             qPrintable(run.out));
    QVERIFY(dir.exists("archive/" + today + "/journal.csv"));
    QVERIFY(dir.exists(QStringLiteral("Урок 2/res3.dat")));
}

// No test here opens a window, so an application without a GUI is enough. The moc file is included
// after it because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestClassRecords)
#include "test_classrecords.moc"
