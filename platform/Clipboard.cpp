#include "Clipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QString>

namespace platform {

void emptyClipboards() {
    if (!qGuiApp)
        return;
    QClipboard *const clipboard = QGuiApplication::clipboard();
    if (!clipboard)
        return;
    // A new text replaces every format the previous owner offered. Qt takes an X selection
    // with the time of the last event it saw; it hears of other programs taking a selection
    // (XFixes), so between ticks its time is late enough for the server to grant it.
    clipboard->setText(QString(), QClipboard::Clipboard);
    if (clipboard->supportsSelection())
        clipboard->setText(QString(), QClipboard::Selection);
}

} // namespace platform
