// Whole runs that end in the results table: recording, the name dialog, the file and the grid.
#include "WindowFixture.h"

#include "name.h"

#include <QDir>

namespace {

const QStringList ThreePairs = {
    QStringLiteral("Тиха вода"), QStringLiteral("Тиха вводa"), QStringLiteral("греблю рве"),
    QStringLiteral("греблю ре"), QStringLiteral("кінець"),     QStringLiteral("кiнець"),
};

// Ten entries of the same score, written as the program writes them.
QByteArray TableOf(std::int32_t score) {
    std::vector<QByteArray> lines;
    for (int i = 1; i <= 10; ++i) {
        lines.push_back(toCp1251Line(QStringLiteral("Гравець %1").arg(i)));
        lines.push_back(QByteArray::number(score));
    }
    return joinLines(lines);
}

} // namespace

class TestResultsWindow : public QObject {
    Q_OBJECT
private slots:
    void init() { UserName.clear(); }
    void qualifyingRunIsRecorded();
    void scoreEqualToWorstIsNotRecorded();
    void weakerRunWithDefaultTable();
    void choosingAgainReloadsTheFile();
    void failingSaveStillEndsTheRun();
    void runEndedBeforeFirstTickKeepsOldScore();

private:
    // Does the three pairs, one rejected Enter on the way; the last tick falls at `seconds`.
    static void RunThreePairs(WindowFixture &w, int seconds);
};

void TestResultsWindow::RunThreePairs(WindowFixture &w, int seconds) {
    w.task(1, ThreePairs);
    w.fakes.now = {8, 0, 0, 0};
    w.start();
    w.key(Qt::Key_Return); // rejected: 51
    for (int pair = 0; pair < 3; ++pair) {
        w.edit2()->setText(w.edit1()->text());
        if (pair == 2) {
            w.fakes.now = {8, 0, seconds, 0};
            w.form->Timer2Timer(); // the last tick: the final Enter comes after it
        }
        w.key(Qt::Key_Return);
    }
}

void TestResultsWindow::qualifyingRunIsRecorded() {
    WindowFixture w;
    w.click("But1st");
    QCOMPARE(w.grid()->item(0, 0)->text(), QStringLiteral("Ніякий"));
    QCOMPARE(w.grid()->item(9, 1)->text(), QStringLiteral("99999"));
    w.answerNameDialog(QStringLiteral("Оксана Ґудзь"));
    RunThreePairs(w, 20);
    const int score =
        20 + 1 + 51 + 2; // seconds + 1 + (penalty, Enter) + two Enters before the tick
    QCOMPARE(w.state().CurRes.Score, score);
    QCOMPARE(UserName, QStringLiteral("Оксана Ґудзь"));
    QCOMPARE(w.grid()->item(0, 0)->text(), QStringLiteral("Оксана Ґудзь"));
    QCOMPARE(w.grid()->item(0, 1)->text(), QString::number(score));
    QCOMPARE(w.grid()->item(1, 0)->text(), QStringLiteral("Ніякий"));
    QVERIFY(w.fakes.boxes.empty());
    const QByteArray file = w.dir.read(QStringLiteral("res1.dat"));
    QVERIFY(file.startsWith(toCp1251Line(QStringLiteral("Оксана Ґудзь")) + "\r\n" +
                            QByteArray::number(score) + "\r\n"));
    QCOMPARE(Lines(file).size(), 20);
    QVERIFY(!w.state().Running);
    QCOMPARE(w.form->focusWidget(), w.get("ButNext")); // the window's active control
}

void TestResultsWindow::scoreEqualToWorstIsNotRecorded() {
    WindowFixture w;
    const int score = 30 + 1 + 51 + 2;
    w.dir.write(QStringLiteral("res1.dat"), TableOf(score));
    w.click("But1st");
    RunThreePairs(w, 30);
    QCOMPARE(w.state().CurRes.Score, score);
    QCOMPARE(w.fakes.boxes.size(), size_t(1));
    QCOMPARE(w.fakes.boxes[0].text, QStringLiteral("Багацько буде!"));
    QCOMPARE(w.fakes.boxes[0].caption, QString());
    QCOMPARE(w.fakes.boxes[0].icon, platform::MessageIcon::Warning);
    QCOMPARE(w.dir.read(QStringLiteral("res1.dat")), TableOf(score));
    QCOMPARE(w.grid()->item(9, 0)->text(), QStringLiteral("Гравець 10"));
}

void TestResultsWindow::weakerRunWithDefaultTable() {
    WindowFixture w;
    w.task(2, {QStringLiteral("a"), QStringLiteral("b")});
    w.click("But2nd");
    w.fakes.now = {0, 0, 0, 0};
    w.click("ButStart");
    w.state().KeyCount = 99998; // a tick at the same second gives 99999: not below the worst
    w.form->Timer2Timer();
    w.edit2()->setText(QStringLiteral("a"));
    w.key(Qt::Key_Return);
    QCOMPARE(w.fakes.boxes.size(), size_t(1));
    QCOMPARE(w.fakes.boxes[0].text, QStringLiteral("Багацько буде!"));
    QVERIFY(!w.dir.exists(QStringLiteral("res2.dat")));
    QCOMPARE(w.grid()->item(0, 1)->text(), QStringLiteral("99999"));
}

void TestResultsWindow::choosingAgainReloadsTheFile() {
    WindowFixture w;
    w.click("But1st");
    w.answerNameDialog(QStringLiteral("Іван"));
    RunThreePairs(w, 5);
    w.click("ButNext");
    QVERIFY(w.grid()->item(0, 0)->text().isEmpty());
    // The file, not memory, is what the next choice shows.
    QByteArray file = w.dir.read(QStringLiteral("res1.dat"));
    file.replace(toCp1251Line(QStringLiteral("Іван")), toCp1251Line(QStringLiteral("Петро")));
    w.dir.write(QStringLiteral("res1.dat"), file);
    w.click("But1st");
    QCOMPARE(w.grid()->item(0, 0)->text(), QStringLiteral("Петро"));
    QCOMPARE(w.grid()->item(0, 1)->text(), QString::number(5 + 1 + 51 + 2));
}

void TestResultsWindow::failingSaveStillEndsTheRun() {
    WindowFixture w;
    QVERIFY(QDir(w.dir.path()).mkdir(QStringLiteral("res1.dat"))); // cannot be replaced by a file
    w.click("But1st");
    w.answerNameDialog(QStringLiteral("Марта"));
    RunThreePairs(w, 10);
    QCOMPARE(w.fakes.boxes.size(), size_t(1));
    QCOMPARE(w.fakes.boxes[0].icon, platform::MessageIcon::Error);
    QCOMPARE(w.fakes.boxes[0].caption, QStringLiteral("test_results_window"));
    QVERIFY(!w.fakes.boxes[0].text.isEmpty());
    // The Finished state, with the table in memory shown and nothing left to play on closing.
    QVERIFY(!w.state().Running);
    QVERIFY(!w.visible("Edit1") && !w.visible("Edit2"));
    QCOMPARE(w.form->focusWidget(), w.get("ButNext")); // the window's active control
    QCOMPARE(w.grid()->item(0, 0)->text(), QStringLiteral("Марта"));
    w.form->close();
    QCOMPARE(w.fakes.sounds.size(), size_t(1)); // only the finish clip
}

void TestResultsWindow::runEndedBeforeFirstTickKeepsOldScore() {
    WindowFixture w; // a fresh process state: the score left from before is 0
    w.task(3, {QStringLiteral("a"), QStringLiteral("a")});
    w.click("But3rd");
    w.answerNameDialog(QStringLiteral("Швидкий"));
    w.click("ButStart");
    w.type(QStringLiteral("x")); // the lines agree: the run ends before the clock ever ticked
    QVERIFY(!w.state().Running);
    QCOMPARE(w.grid()->item(0, 0)->text(), QStringLiteral("Швидкий"));
    QCOMPARE(w.grid()->item(0, 1)->text(), QStringLiteral("0"));
    QVERIFY(w.dir.read(QStringLiteral("res3.dat")).contains("\r\n0\r\n"));
}

QTEST_MAIN(TestResultsWindow)
#include "test_results_window.moc"
