#include "WindowSystem.h"

#include <QApplication>
#include <QByteArray>
#include <QEvent>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <QtGlobal>

namespace platform {

namespace {

// One window of fixed size. When the title bar asks for the maximized state, the window's upper
// bound is lifted before the compositor answers, so that the window can take the whole screen if
// it is given it; it then asks at once for its normal state and, back at its size, takes its
// bound again. A compositor that keeps such a window as it is answers nothing: the bound is taken
// back after a while.
class FixedSize : public QObject {
public:
    explicit FixedSize(QWidget *window)
        : QObject(window), window_(window), size_(window->maximumSize()) {
        window->installEventFilter(this);
        connect(window->windowHandle(), &QWindow::windowStateChanged, this, &FixedSize::asked);
        unanswered_.setSingleShot(true);
        unanswered_.setInterval(5000);
        connect(&unanswered_, &QTimer::timeout, this, [this] {
            if (maximized())
                return;
            window_->setFixedSize(size_);
            // What the title bar recorded; the compositor never had it.
            window_->windowHandle()->setWindowStates(window_->windowState() & ~Qt::WindowActive);
        });
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override {
        if (event->type() == QEvent::WindowStateChange && maximized()) {
            unanswered_.stop();
            QTimer::singleShot(0, window_, [w = window_] {
                w->setWindowState(w->windowState() & ~Qt::WindowMaximized);
            });
        } else if (event->type() == QEvent::Resize && !maximized() && window_->size() == size_ &&
                   window_->maximumSize() != size_) {
            window_->setFixedSize(size_);
        }
        return false;
    }

private:
    bool maximized() const { return window_->windowState() & Qt::WindowMaximized; }

    // The window's state changed ahead of the widget's: the title bar's request, not yet answered.
    void asked(Qt::WindowState state) {
        if (state != Qt::WindowMaximized || maximized())
            return;
        window_->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        unanswered_.start();
    }

    QWidget *window_;
    QSize size_;
    QTimer unanswered_;
};

// Gives each window of fixed size its FixedSize as it is first shown.
class FixedSizes : public QObject {
public:
    using QObject::QObject;

private:
    static constexpr const char *Kept = "lorvinKeepsFixedSize";

protected:
    bool eventFilter(QObject *object, QEvent *event) override {
        if (event->type() != QEvent::Show || !object->isWidgetType())
            return false;
        auto *widget = static_cast<QWidget *>(object);
        if (widget->isWindow() && widget->windowHandle() &&
            widget->minimumSize() == widget->maximumSize() && !widget->property(Kept).toBool()) {
            widget->setProperty(Kept, true);
            new FixedSize(widget);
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
