/*
 * Sets the default locale and stacks two translators on the application. Qt asks the most recently
 * installed one first, so Corrections can answer for a few button texts and leave the rest to Qt's
 * catalogue.
 */
#include "Ukrainian.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace {

// Qt's Ukrainian catalogue leaves "OK" in Latin letters; Ukrainian desktops say "Гаразд".
class Corrections : public QTranslator {
public:
    using QTranslator::QTranslator;
    // With no catalogue loaded the base class would report itself empty.
    bool isEmpty() const override { return false; }
    QString translate(const char *context, const char *sourceText, const char *,
                      int) const override {
        const QByteArrayView source(sourceText);
        const QByteArrayView where(context);
        if (source == "OK" &&
            (where == "QPlatformTheme" || where == "QMessageBox" || where == "QDialogButtonBox"))
            return QStringLiteral("Гаразд");
        // A null string means no translation here, so Qt goes on to the next translator.
        return {};
    }
};

} // namespace

void speakUkrainian(QCoreApplication &app) {
    QLocale::setDefault(QLocale(QLocale::Ukrainian, QLocale::Ukraine));
    // The application owns the translator, which must stay alive while installed.
    auto *qt = new QTranslator(&app);
    if (qt->load(QStringLiteral("qtbase_uk"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(qt);
    else
        delete qt;
    // Installed last, so asked first.
    QCoreApplication::installTranslator(new Corrections(&app));
}
