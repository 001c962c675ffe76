/*
 * Checks the name dialog on its own, without the main window: its fixed look, its place on the
 * screen, its focus order, and which keys and clicks store the field's text in UserName. Each test
 * builds its own dialog, while UserName is shared and reset before every test, so an unchanged
 * value shows that nothing was confirmed. Where Enter has to confirm, FakeServices is created
 * before the dialog and its clock is moved on before the key is sent. The last test runs the
 * dialog with exec() and drives it from a timer.
 */
#include "name.h"

#include "Fakes.h"
#include "Typing.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

namespace {

// The object names tie the tests to the dialog: if one is changed there, these lookups return
// null.
QLineEdit *edit(QDialog &d) {
    return d.findChild<QLineEdit *>("Edit1");
}
QPushButton *okButton(QDialog &d) {
    return d.findChild<QPushButton *>("ButOk");
}

} // namespace

class TestNameDialog : public QObject {
    Q_OBJECT
private slots:
    // QtTest calls this before each test function and each data row. No row types this name, so
    // finding it afterwards means the dialog stored nothing.
    void init() { UserName = QStringLiteral("earlier"); }
    void fixedDialog();
    void centredOnScreen();
    void focusAndTabOrder();
    void confirm_data();
    void confirm();
    void keysThatDoNotConfirm_data();
    void keysThatDoNotConfirm();
    void closeBoxKeepsName();
    void modalUseAsTheMainWindowDoes();
};

void TestNameDialog::fixedDialog() {
    TAboutForm d;
    QCOMPARE(d.windowTitle(), QStringLiteral("Введіть своє ім'я "));
    QCOMPARE(d.minimumSize(), d.maximumSize());
    const Qt::WindowFlags flags = d.windowFlags();
    // Qt::Dialog includes the bit of Qt::Window, so a plain `&` with it would also be true for an
    // ordinary window; the type bits have to be compared whole.
    QCOMPARE(flags & Qt::WindowType_Mask, Qt::Dialog);
    QVERIFY(flags & Qt::WindowCloseButtonHint);
    QVERIFY(!(flags & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint |
                       Qt::WindowContextHelpButtonHint)));

    auto *label = d.findChild<QLabel *>("StaticText1");
    QVERIFY(label && edit(d) && okButton(d));
    QCOMPARE(label->text(), QStringLiteral("Ім'я:"));
    QCOMPARE(label->focusPolicy(), Qt::NoFocus);
    QCOMPARE(edit(d)->text(), QString());
    QCOMPARE(okButton(d)->text(), QStringLiteral("Ok"));
    // Push buttons in a QDialog are autoDefault unless told otherwise, and QDialog clicks such a
    // button on Enter. With both properties off, Enter in the field is not turned into a click on
    // Ok.
    QVERIFY(!okButton(d)->autoDefault());
    QVERIFY(!okButton(d)->isDefault());
}

void TestNameDialog::centredOnScreen() {
    // The owner sits in a corner; the dialog still goes to the screen's centre (its client area:
    // the frame is unknown until the window is mapped).
    QWidget owner;
    owner.setGeometry(0, 0, 300, 200);
    owner.show();
    TAboutForm d(&owner);
    d.show();
    QVERIFY(QTest::qWaitForWindowExposed(&d));
    const QPoint offset = d.geometry().center() - d.screen()->availableGeometry().center();
    // Integer centres may be a pixel off through rounding. The length is the sum of both
    // distances, so 1,0 passes and 1,1 does not.
    QVERIFY2(offset.manhattanLength() <= 1,
             qPrintable(QStringLiteral("off by %1,%2").arg(offset.x()).arg(offset.y())));
}

void TestNameDialog::focusAndTabOrder() {
    TAboutForm d;
    d.show();
    d.activateWindow();
    // focusWidget() is null while the application has no active window, so the focus checks have
    // to wait for this.
    QVERIFY(QTest::qWaitForWindowActive(&d));
    QCOMPARE(QApplication::focusWidget(), edit(d));
    QTest::keyClick(edit(d), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), okButton(d));
    QTest::keyClick(okButton(d), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), edit(d));
    QTest::keyClick(edit(d), Qt::Key_Backtab, Qt::ShiftModifier);
    QCOMPARE(QApplication::focusWidget(), okButton(d));
    QVERIFY(d.isVisible());
}

void TestNameDialog::confirm_data() {
    QTest::addColumn<QString>("typed");
    // "enter" and "keypad" go to the field and "click" to the button; "okenter" and "okspace"
    // share the last branch of confirm(), which tabs to Ok first.
    QTest::addColumn<QString>("how");
    QTest::newRow("Enter in the field") << QStringLiteral("Іван") << "enter";
    QTest::newRow("keypad Enter in the field") << QStringLiteral("Ann") << "keypad";
    QTest::newRow("blanks kept") << QStringLiteral("  Ї ж  ") << "enter";
    QTest::newRow("empty field") << QString() << "enter";
    QTest::newRow("click on Ok") << QStringLiteral("Олена") << "click";
    QTest::newRow("Enter on focused Ok") << QStringLiteral("Петро") << "okenter";
    QTest::newRow("Space on focused Ok") << QStringLiteral("Марія") << "okspace";
}

void TestNameDialog::confirm() {
    QFETCH(QString, typed);
    QFETCH(QString, how);
    FakeServices fakes;
    TAboutForm d;
    d.show();
    d.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&d));
    QSignalSpy returns(edit(d), &QLineEdit::returnPressed);
    Type(edit(d), typed);
    QCOMPARE(edit(d)->text(), typed);
    // Typing alone must not touch the name; only confirming stores it.
    QCOMPARE(UserName, QStringLiteral("earlier"));
    // Past the moment when an Enter may still be the second of a double tap.
    fakes.now = {10, 0, 1, 0};

    if (how == "enter") {
        QTest::keyClick(edit(d), Qt::Key_Return);
    } else if (how == "keypad") {
        QTest::keyClick(edit(d), Qt::Key_Enter, Qt::KeypadModifier);
    } else if (how == "click") {
        QTest::mouseClick(okButton(d), Qt::LeftButton);
    } else {
        QTest::keyClick(edit(d), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), okButton(d));
        QTest::keyClick(okButton(d), how == "okenter" ? Qt::Key_Return : Qt::Key_Space);
    }
    QCOMPARE(UserName, typed);
    QVERIFY(!d.isVisible());
    // Enter in the field still reaches it after confirming.
    QCOMPARE(returns.size(), how == "enter" || how == "keypad" ? 1 : 0);
}

void TestNameDialog::keysThatDoNotConfirm_data() {
    QTest::addColumn<bool>("onOk");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    // QDialog closes on Escape by default; this dialog has to stay open.
    QTest::newRow("Escape in the field") << false << int(Qt::Key_Escape) << 0;
    QTest::newRow("Escape on Ok") << true << int(Qt::Key_Escape) << 0;
    // Ctrl+Enter gives a line feed, not Enter.
    QTest::newRow("Ctrl+Enter in the field")
        << false << int(Qt::Key_Return) << int(Qt::ControlModifier);
}

void TestNameDialog::keysThatDoNotConfirm() {
    QFETCH(bool, onOk);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    TAboutForm d;
    d.show();
    d.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&d));
    Type(edit(d), QStringLiteral("Юля"));
    QWidget *target = edit(d);
    if (onOk) {
        QTest::keyClick(edit(d), Qt::Key_Tab);
        target = okButton(d);
    }
    QTest::keyClick(target, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QVERIFY(d.isVisible());
    // 0 is also the value of QDialog::Rejected, so it is isVisible() above that shows the dialog
    // was not dismissed.
    QCOMPARE(d.result(), 0);
    QCOMPARE(UserName, QStringLiteral("earlier"));
    QCOMPARE(edit(d)->text(), QStringLiteral("Юля"));
}

void TestNameDialog::closeBoxKeepsName() {
    TAboutForm d;
    d.show();
    QVERIFY(QTest::qWaitForWindowExposed(&d));
    Type(edit(d), QStringLiteral("інше"));
    QVERIFY(d.close());
    QVERIFY(!d.isVisible());
    QCOMPARE(UserName, QStringLiteral("earlier"));
}

void TestNameDialog::modalUseAsTheMainWindowDoes() {
    FakeServices fakes;
    QWidget owner;
    owner.show();
    bool driven = false;
    // The empty name comes second, so UserName must go from a real name to an empty one and cannot
    // pass by keeping the old value.
    for (const QString &name : {QStringLiteral("Тарас"), QString()}) {
        // Runs inside the dialog's own event loop.
        QTimer::singleShot(0, &owner, [&owner, &driven, &fakes, name]() {
            auto *d = owner.findChild<TAboutForm *>();
            QLineEdit *field = d ? edit(*d) : nullptr;
            if (!field)
                return;
            if (!GiveKeyboard(d))
                return;
            // Long enough up for an Enter to answer it.
            fakes.now = {fakes.now.hour, fakes.now.minute + 1, 0, 0};
            // A fresh dialog each time: the field starts empty.
            driven = field->text().isEmpty() && d->focusWidget() == field;
            Type(field, name);
            QTest::keyClick(field, Qt::Key_Return);
            // If Enter did not close the dialog, it is closed here so that exec() returns and the
            // test fails at QVERIFY(driven) instead of hanging.
            if (d->isVisible()) {
                driven = false;
                d->done(QDialog::Rejected);
            }
        });
        {
            // The inner block destroys the dialog before the checks, so the owner must have no
            // TAboutForm child left when the next round looks for one.
            TAboutForm AboutForm(&owner);
            AboutForm.exec();
        }
        QVERIFY(driven);
        QCOMPARE(UserName, name);
        QVERIFY(!owner.findChild<TAboutForm *>());
    }
}

QTEST_MAIN(TestNameDialog)
#include "test_namedialog.moc"
