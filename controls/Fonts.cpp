/*
 * Registers substitutes for two Windows faces, tried in the listed order when a face is missing,
 * and builds pixel-sized fonts.
 */
#include "Fonts.h"

#include <QStringList>

void substituteWindowsFonts() {
    QFont::insertSubstitutions(QStringLiteral("MS Sans Serif"),
                               {QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans")});
    QFont::insertSubstitutions(QStringLiteral("Trebuchet MS"),
                               {QStringLiteral("DejaVu Sans"), QStringLiteral("Liberation Sans")});
}

QFont pixelFont(const QString &family, int pixels, bool bold, bool italic) {
    QFont font(family);
    // Qt ignores a size of zero or less.
    font.setPixelSize(pixels);
    font.setBold(bold);
    font.setItalic(italic);
    return font;
}
