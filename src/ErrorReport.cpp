#include "ErrorReport.h"

#include "RealServices.h"
#include "Services.h"

#include <QCoreApplication>
#include <QFileInfo>

void reportCurrentException() {
    QString text = QStringLiteral("Unknown error");
    try {
        throw;
    } catch (const std::exception &e) {
        text = QString::fromUtf8(e.what());
    } catch (...) {
    }
    const QString caption = QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
    platform::services().messageBox(text, caption, platform::MessageIcon::Error);
}

Application::Application(int &argc, char **argv) : QApplication(argc, argv) {
    platform::installRealServices();
}

bool Application::notify(QObject *receiver, QEvent *event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        reportCurrentException();
        return true;
    }
}
