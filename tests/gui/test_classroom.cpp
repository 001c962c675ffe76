// A class folder as the real window sees it: classmates save into it while a pupil runs an
// exercise, and somebody may have put a link where the results file should be.
#include "FileFaults.h"
#include "WindowFixture.h"

#include "name.h"

#include <QDir>
#include <QFileInfo>

#include <sys/stat.h>

namespace {

const QStringList Ten = {"Аня|100", "Богдан|200", "Віра|300", "Гліб|400", "Дана|500",
                         "Єва|600", "Жанна|700",  "Зіна|800", "Іра|900",  "Йосип|1000"};
const QStringList Better = {"Кіра|1",  "Лев|2",   "Мія|3",   "Нестор|4", "Оля|5",
                            "Петро|6", "Роман|7", "Софія|8", "Тарас|9",  "Уляна|10"};

} // namespace

class TestClassroom : public QObject {
    Q_OBJECT
private slots:
    void init() { UserName.clear(); }
    void classmatesSavedDuringTheRun();
    void pushedOutDuringTheRun();
    void pushedOutWhileTheNameIsTyped();
    void resultsFileIsALink_data();
    void resultsFileIsALink();
};

void TestClassroom::classmatesSavedDuringTheRun() {
    WindowFixture w;
    w.results(1, Ten);
    w.task(1, {QStringLiteral("Весна"), QStringLiteral("Вксна")});
    w.start(1);
    // Saved by a classmate while this run went on.
    w.results(1, {"Аня|100", "Ярема|150", "Богдан|200", "Віра|300", "Гліб|400", "Дана|500",
                  "Єва|600", "Жанна|700", "Зіна|800", "Іра|900"});
    w.answerNameDialog(QStringLiteral("Фросина"));
    QCOMPARE(w.finish(250), 1);
    const QStringList both = {"Аня|100",  "Ярема|150", "Богдан|200", "Фросина|250", "Віра|300",
                              "Гліб|400", "Дана|500",  "Єва|600",    "Жанна|700",   "Зіна|800"};
    QCOMPARE(w.saved(1), both);
    QCOMPARE(w.gridRows(), both);
    QVERIFY(w.fakes.boxes.empty());
}

void TestClassroom::pushedOutDuringTheRun() {
    WindowFixture w;
    w.results(2, Ten);
    w.task(2, {QStringLiteral("Весна"), QStringLiteral("Вксна")});
    w.start(2);
    w.results(2, Better);
    // No name is asked for: the run is measured against the table as it is now.
    QCOMPARE(w.finish(250), 1);
    QCOMPARE(w.fakes.boxes.size(), size_t(1));
    QCOMPARE(w.fakes.boxes[0].text, QStringLiteral("Багацько буде!"));
    QCOMPARE(w.saved(2), Better);
    QCOMPARE(w.gridRows(), Better);
}

void TestClassroom::pushedOutWhileTheNameIsTyped() {
    WindowFixture w;
    w.results(3, Ten);
    w.task(3, {QStringLiteral("Весна"), QStringLiteral("Вксна")});
    w.start(3);
    // Classmates' saves fill the table while the dialog is open; then the name is confirmed.
    QTimer::singleShot(0, w.form.get(), [&w] {
        QVERIFY(QApplication::activeModalWidget());
        w.results(3, Better);
    });
    w.answerNameDialog(QStringLiteral("Фросина"));
    QCOMPARE(w.finish(250), 1);
    QCOMPARE(UserName, QStringLiteral("Фросина"));
    QCOMPARE(w.fakes.boxes.size(), size_t(1));
    QCOMPARE(w.fakes.boxes[0].text, QStringLiteral("Багацько буде!"));
    QCOMPARE(w.saved(3), Better);
    QCOMPARE(w.gridRows(), Better);
}

void TestClassroom::resultsFileIsALink_data() {
    QTest::addColumn<QString>("target");
    QTest::addColumn<bool>("exists");
    QTest::newRow("to another file") << QStringLiteral("notes.txt") << true;
    QTest::newRow("dangling") << QStringLiteral("gone.txt") << false;
    QTest::newRow("into a folder the user may not write")
        << QStringLiteral("locked/res1.dat") << false;
}

void TestClassroom::resultsFileIsALink() {
    QFETCH(QString, target);
    QFETCH(bool, exists);
    WindowFixture w;
    const QString folder = w.dir.path();
    QVERIFY(QDir(folder).mkdir(QStringLiteral("locked")));
    w.dir.write(QStringLiteral("notes.txt"), "my notes\r\n");
    QVERIFY(chmod(QFile::encodeName(folder).constData(), 0777) == 0);
    QVERIFY(chmod(QFile::encodeName(folder + QStringLiteral("/locked")).constData(), 0555) == 0);
    QVERIFY(chmod(QFile::encodeName(folder + QStringLiteral("/notes.txt")).constData(), 0666) == 0);
    QVERIFY(QFile::link(target, folder + QStringLiteral("/res1.dat")));
    w.task(1, {QStringLiteral("Весна"), QStringLiteral("Вксна")});

    w.answerNameDialog(QStringLiteral("Ярина"));
    {
        Unprivileged user;
        w.choose(1);
        // What the link points to is not shown as the table either.
        QCOMPARE(w.gridRows(), Defaults(10));
        w.click("ButStart");
        QCOMPARE(w.finish(40), 1);
    }

    QCOMPARE(w.fakes.boxes.size(), size_t(1));
    QCOMPARE(w.fakes.boxes[0].icon, platform::MessageIcon::Error);
    QCOMPARE(w.fakes.boxes[0].text,
             QStringLiteral("Не вдалося записати файл результатів res1.dat: це символічне "
                            "посилання, а тренажер не записує результати через посилання, тож "
                            "файл, на який воно вказує, не змінено. Нехай учитель вилучить "
                            "посилання командою «rm %1/res1.dat»")
                 .arg(folder));
    QCOMPARE(QFileInfo(folder + QStringLiteral("/res1.dat")).symLinkTarget(),
             QDir(folder).absoluteFilePath(target));
    QCOMPARE(QFileInfo::exists(folder + u'/' + target), exists);
    QCOMPARE(w.dir.read(QStringLiteral("notes.txt")), QByteArray("my notes\r\n"));
    QCOMPARE(QDir(folder).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::System),
             (QStringList{"correct1.txt", "journal.csv", "journal.csv.lock", "locked", "notes.txt",
                          "res1.dat", "res1.dat.lock"}));
    // The run is over as after any failed save, and the next exercise can be chosen.
    QVERIFY(!w.state().Running);
    w.click("ButNext");
    QVERIFY2(w.differencesFrom(Screen::Menu).isEmpty(),
             qPrintable(w.differencesFrom(Screen::Menu)));
}

QTEST_MAIN(TestClassroom)
#include "test_classroom.moc"
