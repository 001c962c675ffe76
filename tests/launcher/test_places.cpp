// Where the launcher looks for its settings and keeps a user's own folder, from the variables of
// the session, and what it says when there is no such place or it cannot be used.
#include "Failure.h"
#include "Places.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

using namespace launcher;

namespace {

// The permission bits of path, or -1 when there is nothing there.
int modeOf(const QString &path) {
    // The struct keyword is needed because the function stat() shares the type's name.
    struct stat st {};
    // stat() follows links, so a link gives the mode of what it leads to.
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return -1;
    // The mask drops the file type but keeps the setuid, setgid and sticky bits beside the
    // permissions: an st_mode of 040700 gives 0700, and with setgid added it would give 02700.
    return int(st.st_mode & 07777);
}

} // namespace

// Each test runs once for every row of the table built by the slot of the same name ending in
// _data. The settings list is compared as plain paths, while the two folder tests set up a fresh
// temporary folder for each row and compare either the result or the text of the Failure thrown.
class TestPlaces : public QObject {
    Q_OBJECT
private slots:
    void settingsFiles_data();
    void settingsFiles();
    void dataFolder_data();
    void dataFolder();
    void classFolder_data();
    void classFolder();
};

// The lists are compared in order, the user's own file before the system's. Nothing here creates
// these files, so the paths are expected whether or not they exist.
void TestPlaces::settingsFiles_data() {
    QTest::addColumn<QString>("home");
    QTest::addColumn<QString>("configHome");
    QTest::addColumn<QString>("configDirs");
    QTest::addColumn<QStringList>("files");
    QTest::newRow("nothing set but HOME")
        << "/home/olena"
        << ""
        << ""
        << QStringList{"/home/olena/.config/lorvin/lorvin.conf", "/etc/xdg/lorvin/lorvin.conf"};
    QTest::newRow("XDG_CONFIG_HOME")
        << "/home/olena"
        << "/cfg"
        << "" << QStringList{"/cfg/lorvin/lorvin.conf", "/etc/xdg/lorvin/lorvin.conf"};
    QTest::newRow("a relative XDG_CONFIG_HOME is left out")
        << "/home/olena"
        << "cfg"
        << ""
        << QStringList{"/home/olena/.config/lorvin/lorvin.conf", "/etc/xdg/lorvin/lorvin.conf"};
    // Splitting at the colons gives "/etc/school", "rel", an empty part and "/etc/xdg"; the two
    // absolute ones stay, in the order given.
    QTest::newRow("XDG_CONFIG_DIRS in order, relative and empty parts left out")
        << "/home/olena"
        << ""
        << "/etc/school:rel::/etc/xdg"
        << QStringList{"/home/olena/.config/lorvin/lorvin.conf", "/etc/school/lorvin/lorvin.conf",
                       "/etc/xdg/lorvin/lorvin.conf"};
    QTest::newRow("XDG_CONFIG_DIRS with no absolute part: the default")
        << "/home/olena"
        << ""
        << "rel:also"
        << QStringList{"/home/olena/.config/lorvin/lorvin.conf", "/etc/xdg/lorvin/lorvin.conf"};
    // HOME is the relative "home" and XDG_CONFIG_HOME is empty, so no user's file can be named and
    // the list starts with the system's.
    QTest::newRow("no home: the system's files only")
        << "home"
        << ""
        << "/etc/school" << QStringList{"/etc/school/lorvin/lorvin.conf"};
}

void TestPlaces::settingsFiles() {
    QFETCH(QString, home);
    QFETCH(QString, configHome);
    QFETCH(QString, configDirs);
    QFETCH(QStringList, files);
    // The launcher:: is needed, as the plain name would find this slot first. The second value is
    // the data home, which has no part in this list.
    QCOMPARE(launcher::settingsFiles({home, QString(), configHome, configDirs}), files);
}

void TestPlaces::dataFolder_data() {
    QTest::addColumn<QString>("home");     // relative to the test's folder, "-" for "home"
    QTest::addColumn<QString>("dataHome"); // the same
    QTest::addColumn<QString>("present");  // what is there before: "file PATH" or "folder PATH"
    QTest::addColumn<QString>("folder");   // the folder given; empty on a failure
    QTest::addColumn<QStringList>("made"); // the folders made, each for the user alone
    QTest::addColumn<QString>("failure");  // %1: the test's folder

    // Three levels are missing below the home folder, and the parents made on the way must be as
    // private as the last one.
    QTest::newRow("a new user") << "home"
                                << ""
                                << "folder home"
                                << "home/.local/share/lorvin"
                                << QStringList{"home/.local", "home/.local/share",
                                               "home/.local/share/lorvin"}
                                << "";
    QTest::newRow("XDG_DATA_HOME") << "home"
                                   << "data"
                                   << "folder home"
                                   << "data/lorvin" << QStringList{"data", "data/lorvin"} << "";
    // "-" turns into the relative path "home", so the folder falls back to the one under HOME. Its
    // parent is there already, which leaves one folder to make.
    QTest::newRow("a relative XDG_DATA_HOME is left out")
        << "home"
        << "-"
        << "folder home/.local/share"
        << "home/.local/share/lorvin" << QStringList{"home/.local/share/lorvin"} << "";
    QTest::newRow("there already") << "home"
                                   << ""
                                   << "folder home/.local/share/lorvin"
                                   << "home/.local/share/lorvin" << QStringList{} << "";
    QTest::newRow("no home")
        << "-"
        << ""
        << ""
        << "" << QStringList{}
        << "Не знайдено вашої домашньої теки (змінна HOME не містить повного шляху), тож немає "
           "де тримати вправи й результати.";
    QTest::newRow("a file in its place")
        << "home"
        << ""
        << "file home/.local/share/lorvin"
        << "" << QStringList{}
        << "«%1/home/.local/share/lorvin» має бути текою для ваших вправ і результатів, але це "
           "файл.";
    // The file stands two levels above the folder wanted; the message still names the whole path
    // and adds the reason.
    QTest::newRow("a file on the way")
        << "home"
        << ""
        << "file home/.local"
        << "" << QStringList{}
        << "Не вдалося створити теку «%1/home/.local/share/lorvin» для ваших вправ і "
           "результатів: частина шляху не є каталогом.";
}

void TestPlaces::dataFolder() {
    QFETCH(QString, home);
    QFETCH(QString, dataHome);
    QFETCH(QString, present);
    QFETCH(QString, folder);
    QFETCH(QStringList, made);
    QFETCH(QString, failure);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // An empty value stays empty, as for a variable that is not set; "-" gives a path that is not
    // absolute; anything else is put inside the temporary folder, so "data" becomes an absolute
    // path there.
    const auto place = [&](const QString &path) {
        return path.isEmpty() ? QString()
               : path == u"-" ? QStringLiteral("home")
                              : dir.filePath(path);
    };
    if (!present.isEmpty()) {
        // Everything after the first space is the path: "folder home/.local/share" gives
        // "home/.local/share".
        const QString path = dir.filePath(present.section(u' ', 1));
        if (present.startsWith(u"folder")) {
            QVERIFY(QDir().mkpath(path));
        } else {
            // Opening a file for writing does not create its folders, so they are made first.
            QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
    }
    Environment env{place(home), place(dataHome), QString(), QString()};
    try {
        QCOMPARE(prepareDataFolder(env), dir.filePath(folder));
        QVERIFY2(failure.isEmpty(), "no failure");
    } catch (const Failure &f) {
        // In a row that expects success, failure is empty and this comparison reports the Failure
        // that came instead.
        QCOMPARE(f.text(), failure.arg(dir.path()));
    }
    // A folder that is missing gives -1, so this also proves that it was made. One left at the
    // common 0755 would not pass. Rows that end in a failure list no folders.
    for (const QString &path : made)
        QCOMPARE(modeOf(dir.filePath(path)), 0700);
}

void TestPlaces::classFolder_data() {
    QTest::addColumn<QString>("present"); // "folder", "file" or nothing
    QTest::addColumn<QString>("failure"); // %1: the class folder; empty: none

    QTest::newRow("a folder") << "folder"
                              << "";
    QTest::newRow("missing") << ""
                             << "Теки класу «%1» немає. Її названо у файлі налаштувань "
                                "«/etc/xdg/lorvin/lorvin.conf»; попросіть учителя або "
                                "адміністратора її створити.";
    QTest::newRow("a file") << "file"
                            << "«%1», названа текою класу у файлі налаштувань "
                               "«/etc/xdg/lorvin/lorvin.conf», не є текою.";
    // The folder exists but gets mode 0555 in the test, so only the check for writing can refuse
    // it.
    QTest::newRow("not the user's to write")
        << "read only"
        << "У теку класу «%1» не можна записувати (доступ заборонено), тож ваші результати не "
           "збережуться. Попросіть учителя або адміністратора додати вас до групи класу.";
}

void TestPlaces::classFolder() {
    QFETCH(QString, present);
    QFETCH(QString, failure);
    // Permission bits do not stop root from writing, so the failure this row expects would not
    // come.
    if (present == u"read only" && ::geteuid() == 0)
        QSKIP("root may write anywhere");

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString folder = dir.filePath(QStringLiteral("5-A"));
    if (present == u"file") {
        QFile file(folder);
        QVERIFY(file.open(QIODevice::WriteOnly));
    } else if (!present.isEmpty()) {
        QVERIFY(QDir().mkdir(folder));
        // The mode is set once the folder exists. The temporary folder can still be cleaned up,
        // since removing an empty folder needs write permission on its parent, not on itself.
        if (present == u"read only")
            QCOMPARE(::chmod(QFile::encodeName(folder).constData(), 0555), 0);
    }
    try {
        // The messages quote the settings file from the second value; none of the expected texts
        // shows the last two.
        checkClassFolder({folder, QStringLiteral("/etc/xdg/lorvin/lorvin.conf"), 2, QString()});
        QVERIFY2(failure.isEmpty(), "no failure");
    } catch (const Failure &f) {
        QCOMPARE(f.text(), failure.arg(folder));
    }
}

// The generated main() uses QCoreApplication, so the tests need no display.
QTEST_GUILESS_MAIN(TestPlaces)
#include "test_places.moc"
