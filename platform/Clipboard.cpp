#include "Clipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QPointer>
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
    // Qt deletes the data it was given once anything replaces it, here or in another program.
    static QPointer<QMimeData> left[2];
    const auto empty = [clipboard](QClipboard::Mode mode, bool owned, QPointer<QMimeData> &ours) {
        if (owned && ours)
            return;
        auto *data = new QMimeData;
        data->setText(QString());
        ours = data;
        clipboard->setMimeData(data, mode);
    };
    empty(QClipboard::Clipboard, clipboard->ownsClipboard(), left[0]);
    if (clipboard->supportsSelection())
        empty(QClipboard::Selection, clipboard->ownsSelection(), left[1]);
}

} // namespace platform
