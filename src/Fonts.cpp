/*
 * Gives Qt an ordered list of replacement families for two font names, used when the named family
 * is not installed.
 */
#include "Fonts.h"

#include <QFont>
#include <QStringList>

void substituteWindowsFonts() {
    QFont::insertSubstitutions(QStringLiteral("MS Sans Serif"),
                               {QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans")});
    QFont::insertSubstitutions(QStringLiteral("Trebuchet MS"),
                               {QStringLiteral("DejaVu Sans"), QStringLiteral("Liberation Sans")});
}
