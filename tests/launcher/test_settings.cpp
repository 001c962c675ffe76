// The launcher's settings as an administrator and a user write them: which class folder and
// which sound the trainer gets, and what is said about each line that is left out.
#include "Places.h"
#include "Settings.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

using namespace launcher;

// The table-driven tests write a system and a user file below dir_, let readSettings read what
// settingsFiles finds for environment(), and compare the outcome with the row. The paths from
// user() and system() have to agree with the folders in environment(), or the files written would
// not be the files read. Both files are removed after a row, so a row that writes just one of them
// does not meet the other from the row before.
class TestSettings : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;

    QString user() const { return dir_.filePath(QStringLiteral("user/lorvin/lorvin.conf")); }
    QString system() const { return dir_.filePath(QStringLiteral("system/lorvin/lorvin.conf")); }
    // The last field is a colon-separated list. Nothing creates its first folder, "empty", so the
    // system file is found only when the search goes on to the second.
    Environment environment() const {
        return {dir_.filePath(QStringLiteral("home")), QString(),
                dir_.filePath(QStringLiteral("user")),
                dir_.filePath(QStringLiteral("empty")) + u':' +
                    dir_.filePath(QStringLiteral("system"))};
    }
    // A failed check in here returns from write() alone: the test is marked as failed, but its
    // caller runs on. The parent folder is made first, since opening a file for writing does not
    // create it.
    static void write(const QString &path, const QByteArray &bytes) {
        QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QCOMPARE(file.write(bytes), bytes.size());
    }
    // The notes as "user:LINE: text" or "system:LINE: text".
    QStringList notesOf(const Settings &settings) const {
        // A note whose file is not user() is labelled "system", whatever its path.
        QStringList notes;
        for (const SettingsNote &note : settings.notes)
            notes.push_back(QStringLiteral("%1:%2: %3")
                                .arg(note.file == user() ? u"user" : u"system")
                                .arg(note.line)
                                .arg(note.text));
        return notes;
    }

private slots:
    // When this fails, Qt Test runs none of the test functions, so they need not check dir_ again.
    void initTestCase() { QVERIFY(dir_.isValid()); }
    // Removing a file that was not written does no harm. QFile::remove does not delete a folder,
    // which is why unreadable() clears the user's path itself.
    void cleanup() {
        QFile::remove(user());
        QFile::remove(system());
    }

    // An empty decidedBy means that neither file settled the class folder. A row lists its notes
    // in the order in which they must come.
    void classFolder_data() {
        QTest::addColumn<QByteArray>("systemFile"); // empty: no such file
        QTest::addColumn<QByteArray>("userFile");
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("decidedBy");
        QTest::addColumn<QStringList>("notes"); // "who:line:" and a part of the note's text

        // A sound system file, shared by the rows that show what a user's file changes about it.
        const QByteArray good = "# the class\n[class]\nfolder=/srv/lorvin/5-A\n";
        QTest::newRow("good") << good << QByteArray() << "/srv/lorvin/5-A"
                              << "system" << QStringList();
        QTest::newRow("none") << QByteArray() << QByteArray() << ""
                              << "" << QStringList();
        QTest::newRow("one-line section")
            << QByteArray("[class] folder=/srv/lorvin/5-A\n") << QByteArray() << ""
            << ""
            << QStringList{"system:1: після назви розділу «[class]» у тому самому рядку стоїть "
                           "«folder=/srv/lorvin/5-A», тож цей запис пропущено. Перенесіть "
                           "«folder=/srv/lorvin/5-A» на окремий рядок під «[class]»."};
        QTest::newRow("commented section")
            << QByteArray("# Settings\n#\n#[class]\nfolder=/srv/lorvin/5-A\n") << QByteArray() << ""
            << ""
            << QStringList{"system:4: запис «folder=/srv/lorvin/5-A» стоїть поза розділом, тож "
                           "його пропущено. Напишіть над ним окремий рядок «[class]» (без «#» на "
                           "початку)."};
        // The advice lists the section's known keys, so a key added to "[class]" changes this text
        // as well.
        QTest::newRow("unknown key")
            << QByteArray("[class]\nfoldr=/srv/lorvin/5-A\n") << QByteArray() << ""
            << ""
            << QStringList{
                   "system:2: невідомий ключ «foldr» у розділі «[class]», тож цей рядок "
                   "пропущено. Відомі ключі цього розділу: «folder», «classes». Виправте назву "
                   "ключа або вилучіть рядок."};
        QTest::newRow("relative path")
            << QByteArray("[class]\nfolder=srv/lorvin/5-A\n") << QByteArray() << ""
            << "" << QStringList{"system:2: тека «srv/lorvin/5-A» має бути повним шляхом"};
        // Quotes keep the blank before the closing quote as part of the path.
        QTest::newRow("quoted path with a comma")
            << QByteArray("[class]\nfolder=\"/srv/lorvin/5-A, 5-B \"\n") << QByteArray()
            << "/srv/lorvin/5-A, 5-B "
            << "system" << QStringList();
        // The comma stays in the value, whereas QSettings' INI format would split the value into a
        // list here.
        QTest::newRow("comma without quotes")
            << QByteArray("[class]\nfolder=/srv/lorvin/5-A, 5-B\n") << QByteArray()
            << "/srv/lorvin/5-A, 5-B"
            << "system" << QStringList();
        QTest::newRow("quotes and backslashes inside")
            << QByteArray("[class]\nfolder=\"/srv/a \\\"b\\\" \\\\c\"\n") << QByteArray()
            << "/srv/a \"b\" \\c"
            << "system" << QStringList();
        // The value is dropped as a whole, not taken up to the end of the line.
        QTest::newRow("quote not closed")
            << QByteArray("[class]\nfolder=\"/srv/lorvin/5-A\n") << QByteArray() << ""
            << ""
            << QStringList{"system:2: у значенні «\"/srv/lorvin/5-A» лапки відкрито, але не "
                           "закрито"};
        QTest::newRow("text after the quotes")
            << QByteArray("[class]\nfolder=\"/srv/a\" b\n") << QByteArray() << ""
            << "" << QStringList{"system:2: після закривних лапок значення стоїть ще «b»"};
        // The byte order mark, the blanks around the section, key and value, and the CR must all
        // go. Then the path is tidied: "/srv//lorvin/5-A/" loses the doubled and the last slash.
        QTest::newRow("BOM, CR LF, blanks and a path cleaned")
            << QByteArray("\xEF\xBB\xBF [class] \r\n\tfolder = /srv//lorvin/5-A/ \r\n")
            << QByteArray() << "/srv/lorvin/5-A"
            << "system" << QStringList();
        QTest::newRow("no line end at the end")
            << QByteArray("[class]\nfolder=/srv/lorvin/5-A") << QByteArray() << "/srv/lorvin/5-A"
            << "system" << QStringList();
        QTest::newRow("unknown section: one note for it")
            << QByteArray("[klass]\nfolder=/srv/lorvin/5-A\n") << QByteArray() << ""
            << ""
            << QStringList{"system:1: невідомий розділ «[klass]», тож записи під ним пропущено. "
                           "Відомі розділи: «[class]», «[sound]»."};
        QTest::newRow("section not closed")
            << QByteArray("[class\nfolder=/srv/lorvin/5-A\n") << QByteArray() << ""
            << "" << QStringList{"system:1: у назві розділу «[class» немає закривної дужки"};
        QTest::newRow("a line that is no setting")
            << QByteArray("[class]\n/srv/lorvin/5-A\n") << QByteArray() << ""
            << "" << QStringList{"system:2: рядок «/srv/lorvin/5-A» незрозумілий"};
        QTest::newRow("key given twice: the first counts")
            << QByteArray("[class]\nfolder=/srv/a\n\n[class]\nfolder=/srv/b\n") << QByteArray()
            << "/srv/a"
            << "system"
            << QStringList{"system:5: ключ «folder» розділу «[class]» уже задано в рядку 2"};
        QTest::newRow("not UTF-8")
            << QByteArray("[class]\nfolder=/srv/\xEF\xF1\n") << QByteArray() << ""
            << "" << QStringList{"system:2: рядок не в кодуванні UTF-8"};
        // The system's folder is passed over without a note, since being overruled is no fault.
        QTest::newRow("the user's folder comes first")
            << good << QByteArray("[class]\nfolder=/home/olena/mine\n") << "/home/olena/mine"
            << "user" << QStringList();
        // An empty value is a decision too: the folder is empty, yet the deciding file is the
        // user's. In the row "none" the folder is just as empty, but no file is named.
        QTest::newRow("the user leaves the class folder")
            << good << QByteArray("[class]\nfolder=\n") << ""
            << "user" << QStringList();
        // A line left out for a fault decides nothing, so the search goes on to the system's file.
        QTest::newRow("the user's faulty line leaves the system's folder")
            << good << QByteArray("[class]\nfolder=mine\n") << "/srv/lorvin/5-A"
            << "system" << QStringList{"user:2: тека «mine» має бути повним шляхом"};
        // The user's notes come before the system's, and within one file they follow the lines. A
        // fault in one file does not stop the reading of the other.
        QTest::newRow("faults in both files, all told")
            << QByteArray("[class] x\n[sound]\nmode=loud\n") << QByteArray("folder=/srv/b\n") << ""
            << ""
            << QStringList{"user:1: запис «folder=/srv/b» стоїть поза розділом",
                           "system:1: після назви розділу «[class]» у тому самому рядку стоїть "
                           "ще «x», тож це пропущено.",
                           "system:3: невідоме значення «loud» ключа «mode» розділу «[sound]»"};
    }
    void classFolder() {
        QFETCH(QByteArray, systemFile);
        QFETCH(QByteArray, userFile);
        QFETCH(QString, folder);
        QFETCH(QString, decidedBy);
        QFETCH(QStringList, notes);
        // An empty column writes no file at all, rather than a file without content.
        if (!systemFile.isEmpty())
            write(system(), systemFile);
        if (!userFile.isEmpty())
            write(user(), userFile);

        const Settings settings = readSettings(settingsFiles(environment()));
        const ClassSetting setting = classSetting(settings);
        QCOMPARE(setting.folder, folder);
        // The row's short label is turned into the full path that ClassSetting carries, or into an
        // empty string when no file decided.
        QCOMPARE(setting.file, decidedBy.isEmpty()    ? QString()
                               : decidedBy == u"user" ? user()
                                                      : system());
        const QStringList got = notesOf(settings);
        // This check comes before the loop: it returns on a mismatch, so got[i] stays in range,
        // and a surplus note fails the row as well.
        QCOMPARE(got.size(), notes.size());
        // Only the beginning is compared, so a row may leave out the advice at the end of a note.
        for (qsizetype i = 0; i < notes.size(); ++i)
            QVERIFY2(got[i].startsWith(notes[i]), qPrintable(got[i]));
    }

    // The note as the user reads it names the file and the line.
    void message() {
        write(system(), "\n[class] folder=/srv/lorvin/5-A\n");
        // The path is handed over directly, without the search through environment().
        const Settings settings = readSettings({system()});
        // Stops the test before notes[0] is read from an empty list.
        QCOMPARE(settings.notes.size(), 1);
        QCOMPARE(settings.notes[0].message(),
                 QStringLiteral("Файл налаштувань «%1», рядок 2: після назви розділу «[class]» у "
                                "тому самому рядку стоїть «folder=/srv/lorvin/5-A», тож цей запис "
                                "пропущено. Перенесіть «folder=/srv/lorvin/5-A» на окремий рядок "
                                "під «[class]».")
                     .arg(system()));
    }

    void sound_data() {
        QTest::addColumn<QByteArray>("systemFile");
        QTest::addColumn<QByteArray>("userFile");
        QTest::addColumn<bool>("quiet");
        QTest::newRow("default") << QByteArray() << QByteArray() << false;
        QTest::newRow("quiet room") << QByteArray("[sound]\nmode=quiet\n") << QByteArray() << true;
        QTest::newRow("the user turns it on")
            << QByteArray("[sound]\nmode=quiet\n") << QByteArray("[sound]\nmode=on\n") << false;
        // "off" is not a known mode, so the user's line settles nothing and the system's "quiet"
        // stays in force.
        QTest::newRow("the user's unknown mode leaves the room quiet")
            << QByteArray("[sound]\nmode=quiet\n") << QByteArray("[sound]\nmode=off\n") << true;
        // The section follows another one and its last line has no line end; both must leave the
        // mode readable.
        QTest::newRow("beside the class")
            << QByteArray("[class]\nfolder=/srv/a\n[sound]\nmode=quiet") << QByteArray() << true;
    }
    void sound() {
        QFETCH(QByteArray, systemFile);
        QFETCH(QByteArray, userFile);
        QFETCH(bool, quiet);
        if (!systemFile.isEmpty())
            write(system(), systemFile);
        if (!userFile.isEmpty())
            write(user(), userFile);
        QCOMPARE(quietSound(readSettings(settingsFiles(environment()))), quiet);
    }

    // A settings file that cannot be read is told and left out; the next file still counts.
    void unreadable_data() {
        // The note column holds the beginning of the text. For "no permission" it stops at the
        // opening bracket, so the reason given after it is not compared.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("note");
        QTest::newRow("FIFO") << "fifo"
                              << "це не звичайний файл, тож його не прочитано.";
        QTest::newRow("folder") << "folder"
                                << "це не звичайний файл, тож його не прочитано.";
        QTest::newRow("too large") << "large"
                                   << "файл більший за 64 КіБ, тож його не прочитано.";
        QTest::newRow("no permission") << "locked"
                                       << "не вдалося прочитати (";
    }
    void unreadable() {
        QFETCH(QString, kind);
        QFETCH(QString, note);
        // This good file comes second in the search. Its folder in the result proves that reading
        // went on after the user's file had failed.
        write(system(), "[class]\nfolder=/srv/lorvin/5-A\n");
        // Neither mkfifo nor QDir::mkdir creates missing parent folders.
        QVERIFY(QDir().mkpath(QFileInfo(user()).absolutePath()));
        const QByteArray path = QFile::encodeName(user());
        if (kind == u"fifo") {
            // Opening a FIFO to read normally waits for a writer, and none comes here. A reader
            // that simply opened the path would hang the test.
            QCOMPARE(::mkfifo(path.constData(), 0600), 0);
        } else if (kind == u"folder") {
            QVERIFY(QDir().mkdir(user()));
        } else if (kind == u"large") {
            // The section line takes 8 bytes, so the file has 65536 + 8 = 65544 bytes, just over
            // the limit of 64 KiB.
            write(user(), "[class]\n" + QByteArray(64 * 1024, '#'));
        } else {
            // Permission bits do not keep root from reading, so the file would not count as
            // unreadable.
            if (::geteuid() == 0)
                QSKIP("root reads any file");
            // If this were read after all, its empty folder would decide for the user and the
            // check on the system's folder would fail.
            write(user(), "[class]\nfolder=\n");
            QCOMPARE(::chmod(path.constData(), 0), 0);
        }
        const Settings settings = readSettings(settingsFiles(environment()));
        // The path is cleared before the checks, because a failed one returns at once and would
        // leave the folder for later rows. This call removes the folder; the next line removes the
        // FIFO or the file.
        QDir(user()).removeRecursively();
        QFile::remove(user());
        QCOMPARE(classSetting(settings).folder, QStringLiteral("/srv/lorvin/5-A"));
        QCOMPARE(settings.notes.size(), 1);
        QCOMPARE(settings.notes[0].line, 0);
        QVERIFY2(settings.notes[0].text.startsWith(note), qPrintable(settings.notes[0].text));
        // The user's file keeps the first place in the list even when it could not be read.
        QCOMPARE(settings.files.first().state, SettingsFile::Unreadable);
    }

    // One exercise of each kind: correct1.txt is a regular file and gets no note, correct2.txt is
    // a folder, correct3.txt a FIFO, and correct4.txt does not exist.
    void missingExercisesInClass() {
        const QString folder = dir_.filePath(QStringLiteral("class"));
        QVERIFY(QDir().mkpath(folder));
        write(folder + QStringLiteral("/correct1.txt"), "a\r\nb\r\n");
        QVERIFY(QDir().mkdir(folder + QStringLiteral("/correct2.txt")));
        QCOMPARE(
            ::mkfifo(QFile::encodeName(folder + QStringLiteral("/correct3.txt")).constData(), 0600),
            0);
        // The second argument returns in the notes as the folder of the samples, joined with the
        // name of the exercise.
        const QStringList missing =
            missingExercises(folder, QStringLiteral("/usr/share/lorvin/tasks"));
        // The whole list is compared, so the order by number, the wording and the absence of a
        // note on correct1.txt all count.
        QCOMPARE(missing,
                 (QStringList{QStringLiteral("Вправа correct2.txt у теці класу «%1» — не звичайний "
                                             "файл, тож її не можна почати: тренажер закриється "
                                             "після «Старт». Учитель може покласти її туди; "
                                             "зразок є в «/usr/share/lorvin/tasks/correct2.txt».")
                                  .arg(folder),
                              QStringLiteral("Вправа correct3.txt у теці класу «%1» — не звичайний "
                                             "файл, тож її не можна почати: тренажер закриється "
                                             "після «Старт». Учитель може покласти її туди; "
                                             "зразок є в «/usr/share/lorvin/tasks/correct3.txt».")
                                  .arg(folder),
                              QStringLiteral("У теці класу «%1» немає вправи correct4.txt, тож її "
                                             "не можна почати: тренажер закриється після «Старт». "
                                             "Учитель може покласти її туди; зразок є в "
                                             "«/usr/share/lorvin/tasks/correct4.txt».")
                                  .arg(folder)}));
    }
};

QTEST_GUILESS_MAIN(TestSettings)
#include "test_settings.moc"
