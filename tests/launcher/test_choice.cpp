// The launcher's choice of class and set of exercises: which folder the trainer starts in and
// what the window lists, on fixture folders. Whether the pupil may write a folder is given per
// case (tests may run as root, whom access() lets write anywhere).
#include "Choice.h"
#include "ChoiceWindow.h"
#include "Failure.h"
#include "Start.h"

#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>

#include <sys/stat.h>

using namespace launcher;

namespace {

// The fixtures' times: a task file "@20" was changed 20 minutes after this.
const QDateTime Base = QDateTime(QDate(2026, 9, 1), QTime(8, 0), QTimeZone::utc());

// A throwaway folder tree that each row fills afresh. The rows use paths relative to it, and
// path() and relative() translate between those and the absolute paths the launcher code works
// with.
struct Fixture {
    QTemporaryDir dir;

    // Empty stays empty, so that a row's "" reaches the launcher as a setting that is not given,
    // not as the fixture's root folder.
    QString path(const QString &relative) const {
        return relative.isEmpty() ? QString() : dir.path() + u'/' + relative;
    }
    // The inverse of path(): "<dir>/all/5-А" gives "all/5-А". A path outside the fixture, the
    // empty one included, comes back unchanged, so a wrong folder shows up whole in a failed
    // comparison.
    QString relative(const QString &path) const {
        return path.startsWith(dir.path() + u'/') ? path.mid(dir.path().size() + 1) : path;
    }
    // "a/b/" a folder, "a/correct1.txt@20" a task file changed at Base + 20 minutes,
    // "a/link->b" a link to b.
    void make(const QStringList &entries) const {
        // Entries are made in order. A link's parent folder is not created for it, so an earlier
        // entry must have done that, as the "5-А/..." entries do for "5-А/Чуже->elsewhere".
        for (const QString &entry : entries) {
            if (entry.contains(QStringLiteral("->"))) {
                const QStringList link = entry.split(QStringLiteral("->"));
                // QFile::link() takes the target first and the link's own name second, the reverse
                // of how the entry is written.
                QVERIFY(QFile::link(path(link[1]), path(link[0])));
                continue;
            }
            const QStringList parts = entry.split(u'@');
            const QString file = path(parts[0]);
            // For "a/b/" the whole path is created; for "a/correct1.txt" only its parent "a".
            // Existing folders are fine, so several entries may share one.
            QVERIFY(QDir().mkpath(parts[0].endsWith(u'/') ? file : QFileInfo(file).path()));
            if (parts[0].endsWith(u'/'))
                continue;
            QFile task(file);
            QVERIFY(task.open(QIODevice::WriteOnly));
            task.write("Correct\r\nCorect\r\n");
            // The buffered text must reach the file before the time is set; written later, on
            // closing, it would move the modification time to the present and spoil the order of
            // the sets.
            QVERIFY(task.flush());
            // Without "@" the time is Base itself, so such a file counts as older than any marked
            // "@1" or later.
            const int minutes = parts.size() > 1 ? parts[1].toInt() : 0;
            QVERIFY(
                task.setFileTime(Base.addSecs(60 * minutes), QFileDevice::FileModificationTime));
        }
    }
    // "5-А@30": the pupil started in 5-А at Base + 30 minutes.
    LastChoice last(const QString &lastClass, const QStringList &sets) const {
        // The record is built directly and not through started(), so a row can give use times for
        // sets without naming a last class, and the other way round.
        LastChoice last;
        last.classFolder = path(lastClass);
        for (const QString &set : sets) {
            const QStringList parts = set.split(u'@');
            // Here "@minutes" is required, unlike in make(): parts[1] is read without a check.
            // "5-А@25" is stored as Base plus 1500 seconds.
            last.setsUsed.insert(path(parts[0]), Base.addSecs(60 * parts[1].toInt()));
        }
        return last;
    }
    // A question as the window shows it: "класи: 5-А, *6-Б", the preselected row starred.
    QString shown(const Step &step) const {
        // The star carries the preselection into the compared text, so one string checks the rows,
        // their order and the row the window starts on.
        QStringList rows;
        for (qsizetype i = 0; i < step.places.size(); ++i)
            rows.push_back((i == step.preselected ? QStringLiteral("*") : QString()) +
                           step.places[i].name);
        // Any kind other than AskClass is labelled as a question about sets; choice() calls this
        // only for steps that are not Start.
        return (step.kind == Step::AskClass ? QStringLiteral("класи: ")
                                            : QStringLiteral("вправи: ")) +
               rows.join(QStringLiteral(", "));
    }
};

} // namespace

// Qt Test runs each private slot as a test and feeds it the rows of its namesake ending in _data.
// choice() checks the decisions alone, windowByKeyboard() the same decisions through the real
// window, and startFolder() the way from the settings to a folder.
class TestChoice : public QObject {
    Q_OBJECT
private slots:
    void choice_data();
    void choice();
    void remembered();
    void windowByKeyboard();
    void startFolder_data();
    void startFolder();
};

void TestChoice::choice_data() {
    QTest::addColumn<QStringList>("files");
    // A single class folder, and below it a folder whose subfolders are classes. Either may be "",
    // which stands for a setting not given, and one row gives both.
    QTest::addColumn<QString>("classFolder");
    QTest::addColumn<QString>("classes");
    QTest::addColumn<QStringList>("barred"); // folders the pupil may not write into
    QTest::addColumn<QString>("lastClass");
    // The times are on the same scale as those of the task files, so a use and a change of a set
    // can be compared.
    QTest::addColumn<QStringList>("lastSets"); // set@minutes
    QTest::addColumn<QStringList>("answers");  // the row chosen at each question
    QTest::addColumn<QStringList>("asked");    // each question shown
    QTest::addColumn<QString>("start");        // "" when the launcher gives up with a message

    // One task file directly in each class folder, so choosing a class leaves a single set and
    // brings no second question.
    const QStringList rooms{"all/5-А/correct1.txt", "all/6-Б/correct1.txt", "all/7-В/correct1.txt"};

    QTest::newRow("one class folder")
        << QStringList{"5-А/correct1.txt", "5-А/correct2.txt"} << "5-А"
        << "" << QStringList() << "" << QStringList() << QStringList() << QStringList() << "5-А";
    // A lone class folder is the start even when it holds no task file at all.
    QTest::newRow("one class folder without exercises yet")
        << QStringList{"5-А/"} << "5-А"
        << "" << QStringList() << "" << QStringList() << QStringList() << QStringList() << "5-А";
    // Two classes are barred, so one remains and nothing is asked. The remembered class, 7-В, is
    // among the barred ones and must have no effect.
    QTest::newRow("the pupil in one class of three")
        << rooms << ""
        << "all" << QStringList{"all/6-Б", "all/7-В"} << "all/7-В" << QStringList() << QStringList()
        << QStringList() << "all/5-А";
    QTest::newRow("the pupil in two classes")
        << rooms << ""
        << "all" << QStringList{"all/7-В"} << "" << QStringList() << QStringList{"6-Б"}
        << QStringList{"класи: *5-А, 6-Б"} << "all/6-Б";
    // No class is left to offer. The empty start tells choice() to expect a Failure in place of a
    // folder.
    QTest::newRow("the pupil in no class")
        << rooms << ""
        << "all" << QStringList{"all/5-А", "all/6-Б", "all/7-В"} << "" << QStringList()
        << QStringList() << QStringList() << "";
    // The remembered class moves only the star; the rows keep their order.
    QTest::newRow("shared account: its last class preselected")
        << rooms << ""
        << "all" << QStringList() << "all/7-В" << QStringList() << QStringList{"7-В"}
        << QStringList{"класи: 5-А, 6-Б, *7-В"} << "all/7-В";
    QTest::newRow("a last class no longer there")
        << rooms << ""
        << "all" << QStringList() << "all/8-Г" << QStringList() << QStringList{"5-А"}
        << QStringList{"класи: *5-А, 6-Б, 7-В"} << "all/5-А";
    // 10-А lies outside "all" but joins the same list, sorted by number, after 5-А, although it
    // comes from the other setting.
    QTest::newRow("class folder besides a folder of classes")
        << (rooms + QStringList{"10-А/correct1.txt"}) << "10-А"
        << "all" << QStringList{"all/6-Б", "all/7-В"} << "" << QStringList() << QStringList{"10-А"}
        << QStringList{"класи: *5-А, 10-А"} << "10-А";
    // In the alphabet's order, not the code points' (Є, U+0404, is before А, U+0410), and 9
    // before 10.
    QTest::newRow("Ukrainian order of classes")
        << QStringList{"all/Є-1/", "all/Ж-1/", "all/Е-1/", "all/10-А/", "all/9-Б/", "all/.git/"}
        << ""
        << "all" << QStringList() << "" << QStringList() << QStringList{"Є-1"}
        << QStringList{"класи: *9-Б, 10-А, Е-1, Є-1, Ж-1"} << "all/Є-1";

    // The minutes decide the order in the next three rows: the class folder's own set is of minute
    // 10, Урок 1 of 20 and Урок 2 of 30. The entries that must not be listed are newer (40, 50,
    // 60) or have no task file, so a wrongly listed one would mostly land on top.
    const QStringList lessons{"5-А/correct1.txt@10",        "5-А/Урок 1 — кома/correct1.txt@20",
                              "5-А/Урок 1 — кома/res1.dat", "5-А/Урок 2 — апостроф/correct4.txt@30",
                              "5-А/Урок 3/correct1.txt@40", "5-А/Зошит/",
                              "5-А/.old/correct1.txt@50",   "elsewhere/correct1.txt@60",
                              "5-А/Чуже->elsewhere"};
    // Урок 3 is not the pupil's to write; a folder without task files, a hidden one and a link
    // are no sets.
    QTest::newRow("several sets: the newest first")
        << lessons << "5-А"
        << "" << QStringList{"5-А/Урок 3"} << "" << QStringList() << QStringList{"Урок 1 — кома"}
        << QStringList{"вправи: *Урок 2 — апостроф, Урок 1 — кома, Основні вправи"}
        << "5-А/Урок 1 — кома";
    // The order fits the later of a set's change and its last use: Урок 1 has 20 and 35, so 35;
    // Урок 2 has 30; the main set has 10 and 5, so 10.
    QTest::newRow("several sets: the one used last first")
        << lessons << "5-А"
        << "" << QStringList{"5-А/Урок 3"} << "" << QStringList{"5-А/Урок 1 — кома@35", "5-А@5"}
        << QStringList{"Урок 1 — кома"}
        << QStringList{"вправи: *Урок 1 — кома, Урок 2 — апостроф, Основні вправи"}
        << "5-А/Урок 1 — кома";
    // By the same reckoning Урок 2 was changed at 30, the main set was used at 25 and Урок 1 was
    // changed at 20.
    QTest::newRow("a new set comes before one used earlier")
        << lessons << "5-А"
        << "" << QStringList{"5-А/Урок 3"} << "" << QStringList{"5-А@25"}
        << QStringList{"Урок 2 — апостроф"}
        << QStringList{"вправи: *Урок 2 — апостроф, Основні вправи, Урок 1 — кома"}
        << "5-А/Урок 2 — апостроф";
    // Neither the class folder itself nor Урок 2 has a task file, so one set remains and the start
    // goes straight into the subfolder.
    QTest::newRow("one set in a subfolder")
        << QStringList{"5-А/Урок 1/correct1.txt", "5-А/Урок 2/"} << "5-А"
        << "" << QStringList() << "" << QStringList() << QStringList() << QStringList()
        << "5-А/Урок 1";
    // Both questions in one run. The class 6-Б has its own set at minute 0 and Урок 1 at minute
    // 90, so Урок 1 heads the second list.
    QTest::newRow("class, then set")
        << (rooms + QStringList{"all/6-Б/Урок 1/correct2.txt@90"}) << ""
        << "all" << QStringList{"all/7-В"} << "all/6-Б" << QStringList()
        << QStringList{"6-Б", "Урок 1"}
        << QStringList{"класи: 5-А, *6-Б", "вправи: *Урок 1, Основні вправи"} << "all/6-Б/Урок 1";
    // The subfolder has no task files and so makes no set; with one set left there is no question.
    QTest::newRow("own folder, as before")
        << QStringList{"own/correct1.txt", "own/correct2.txt", "own/Мої/"} << "own"
        << "" << QStringList() << "" << QStringList() << QStringList() << QStringList() << "own";
    // Choosing the main set starts in the folder itself, not in a subfolder.
    QTest::newRow("own folder with a set of one's own")
        << QStringList{"own/correct1.txt@1", "own/Мої вправи/correct3.txt@2"} << "own"
        << "" << QStringList() << "" << QStringList() << QStringList{"Основні вправи"}
        << QStringList{"вправи: *Мої вправи, Основні вправи"} << "own";
}

void TestChoice::choice() {
    QFETCH(QStringList, files);
    QFETCH(QString, classFolder);
    QFETCH(QString, classes);
    QFETCH(QStringList, barred);
    QFETCH(QString, lastClass);
    QFETCH(QStringList, lastSets);
    QFETCH(QStringList, answers);
    QFETCH(QStringList, asked);
    QFETCH(QString, start);

    Fixture fixture;
    fixture.make(files);
    // The launcher asks with absolute paths, the rows name relative ones. The match is exact:
    // barring a folder does not bar what lies inside it.
    const CanWrite canWrite = [&](const QString &folder) {
        return !barred.contains(fixture.relative(folder));
    };
    // The constructor is inside the try block too, so a Failure counts wherever it is raised on
    // the way to a start.
    try {
        const Choice choice(fixture.path(classFolder), fixture.path(classes),
                            fixture.last(lastClass, lastSets), canWrite);
        QStringList questions;
        Step step = choice.first();
        while (step.kind != Step::Start) {
            questions.push_back(fixture.shown(step));
            // Must come before the next line, which would otherwise read past the end of answers
            // when a question too many is asked. The message lists the questions so far.
            QVERIFY2(questions.size() <= answers.size(), qPrintable(questions.join(u'\n')));
            const QString answer = answers[questions.size() - 1];
            const auto chosen = std::find_if(step.places.cbegin(), step.places.cend(),
                                             [&](const Place &p) { return p.name == answer; });
            QVERIFY2(chosen != step.places.cend(), qPrintable(questions.join(u'\n')));
            // The answer to a set question is final, so the Start step is made by hand; after a
            // class, inClass() decides whether a set must still be asked for. The new step is
            // complete before it replaces the old one, whose places chosen points into.
            if (step.kind == Step::AskSet)
                step = {Step::Start, chosen->path, {}, 0};
            else
                step = choice.inClass(chosen->path);
        }
        // This also catches a question too few, which the check inside the loop cannot see.
        QCOMPARE(questions, asked);
        QCOMPARE(fixture.relative(step.folder), start);
    } catch (const Failure &failure) {
        // A Failure is right only in a row with an empty start; elsewhere its text becomes the
        // test's message.
        QVERIFY2(start.isEmpty(), qPrintable(failure.text()));
        QVERIFY2(failure.text().contains(QStringLiteral("додати вас до групи вашого класу")),
                 qPrintable(failure.text()));
    }
}

// What was chosen is there at the next start, Cyrillic names and all, in a folder for the user
// alone.
void TestChoice::remembered() {
    QTemporaryDir dir;
    // Neither "state" nor "lorvin" exists yet, so writing has to create them; the mode is checked
    // below.
    const QString file = dir.path() + QStringLiteral("/state/lorvin/choices");
    LastChoice last;
    last.started(QStringLiteral("/srv/lorvin/5-А"), QStringLiteral("/srv/lorvin/5-А/Урок 1 — кома"),
                 Base);
    // A tab in a name must survive the file, whereas the name with a line break in the next call
    // must not come back: it is missing from what is expected below, yet writing still succeeds.
    last.started(QStringLiteral("/srv/lorvin/6-Б"), QStringLiteral("/srv/lorvin/6-Б/a\tb"),
                 Base.addSecs(60));
    last.started(QStringLiteral("/srv/lorvin/6-Б"), QStringLiteral("/srv/lorvin/6-Б/a\nb"),
                 Base.addSecs(120));
    QVERIFY(writeLastChoice(file, last));
    struct stat st {};
    QCOMPARE(
        ::stat(QFile::encodeName(dir.path() + QStringLiteral("/state/lorvin")).constData(), &st),
        0);
    QCOMPARE(st.st_mode & 0777, 0700u);

    const LastChoice read = readLastChoice(file);
    // The class of the latest start, 6-Б, is kept even though that start's set was dropped.
    QCOMPARE(read.classFolder, QStringLiteral("/srv/lorvin/6-Б"));
    QMap<QString, QDateTime> expected{{QStringLiteral("/srv/lorvin/5-А/Урок 1 — кома"), Base},
                                      {QStringLiteral("/srv/lorvin/6-Б/a\tb"), Base.addSecs(60)}};
    QCOMPARE(read.setsUsed, expected);
    // A file that does not exist reads as an empty record, as on a first start.
    QCOMPARE(readLastChoice(dir.path() + QStringLiteral("/none")).setsUsed.size(), 0);
}

// The window: arrows and Enter choose the class and then the set; Escape gives up.
void TestChoice::windowByKeyboard() {
    Fixture fixture;
    fixture.make(
        {"all/5-А/correct1.txt", "all/6-Б/correct1.txt@1", "all/6-Б/Урок 1 — кома/correct1.txt@2"});
    // Every folder may be written and nothing is remembered, so both classes are offered and the
    // first is preselected.
    const Choice choice(QString(), fixture.path("all"), LastChoice(),
                        [](const QString &) { return true; });
    {
        ChoiceWindow window(choice, choice.first());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        auto *list = window.findChild<QListWidget *>();
        // The focus may arrive only after the window is exposed, so this waits for it before keys
        // are sent.
        QTRY_VERIFY(list->hasFocus());
        QCOMPARE(list->currentItem()->text(), QStringLiteral("5-А"));
        // Down moves from 5-А to 6-Б, and Enter takes it.
        QTest::keyClick(list, Qt::Key_Down);
        QTest::keyClick(list, Qt::Key_Return);
        // The same window and the same list go on to the second question: Урок 1 (minute 2) stands
        // before the class's main set (minute 1).
        QVERIFY(window.isVisible());
        QCOMPARE(list->currentItem()->text(), QStringLiteral("Урок 1 — кома"));
        // Down now reaches the main set, whose folder is the class folder, so both paths checked
        // below are all/6-Б.
        QTest::keyClick(list, Qt::Key_Down);
        QTest::keyClick(list, Qt::Key_Return);
        QCOMPARE(window.result(), int(QDialog::Accepted));
        QCOMPARE(fixture.relative(window.folder()), QStringLiteral("all/6-Б"));
        QCOMPARE(fixture.relative(window.classFolder()), QStringLiteral("all/6-Б"));
    }
    // A second window from the same choice; the block above has already destroyed the first, so
    // the two never compete for the keyboard.
    ChoiceWindow window(choice, choice.first());
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTest::keyClick(window.findChild<QListWidget *>(), Qt::Key_Escape);
    QCOMPARE(window.result(), int(QDialog::Rejected));
    // After giving up no folder may be left for a caller to start in.
    QVERIFY(window.folder().isEmpty());
}

// The folder a start runs in, and that --open-folder opens, from the class setting: the window
// (a stand-in here) asked only where the choice is not clear.
void TestChoice::startFolder_data() {
    QTest::addColumn<QString>("classFolder");
    QTest::addColumn<QString>("classes");
    QTest::addColumn<QStringList>("barred");
    // "-" means that the window must not be asked at all, which startFolder() checks as well.
    QTest::addColumn<QString>("answer"); // what the window answers; "" gives the choice up
    QTest::addColumn<QString>("start");  // "" when given up
    // The beginning of the expected message, with %1 for the fixture's folder; "" when no Failure
    // may come.
    QTest::addColumn<QString>("failure");

    QTest::newRow("a class folder") << "all/5-А"
                                    << "" << QStringList() << "-"
                                    << "all/5-А"
                                    << "";
    QTest::newRow("a class folder missing") << "all/9-Я"
                                            << "" << QStringList() << "-"
                                            << ""
                                            << "Теки класу «%1/all/9-Я» немає.";
    // With 5-А and the subfolder Урок 2 barred, one class with one set remains, so nothing is
    // asked.
    QTest::newRow("a pupil of one class")
        << ""
        << "all" << QStringList{"all/5-А", "all/6-Б/Урок 2"} << "-"
        << "all/6-Б"
        << "";
    QTest::newRow("two classes, the one chosen") << ""
                                                 << "all" << QStringList() << "all/6-Б/Урок 2"
                                                 << "all/6-Б/Урок 2"
                                                 << "";
    // Giving up is no Failure: the call returns normally, with an empty folder.
    QTest::newRow("two classes, given up") << ""
                                           << "all" << QStringList() << ""
                                           << ""
                                           << "";
    // With neither setting given, the start is "lorvin" under the data folder, which the fixture
    // leaves for the launcher to create.
    QTest::newRow("no class: one's own folder, with the samples") << ""
                                                                  << "" << QStringList() << "-"
                                                                  << "data/lorvin"
                                                                  << "";
}

void TestChoice::startFolder() {
    QFETCH(QString, classFolder);
    QFETCH(QString, classes);
    QFETCH(QStringList, barred);
    QFETCH(QString, answer);
    QFETCH(QString, start);
    QFETCH(QString, failure);

    Fixture fixture;
    fixture.make({"all/5-А/correct1.txt", "all/6-Б/correct1.txt", "all/6-Б/Урок 2/correct2.txt",
                  "samples/correct1.txt", "data/"});
    const CanWrite canWrite = [&](const QString &folder) {
        return !barred.contains(fixture.relative(folder));
    };
    bool asked = false;
    // Stands in for the window: it notes that it was asked, hands back the row's answer and
    // returns false for an empty one, which means the choice was given up.
    const AskPlace ask = [&](const Choice &, const Step &, QString &folder, QString &inClass) {
        asked = true;
        folder = fixture.path(answer);
        inClass = fixture.path(QStringLiteral("all/6-Б"));
        return !answer.isEmpty();
    };
    const ClassSetting setting{fixture.path(classFolder), QStringLiteral("lorvin.conf"), 2,
                               fixture.path(classes)};
    Environment env;
    env.home = fixture.path(QStringLiteral("home"));
    env.dataHome = fixture.path(QStringLiteral("data"));
    try {
        const StartFolder got = launcher::startFolder(
            setting, env, fixture.path(QStringLiteral("samples")), LastChoice(), ask, canWrite);
        // Reached only when nothing was thrown, so a row that expects a message fails here.
        QVERIFY(failure.isEmpty());
        QCOMPARE(fixture.relative(got.folder), start);
        QCOMPARE(asked, answer != u"-");
        // True whenever either setting is given, even if the pupil then gives up; false only for
        // one's own folder.
        QCOMPARE(got.inClass, !classFolder.isEmpty() || !classes.isEmpty());
    } catch (const Failure &f) {
        QVERIFY2(!failure.isEmpty(), qPrintable(f.text()));
        // Only the beginning is compared, so the message may go on after it.
        QVERIFY2(f.text().startsWith(failure.arg(fixture.dir.path())), qPrintable(f.text()));
        return;
    }
    // In the row without a class the samples must have been copied into the new folder, not merely
    // the folder made.
    if (start == u"data/lorvin")
        QVERIFY(QFileInfo::exists(fixture.path(QStringLiteral("data/lorvin/correct1.txt"))));
}

// Makes the QApplication that the widgets in windowByKeyboard() need, then runs the slots.
QTEST_MAIN(TestChoice)
#include "test_choice.moc"
