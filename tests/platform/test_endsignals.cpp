// The signals that end the program (SIGINT, SIGTERM, SIGHUP), raised in this process: each one
// closes the window as its close box does, after whatever holds the program in a nested loop
// has been closed and its handler has finished, and so ends the application's event loop.
#include "EndSignals.h"
#include "MainLoop.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QMenu>
#include <QTest>
#include <QTimer>

#include <csignal>

namespace {

class Window : public QWidget {
public:
    QStringList *events = nullptr;
    int closes = 0;

protected:
    void closeEvent(QCloseEvent *event) override {
        ++closes;
        if (events)
            events->append(QStringLiteral("window closed"));
        QWidget::closeEvent(event);
    }
};

} // namespace

class TestEndSignals : public QObject {
    Q_OBJECT
private slots:
    void signalBeforeTheLoopIsKept();
    void signalClosesTheWindow_data();
    void signalClosesTheWindow();
    void nestedLoopClosedFirst_data();
    void nestedLoopClosedFirst();
};

void TestEndSignals::signalBeforeTheLoopIsKept() {
    platform::catchEndSignals();
    // Caught now (the process goes on), served once the window listens.
    std::raise(SIGTERM);
    Window window;
    window.show();
    platform::closeOnEndSignals(&window);
    QCOMPARE(RunLikeMain([] {}), 0);
    QCOMPARE(window.closes, 1);
}

void TestEndSignals::signalClosesTheWindow_data() {
    QTest::addColumn<int>("signal");
    QTest::newRow("SIGINT") << SIGINT;
    QTest::newRow("SIGTERM") << SIGTERM;
    QTest::newRow("SIGHUP") << SIGHUP;
}

void TestEndSignals::signalClosesTheWindow() {
    QFETCH(int, signal);
    Window window;
    window.show();
    platform::closeOnEndSignals(&window);
    QCOMPARE(RunLikeMain([signal] { std::raise(signal); }), 0);
    QCOMPARE(window.closes, 1);
    QVERIFY(!window.isVisible());
}

void TestEndSignals::nestedLoopClosedFirst_data() {
    QTest::addColumn<bool>("menu");
    QTest::newRow("modal dialog") << false;
    QTest::newRow("menu") << true;
}

void TestEndSignals::nestedLoopClosedFirst() {
    QFETCH(bool, menu);
    QStringList events;
    Window window;
    window.events = &events;
    window.resize(200, 100);
    window.show();
    platform::closeOnEndSignals(&window);
    const int exitCode = RunLikeMain([&] {
        QTimer::singleShot(0, [] { std::raise(SIGTERM); });
        if (menu) {
            QMenu popup(&window);
            popup.addAction(QStringLiteral("Вихід"));
            popup.exec(window.mapToGlobal(QPoint(10, 10)));
            events.append(QStringLiteral("menu closed"));
        } else {
            QDialog dialog(&window);
            const int result = dialog.exec();
            events.append(result == QDialog::Rejected ? QStringLiteral("dialog closed")
                                                      : QStringLiteral("dialog accepted"));
        }
        // The handler that opened it finishes before the window closes.
        events.append(QStringLiteral("handler finished"));
    });
    QCOMPARE(exitCode, 0);
    const QString nested = menu ? QStringLiteral("menu closed") : QStringLiteral("dialog closed");
    QCOMPARE(events, QStringList({nested, QStringLiteral("handler finished"),
                                  QStringLiteral("window closed")}));
    QCOMPARE(window.closes, 1);
}

QTEST_MAIN(TestEndSignals)
#include "test_endsignals.moc"
