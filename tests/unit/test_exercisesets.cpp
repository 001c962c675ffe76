// Sets of exercises as the teachers' commands name them: which folder a name gives, which names
// are refused with what message, and the mode of a set made anew.
#include "ExerciseSets.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

// QTest calls init() before every test function and every row of its table, so each case starts
// from a fresh tree in a temporary folder, and a set that one row makes is not there for the next.
class TestExerciseSets : public QObject {
    Q_OBJECT
private slots:
    void init();
    void setFolder_data();
    void setFolder();
    void listed();
    void madeForTheGroup_data();
    void madeForTheGroup();

private:
    // Makes an empty file along with the folders above it. As the task files have no contents, the
    // tests here can rest only on names and kinds of files.
    void task(const QString &relative) {
        QVERIFY(QDir().mkpath(QFileInfo(path(relative)).path()));
        QFile file(path(relative));
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    QString path(const QString &relative) const { return dir_->path() + u'/' + relative; }
    std::unique_ptr<QTemporaryDir> dir_;
};

void TestExerciseSets::init() {
    // Assigning the new folder destroys the one of the previous row, which removes it from disk
    // with everything in it.
    dir_ = std::make_unique<QTemporaryDir>();
    task("5-А/correct1.txt");
    task("5-А/Урок 1 — кома/correct1.txt");
    task("5-А/Урок 10/correct2.txt");
    task("5-А/Урок 9/correct4.txt");
    task("5-А/.old/correct1.txt");
    task("5-А/file");
    QVERIFY(QDir().mkpath(path("5-А/Зошит")));
    // The link leads to a real set with a task file, so when it is refused the reason is the link
    // itself and not what it points to.
    QVERIFY(QFile::link(path("5-А/Урок 9"), path("5-А/Посилання")));
}

void TestExerciseSets::setFolder_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("create");
    QTest::addColumn<QString>("folder"); // relative to 5-А; empty when refused
    QTest::addColumn<QString>("error");  // words of the message

    QTest::newRow("none: the class folder") << "" << false << "."
                                            << "";
    QTest::newRow("a set") << "Урок 1 — кома" << false << "Урок 1 — кома"
                           << "";
    QTest::newRow("a set, asked to be made") << "Урок 1 — кома" << true << "Урок 1 — кома"
                                             << "";
    QTest::newRow("a folder without task files yet") << "Зошит" << false << "Зошит"
                                                     << "";
    // The list in the message leaves out the folder without tasks, the hidden one, the link and
    // the plain file, and puts 9 before 10. %1 stands for the temporary folder, known only when
    // the row runs.
    QTest::newRow("missing")
        << "Урок 2" << false << ""
        << "Набору вправ «Урок 2» у теці «%1/5-А» немає. Наявні набори: «Урок 1 — кома», "
           "«Урок 9», «Урок 10».";
    QTest::newRow("made anew") << "Урок 2 — апостроф" << true << "Урок 2 — апостроф"
                               << "";
    // `create` is true here, so being asked to make a set must not get a bad name past the check.
    QTest::newRow("up") << ".." << true << ""
                        << "не може бути назвою набору вправ";
    QTest::newRow("hidden") << ".old" << false << ""
                            << "не може бути назвою набору вправ";
    // Begins with a set that exists, but the two steps up would end in the folder above 5-А.
    QTest::newRow("a path") << "Урок 1 — кома/../.." << true << ""
                            << "не може бути назвою набору вправ";
    QTest::newRow("a line end") << "Урок\n3" << true << ""
                                << "не може бути назвою набору вправ";
    QTest::newRow("a link") << "Посилання" << false << ""
                            << "не тека, тож не набір вправ";
    QTest::newRow("a file") << "file" << true << ""
                            << "не тека, тож не набір вправ";
}

void TestExerciseSets::setFolder() {
    QFETCH(QString, name);
    QFETCH(bool, create);
    QFETCH(QString, folder);
    QFETCH(QString, error);

    // The umask belongs to the whole process. It is put back right after the call, before the
    // first check, because a failing QVERIFY returns from the function at once.
    const mode_t mask = ::umask(022);
    QString message;
    const QString got = ExerciseSets::setFolder(path("5-А"), name, create, message);
    ::umask(mask);
    if (folder.isEmpty()) {
        QVERIFY(got.isEmpty());
        // Only the row for a missing set has a place for the path; arg() on a string without one
        // would print a warning.
        QVERIFY2(message.contains(error.contains(u'%') ? error.arg(dir_->path()) : error),
                 qPrintable(message));
        return;
    }
    QVERIFY2(message.isEmpty(), qPrintable(message));
    // Both paths are cleaned, as the row for the class folder itself gives "5-А/." here.
    QCOMPARE(QDir::cleanPath(got), QDir::cleanPath(path("5-А/" + folder)));
    struct stat st {};
    QCOMPARE(::stat(QFile::encodeName(got).constData(), &st), 0);
    QVERIFY(S_ISDIR(st.st_mode));
}

void TestExerciseSets::listed() {
    // Numbers are compared as numbers: by characters alone "Урок 10" would come before "Урок 9".
    QCOMPARE(ExerciseSets::namesIn(path("5-А")),
             (QStringList{"Урок 1 — кома", "Урок 9", "Урок 10"}));
    QVERIFY(ExerciseSets::holdsTasks(path("5-А")));
    QVERIFY(!ExerciseSets::holdsTasks(path("5-А/Зошит")));
}

// A set made in a folder whose group may write is writable for the group, whatever the umask, as
// the results files there; in a folder of one's own the umask holds.
void TestExerciseSets::madeForTheGroup_data() {
    QTest::addColumn<int>("folderMode");
    QTest::addColumn<int>("umask");
    QTest::addColumn<int>("setMode");
    // A new folder gets 0777 less the umask, here 0755. Write for the group makes it 0775, and the
    // setgid bit of the folder above makes it 02775. With umask 077 the others get nothing, hence
    // 02770.
    QTest::newRow("class folder, umask 022") << 02770 << 022 << 02775;
    QTest::newRow("class folder, umask 077") << 02770 << 077 << 02770;
    QTest::newRow("own folder, umask 022") << 0700 << 022 << 0755;
    QTest::newRow("own folder, umask 077") << 0700 << 077 << 0700;
}

void TestExerciseSets::madeForTheGroup() {
    QFETCH(int, folderMode);
    // This local variable hides the system call of the same name, so the call below has to be
    // written ::umask.
    QFETCH(int, umask);
    QFETCH(int, setMode);
    const QByteArray folder = QFile::encodeName(path("5-А"));
    QCOMPARE(::chmod(folder.constData(), mode_t(folderMode)), 0);
    const mode_t mask = ::umask(mode_t(umask));
    QString message, file;
    bool created = false;
    file = ExerciseSets::fileInSet(path("5-А/correct1.txt"), "Урок 2", message, &created);
    ::umask(mask);
    QCOMPARE(file, path("5-А/Урок 2/correct1.txt"));
    QVERIFY(created);
    struct stat st {};
    QCOMPARE(::stat(QFile::encodeName(path("5-А/Урок 2")).constData(), &st), 0);
    // The mask 07777 drops the file type but keeps the setgid bit, which 0777 would lose.
    QCOMPARE(int(st.st_mode & 07777), setMode);
    // The set now exists, so the second call gives the same path and must turn `created`, still
    // true from the first, back to false.
    QCOMPARE(ExerciseSets::fileInSet(path("5-А/correct1.txt"), "Урок 2", message, &created), file);
    QVERIFY(!created);
}

QTEST_GUILESS_MAIN(TestExerciseSets)
#include "test_exercisesets.moc"
