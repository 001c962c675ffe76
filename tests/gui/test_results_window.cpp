// Whole runs that end in the results table: recording, the name dialog, the file and the grid.
#include "WindowFixture.h"

#include "name.h"

#include <QDir>

namespace {

const QStringList ThreePairs = {
    QStringLiteral("Тиха вода"), QStringLiteral("Тиха вводa"), QStringLiteral("греблю рве"),
    QStringLiteral("греблю ре"), QStringLiteral("кінець"),     QStringLiteral("кiнець"),
};

// Ten players, "Гравець 1" to "Гравець 10", scoring 100, 200 ... 1000.
QStringList Players() {
    QStringList rows;
    for (int i = 1; i <= 10; ++i)
        rows << QStringLiteral("Гравець %1|%2").arg(i).arg(100 * i);
    return rows;
}

} // namespace

class TestResultsWindow : public QObject {
    Q_OBJECT
private slots:
    void init() { UserName.clear(); }
    void recorded_data();
    void recorded();
    void notRecorded_data();
    void notRecorded();
    void choosingAgainReloadsTheFile();
    void failingSaveStillEndsTheRun();
    void runEndedBeforeFirstTickKeepsOldScore();
};

void TestResultsWindow::recorded_data() {
    QTest::addColumn<QStringList>("before"); // the results file's rows; none: no file yet
    QTest::addColumn<int>("score");
    QTest::addColumn<QStringList>("after"); // the grid and the file once the run is recorded

    const QStringList p = Players();
    QTest::newRow("no file yet") << QStringList() << 74
                                 << QStringList{"Оксана Ґудзь|74"} + Defaults(9);
    QTest::newRow("between two") << p << 350
                                 << p.first(3) + QStringList{"Оксана Ґудзь|350"} + p.mid(3, 6);
    QTest::newRow("after an equal score")
        << p << 500 << p.first(5) + QStringList{"Оксана Ґудзь|500"} + p.mid(5, 4);
    QTest::newRow("in the last place") << p << 999 << p.first(9) + QStringList{"Оксана Ґудзь|999"};
}

void TestResultsWindow::recorded() {
    QFETCH(QStringList, before);
    QFETCH(int, score);
    QFETCH(QStringList, after);
    WindowFixture w;
    if (!before.isEmpty())
        w.results(1, before);
    w.task(1, ThreePairs);
    w.choose(1);
    QCOMPARE(w.gridRows(), before.isEmpty() ? Defaults(10) : before);
    w.answerNameDialog(QStringLiteral("Оксана Ґудзь"));
    w.click("ButStart");
    w.key(Qt::Key_Return); // a rejected Enter on the way
    QCOMPARE(w.finish(score), 3);
    QCOMPARE(w.state().CurRes.Score, score);
    QCOMPARE(UserName, QStringLiteral("Оксана Ґудзь"));
    QVERIFY(w.fakes.boxes.empty());
    QCOMPARE(w.gridRows(), after);
    QCOMPARE(w.saved(1), after);
    QCOMPARE(w.differencesFrom(Screen::Finished), QString());
}

void TestResultsWindow::notRecorded_data() {
    QTest::addColumn<QStringList>("before"); // the results file's rows; none: no file yet
    QTest::addColumn<int>("score");
    QTest::newRow("equal to the worst") << QStringList(10, QStringLiteral("Гравець|84")) << 84;
    QTest::newRow("99999 and no file") << QStringList() << 99999;
}

void TestResultsWindow::notRecorded() {
    QFETCH(QStringList, before);
    QFETCH(int, score);
    WindowFixture w;
    if (!before.isEmpty())
        w.results(2, before);
    w.task(2, {QStringLiteral("a"), QStringLiteral("b")});
    w.start(2);
    // The keys alone make the score, with the tick at Start's second.
    w.state().KeyCount = score - 1;
    QCOMPARE(w.finish(score), 1);
    QCOMPARE(w.state().CurRes.Score, score);
    QCOMPARE(w.fakes.boxes.size(), size_t(1));
    QCOMPARE(w.fakes.boxes[0].text, QStringLiteral("Багацько буде!"));
    QCOMPARE(w.fakes.boxes[0].caption, QString());
    QCOMPARE(w.fakes.boxes[0].icon, platform::MessageIcon::Warning);
    if (before.isEmpty()) {
        QVERIFY(!w.dir.exists(QStringLiteral("res2.dat")));
        QCOMPARE(w.gridRows(), Defaults(10));
    } else {
        QCOMPARE(w.dir.read(QStringLiteral("res2.dat")), ResultsFile(before));
        QCOMPARE(w.gridRows(), before);
    }
    QCOMPARE(w.differencesFrom(Screen::Finished), QString());
}

void TestResultsWindow::choosingAgainReloadsTheFile() {
    WindowFixture w;
    w.task(1, ThreePairs);
    w.choose(1);
    w.answerNameDialog(QStringLiteral("Іван"));
    w.click("ButStart");
    QCOMPARE(w.finish(59), 3);
    w.click("ButNext");
    QCOMPARE(w.gridRows(), QStringList(10, QStringLiteral("|")));
    // The file, not memory, is what the next choice shows.
    QStringList rows = w.saved(1);
    rows[0] = QStringLiteral("Петро|59");
    w.results(1, rows);
    w.choose(1);
    QCOMPARE(w.gridRows(), QStringList{"Петро|59"} + Defaults(9));
}

void TestResultsWindow::failingSaveStillEndsTheRun() {
    WindowFixture w;
    QVERIFY(QDir(w.dir.path()).mkdir(QStringLiteral("res1.dat"))); // cannot be replaced by a file
    w.task(1, ThreePairs);
    w.choose(1);
    w.answerNameDialog(QStringLiteral("Марта"));
    w.click("ButStart");
    QCOMPARE(w.finish(40), 3);
    QCOMPARE(w.fakes.boxes.size(), size_t(1));
    QCOMPARE(w.fakes.boxes[0].icon, platform::MessageIcon::Error);
    QCOMPARE(w.fakes.boxes[0].caption, QStringLiteral("test_results_window"));
    QVERIFY(!w.fakes.boxes[0].text.isEmpty());
    // The Finished state, with the table in memory shown and nothing left to play on closing.
    QVERIFY(!w.state().Running);
    QCOMPARE(w.differencesFrom(Screen::Finished), QString());
    QCOMPARE(w.gridRows(), QStringList{"Марта|40"} + Defaults(9));
    w.form->close();
    QCOMPARE(w.fakes.sounds.size(), size_t(1)); // only the finish clip
}

void TestResultsWindow::runEndedBeforeFirstTickKeepsOldScore() {
    WindowFixture w; // a fresh process state: the score left from before is 0
    w.task(3, {QStringLiteral("a"), QStringLiteral("a")});
    w.choose(3);
    w.answerNameDialog(QStringLiteral("Швидкий"));
    w.click("ButStart");
    w.type(QStringLiteral("x")); // the lines agree: the run ends before the clock ever ticked
    QVERIFY(!w.state().Running);
    QCOMPARE(w.gridRows(), QStringList{"Швидкий|0"} + Defaults(9));
    QCOMPARE(w.saved(3), QStringList{"Швидкий|0"} + Defaults(9));
}

QTEST_MAIN(TestResultsWindow)
#include "test_results_window.moc"
