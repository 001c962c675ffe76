// The class journal: a row as a spreadsheet reads it, appends that a killed trainer or a full disk
// tear at most at their own row, the journal's permissions, and the reader's bounds.
#include "Fakes.h"
#include "Forked.h"
#include "Journal.h"
#include "TaskText.h"

#include <QDir>
#include <QRandomGenerator>
#include <QtTest>

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/types.h>

namespace {

const QByteArray Header = "Час,Логін,Повне ім'я,Введене ім'я,Комп'ютер,Вправа,SHA-256 тексту,"
                          "Перший рядок,Кінець,Пар пройдено,Пар у вправі,Клавіш,"
                          "Відхилених Enter,Секунд,Бали,Місце,Версія\r\n";

JournalRow rowOf(const QString &typed, std::int32_t score) {
    JournalRow row;
    // A fixed offset of three hours from UTC keeps the expected text the same in whatever time
    // zone the test runs.
    row.moment = QDateTime(QDate(2026, 9, 1), QTime(8, 30, 5), QTimeZone(3 * 3600));
    row.login = QStringLiteral("olena");
    row.fullName = QStringLiteral("Олена Коваль");
    row.typedName = typed;
    row.host = QStringLiteral("class-07");
    row.exercise = 2;
    row.taskSha256 = QStringLiteral("ab12");
    row.taskFirstLine = QStringLiteral("Восени ліс");
    row.end = RunEnd::Completed;
    row.pairsDone = 4;
    row.pairsInFile = 4;
    row.keys = 40;
    row.rejectedEnters = 1;
    row.seconds = 61;
    row.score = score;
    row.place = 3;
    row.version = QStringLiteral("1.0");
    return row;
}

// Gives -1 when the file can't be examined, which is equal to no mode, so a missing journal fails
// the comparison.
int modeOf(const QString &name) {
    struct stat st {};
    return ::stat(QFile::encodeName(name).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
}

} // namespace

// Each test makes its own TempWorkDir and names the journal by the bare relative name, so the
// journal is looked for in the current folder. AppendJournal returns an empty string on success
// and a message otherwise; ReadJournal returns the rows, the numbers of skipped lines and an
// error.
class TestJournal : public QObject {
    Q_OBJECT
private slots:
    void rowAsWritten_data();
    void rowAsWritten();
    void readsBackWhatItWrote();
    void tornRows_data();
    void tornRows();
    void tornAppend_data();
    void tornAppend();
    void permissions_data();
    void permissions();
    void lineBeyondTheBound();
    void refusesWhatIsNoJournal_data();
    void refusesWhatIsNoJournal();
    void textDigest_data();
    void textDigest();
};

void TestJournal::rowAsWritten_data() {
    QTest::addColumn<JournalRow>("row");
    QTest::addColumn<QByteArray>("line");
    QTest::newRow("plain") << rowOf(QStringLiteral("Оля"), 131)
                           << QByteArray("2026-09-01T08:30:05+03:00,olena,Олена Коваль,Оля,"
                                         "class-07,2,ab12,Восени ліс,завершено,4,4,40,1,61,131,"
                                         "3,1.0\r\n");
    // A text that starts with = gets an apostrophe in front, so that a spreadsheet does not run it
    // as a formula. Its quotes are doubled, its line break becomes a space, and the comma puts the
    // whole field in quotes. The score of -5 is a number and gets no apostrophe.
    JournalRow awkward = rowOf(QStringLiteral("=HYPERLINK(\"x\"), \"Оля\"\nдруга"), -5);
    awkward.moment = QDateTime(QDate(2026, 1, 2), QTime(23, 0, 0), QTimeZone(-(5 * 3600 + 1800)));
    awkward.fullName.clear();
    awkward.taskFirstLine = QStringLiteral(" Кома, лапки \" ");
    awkward.end = RunEnd::Interrupted;
    // A pair count of -1 and a place of 0 mean not known, and both are written as empty fields.
    awkward.pairsInFile = -1;
    awkward.place = 0;
    QTest::newRow("quotes, commas, a formula, a line break, nothing known")
        << awkward
        << QByteArray("2026-01-02T23:00:00-05:30,olena,,\"'=HYPERLINK(\"\"x\"\"), \"\"Оля\"\" "
                      "друга\",class-07,2,ab12,\" Кома, лапки \"\" \",перервано,4,,40,1,61,-5,,"
                      "1.0\r\n");
}

void TestJournal::rowAsWritten() {
    QFETCH(JournalRow, row);
    QFETCH(QByteArray, line);
    TempWorkDir dir;
    QCOMPARE(AppendJournal(row), QString());
    QCOMPARE(dir.read(QStringLiteral("journal.csv")), Header + line);
    // The second append must add the row alone: the header goes in only when the journal is made.
    QCOMPARE(AppendJournal(row), QString());
    QCOMPARE(dir.read(QStringLiteral("journal.csv")), Header + line + line);
}

void TestJournal::readsBackWhatItWrote() {
    TempWorkDir dir;
    JournalRow tricky = rowOf(QStringLiteral("'@me"), 7);
    tricky.typedName = QStringLiteral("'@me");
    // Each name starts with a character that matters to the apostrophe rule: one looks like a
    // formula, and two have an apostrophe of their own. The reader must take off only what the
    // writer added, or a name would come back changed.
    const std::vector<JournalRow> rows{rowOf(QStringLiteral("-1"), 1), tricky,
                                       rowOf(QStringLiteral("'quote"), 2)};
    for (const JournalRow &row : rows)
        QCOMPARE(AppendJournal(row), QString());
    const JournalReading reading = ReadJournal(QStringLiteral("journal.csv"));
    QCOMPARE(reading.error, QString());
    QVERIFY(reading.skippedLines.empty());
    QCOMPARE(reading.rows.size(), rows.size());
    for (size_t i = 0; i < rows.size(); ++i) {
        QCOMPARE(reading.rows[i].typedName, rows[i].typedName);
        QCOMPARE(reading.rows[i].moment, rows[i].moment);
        QCOMPARE(reading.rows[i], rows[i]);
    }
}

void TestJournal::tornRows_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("rows");
    QTest::addColumn<QList<qint64>>("skipped");
    // A whole row with a score of 6, which the test looks for in every row it gets back. Fields
    // that may be unknown are left empty.
    const QByteArray row = "2026-09-01T08:30:05+03:00,olena,,,h,1,,,завершено,1,1,2,0,3,6,,1.0";
    QTest::newRow("whole") << Header + row + "\r\n" + row + "\r\n" << 2 << QList<qint64>{};
    QTest::newRow("torn at the end")
        << Header + row + "\r\n" + row.left(30) << 1 << QList<qint64>{3};
    QTest::newRow("torn, then ended by the next append")
        << Header + row.left(50) + "\n" + row + "\r\n"
        << 1 << QList<qint64>{2};
    // All seventeen fields are there, the last cut from 1.0 to 1., so counting fields can't show
    // the tear. The line does end in a bare LF, though, while the header ends in CR LF.
    QTest::newRow("torn in its last field, then ended")
        << Header + row.chopped(1) + "\n" + row + "\r\n"
        << 1 << QList<qint64>{2};
    // Here the header ends in LF as well, so a bare LF is no sign of a tear and both rows count.
    QTest::newRow("saved again by a spreadsheet: BOM and LF")
        << "\xEF\xBB\xBF" + Header.chopped(2) + "\n" + row + "\n" + row + "\n"
        << 2 << QList<qint64>{};
    QTest::newRow("not a row") << Header + "hello\r\n" + row + "\r\n\"open,\r\n"
                               << 1 << QList<qint64>{2, 4};
    QTest::newRow("a line too long to be a row")
        << Header + QByteArray(100000, 'x') + "\r\n" + row + "\r\n"
        << 1 << QList<qint64>{2};
    // A damaged header costs only its own line: the row after it is still read.
    QTest::newRow("header torn as the journal was made") << Header.left(20) + "\n" + row + "\r\n"
                                                         << 1 << QList<qint64>{1};
}

void TestJournal::tornRows() {
    QFETCH(QByteArray, bytes);
    QFETCH(int, rows);
    QFETCH(QList<qint64>, skipped);
    TempWorkDir dir;
    dir.write(QStringLiteral("journal.csv"), bytes);
    const JournalReading reading = ReadJournal(QStringLiteral("journal.csv"));
    QCOMPARE(reading.error, QString());
    QCOMPARE(int(reading.rows.size()), rows);
    // std::int64_t and qint64 may be different types of the same size, so the numbers are copied
    // over one by one for the comparison.
    QCOMPARE(QList<qint64>(reading.skippedLines.begin(), reading.skippedLines.end()), skipped);
    for (const JournalRow &r : reading.rows)
        QCOMPARE(r.score, 6);
}

void TestJournal::tornAppend_data() {
    QTest::addColumn<bool>("diskFull");
    QTest::newRow("killed at a random moment") << false;
    QTest::newRow("the disk full in the middle of a row") << true;
}

void TestJournal::tornAppend() {
    QFETCH(bool, diskFull);
    TempWorkDir dir;
    for (int i = 0; i < 5; ++i)
        QCOMPARE(AppendJournal(rowOf(QStringLiteral("before %1").arg(i), i)), QString());
    const QByteArray before = dir.read(QStringLiteral("journal.csv"));

    Forked trainer([diskFull, size = before.size()] {
        if (diskFull) {
            // The file may grow by 40 bytes more: the row is cut there, as by a full disk.
            ::signal(SIGXFSZ, SIG_IGN);
            // Going over the limit raises SIGXFSZ, which would end the process by default. With
            // the signal ignored, the write stops short at the limit and the next one fails, as on
            // a full disk.
            const rlimit limit{rlim_t(size + 40), rlim_t(size + 40)};
            ::setrlimit(RLIMIT_FSIZE, &limit);
            AppendJournal(rowOf(QStringLiteral("torn"), 99));
            return;
        }
        // Appends without end: only the kill below stops this child.
        for (int i = 0;; ++i)
            AppendJournal(rowOf(QStringLiteral("during %1").arg(i), 50));
    });
    QVERIFY(trainer.started());
    if (diskFull) {
        QCOMPARE(trainer.wait(), 0);
    } else {
        QDeadlineTimer patience(20000);
        // Waits until the child has written something, or the kill could come before its first
        // append and test nothing. The deadline keeps a child that never writes from hanging the
        // test.
        while (dir.read(QStringLiteral("journal.csv")).size() == before.size() &&
               !patience.hasExpired())
            QThread::usleep(100);
        // Up to 20 ms more, different on each run, so that the kill can fall at any step of an
        // append.
        QThread::usleep(QRandomGenerator::global()->bounded(20000u));
        QCOMPARE(trainer.kill(), 128 + SIGKILL);
    }

    const QByteArray killed = dir.read(QStringLiteral("journal.csv"));
    QVERIFY(killed.startsWith(before));
    if (diskFull)
        QCOMPARE(killed.size(), before.size() + 40);
    // A lock left by the killed trainer is broken, and the next rows start on lines of their own.
    for (int i = 0; i < 3; ++i)
        QCOMPARE(AppendJournal(rowOf(QStringLiteral("after %1").arg(i), 100 + i)), QString());
    const QByteArray after = dir.read(QStringLiteral("journal.csv"));
    QVERIFY(after.startsWith(before));
    // Being whole and side by side at the very end shows that the first new row was not glued to a
    // torn one.
    QVERIFY(after.endsWith(JournalLine(rowOf(QStringLiteral("after 0"), 100)) +
                           JournalLine(rowOf(QStringLiteral("after 1"), 101)) +
                           JournalLine(rowOf(QStringLiteral("after 2"), 102))));

    const JournalReading reading = ReadJournal(QStringLiteral("journal.csv"));
    QCOMPARE(reading.error, QString());
    const qint64 lines = after.count('\n');
    // Every line is a row but the torn one, if the kill tore one.
    const bool torn = diskFull || !killed.endsWith('\n');
    // One line is the header, and a torn row counts as a line because the next append ended it.
    // With the disk full that is 1 + 5 + 1 + 3 = 10 lines and 8 rows.
    QCOMPARE(qint64(reading.rows.size()), lines - 1 - (torn ? 1 : 0));
    if (torn)
        QCOMPARE(qint64(reading.skippedLines.size()), 1);
    else
        QVERIFY(reading.skippedLines.empty());
    QCOMPARE(reading.rows.front().typedName, QStringLiteral("before 0"));
    // Five rows from before and three from after must be there; the killed child may have added
    // more between them.
    QVERIFY(reading.rows.size() >= 8);
    for (int i = 0; i < 3; ++i)
        QCOMPARE(reading.rows[reading.rows.size() - 3 + size_t(i)].typedName,
                 QStringLiteral("after %1").arg(i));
    if (diskFull)
        QCOMPARE(reading.skippedLines, std::vector<std::int64_t>{7});
}

void TestJournal::permissions_data() {
    QTest::addColumn<bool>("setgid");
    QTest::addColumn<int>("umask");
    QTest::addColumn<int>("mode");
    // In a folder with the setgid bit the journal is open to the group even under umask 077. In
    // one's own folder it stays 0600 even under umask 000, so the umask decides in neither case.
    QTest::newRow("class folder, umask 022") << true << 022 << 0660;
    QTest::newRow("class folder, umask 077") << true << 077 << 0660;
    QTest::newRow("own folder, umask 000") << false << 000 << 0600;
    QTest::newRow("own folder, umask 022") << false << 022 << 0600;
}

void TestJournal::permissions() {
    QFETCH(bool, setgid);
    QFETCH(int, umask);
    QFETCH(int, mode);
    TempWorkDir dir;
    QVERIFY(::chmod(".", setgid ? 02770 : 0700) == 0);
    const mode_t saved = ::umask(mode_t(umask));
    const QString why = AppendJournal(rowOf(QStringLiteral("Оля"), 1));
    ::umask(saved);
    QCOMPARE(why, QString());
    QCOMPARE(modeOf(QStringLiteral("journal.csv")), mode);
    // A journal whose mode the teacher set keeps it.
    QVERIFY(::chmod("journal.csv", 0640) == 0);
    // The second append finds the file already there and must leave its mode alone, in both kinds
    // of folder.
    QCOMPARE(AppendJournal(rowOf(QStringLiteral("Оля"), 2)), QString());
    QCOMPARE(modeOf(QStringLiteral("journal.csv")), 0640);
}

void TestJournal::lineBeyondTheBound() {
    TempWorkDir dir;
    const QByteArray row = "2026-09-01T08:30:05+03:00,olena,,,h,1,,,завершено,1,1,2,0,3,6,,1.0\r\n";
    dir.write(QStringLiteral("journal.csv"), Header + row);
    // Then a line of 300 MB that never ends (a sparse file: it takes no disk).
    QVERIFY(::truncate("journal.csv", 300LL << 20) == 0);
    // The file is 300 MiB, past the reader's bound of 256. The row before the endless line must
    // still be returned, along with an error saying that only the beginning was read.
    const JournalReading reading = ReadJournal(QStringLiteral("journal.csv"));
    QCOMPARE(reading.rows.size(), size_t(1));
    QCOMPARE(reading.error,
             QStringLiteral("журнал більший за 256 МБ: прочитано лише його початок"));
}

void TestJournal::refusesWhatIsNoJournal_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("appendSays");
    QTest::newRow("a link") << QStringLiteral("link")
                            << QStringLiteral("це символічне посилання, а тренажер не пише "
                                              "журнал через посилання");
    // An empty `appendSays` means that some message must come, whatever its words.
    QTest::newRow("a FIFO") << QStringLiteral("fifo") << QString();
    QTest::newRow("a folder") << QStringLiteral("folder") << QString();
}

void TestJournal::refusesWhatIsNoJournal() {
    QFETCH(QString, kind);
    QFETCH(QString, appendSays);
    TempWorkDir dir;
    // The target of the link in the first case. Its contents are compared at the end to show that
    // nothing was written through the link.
    dir.write(QStringLiteral("notes.txt"), "my notes\n");
    if (kind == u"link")
        QVERIFY(QFile::link(QStringLiteral("notes.txt"), QStringLiteral("journal.csv")));
    else if (kind == u"fifo")
        QVERIFY(::mkfifo("journal.csv", 0600) == 0);
    else
        QVERIFY(QDir().mkdir(QStringLiteral("journal.csv")));
    // Neither blocks on a FIFO nor writes through the link.
    const QString why = AppendJournal(rowOf(QStringLiteral("Оля"), 1));
    QVERIFY(!why.isEmpty());
    if (!appendSays.isEmpty())
        QCOMPARE(why, appendSays);
    // The reader has to refuse as well, even the link, whose target is an ordinary file it could
    // open.
    const JournalReading reading = ReadJournal(QStringLiteral("journal.csv"));
    QVERIFY(!reading.error.isEmpty());
    QVERIFY(reading.rows.empty());
    QCOMPARE(dir.read(QStringLiteral("notes.txt")), QByteArray("my notes\n"));
}

void TestJournal::textDigest_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("digest");
    // What sha256sum gives for the text; for a longer text than any exercise, its first 4 MiB
    // followed by its length.
    QTest::newRow("an exercise")
        << QByteArray("ab\r\nax\r\n")
        << QStringLiteral("369395b8c51e521435c20877d9307d5cc0d29a658cf069a8607a45feee6ae3e4");
    // Ten bytes past the limit: the digest covers the first 4194304 bytes and then the full
    // length, 4194314.
    QTest::newRow("4 MiB and 10 bytes")
        << QByteArray(4 * 1024 * 1024 + 10, 'a')
        << QStringLiteral("48fb0c9cbf098ddf75cde0b27073ebceaa8e8a9f4bcf667bdc11fbe6eb4f963c");
}

void TestJournal::textDigest() {
    QFETCH(QByteArray, text);
    QFETCH(QString, digest);
    // In pieces split anywhere, as the counting pass reads them.
    TextDigest d;
    // For the long text the pieces are 1398104 and 2796210 bytes. Each is under 4 MiB and the
    // limit falls inside the second, so it has to be kept over the sum of the pieces. The short
    // text is cut after 2 of its 8 bytes.
    const qsizetype cut = text.size() / 3;
    d.add(QByteArrayView(text).first(cut));
    d.add(QByteArrayView(text).sliced(cut));
    QCOMPARE(d.hex(), digest);
}

QTEST_GUILESS_MAIN(TestJournal)
#include "test_journal.moc"
