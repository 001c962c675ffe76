/*
 * Shows exceptions that escape event handlers in an error box, so that the event loop can go on.
 */
#include "ErrorReport.h"

#include "Platform.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace platform {

void reportCurrentException() {
    QString text = QStringLiteral("Unknown error");
    try {
        // Rethrows the exception being handled to learn its type; called outside a catch block,
        // this would end in std::terminate.
        throw;
    } catch (const std::exception &e) {
        text = QString::fromUtf8(e.what());
    } catch (...) {
    }
    const QString caption = QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
    services().messageBox(text, caption, MessageIcon::Error);
}

bool Application::notify(QObject *receiver, QEvent *event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        reportCurrentException();
        return true;
    }
}

} // namespace platform
