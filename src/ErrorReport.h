// The application's standard error report: an error that escapes an event handler is shown in a
// modal box captioned with the program's name, and the program goes on waiting for events.
#pragma once

#include <QApplication>

#include <exception>
#include <utility>

// Shows the error now being handled (call from inside a catch block).
void reportCurrentException();

// Runs one event handler; whatever it throws goes to the error report and no further.
// Returns whether the handler ran to its end.
template <typename Handler> bool guarded(Handler &&handler) {
    try {
        std::forward<Handler>(handler)();
        return true;
    } catch (...) {
        reportCurrentException();
        return false;
    }
}

// The trainer's QApplication: it puts the real platform services in place, Qt's texts in
// Ukrainian and the light face, and its event delivery ends in the error report rather than in
// terminate().
class Application : public QApplication {
public:
    Application(int &argc, char **argv);
    bool notify(QObject *receiver, QEvent *event) override;
};
