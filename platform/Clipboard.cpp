#include "Clipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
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
    // Taking a selection that already is ours and empty would change nothing but cost a round
    // trip to the X server twice a second.
    const auto empty = [clipboard](QClipboard::Mode mode, bool ours) {
        const QMimeData *held = ours ? clipboard->mimeData(mode) : nullptr;
        if (held && held->formats() == QStringList{QStringLiteral("text/plain")} &&
            held->text().isEmpty())
            return;
        clipboard->setText(QString(), mode);
    };
    empty(QClipboard::Clipboard, clipboard->ownsClipboard());
    if (clipboard->supportsSelection())
        empty(QClipboard::Selection, clipboard->ownsSelection());
}

} // namespace platform
