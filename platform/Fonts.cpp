/*
 * Gives Qt replacements for two Windows font families; each list is in order of preference, so
 * their first choices differ.
 */
#include "Fonts.h"

#include <QFont>
#include <QStringList>

namespace platform {

void substituteWindowsFonts() {
    QFont::insertSubstitutions(QStringLiteral("MS Sans Serif"),
                               {QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans")});
    QFont::insertSubstitutions(QStringLiteral("Trebuchet MS"),
                               {QStringLiteral("DejaVu Sans"), QStringLiteral("Liberation Sans")});
}

} // namespace platform
