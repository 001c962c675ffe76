// The application's event loop run as the program's main runs it, for tests of what ends it.
#pragma once

#include <QApplication>
#include <QTimer>

#include <functional>

// Runs QApplication::exec, calls `start` from it and returns exec's result: 0 once the last
// window has closed, 1 when 20 s have passed first.
inline int RunLikeMain(const std::function<void()> &start) {
    QTimer::singleShot(0, qApp, start);
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, qApp, [] { QCoreApplication::exit(1); });
    deadline.start(20000);
    return QApplication::exec();
}
