// The name dialog takes no key pressed before it was up: not the second Enter of a double tap,
// not the repeats of a key held since before, not what was typed before it was active; a name
// typed at once goes in whole.
#include "name.h"

#include "Fakes.h"
#include "Typing.h"

#include <QLineEdit>
#include <QtTest>

class TestNameReady : public QObject {
    Q_OBJECT
private slots:
    void init() { UserName = QStringLiteral("earlier"); }
    void keys_data();
    void keys();
};

void TestNameReady::keys_data() {
    // Steps: "show" shows the dialog, "activate" makes it active; "pass N" lets N ms pass;
    // "type TEXT" types into the field; "enter" is an Enter pressed and let go, "repeat" a
    // repeat of a held Enter; "press KEY T" and "release KEY T" are the press and release of Enter
    // or Backspace with X11's time stamp T, as X11 repeats a held key.
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QString>("field");
    // The name confirmed, or a null text while the dialog is still open.
    QTest::addColumn<QString>("confirmed");
    const QString open;
    const QString none = QStringLiteral("");
    const auto steps = [](const char *list) { return QString::fromUtf8(list).split(u','); };
    QTest::newRow("double tap: Enter at once") << steps("show,activate,enter") << QString() << open;
    QTest::newRow("double tap: Enter 0.4 s after")
        << steps("show,activate,pass 400,enter") << QString() << open;
    QTest::newRow("an empty name, confirmed later")
        << steps("show,activate,enter,pass 600,enter") << QString() << none;
    QTest::newRow("a name typed at once")
        << steps("show,activate,type Оля,enter") << QStringLiteral("Оля") << QStringLiteral("Оля");
    QTest::newRow("keys before the dialog is active")
        << steps("show,type Ан,enter,pass 300,activate,type Яна") << QStringLiteral("Яна") << open;
    QTest::newRow("Enter held since before")
        << steps("show,activate,pass 700,repeat,repeat") << QString() << open;
    QTest::newRow("Enter held since before, as X11 repeats it")
        << steps("show,press Enter 1000,activate,pass 700,release Enter 1660,press Enter 1660,"
                 "release Enter 1700,press Enter 1700")
        << QString() << open;
    // An accessibility bridge's copies of key events carry no time stamp.
    QTest::newRow("Enter held since before, repeated without time stamps")
        << steps("show,press Enter 0,activate,pass 700,release Enter 0,press Enter 0,pass 40,"
                 "release Enter 0,press Enter 0")
        << QString() << open;
    QTest::newRow("Enter let go and pressed again, without time stamps")
        << steps("show,activate,pass 700,release Enter 0,pass 120,press Enter 0") << QString()
        << none;
    QTest::newRow("Enter held, then let go and pressed")
        << steps("show,activate,pass 700,repeat,release Enter 1800,press Enter 2100") << QString()
        << none;
    QTest::newRow("Backspace held in the field")
        << steps("show,activate,type Іяна,press Backspace 500,release Backspace 540,"
                 "press Backspace 540,release Backspace 580,press Backspace 580")
        << QStringLiteral("І") << open;
}

void TestNameReady::keys() {
    QFETCH(QStringList, steps);
    QFETCH(QString, field);
    QFETCH(QString, confirmed);
    FakeServices fakes;
    // The window the pupil was typing in, active until the dialog takes over.
    QWidget owner;
    owner.show();
    owner.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&owner));
    TAboutForm d(&owner);
    QLineEdit *edit = d.findChild<QLineEdit *>(QStringLiteral("Edit1"));
    QVERIFY(edit);
    const auto send = [edit](QEvent::Type type, const QString &name, bool repeat, quint64 time) {
        const bool enter = name == u"Enter";
        QKeyEvent key(type, enter ? Qt::Key_Return : Qt::Key_Backspace, Qt::NoModifier,
                      QString(QChar(enter ? 13 : 8)), repeat);
        key.setTimestamp(time);
        QCoreApplication::sendEvent(edit, &key);
    };
    for (const QString &step : steps) {
        const QString verb = step.section(u' ', 0, 0);
        const QString arg = step.section(u' ', 1);
        if (verb == u"show") {
            // Up, and the window system has not yet said it has the keyboard.
            d.show();
        } else if (verb == u"activate") {
            QVERIFY(GiveKeyboard(&d));
        } else if (verb == u"pass") {
            QTime t =
                QTime(fakes.now.hour, fakes.now.minute, fakes.now.second, fakes.now.millisecond)
                    .addMSecs(arg.toInt());
            fakes.now = {t.hour(), t.minute(), t.second(), t.msec()};
        } else if (verb == u"type") {
            Type(edit, arg);
        } else if (verb == u"enter") {
            QTest::keyClick(edit, Qt::Key_Return);
        } else if (verb == u"repeat") {
            send(QEvent::KeyPress, QStringLiteral("Enter"), true, 0);
        } else if (verb == u"press" || verb == u"release") {
            send(verb == u"press" ? QEvent::KeyPress : QEvent::KeyRelease, arg.section(u' ', 0, 0),
                 false, arg.section(u' ', 1).toULongLong());
        } else {
            QFAIL(qPrintable(QStringLiteral("no step ") + step));
        }
        if (!d.isVisible())
            break;
    }
    QCOMPARE(edit->text(), field);
    QCOMPARE(d.isVisible(), confirmed.isNull());
    QCOMPARE(UserName, confirmed.isNull() ? QStringLiteral("earlier") : confirmed);
}

QTEST_MAIN(TestNameReady)
#include "test_nameready.moc"
