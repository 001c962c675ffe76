// Every change to the edited line is paid for: a key chord either reaches the key handler and
// counts, or leaves the line as it was, but for Delete and the line's own cut and paste keys.
#include "WindowFixture.h"

#include "name.h"

#include <QClipboard>

namespace {

// chord() builds one of these before it sends the key. Typed leaves an "x" that can be undone,
// Undone has taken it back so that it can be redone, and Selected marks "abc", so a chord that
// must do nothing can be tried where its usual action would show.
enum Setup { Plain, Typed, Undone, Selected };

constexpr auto Ctrl = Qt::ControlModifier;
constexpr auto Shift = Qt::ShiftModifier;
constexpr auto Alt = Qt::AltModifier;
constexpr auto Meta = Qt::MetaModifier;
constexpr auto Keypad = Qt::KeypadModifier;
constexpr auto AltGr = Qt::GroupSwitchModifier;
constexpr auto None = Qt::NoModifier;

// Whether the line edit runs with the key bindings of an X11 desktop, where Ctrl+K, Ctrl+U and
// Ctrl+D edit the line and Ctrl+Y redoes nothing.
bool X11Bindings() {
    // Deleting to the end of the line has a standard key on X11 but none on Windows, so this one
    // lookup tells which set of bindings is in force.
    return !QKeySequence::keyBindings(QKeySequence::DeleteEndOfLine).isEmpty();
}

} // namespace

class TestKeyChords : public QObject {
    Q_OBJECT
private slots:
    void chord_data();
    void chord();
    void nameFieldTakesNoAltLetter();
};

void TestKeyChords::chord_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    // The key's text as X11 gives it; a null text is the one QtTest makes up.
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("setup");
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("after");
    // Where the X11 bindings of the line edit give another text; null when the same.
    QTest::addColumn<QString>("afterX11");
    // How much KeyCount must rise: 0 for a chord that is not counted, 1 for a counted one, 51 for
    // an Enter on lines that differ.
    QTest::addColumn<int>("step");
    // A change the edit line makes by its own editing keys, uncounted: Delete, cut and paste.
    QTest::addColumn<bool>("allowed");

    // The line reads "abc def" with the caret after "abc" (after "abcx" once "x" is typed);
    // "XY" is on the clipboard.
    const QString line = QStringLiteral("abc def");
    const QString typed = QStringLiteral("abcx def");
    const QString same;
    // Fills in what a row leaves out: a null `after` becomes `before`, so passing `same` demands
    // an unchanged line. The check is isNull() and not isEmpty(), which still lets a row expect an
    // empty line.
    const auto row = [&](const char *name, int key, Qt::KeyboardModifiers mods, const QString &text,
                         Setup setup, const QString &after, int step, bool allowed = false,
                         const QString &afterX11 = QString()) {
        // Undone has typed the "x" and taken it back, so only Typed starts from the longer line.
        const QString before = setup == Typed ? typed : line;
        QTest::newRow(name) << key << mods << text << int(setup) << before
                            << (after.isNull() ? before : after) << afterX11 << step << allowed;
    };
    const QString b = QStringLiteral("b");
    const QString B = QStringLiteral("B");
    const QString ctrlB = QString(QChar(2));

    row("b", Qt::Key_B, None, b, Plain, QStringLiteral("abcb def"), 1);
    row("Shift+B", Qt::Key_B, Shift, B, Plain, QStringLiteral("abcB def"), 1);
    // Counted though nothing is inserted: a chord that reaches the key handler costs 1 even when
    // the line stays the same.
    row("Ctrl+B", Qt::Key_B, Ctrl, ctrlB, Plain, same, 1);
    row("Ctrl+B, QtTest's text", Qt::Key_B, Ctrl, QString(), Plain, same, 1);
    row("Ctrl+Shift+B", Qt::Key_B, Ctrl | Shift, ctrlB, Plain, same, 1);
    // The text is the same printable letter as in a plain press, so the modifier alone must keep
    // it out of the line and out of the count. Adding Ctrl or Shift makes no difference.
    row("Alt+B", Qt::Key_B, Alt, b, Plain, same, 0);
    row("Alt+Shift+B", Qt::Key_B, Alt | Shift, B, Plain, same, 0);
    row("Ctrl+Alt+B", Qt::Key_B, Ctrl | Alt, b, Plain, same, 0);
    row("Ctrl+Alt+Shift+B", Qt::Key_B, Ctrl | Alt | Shift, B, Plain, same, 0);
    row("Meta+B", Qt::Key_B, Meta, b, Plain, same, 0);
    row("Meta+Shift+B", Qt::Key_B, Meta | Shift, B, Plain, same, 0);
    row("Ctrl+Meta+B", Qt::Key_B, Ctrl | Meta, b, Plain, same, 0);
    row("Alt+Meta+B", Qt::Key_B, Alt | Meta, b, Plain, same, 0);
    row("Alt+Cyrillic letter", 0x0424, Alt, QStringLiteral("ф"), Plain, same, 0);
    // AltGr comes as GroupSwitchModifier, not as Alt, and is needed to type letters such as this
    // one, so it must be let in and counted.
    row("AltGr letter", 0x0407, AltGr, QStringLiteral("ї"), Plain, QStringLiteral("abcї def"), 1);
    row("AltGr apostrophe, no modifier", 0x2019, None, QStringLiteral("’"), Plain,
        QStringLiteral("abc’ def"), 1);
    row("keypad 1", Qt::Key_1, Keypad, QStringLiteral("1"), Plain, QStringLiteral("abc1 def"), 1);
    // Ctrl with a digit carries the digit itself as text, yet it is neither inserted nor counted,
    // unlike Ctrl+B above and Ctrl+Space below.
    row("Ctrl+keypad 1", Qt::Key_1, Ctrl | Keypad, QStringLiteral("1"), Plain, same, 0);
    row("Ctrl+1", Qt::Key_1, Ctrl, QStringLiteral("1"), Plain, same, 0);
    row("Ctrl+Space", Qt::Key_Space, Ctrl, QStringLiteral(" "), Plain, same, 1);

    row("Backspace", Qt::Key_Backspace, None, QString(), Plain, QStringLiteral("ab def"), 1);
    row("Shift+Backspace", Qt::Key_Backspace, Shift, QString(), Plain, QStringLiteral("ab def"), 1);
    row("Ctrl+Backspace", Qt::Key_Backspace, Ctrl, QString(), Plain, QStringLiteral(" def"), 1);
    row("Ctrl+Shift+Backspace", Qt::Key_Backspace, Ctrl | Shift, QString(), Plain,
        QStringLiteral(" def"), 1);
    // Windows bindings use Alt+Backspace for undo and Alt+Shift+Backspace for redo. Both setups
    // leave something to act on, so an uncounted edit would show: here "abcx def" would turn into
    // "abc def".
    row("Alt+Backspace", Qt::Key_Backspace, Alt, QString(), Typed, same, 0);
    row("Alt+Shift+Backspace", Qt::Key_Backspace, Alt | Shift, QString(), Undone, same, 0);
    row("Meta+Backspace", Qt::Key_Backspace, Meta, QString(), Plain, same, 0);
    row("Ctrl+Alt+Backspace", Qt::Key_Backspace, Ctrl | Alt, QString(), Plain, same, 0);

    // Takes the space after the caret. The step is 0, so the row needs `allowed` to get past the
    // check on changed lines at the end of chord().
    row("Delete", Qt::Key_Delete, None, QString(), Plain, QStringLiteral("abcdef"), 0, true);
    row("keypad Delete", Qt::Key_Delete, Keypad, QString(), Plain, QStringLiteral("abcdef"), 0,
        true);
    row("Shift+Delete", Qt::Key_Delete, Shift, QString(), Plain, same, 0);
    row("Shift+Delete, selection", Qt::Key_Delete, Shift, QString(), Selected,
        QStringLiteral(" def"), 0, true);
    row("Ctrl+Delete", Qt::Key_Delete, Ctrl, QString(), Plain, same, 0);
    row("Ctrl+Shift+Delete", Qt::Key_Delete, Ctrl | Shift, QString(), Selected, same, 0);
    row("Alt+Delete", Qt::Key_Delete, Alt, QString(), Plain, same, 0);
    row("Meta+Delete", Qt::Key_Delete, Meta, QString(), Plain, same, 0);

    row("Insert", Qt::Key_Insert, None, QString(), Plain, same, 0);
    row("Shift+Insert", Qt::Key_Insert, Shift, QString(), Plain, QStringLiteral("abcXY def"), 0,
        true);
    row("Ctrl+Shift+Insert", Qt::Key_Insert, Ctrl | Shift, QString(), Plain,
        QStringLiteral("abcXY def"), 0, true);
    row("Ctrl+Insert", Qt::Key_Insert, Ctrl, QString(), Selected, same, 0);
    row("Alt+Insert", Qt::Key_Insert, Alt, QString(), Plain, same, 0);
    row("Alt+Shift+Insert", Qt::Key_Insert, Alt | Shift, QString(), Plain, same, 0);

    // The lines differ: Enter costs 50 more.
    row("Enter", Qt::Key_Return, None, QString(), Plain, same, 51);
    // One for the key and 50 for the lines that differ. With Ctrl only the key is counted, with
    // Alt or Meta not even that.
    row("Shift+Enter", Qt::Key_Return, Shift, QString(), Plain, same, 51);
    row("Ctrl+Enter", Qt::Key_Return, Ctrl, QString(), Plain, same, 1);
    row("Alt+Enter", Qt::Key_Return, Alt, QString(), Plain, same, 0);
    row("Meta+Enter", Qt::Key_Return, Meta, QString(), Plain, same, 0);
    row("keypad Enter", Qt::Key_Enter, Keypad, QString(), Plain, same, 51);

    row("Ctrl+Z", Qt::Key_Z, Ctrl, QString(), Typed, line, 1);
    row("Ctrl+Shift+Z", Qt::Key_Z, Ctrl | Shift, QString(), Undone, typed, 1);
    row("Ctrl+Y", Qt::Key_Y, Ctrl, QString(), Undone, typed, 1, false, line);
    row("Ctrl+V", Qt::Key_V, Ctrl, QString(), Plain, QStringLiteral("abcXY def"), 1);
    row("Ctrl+X", Qt::Key_X, Ctrl, QString(), Selected, QStringLiteral(" def"), 1);
    // On X11 Ctrl+K drops everything after "abc", and Ctrl+D takes the next character, the space.
    // Without those bindings the line stays, but the key costs 1 all the same.
    row("Ctrl+K", Qt::Key_K, Ctrl, QString(), Plain, same, 1, false, QStringLiteral("abc"));
    row("Ctrl+U", Qt::Key_U, Ctrl, QString(), Plain, same, 1, false, QStringLiteral(""));
    row("Ctrl+D", Qt::Key_D, Ctrl, QString(), Plain, same, 1, false, QStringLiteral("abcdef"));
    // Each of these keys finds something to act on: an "x" to undo, "XY" to paste or "abc" to cut.
    // None is counted, so none may change the line.
    row("Undo key of Sun keyboards", Qt::Key_F14, None, QStringLiteral(""), Typed, same, 0);
    row("Paste key of Sun keyboards", Qt::Key_F18, None, QStringLiteral(""), Plain, same, 0);
    row("Cut key of Sun keyboards", Qt::Key_F20, None, QStringLiteral(""), Selected, same, 0);
    row("Paste key", Qt::Key_Paste, None, QStringLiteral(""), Plain, same, 0);
    row("Cut key", Qt::Key_Cut, None, QStringLiteral(""), Selected, same, 0);
}

void TestKeyChords::chord() {
    QFETCH(int, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(QString, text);
    QFETCH(int, setup);
    QFETCH(QString, before);
    QFETCH(QString, after);
    QFETCH(QString, afterX11);
    QFETCH(int, step);
    QFETCH(bool, allowed);
    if (X11Bindings() && !afterX11.isNull())
        after = afterX11;

    WindowFixture w;
    // The correct line is unlike anything the rows produce, so no Enter can complete the pair and
    // end the run. That is why Enter costs 51 and Running must still hold at the end.
    w.task(1, {QStringLiteral("zzz"), QStringLiteral("abc def")});
    w.start();
    // Set anew for each row, because the cut rows put "abc" on the clipboard.
    QApplication::clipboard()->setText(QStringLiteral("XY"));
    controls::KeyEdit *edit = w.edit2();
    edit->setCursorPosition(3);
    if (setup == Typed || setup == Undone)
        w.type(QStringLiteral("x"));
    // Undone goes through the typing above first; without it there would be nothing to undo here
    // or to redo later.
    if (setup == Undone)
        w.key(Qt::Key_Z, Qt::ControlModifier);
    if (setup == Selected)
        edit->setSelection(0, 3);
    QCOMPARE(edit->text(), before);

    // Read after the setup, whose own keys may be counted too, so that the difference belongs to
    // the chord alone.
    const int keys = w.state().KeyCount;
    if (text.isNull())
        QTest::keyClick(edit, Qt::Key(key), modifiers);
    else
        QTest::sendKeyEvent(QTest::Click, edit, Qt::Key(key), text, modifiers);
    QCOMPARE(edit->text(), after);
    QCOMPARE(w.state().KeyCount - keys, step);
    // Holds the rows themselves to the rule: one that expects a changed line with step 0 fails
    // here unless it is marked as allowed.
    if (edit->text() != before && !allowed)
        QVERIFY2(step > 0, "the line changed, and nothing was counted");
    QVERIFY(w.state().Running);
}

void TestKeyChords::nameFieldTakesNoAltLetter() {
    // An Alt or Meta combination gives the name field no character.
    WindowFixture w;
    // The two lines agree, so a single Enter ends the run and brings up the name dialog.
    w.task(1, {QStringLiteral("a"), QStringLiteral("a")});
    w.start();
    QString typed;
    // Queued before the Enter below, because the dialog is modal and holds up that call; the
    // lambda runs inside the dialog's event loop and closes it with Return.
    QTimer::singleShot(0, [&typed] {
        QWidget *dialog = QApplication::activeModalWidget();
        QVERIFY(dialog);
        QVERIFY(GiveKeyboard(dialog));
        auto *field = dialog->findChild<QLineEdit *>(QStringLiteral("Edit1"));
        QVERIFY(field);
        QTest::sendKeyEvent(QTest::Click, field, Qt::Key_B, QStringLiteral("b"), Qt::AltModifier);
        QTest::sendKeyEvent(QTest::Click, field, Qt::Key_B, QStringLiteral("b"), Qt::MetaModifier);
        QTest::sendKeyEvent(QTest::Click, field, Qt::Key_Z, QStringLiteral("z"), Qt::NoModifier);
        // The key code is unknown, so the letter can only come from the event's text.
        QTest::sendKeyEvent(QTest::Click, field, Qt::Key_unknown, QStringLiteral("ї"),
                            Qt::GroupSwitchModifier);
        typed = field->text();
        QTest::keyClick(field, Qt::Key_Return);
    });
    w.key(Qt::Key_Return);
    QVERIFY(!w.state().Running);
    QCOMPARE(typed, QStringLiteral("zї"));
    QCOMPARE(UserName, QStringLiteral("zї"));
}

QTEST_MAIN(TestKeyChords)
#include "test_keychords.moc"
