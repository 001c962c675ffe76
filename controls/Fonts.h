// The windows' faces: Windows ones, as pixel sizes, mapped to faces a Linux desktop has.
#pragma once

#include <QFont>
#include <QString>

// "MS Sans Serif" and "Trebuchet MS" to metric-compatible faces with Cyrillic; Arial and
// Times New Roman are mapped by fontconfig itself.
void substituteWindowsFonts();

// A face of the given height in pixels, as the windows' layout gives its faces (Designer keeps
// point sizes only).
QFont pixelFont(const QString &family, int pixels, bool bold = false, bool italic = false);
