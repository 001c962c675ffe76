#include "EndSignals.h"

#include <QApplication>
#include <QPointer>
#include <QSocketNotifier>
#include <QThread>
#include <QTimer>
#include <QWidget>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace platform {

namespace {

// The handler may only write to a pipe; the event loop reads the other end.
int pipeEnds[2] = {-1, -1};

void onSignal(int signal) {
    const int saved = errno;
    const char byte = char(signal);
    // A full pipe already holds a request; nothing is lost by dropping this one.
    [[maybe_unused]] const ssize_t written = ::write(pipeEnds[1], &byte, 1);
    errno = saved;
}

constexpr int endSignals[] = {SIGINT, SIGTERM, SIGHUP};

// Closes whatever holds the program in a nested event loop, one thing at a time, and the window
// once nothing does.
void closeWhenBack(const QPointer<QWidget> &window) {
    if (!window || !window->isVisible())
        return;
    if (QWidget *popup = QApplication::activePopupWidget()) {
        popup->close();
    } else if (QWidget *modal = QApplication::activeModalWidget()) {
        modal->close();
    } else if (QThread::currentThread()->loopLevel() <= 1) {
        window->close();
        return;
    }
    // A closed dialog's loop ends once its handler has finished: look again then.
    QTimer::singleShot(20, window, [window] { closeWhenBack(window); });
}

} // namespace

void catchEndSignals() {
    if (pipeEnds[0] >= 0)
        return;
    if (::pipe2(pipeEnds, O_CLOEXEC | O_NONBLOCK) != 0) {
        pipeEnds[0] = pipeEnds[1] = -1;
        return;
    }
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    for (const int s : endSignals)
        sigaddset(&action.sa_mask, s);
    // Reads and writes of files go on where they were.
    action.sa_flags = SA_RESTART;
    for (const int s : endSignals)
        sigaction(s, &action, nullptr);
}

void closeOnEndSignals(QWidget *window) {
    catchEndSignals();
    if (pipeEnds[0] < 0)
        return;
    auto *notifier = new QSocketNotifier(pipeEnds[0], QSocketNotifier::Read, window);
    QObject::connect(notifier, &QSocketNotifier::activated, window,
                     // Requests that come while the first is served add nothing.
                     [window = QPointer<QWidget>(window), ending = false]() mutable {
                         char bytes[64];
                         while (::read(pipeEnds[0], bytes, sizeof bytes) > 0) {
                         }
                         if (!ending) {
                             ending = true;
                             closeWhenBack(window);
                         }
                     });
}

} // namespace platform
