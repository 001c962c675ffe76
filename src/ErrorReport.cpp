/*
 * Turns an exception that leaves an event handler into a message box. notify() catches it and
 * calls reportCurrentException(), which picks the text and shows it through the services table
 * that the constructor has filled.
 */
#include "ErrorReport.h"

#include "LightFace.h"
#include "RealServices.h"
#include "Services.h"
#include "TextFile.h"
#include "Ukrainian.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <new>

void reportCurrentException() {
    // The program's own errors say what went wrong; what a library throws is in its words, not
    // the user's.
    QString text = QStringLiteral("Внутрішня помилка програми");
    try {
        // Rethrows the exception in flight to sort it by type; with none being handled, this would
        // end in terminate().
        throw;
    } catch (const IoError &e) {
        text = QString::fromUtf8(e.what());
    } catch (const std::bad_alloc &) {
        text = QStringLiteral("Не вистачає пам'яті");
    } catch (...) {
    }
    const QString caption = QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
    platform::services().messageBox(text, caption, platform::MessageIcon::Error);
}

Application::Application(int &argc, char **argv) : QApplication(argc, argv) {
    platform::installRealServices();
    speakUkrainian(*this);
    useLightFace();
}

bool Application::notify(QObject *receiver, QEvent *event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        reportCurrentException();
        // Reports the event as handled, though its handler was cut short.
        return true;
    }
}
