// The score clock, the layout and insert indicators, the Insert key and the copy guard.
#include "WindowFixture.h"

#include "RealServices.h"
#include "Shape.h"

#include <QClipboard>
#include <QContextMenuEvent>
#include <QMenu>

using platform::UtcTime;

namespace {
// The correct line first, the faulty one second. They differ by one letter, so Enter on the
// untouched second line is refused and the run goes on while a test looks at the clocks.
const QStringList Pair = {QStringLiteral("Сонце сідає"), QStringLiteral("Сонце сдає")};
}

// Most tests call Timer1Timer or Timer2Timer themselves after setting the fake time or language,
// so a result depends on the values given and not on how long the test takes. Timer1 refreshes the
// layout code and the insert lamp; Timer2 works out the score and empties the clipboard. Only
// clocksTickByThemselves leaves both to the event loop.
class TestClocks : public QObject {
    Q_OBJECT
private slots:
    void score_data();
    void score();
    void clocksTickByThemselves();
    void layoutCode();
    void insertKey_data();
    void insertKey();
    void startSetsInsertModeAgain();
    void clipboardEmptiedEveryTick();
    void contextMenuOffersNothing();
    void noPasteByMouse();
};

// Each score is the seconds between start and tick, plus the keys typed, plus 1; a refused Enter
// adds 51 more.
void TestClocks::score_data() {
    QTest::addColumn<QTime>("start");
    QTest::addColumn<QTime>("tick");
    QTest::addColumn<int>("typed");
    QTest::addColumn<int>("rejectedEnters");
    QTest::addColumn<int>("score");
    QTest::newRow("same second") << QTime(10, 0, 0, 0) << QTime(10, 0, 0, 400) << 0 << 0 << 1;
    // Only 1 ms passes, but the second changes from 0 to 1, so the score is 1 + 1 = 2.
    QTest::newRow("whole seconds, not durations")
        << QTime(10, 0, 0, 999) << QTime(10, 0, 1, 0) << 0 << 0 << 2;
    // 10 seconds + 5 keys + 1 = 16.
    QTest::newRow("keys and seconds") << QTime(9, 15, 30) << QTime(9, 15, 40) << 5 << 0 << 16;
    // 1 second + 2 keys + 1 = 4, and the refused Enter brings it to 55.
    QTest::newRow("rejected Enter") << QTime(9, 15, 30) << QTime(9, 15, 31) << 2 << 1 << 55;
    QTest::newRow("across the hour") << QTime(10, 59, 59) << QTime(11, 0, 0) << 0 << 0 << 2;
    // The time of day goes backwards here, yet it counts as 5 seconds: 5 + 3 keys + 1 = 9.
    QTest::newRow("across midnight") << QTime(23, 59, 58) << QTime(0, 0, 3) << 3 << 0 << 9;
    QTest::newRow("almost a day") << QTime(0, 0, 1) << QTime(23, 59, 59) << 0 << 0 << 86399;
}

void TestClocks::score() {
    QFETCH(QTime, start);
    QFETCH(QTime, tick);
    QFETCH(int, typed);
    QFETCH(int, rejectedEnters);
    QFETCH(int, score);
    WindowFixture w;
    w.task(1, Pair);
    // Set before the start, because the run takes its starting time from this clock.
    w.fakes.now = {start.hour(), start.minute(), start.second(), start.msec()};
    w.start();
    w.type(QString(typed, QLatin1Char('x')));
    for (int i = 0; i < rejectedEnters; ++i)
        w.key(Qt::Key_Return);
    w.fakes.now = {tick.hour(), tick.minute(), tick.second(), tick.msec()};
    w.form->Timer2Timer();
    QCOMPARE(w.shown("StaticText2"), QString::number(score));
    QCOMPARE(w.state().CurRes.Score, score);
}

void TestClocks::clocksTickByThemselves() {
    WindowFixture w;
    w.task(1, Pair);
    w.fakes.language = platform::language::Ukrainian;
    w.start();
    QCOMPARE(w.timer("Timer1")->interval(), 200);
    QCOMPARE(w.timer("Timer2")->interval(), 500);
    // The labels change only when a timer fires, so these checks keep the event loop running until
    // they do.
    QTRY_COMPARE(w.shown("StaticText1"), QStringLiteral("Uk"));
    QTRY_COMPARE(w.shown("StaticText2"), QStringLiteral("1"));
    QVERIFY(w.fakes.clipboardEmptied > 0);
}

void TestClocks::layoutCode() {
    WindowFixture w;
    w.task(1, Pair);
    w.start();
    // The steps share one window, so their order matters: a code other than the three known ones
    // leaves the label as it was. It is empty after 0x0407, and stays "Uk" through 0x0809 and 0.
    const struct {
        std::uint16_t language;
        const char *shown;
    } steps[] = {{0x0407, ""},   {0x0409, "En"}, {0x0419, "Ru"}, {0x0422, "Uk"},
                 {0x0809, "Uk"}, {0, "Uk"},      {0x0409, "En"}};
    for (const auto &step : steps) {
        w.fakes.language = step.language;
        w.form->Timer1Timer();
        QCOMPARE(w.shown("StaticText1"), QString::fromLatin1(step.shown));
    }
}

void TestClocks::insertKey_data() {
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<bool>("toggles");
    QTest::newRow("alone") << 0 << true;
    QTest::newRow("keypad") << int(Qt::KeypadModifier) << true;
    QTest::newRow("shift") << int(Qt::ShiftModifier) << false;
    QTest::newRow("ctrl") << int(Qt::ControlModifier) << false;
    QTest::newRow("alt") << int(Qt::AltModifier) << false;
}

void TestClocks::insertKey() {
    QFETCH(int, modifiers);
    QFETCH(bool, toggles);
    WindowFixture w;
    w.task(1, Pair);
    w.start();
    auto *lamp = w.get<controls::Shape>("spInsert");
    // The lamp takes its colour on a Timer1 tick, not on the key press, hence a tick before each
    // look at it.
    w.form->Timer1Timer();
    QCOMPARE(lamp->brushColor(), QColor(0, 128, 0));
    w.key(Qt::Key_Insert, Qt::KeyboardModifiers(modifiers));
    // A run starts in insert mode, so one press that counts turns it off, and one with Shift, Ctrl
    // or Alt leaves it on.
    QCOMPARE(w.state().InsertMode, !toggles);
    w.form->Timer1Timer();
    QCOMPARE(lamp->brushColor(), toggles ? QColor(Qt::white) : QColor(0, 128, 0));
    // Insert is not a scored key, whether it toggles the mode or not.
    QCOMPARE(w.state().KeyCount, 0);
    if (toggles) {
        w.key(Qt::Key_Insert);
        QVERIFY(w.state().InsertMode);
    }
}

void TestClocks::startSetsInsertModeAgain() {
    WindowFixture w;
    w.task(1, {QStringLiteral("a"), QStringLiteral("b")});
    // A score too high for the table, and no Timer2 tick to replace it, so the run ends without
    // asking for a name.
    w.state().CurRes.Score = 100000;
    w.start();
    w.key(Qt::Key_Insert);
    QVERIFY(!w.state().InsertMode);
    // Makes the only pair right, so the next Enter ends the run.
    w.edit2()->setText(QStringLiteral("a"));
    w.key(Qt::Key_Return);
    QVERIFY(!w.state().Running);
    w.click("ButNext");
    w.start();
    QVERIFY(w.state().InsertMode);
}

void TestClocks::clipboardEmptiedEveryTick() {
    WindowFixture w;
    w.task(1, Pair);
    w.start();
    for (int i = 1; i <= 3; ++i) {
        w.form->Timer2Timer();
        // An exact count: nothing in this loop lets the window's own timer fire and add to it.
        QCOMPARE(w.fakes.clipboardEmptied, i);
    }
    // The real service leaves an empty text in place of what was copied.
    platform::services().emptyClipboard = platform::realServices().emptyClipboard;
    QGuiApplication::clipboard()->setText(QStringLiteral("Сонце сідає"));
    w.form->Timer2Timer();
    QCOMPARE(QGuiApplication::clipboard()->text(), QString());
}

void TestClocks::contextMenuOffersNothing() {
    WindowFixture w;
    w.task(1, Pair);
    w.start();
    auto *menu = w.get<QMenu>("PopupMenu");
    QCOMPARE(menu->actions().size(), 1);
    QCOMPARE(menu->actions().front()->text(), QStringLiteral("Не обманюй!"));
    for (controls::KeyEdit *edit : {w.edit1(), w.edit2()}) {
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5),
                                edit->mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(edit, &event);
        QTRY_VERIFY(menu->isVisible());
        QCOMPARE(QApplication::activePopupWidget(), menu);
        menu->actions().front()->trigger();
        // Triggering the action from code does not close the menu; left open, it would satisfy the
        // visibility check for the second line at once.
        menu->hide();
    }
    QCOMPARE(w.edit1()->text(), Pair[0]);
    QCOMPARE(w.edit2()->text(), Pair[1]);
    QCOMPARE(w.state().KeyCount, 0);
}

void TestClocks::noPasteByMouse() {
    WindowFixture w;
    w.task(1, Pair);
    w.start();
    for (controls::KeyEdit *edit : {w.edit1(), w.edit2()})
        QVERIFY(!edit->acceptDrops());
    // Where the platform has a mouse selection, a middle click pastes from it and not from the
    // clipboard. Both are filled, so a paste from either would show.
    QGuiApplication::clipboard()->setText(QStringLiteral("вставка"), QClipboard::Selection);
    QGuiApplication::clipboard()->setText(QStringLiteral("вставка"));
    QTest::mouseClick(w.edit2(), Qt::MiddleButton, Qt::NoModifier, QPoint(5, 5));
    QCOMPARE(w.edit2()->text(), Pair[1]);
    // The keyboard's own paste still works, as in any edit line.
    w.key(Qt::Key_V, Qt::ControlModifier);
    // The text lands at the front, where the caret is. A Timer2 tick before Ctrl+V would have
    // emptied the clipboard and left nothing to paste.
    QCOMPARE(w.edit2()->text(), QStringLiteral("вставка") + Pair[1]);
    // The paste counts as one key, however many letters it brings in.
    QCOMPARE(w.state().KeyCount, 1);
}

QTEST_MAIN(TestClocks)
#include "test_clocks.moc"
