#include "WindowSystem.h"

#include <QApplication>
#include <QByteArray>
#include <QEvent>
#include <QLibraryInfo>
#include <QTimer>
#include <QVersionNumber>
#include <QWidget>
#include <QWindow>
#include <QtGlobal>

namespace platform {

namespace {

// QtWayland before 6.7 fits each size the compositor configures into the window's minimum and
// maximum size, the maximized size too, and answers the configure before the program hears of the
// new state: when the compositor maximizes the window by itself (weston's key does), the window
// stays smaller than configured, and the compositor ends the program. With that Qt the window
// system's window gets no upper bound, only the widget keeps it: the compositor may then offer to
// maximize and resize the window, and any size it gives in the normal state is undone.
bool boundsConfiguredSizes() {
    return QLibraryInfo::version() < QVersionNumber(6, 7);
}

// One window of fixed size. When the title bar asks for the maximized state, the window's upper
// bound is lifted before the compositor answers, so that the window can take the whole screen if
// it is given it; it then asks at once for its normal state and, back at its size, takes its
// bound again. A compositor that keeps such a window as it is answers nothing: the bound is taken
// back after a while.
class FixedSize : public QObject {
public:
    explicit FixedSize(QWidget *window)
        : QObject(window), window_(window), unbounded_(boundsConfiguredSizes()) {
        window->installEventFilter(this);
        connect(window->windowHandle(), &QWindow::windowStateChanged, this, &FixedSize::asked);
        unanswered_.setSingleShot(true);
        unanswered_.setInterval(5000);
        connect(&unanswered_, &QTimer::timeout, this, [this] {
            if (maximized())
                return;
            fix();
            // What the title bar recorded; the compositor never had it.
            window_->windowHandle()->setWindowStates(window_->windowState() & ~Qt::WindowActive);
        });
        unbind();
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override {
        if (event->type() == QEvent::WindowStateChange && maximized()) {
            unanswered_.stop();
            QTimer::singleShot(0, window_, [w = window_] {
                w->setWindowState(w->windowState() & ~Qt::WindowMaximized);
            });
        } else if (event->type() == QEvent::Resize && !maximized() &&
                   // Back at its size, bound again; unbounded, any other size is undone.
                   (window_->size() == size() ? window_->maximumSize() != size() : unbounded_)) {
            fix();
        }
        return false;
    }

private:
    bool maximized() const { return window_->windowState() & Qt::WindowMaximized; }

    // The bound lifted for a maximized state leaves the lower one, the size to keep.
    QSize size() const { return window_->minimumSize(); }

    void fix() {
        window_->setFixedSize(size());
        window_->resize(size());
        unbind();
    }

    // The widget hands its bounds on to the window system's window, unasked.
    void unbind() {
        if (unbounded_)
            window_->windowHandle()->setMaximumSize(QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));
    }

    // The window's state changed ahead of the widget's: the title bar's request, not yet answered.
    void asked(Qt::WindowState state) {
        if (state != Qt::WindowMaximized || maximized())
            return;
        window_->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        unanswered_.start();
    }

    QWidget *window_;
    const bool unbounded_;
    QTimer unanswered_;
};

// Gives each window of fixed size its FixedSize as it is first shown: when the window system's
// window is, after the widget's own show event, where a QMessageBox takes its size.
class FixedSizes : public QObject {
public:
    using QObject::QObject;

private:
    static constexpr const char *Kept = "lorvinKeepsFixedSize";

protected:
    bool eventFilter(QObject *object, QEvent *event) override {
        if (event->type() != QEvent::Show || !object->isWindowType())
            return false;
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            if (widget->windowHandle() == object &&
                widget->minimumSize() == widget->maximumSize() &&
                !widget->property(Kept).toBool()) {
                widget->setProperty(Kept, true);
                new FixedSize(widget);
            }
        }
        return false;
    }
};

} // namespace

void preferX11() {
    if (!qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") || qEnvironmentVariableIsEmpty("DISPLAY"))
        return;
    // Wayland stays the way out should the X display not answer.
    qputenv("QT_QPA_PLATFORM", QByteArrayLiteral("xcb;wayland"));
}

void keepFixedSizes() {
    if (!QGuiApplication::platformName().startsWith(u"wayland"))
        return;
    qApp->installEventFilter(new FixedSizes(qApp));
}

} // namespace platform
