// Enter on a focused button presses it once per press: a held key's repeats press nothing more.
#include "EnterClicks.h"

#include <QKeyEvent>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

// Sends a hand-made Enter press to a button prepared by clickOnEnter() and counts its clicked
// signals, expecting one for a fresh press of either Enter key and none for a repeat.
class TestEnterClicks : public QObject {
    Q_OBJECT
private slots:
    void keys_data();
    void keys();
};

void TestEnterClicks::keys_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("repeat");
    QTest::addColumn<int>("clicks");
    QTest::newRow("Enter") << int(Qt::Key_Return) << false << 1;
    QTest::newRow("keypad Enter") << int(Qt::Key_Enter) << false << 1;
    QTest::newRow("Enter held down") << int(Qt::Key_Return) << true << 0;
}

void TestEnterClicks::keys() {
    QFETCH(int, key);
    QFETCH(bool, repeat);
    QFETCH(int, clicks);
    QWidget window;
    auto *button = new QPushButton(QStringLiteral("Старт"), &window);
    controls::clickOnEnter(button);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    button->setFocus();
    QSignalSpy clicked(button, &QPushButton::clicked);
    // The last argument marks the press as an auto-repeat, which is how a held key reaches a
    // widget. A single event is enough: the repeat row must give 0 clicks even with no first press
    // before it.
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(), repeat);
    QApplication::sendEvent(button, &press);
    QCOMPARE(clicked.count(), clicks);
}

QTEST_MAIN(TestEnterClicks)
#include "test_enterclicks.moc"
