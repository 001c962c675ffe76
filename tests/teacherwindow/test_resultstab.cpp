// The results tab over the class records' fixture journal, headless: the date filter, a new term
// asked first, and an export that cannot be written.
#include "MessageBoxes.h"
#include "ResultsTab.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// The macro must expand to a string literal. A fixture that cannot be opened gives empty bytes,
// which init() turns into a failure.
QByteArray fixture() {
    QFile file(QStringLiteral(LORVIN_JOURNAL_FIXTURE));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Matches the whole label with its & mnemonic mark, as in «В&ід»; null when no box has it.
QCheckBox *box(ResultsTab &tab, const QString &text) {
    for (QCheckBox *b : tab.findChildren<QCheckBox *>())
        if (b->text() == text)
            return b;
    return nullptr;
}

// A control of the tab by the name a screen reader speaks.
template <typename Control> Control *named(ResultsTab &tab, const QString &name) {
    // The search goes through all descendants of that type and stops at the first match; null when
    // none has the name.
    for (Control *c : tab.findChildren<Control *>())
        if (c->accessibleName() == name)
            return c;
    return nullptr;
}

} // namespace

// The tests share one settings file and one class folder. init() renews only the journal, so a
// test that changes anything else there, such as a set or the settings, has to put it back for
// those after it.
class TestResultsTab : public QObject {
    Q_OBJECT
    QTemporaryDir home_;
    // The class folder that the settings name; filled in initTestCase().
    QString room_;

private slots:
    void initTestCase() {
        // Set before a tab is made, so that the settings come from the temporary folder and not
        // from those of the user who runs the tests.
        qputenv("HOME", QFile::encodeName(home_.path()));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(home_.filePath(QStringLiteral("config"))));
        const QString etc = home_.filePath(QStringLiteral("etc"));
        qputenv("XDG_CONFIG_DIRS", QFile::encodeName(etc));
        room_ = home_.filePath(QStringLiteral("room"));
        QVERIFY(QDir().mkpath(etc + QStringLiteral("/lorvin")));
        QVERIFY(QDir().mkpath(room_));
        QFile conf(etc + QStringLiteral("/lorvin/lorvin.conf"));
        QVERIFY(conf.open(QIODevice::WriteOnly));
        // The path stands in quotes in the settings, here and in classes().
        conf.write("[class]\nfolder=\"" + QFile::encodeName(room_) + "\"\n");
    }

    void init() {
        // Runs before each test and each data row, since newTerm() moves the journal away and the
        // next test needs it back.
        QFile journal(room_ + QStringLiteral("/journal.csv"));
        QVERIFY(journal.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // Also fails when the fixture could not be read, instead of letting the tests run over an
        // empty journal.
        QVERIFY(journal.write(fixture()) > 0);
    }

    void dates_data() {
        // An invalid date means no bound on that side: dates() then leaves the box unchecked.
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        QTest::addColumn<QStringList>("rows");
        // The change is the later result against the earlier: for Петро 350 - 320 = +30, worse
        // because larger. In the next row only his run of the 4th is left, so the runs fall from 2
        // to 1 and the change becomes a dash.
        QTest::newRow("all")
            << QDate() << QDate()
            << QStringList{"ivan|3|1|0|—|—|—|2026-09-06 11:00",
                           "Олена Коваль (olena)|1|3|2|250|250|-50 (краще)|2026-09-03 08:30",
                           "Олена Коваль (olena)|2|1|1|400|400|—|2026-09-03 09:00",
                           "Петро Бондар (petro)|1|2|2|320|350|+30 (гірше)|2026-09-05 10:00"};
        // Both days included.
        QTest::newRow("3 to 4 September")
            << QDate(2026, 9, 3) << QDate(2026, 9, 4)
            << QStringList{"Олена Коваль (olena)|1|1|1|250|250|—|2026-09-03 08:30",
                           "Олена Коваль (olena)|2|1|1|400|400|—|2026-09-03 09:00",
                           "Петро Бондар (petro)|1|1|1|320|320|—|2026-09-04 10:00"};
        QTest::newRow("from 6 September")
            << QDate(2026, 9, 6) << QDate() << QStringList{"ivan|3|1|0|—|—|—|2026-09-06 11:00"};
        // A span without runs gives an empty table.
        QTest::newRow("before any run") << QDate() << QDate(2026, 8, 31) << QStringList{};
    }
    void dates() {
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        ResultsTab tab;
        tab.reload();
        if (from.isValid()) {
            // The date goes in before its box is checked, so the filter comes on with the right
            // day.
            named<QDateEdit>(tab, QStringLiteral("Від дати"))->setDate(from);
            box(tab, QStringLiteral("В&ід"))->setChecked(true);
        }
        if (to.isValid()) {
            named<QDateEdit>(tab, QStringLiteral("До дати"))->setDate(to);
            box(tab, QStringLiteral("Д&о"))->setChecked(true);
        }
        // Read with no second reload(), so the filter itself must have changed the rows.
        QTEST(tab.shownRows(), "rows");
    }

    // A set of exercises keeps a journal of its own, read when the set is chosen.
    void sets() {
        // A folder inside the class folder, with an exercise in it, is offered as a set.
        const QString set = room_ + QStringLiteral("/Урок 2");
        QVERIFY(QDir().mkpath(set));
        QFile task(set + QStringLiteral("/correct1.txt"));
        QVERIFY(task.open(QIODevice::WriteOnly));
        task.write("ab\r\nax\r\n");
        task.close();
        QFile journal(set + QStringLiteral("/journal.csv"));
        QVERIFY(journal.open(QIODevice::WriteOnly));
        // The fixture's first line, its heading, then one finished run. Its 120 is expected both
        // as the first and as the last result, with no change to show.
        journal.write(fixture().left(fixture().indexOf('\n') + 1) +
                      "2026-10-01T09:00:00+03:00,marko,Марко Гнатюк,Марко,pc-05,1,0374514b,"
                      "Тиха вода,завершено,3,3,100,0,19,120,1,1.0\r\n");
        journal.close();
        ResultsTab tab;
        tab.reload();
        QComboBox *choice = named<QComboBox>(tab, QStringLiteral("Набір"));
        QVERIFY(choice);
        // The class folder's own exercises come first and are the ones shown, hence the fixture's
        // four rows before the choice.
        QCOMPARE(choice->count(), 2);
        QCOMPARE(choice->itemText(1), QStringLiteral("Урок 2"));
        QCOMPARE(tab.shownRows().size(), 4);
        choice->setCurrentIndex(1);
        QCOMPARE(tab.shownRows(),
                 QStringList{"Марко Гнатюк (marko)|1|1|1|120|120|—|2026-10-01 09:00"});
        // Otherwise later tests would find the set in the class folder.
        QVERIFY(QDir(set).removeRecursively());
    }

    // With a folder of classes, each class's journal: the class chosen is read.
    void classes() {
        // Stands in for the single class folder: the settings are rewritten with `classes` in
        // place of `folder`.
        QTemporaryDir school;
        for (const char *name : {"5-А", "6-Б"})
            QVERIFY(QDir().mkpath(school.filePath(QString::fromUtf8(name))));
        QFile journal(school.filePath(QStringLiteral("6-Б/journal.csv")));
        QVERIFY(journal.open(QIODevice::WriteOnly));
        journal.write(fixture());
        journal.close();
        const QString conf = home_.filePath(QStringLiteral("etc/lorvin/lorvin.conf"));
        QFile settings(conf);
        QVERIFY(settings.open(QIODevice::WriteOnly | QIODevice::Truncate));
        settings.write("[class]\nclasses=\"" + QFile::encodeName(school.path()) + "\"\n");
        // Closed before the tab is made, so that the new settings are on the disk when they are
        // read.
        settings.close();
        ResultsTab tab;
        tab.reload();
        QComboBox *choice = named<QComboBox>(tab, QStringLiteral("Клас"));
        QVERIFY(choice);
        QCOMPARE(choice->count(), 2);
        QCOMPARE(choice->itemText(0), QStringLiteral("5-А"));
        choice->setCurrentIndex(0);
        // 5-А has a folder but no journal, which shows as an empty table.
        QCOMPARE(tab.shownRows(), QStringList{});
        choice->setCurrentIndex(1);
        QCOMPARE(tab.shownRows().size(), 4);
        QCOMPARE(tab.shownRows().first(), QStringLiteral("ivan|3|1|0|—|—|—|2026-09-06 11:00"));
        // Back to the single class folder, which the tests after this one rely on.
        QVERIFY(settings.open(QIODevice::WriteOnly | QIODevice::Truncate));
        settings.write("[class]\nfolder=\"" + QFile::encodeName(room_) + "\"\n");
    }

    // Nothing moves until the teacher says yes; then the table and the journal go to the archive.
    void newTerm() {
        // A results table beside the journal, to see that both are moved.
        QFile table(room_ + QStringLiteral("/res1.dat"));
        QVERIFY(table.open(QIODevice::WriteOnly));
        table.write("Оля\r\n250\r\n");
        table.close();
        ResultsTab tab;
        tab.reload();
        // One message box gives one text in the list. After No there is just the question, which
        // must name the folder.
        QStringList said = answering([&] { tab.newTerm(); }, QMessageBox::No);
        QCOMPARE(said.size(), 1);
        QVERIFY2(said[0].contains(room_), qPrintable(said[0]));
        QVERIFY(QFile::exists(room_ + QStringLiteral("/res1.dat")));
        QCOMPARE(tab.shownRows().size(), 4);

        // The same tab is asked again. With Yes a second message follows, which tells where the
        // files went.
        said = answering([&] { tab.newTerm(); }, QMessageBox::Yes);
        const QString archive =
            room_ + QStringLiteral("/archive/") + QDate::currentDate().toString(Qt::ISODate);
        QCOMPARE(said.size(), 2);
        QVERIFY2(said[1].contains(archive) && said[1].contains(QStringLiteral("res1.dat")),
                 qPrintable(said[1]));
        // entryList sorts by name, so the order is fixed; any other file in the archive would fail
        // the comparison.
        QCOMPARE(QDir(archive).entryList(QDir::Files), (QStringList{"journal.csv", "res1.dat"}));
        QVERIFY(!QFile::exists(room_ + QStringLiteral("/res1.dat")));
        // The test does not call reload(), so newTerm() itself has to leave the tab up to date.
        QCOMPARE(tab.shownRows(), QStringList{});
    }

    // A folder that is not there: the message names the file and says what to do.
    void exportFails() {
        ResultsTab tab;
        tab.reload();
        const QString name = home_.filePath(QStringLiteral("немає/результати.csv"));
        // The name is handed over directly, so no file dialog opens.
        const QStringList said = answering([&] { tab.exportCsvTo(name); });
        QCOMPARE(said.size(), 1);
        // Only the beginning and the end are compared; the reason between them is left open, as
        // its wording may depend on the system.
        QVERIFY2(said[0].startsWith(QStringLiteral("Не вдалося записати «%1»: ").arg(name)) &&
                     said[0].endsWith(QStringLiteral("Виберіть іншу теку чи ім'я й збережіть ще "
                                                     "раз.")),
                 qPrintable(said[0]));
        // The failed export must not make the folder either.
        QVERIFY(!QFileInfo::exists(home_.filePath(QStringLiteral("немає"))));
    }
};

// Widgets need a full application object, which this macro makes.
QTEST_MAIN(TestResultsTab)
#include "test_resultstab.moc"
