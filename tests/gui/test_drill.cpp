// The drill in the real main window: screen states, key counting, the Enter check, advancing,
// the progress gauge, the end of a run, a missing task file and closing mid-run.
#include "WindowFixture.h"

#include <QScreen>

using platform::SoundClip;

// Drives the real main window with button clicks and key presses, and compares what it shows,
// counts and plays with fixed expectations. A test writes a task of alternating correct and faulty
// lines, starts a run, then edits the faulty line in edit2 until it equals the correct one in
// edit1. The window compares the two when a key is pressed, before that key changes the text: an
// equal line brings up the next pair, and a plain Enter on an unequal one is rejected at a price.
// A task has to be written before the start that reads it.
Q_DECLARE_METATYPE(Screen)

namespace {
// Even entries are the correct lines and odd ones their faulty versions. The correct ones hold 11,
// 12 and 4 characters, so the gauge runs to 27; changing a text shifts the gauge figures and caret
// positions checked below.
const QStringList ThreePairs = {
    QStringLiteral("Добрий день"), QStringLiteral("Добрий деень"), QStringLiteral("Київ — місто"),
    QStringLiteral("Київ — мсто"), QStringLiteral("Ґава"),         QStringLiteral("Гава"),
};

// Clicks the named buttons in turn; "finish" does the run to its end. Every kind has a task.
void Drive(WindowFixture &w, const QStringList &steps) {
    for (int kind = 1; kind <= 4; ++kind)
        w.task(kind, ThreePairs);
    w.state().CurRes.Score = 100000; // not good enough for the table: no name is asked
    for (const QString &step : steps) {
        if (step == QStringLiteral("finish"))
            QCOMPARE(w.finish(), 3);
        else
            w.click(qPrintable(step));
    }
}
} // namespace

// Qt Test runs each slot as a test, once per row where a matching _data slot exists. Nothing is
// kept in the class: every test builds its own WindowFixture, so the order of tests does not
// matter.
class TestDrill : public QObject {
    Q_OBJECT
private slots:
    void screens_data();
    void screens();
    void menuStateAtCreation();
    void chooseAndBackToMenu();
    void startShowsFirstPair();
    void longLinesShownWhole();
    void keysCounted_data();
    void keysCounted();
    void autoRepeatCountsEachKey();
    void inputMethodCommitCountsEachCharacter();
    void rejectedEnter_data();
    void rejectedEnter();
    void acceptedLineAdvances();
    void lineMadeEqualIsAcceptedAtNextKey();
    void sameFaultyTextKeepsCaret();
    void wholeRunEndsFinished();
    void missingTaskFile();
    void closing_data();
    void closing();
    void menuAfterRunClearsLines();
    void tabOrderAndNoSelectAll();
    void overwriteTyping_data();
    void overwriteTyping();
};

// Each row is a path of clicks from a new window and the screen it must end on. ButNext leads back
// to Menu both from Chosen and from Finished, and the last row proves that a finished run leaves
// nothing that stops a second one of another kind.
void TestDrill::screens_data() {
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<Screen>("screen");
    QTest::newRow("created") << QStringList() << Screen::Menu;
    QTest::newRow("chosen") << QStringList{"But3rd"} << Screen::Chosen;
    QTest::newRow("chosen, then Menu") << QStringList{"But3rd", "ButNext"} << Screen::Menu;
    QTest::newRow("started") << QStringList{"But2nd", "ButStart"} << Screen::Running;
    QTest::newRow("finished") << QStringList{"But4th", "ButStart", "finish"} << Screen::Finished;
    QTest::newRow("finished, then Menu")
        << QStringList{"But1st", "ButStart", "finish", "ButNext"} << Screen::Menu;
    QTest::newRow("second run") << QStringList{"But1st",  "ButStart", "finish",
                                               "ButNext", "But2nd",   "ButStart"}
                                << Screen::Running;
}

void TestDrill::screens() {
    QFETCH(QStringList, steps);
    QFETCH(Screen, screen);
    WindowFixture w;
    Drive(w, steps);
    // differencesFrom() gives an empty string when the window matches the screen, so a failure
    // prints what differs rather than a bare false.
    QCOMPARE(w.differencesFrom(screen), QString());
}

void TestDrill::menuStateAtCreation() {
    WindowFixture w;
    QCOMPARE(w.form->windowTitle(), QStringLiteral("Тренажер редагування тексту LORVIN v1.00c"));
    QCOMPARE(w.form->width(), 653);
    QVERIFY(w.form->height() >= 308);
    const QPoint offset =
        w.form->geometry().center() - w.form->screen()->availableGeometry().center();
    // QRect::center() rounds to whole pixels, so a centred window may be off by one when its size
    // and the screen's differ in parity. A total of one pixel over both axes is let through.
    QVERIFY2(offset.manhattanLength() <= 1, "not centred on the screen");
    QCOMPARE(w.grid()->horizontalHeaderItem(0)->text(), QStringLiteral("Ім'я"));
    QCOMPARE(w.grid()->horizontalHeaderItem(1)->text(), QStringLiteral("рез."));
    for (int row = 0; row < 10; ++row)
        QVERIFY(w.grid()->item(row, 0)->text().isEmpty() &&
                w.grid()->item(row, 1)->text().isEmpty());
    // Header and all ten rows fit in the grid, and the grid in the window.
    QVERIFY(w.grid()->viewport()->height() >= 10 * 18);
    QVERIFY(w.grid()->geometry().bottom() < w.form->height());
    QVERIFY(!w.timer("Timer1")->isActive() && !w.timer("Timer2")->isActive());
    QCOMPARE(w.shown("spEnter"), QStringLiteral("Натисніть Enter після\nзакінчення редагування"));
}

void TestDrill::chooseAndBackToMenu() {
    WindowFixture w;
    w.click("But3rd");
    QCOMPARE(w.state().TaskNo, 3);
    // No results file was written for kind 3, so choosing it fills the table with the ten default
    // rows.
    QCOMPARE(w.gridRows(), Defaults(10));
    w.click("ButNext");
    // A row reads as name, bar, score, so a lone bar is an empty row: going back to the menu must
    // wipe the names and scores but keep the header.
    QCOMPARE(w.gridRows(), QStringList(10, QStringLiteral("|")));
    QCOMPARE(w.grid()->horizontalHeaderItem(0)->text(), QStringLiteral("Ім'я"));
}

void TestDrill::startShowsFirstPair() {
    WindowFixture w;
    w.task(2, ThreePairs);
    // The clock is set before the start because StartTime is taken from it then. The last field,
    // 999, must not round the second up from 15 to 16.
    w.fakes.now = {12, 30, 15, 999};
    w.start(2);
    QVERIFY(w.state().Running);
    QVERIFY(w.state().InsertMode);
    QCOMPARE(w.state().KeyCount, 0);
    QCOMPARE(w.state().StartTime.second, 15);
    QCOMPARE(w.edit1()->text(), ThreePairs[0]);
    QVERIFY(w.edit1()->isReadOnly());
    QCOMPARE(w.edit2()->text(), ThreePairs[1]);
    QVERIFY(!w.edit2()->isReadOnly());
    QCOMPARE(w.edit2()->cursorPosition(), 0);
    QVERIFY(!w.edit2()->hasSelectedText());
    QVERIFY(w.shown("StaticText1").isEmpty() && w.shown("StaticText2").isEmpty());
    QVERIFY(w.timer("Timer1")->isActive() && w.timer("Timer2")->isActive());
    // The gauge's range is the total length of the correct lines, 11 + 12 + 4 = 27, and not the
    // number of pairs.
    QCOMPARE(w.gauge()->maxValue(), 11 + 12 + 4);
    QCOMPARE(w.gauge()->progress(), 0);
    QCOMPARE(w.gauge()->text(), QStringLiteral("0%"));
}

void TestDrill::longLinesShownWhole() {
    WindowFixture w;
    // A line keeps its first 32767 characters.
    const QString line(32767, QChar(0x0416));
    // The correct line is three characters over the limit and must lose just those. The faulty one
    // is one character short of it, so the single letter typed at its end shows that the edit
    // field itself also takes the full 32767.
    w.task(1, {line + QStringLiteral("ЖЖЖ"), line.left(32766)});
    w.start();
    QCOMPARE(w.edit1()->text().size(), 32767);
    QCOMPARE(w.edit1()->text(), line);
    w.edit2()->end(false);
    w.type(QStringLiteral("Ж"));
    QCOMPARE(w.edit2()->text(), line);
}

// The rows follow one pattern: a press that yields a character counts, control characters such as
// those of backspace, escape and ctrl+[ included. Caret movement, delete, insert, function keys,
// Alt combinations and Tab cost nothing. Ctrl+Enter counts as 1, without the 50 extra of a
// rejected plain Enter.
void TestDrill::keysCounted_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<int>("counted");
    QTest::newRow("letter") << int(Qt::Key_A) << 0 << 1;
    QTest::newRow("shifted letter") << int(Qt::Key_A) << int(Qt::ShiftModifier) << 1;
    QTest::newRow("space") << int(Qt::Key_Space) << 0 << 1;
    QTest::newRow("digit") << int(Qt::Key_5) << 0 << 1;
    QTest::newRow("backspace") << int(Qt::Key_Backspace) << 0 << 1;
    QTest::newRow("escape") << int(Qt::Key_Escape) << 0 << 1;
    QTest::newRow("ctrl+c") << int(Qt::Key_C) << int(Qt::ControlModifier) << 1;
    QTest::newRow("ctrl+v") << int(Qt::Key_V) << int(Qt::ControlModifier) << 1;
    QTest::newRow("ctrl+z") << int(Qt::Key_Z) << int(Qt::ControlModifier) << 1;
    QTest::newRow("ctrl+[") << int(Qt::Key_BracketLeft) << int(Qt::ControlModifier) << 1;
    QTest::newRow("ctrl+enter") << int(Qt::Key_Return) << int(Qt::ControlModifier) << 1;
    QTest::newRow("ctrl+1") << int(Qt::Key_1) << int(Qt::ControlModifier) << 0;
    QTest::newRow("left") << int(Qt::Key_Left) << 0 << 0;
    QTest::newRow("right") << int(Qt::Key_Right) << 0 << 0;
    QTest::newRow("home") << int(Qt::Key_Home) << 0 << 0;
    QTest::newRow("end") << int(Qt::Key_End) << 0 << 0;
    QTest::newRow("delete") << int(Qt::Key_Delete) << 0 << 0;
    QTest::newRow("insert") << int(Qt::Key_Insert) << 0 << 0;
    QTest::newRow("f1") << int(Qt::Key_F1) << 0 << 0;
    QTest::newRow("shift") << int(Qt::Key_Shift) << 0 << 0;
    QTest::newRow("alt+a") << int(Qt::Key_A) << int(Qt::AltModifier) << 0;
    QTest::newRow("tab") << int(Qt::Key_Tab) << 0 << 0;
    QTest::newRow("shift+tab") << int(Qt::Key_Backtab) << int(Qt::ShiftModifier) << 0;
}

void TestDrill::keysCounted() {
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(int, counted);
    WindowFixture w;
    w.task(1, {QStringLiteral("abcd"), QStringLiteral("abxd")});
    w.start();
    // The caret stands between "ab" and "xd", so left, right, backspace and delete all have
    // something to act on. The line differs from "abcd" when the key is checked, so no row moves
    // on to another pair.
    w.edit2()->setCursorPosition(2);
    w.key(Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QCOMPARE(w.state().KeyCount, counted);
    QCOMPARE(w.fakes.beeps, 0);
    QVERIFY(w.state().Running);
}

void TestDrill::autoRepeatCountsEachKey() {
    WindowFixture w;
    w.task(1, {QStringLiteral("abcd"), QStringLiteral("abxd")});
    w.start();
    for (int i = 0; i < 5; ++i) {
        // The event is built by hand to set the auto-repeat flag: the first press is an ordinary
        // one and the four after it are repeats. All five must count and insert, as "qqqqq" before
        // "abxd" shows.
        QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Q, Qt::NoModifier, QStringLiteral("q"), i > 0);
        QApplication::sendEvent(w.edit2(), &repeat);
    }
    QCOMPARE(w.state().KeyCount, 5);
    QCOMPARE(w.edit2()->text(), QStringLiteral("qqqqqabxd"));
}

void TestDrill::inputMethodCommitCountsEachCharacter() {
    WindowFixture w;
    w.task(1, {QStringLiteral("abcd"), QStringLiteral("abxd")});
    w.start();
    // Text from an input method arrives as one event without key presses. It is charged by length,
    // so a commit of three characters adds 3 and not 1.
    QInputMethodEvent commit;
    commit.setCommitString(QStringLiteral("ґєї"));
    QApplication::sendEvent(w.edit2(), &commit);
    QCOMPARE(w.state().KeyCount, 3);
    QCOMPARE(w.edit2()->text(), QStringLiteral("ґєїabxd"));
}

// The caret column is the index of the first difference. "Привіт" and "Прибіт" share three
// letters, so it is 3; where one line is the beginning of the other, it is the length of the
// shorter one, as with "При" and "Привіт", also 3.
void TestDrill::rejectedEnter_data() {
    QTest::addColumn<QString>("correct");
    QTest::addColumn<QString>("faulty");
    QTest::addColumn<int>("caret");
    QTest::newRow("wrong letter") << QStringLiteral("Привіт") << QStringLiteral("Прибіт") << 3;
    QTest::newRow("first letter") << QStringLiteral("кіт") << QStringLiteral("Кіт") << 0;
    QTest::newRow("cut short") << QStringLiteral("Привіт") << QStringLiteral("При") << 3;
    QTest::newRow("too long") << QStringLiteral("При") << QStringLiteral("Привіт") << 3;
    QTest::newRow("case differs") << QStringLiteral("abc") << QStringLiteral("abC") << 2;
    QTest::newRow("blank at end") << QStringLiteral("abc") << QStringLiteral("abc ") << 3;
}

void TestDrill::rejectedEnter() {
    QFETCH(QString, correct);
    QFETCH(QString, faulty);
    QFETCH(int, caret);
    WindowFixture w;
    w.task(1, {correct, faulty, QStringLiteral("next"), QStringLiteral("nxt")});
    w.start();
    // A selection is made first so that the test can tell that the rejection drops it and moves
    // the caret, rather than finding both already in place.
    w.edit2()->setSelection(1, 2);
    w.key(Qt::Key_Return);
    // The Enter counts as one key and its rejection adds 50, so 1 + 50 = 51.
    QCOMPARE(w.state().KeyCount, 51);
    QCOMPARE(w.fakes.beeps, 1);
    QCOMPARE(w.edit2()->cursorPosition(), caret);
    QVERIFY(!w.edit2()->hasSelectedText());
    QCOMPARE(w.edit2()->text(), faulty);
    QCOMPARE(w.edit1()->text(), correct);
}

void TestDrill::acceptedLineAdvances() {
    WindowFixture w;
    w.task(1, ThreePairs);
    w.start();
    // Position 10 is just after the second "е" of "деень", the letter that backspace has to
    // remove.
    w.edit2()->setCursorPosition(10);
    w.key(Qt::Key_Backspace); // "Добрий деень" -> "Добрий день"
    QCOMPARE(w.edit2()->text(), ThreePairs[0]);
    // The backspace made the lines equal but was itself checked against the old text, so the first
    // pair is still shown. The Enter after it moves on.
    QCOMPARE(w.edit1()->text(), ThreePairs[0]);
    w.key(Qt::Key_Return);
    QCOMPARE(w.state().KeyCount, 2);
    QCOMPARE(w.fakes.beeps, 0);
    QCOMPARE(w.edit1()->text(), ThreePairs[2]);
    QCOMPARE(w.edit2()->text(), ThreePairs[3]);
    QCOMPARE(w.edit2()->cursorPosition(), 0);
    // Progress grows by the length of the accepted correct line, not by keys pressed: 11 for the
    // first pair, and 11 + 12 = 23 after the second.
    QCOMPARE(w.gauge()->progress(), 11);
    QCOMPARE(w.gauge()->text(), QStringLiteral("40%")); // 11 * 100 / 27

    // Any character key moves on too, and lands at the start of the new line.
    w.edit2()->setText(ThreePairs[2]);
    // The letter does two things in order: it accepts the corrected line, then goes into the newly
    // loaded faulty line, whose caret is at 0. Were it inserted first, the second line would no
    // longer match.
    w.type(QStringLiteral("ж"));
    QCOMPARE(w.edit1()->text(), ThreePairs[4]);
    QCOMPARE(w.edit2()->text(), QStringLiteral("ж") + ThreePairs[5]);
    QCOMPARE(w.gauge()->progress(), 23);
}

void TestDrill::lineMadeEqualIsAcceptedAtNextKey() {
    WindowFixture w;
    w.task(1,
           {QStringLiteral("ab"), QStringLiteral("a"), QStringLiteral("cd"), QStringLiteral("c")});
    w.start();
    w.edit2()->setCursorPosition(1);
    w.type(QStringLiteral("b")); // the line now agrees, but the key was checked before it
    QCOMPARE(w.edit1()->text(), QStringLiteral("ab"));
    QCOMPARE(w.edit2()->text(), QStringLiteral("ab"));
    w.key(Qt::Key_Return);
    QCOMPARE(w.edit1()->text(), QStringLiteral("cd"));
    // The letter and the Enter count 1 each. A total of 52 would mean that the Enter had been
    // compared with the text from before the letter.
    QCOMPARE(w.state().KeyCount, 2);
}

// The shown line is set to "ab", which is correct for the first pair and is also the faulty line
// of the second. Escape counts as a character key, so it moves on without altering the text.
void TestDrill::sameFaultyTextKeepsCaret() {
    WindowFixture w;
    w.task(1, {QStringLiteral("ab"), QStringLiteral("ax"), QStringLiteral("abc"),
               QStringLiteral("ab")});
    w.start();
    w.edit2()->setText(QStringLiteral("ab"));
    w.edit2()->setSelection(1, 1);
    // The next pair's faulty line is the text already shown: caret and selection stay.
    w.key(Qt::Key_Escape);
    QCOMPARE(w.edit1()->text(), QStringLiteral("abc"));
    QCOMPARE(w.edit2()->text(), QStringLiteral("ab"));
    QCOMPARE(w.edit2()->selectionStart(), 1);
    QCOMPARE(w.edit2()->selectedText(), QStringLiteral("b"));
}

void TestDrill::wholeRunEndsFinished() {
    WindowFixture w;
    w.task(1, ThreePairs);
    w.state().CurRes.Score = 100000; // not good enough for the table: no name is asked
    w.start();
    // Each of the three pairs is accepted at one key press, so KeyCount below is 3 with no penalty
    // in it.
    QCOMPARE(w.finish(), 3);
    QVERIFY(!w.state().Running);
    QCOMPARE(w.state().KeyCount, 3);
    QCOMPARE(w.fakes.sounds.size(), size_t(1));
    QCOMPARE(w.fakes.sounds[0].first, SoundClip::Finish);
    // The false says that the clip is not waited for, unlike the one played on closing mid-run.
    QCOMPARE(w.fakes.sounds[0].second, false);
    QVERIFY(!w.timer("Timer1")->isActive() && !w.timer("Timer2")->isActive());
    QCOMPARE(w.gauge()->progress(), w.gauge()->maxValue());
    QCOMPARE(w.gauge()->text(), QStringLiteral("100%"));
    // The score's caption reaches under Menu, which still takes a click anywhere on it.
    QWidget *menu = w.get("ButNext");
    for (const QPoint &at : {menu->rect().center(), QPoint(2, menu->height() / 2)})
        QCOMPARE(w.form->childAt(menu->mapTo(w.form.get(), at)), menu);
    // The layout code and the score lie over the run panel and are drawn above it.
    for (const char *display : {"StaticText1", "StaticText2"})
        QCOMPARE(w.form->childAt(w.get(display)->geometry().center()), w.get(display));
    QCOMPARE(w.fakes.boxes.size(), size_t(1));
    QCOMPARE(w.fakes.boxes[0].text, QStringLiteral("Багацько буде!"));
}

void TestDrill::missingTaskFile() {
    WindowFixture w;
    // No task was written for kind 3. The fake records exit code 255 instead of ending the
    // process, so the checks after the start can run.
    w.start(3);
    QCOMPARE(w.fakes.boxes.size(), size_t(1));
    QCOMPARE(w.fakes.boxes[0].text, QStringLiteral("Не могу открыть файл задания correct3.txt"));
    QCOMPARE(w.fakes.boxes[0].caption, QStringLiteral("Error!"));
    QCOMPARE(w.fakes.boxes[0].icon, platform::MessageIcon::Error);
    QCOMPARE(w.fakes.exits, std::vector<int>{255});
}

void TestDrill::closing_data() {
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<bool>("playsClip");
    QTest::newRow("menu") << QStringList() << false;
    QTest::newRow("chosen") << QStringList{"But2nd"} << false;
    QTest::newRow("running") << QStringList{"But1st", "ButStart"} << true;
    QTest::newRow("finished") << QStringList{"But1st", "ButStart", "finish"} << false;
}

void TestDrill::closing() {
    QFETCH(QStringList, steps);
    QFETCH(bool, playsClip);
    WindowFixture w;
    Drive(w, steps);
    // A finished run has already played its own clip. Only sounds added after this point belong to
    // the closing, and so the finished row can expect none.
    const size_t before = w.fakes.sounds.size();
    w.form->close();
    QVERIFY(!w.form->isVisible());
    using Played = std::vector<std::pair<SoundClip, bool>>;
    const Played played(w.fakes.sounds.begin() + qsizetype(before), w.fakes.sounds.end());
    // Synchronous: the window closes once the clip has ended.
    const Played expected = playsClip ? Played{{SoundClip::NotFinish, true}} : Played{};
    QCOMPARE(played, expected);
}

void TestDrill::menuAfterRunClearsLines() {
    WindowFixture w;
    Drive(w, {"But1st", "ButStart", "finish", "ButNext"});
    QVERIFY(w.edit1()->text().isEmpty() && w.edit2()->text().isEmpty());
}

// Tab goes from edit2 to edit1, then to the grid and back to edit2. A QLineEdit normally selects
// all its text when Tab brings focus to it, and the next letter would then replace the whole line;
// here the caret must come back to 3 with nothing selected.
void TestDrill::tabOrderAndNoSelectAll() {
    WindowFixture w;
    w.task(1, ThreePairs);
    w.start();
    w.edit2()->setCursorPosition(3);
    w.key(Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), w.edit1());
    QVERIFY(!w.edit1()->hasSelectedText());
    QCOMPARE(w.state().KeyCount, 0);
    QTest::keyClick(w.edit1(), Qt::Key_Tab); // hidden buttons are skipped on the way round
    QCOMPARE(QApplication::focusWidget(), w.grid());
    QTest::keyClick(w.grid(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), w.edit2());
    QVERIFY(!w.edit2()->hasSelectedText());
    QCOMPARE(w.edit2()->cursorPosition(), 3);
    QTest::keyClick(w.edit2(), Qt::Key_Backtab, Qt::ShiftModifier);
    QCOMPARE(QApplication::focusWidget(), w.grid());
    QCOMPARE(w.state().KeyCount, 0);
}

// A key of 0 means that the text column is typed instead. In overwrite mode with the caret at 1,
// "я" replaces "и", and backspace removes that same "и" to the right of the caret; only at the end
// of the line does it remove the letter on the left.
void TestDrill::overwriteTyping_data() {
    QTest::addColumn<int>("caret");
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("result");
    QTest::newRow("replaces next") << 1 << 0 << QStringLiteral("я") << QStringLiteral("Жяття");
    QTest::newRow("appends at end") << 5 << 0 << QStringLiteral("!") << QStringLiteral("Життя!");
    QTest::newRow("backspace removes right")
        << 1 << int(Qt::Key_Backspace) << QString() << QStringLiteral("Жття");
    QTest::newRow("backspace at end removes left")
        << 5 << int(Qt::Key_Backspace) << QString() << QStringLiteral("Житт");
}

void TestDrill::overwriteTyping() {
    QFETCH(int, caret);
    QFETCH(int, key);
    QFETCH(QString, text);
    QFETCH(QString, result);
    WindowFixture w;
    // The correct line ends in a dash that no row produces, so the two lines never agree and the
    // edited text stays on show to be compared.
    w.task(1, {QStringLiteral("Життя-"), QStringLiteral("Життя")});
    w.start();
    // A new run starts in insert mode, so one press of Insert turns overwriting on. It costs no
    // key, which leaves the final count of 1 to the edit itself.
    w.key(Qt::Key_Insert);
    QVERIFY(!w.state().InsertMode);
    QCOMPARE(w.state().KeyCount, 0);
    w.edit2()->setCursorPosition(caret);
    if (key)
        w.key(Qt::Key(key));
    else
        w.type(text);
    QCOMPARE(w.edit2()->text(), result);
    QCOMPARE(w.state().KeyCount, 1);
}

QTEST_MAIN(TestDrill)
#include "test_drill.moc"
