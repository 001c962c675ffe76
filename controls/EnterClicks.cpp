/*
 * A single event filter, shared by the buttons registered with it, turns Enter into a click before
 * the button handles the key.
 */
#include "EnterClicks.h"

#include <QAbstractButton>
#include <QKeyEvent>

namespace controls {

namespace {

class EnterClicks : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (event->type() != QEvent::KeyPress)
            return false;
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter)
            return false;
        if (!key->isAutoRepeat())
            static_cast<QAbstractButton *>(watched)->click();
        // Repeats are consumed too, or a held key could travel on to a dialog's default button.
        return true;
    }
};

} // namespace

void clickOnEnter(QAbstractButton *button) {
    static EnterClicks *const filter = new EnterClicks;
    button->installEventFilter(filter);
}

} // namespace controls
