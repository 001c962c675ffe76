#include "LightFace.h"

#include <QApplication>
#include <QStyle>
#include <QStyleFactory>

#include <memory>

void useLightFace() {
    // Fusion is built into Qt Widgets; its standard palette is Qt's light face, which no theme
    // changes. Set on the application, it also holds for the dialogs and menus, and a theme that
    // changes later changes none of its colours.
    const std::unique_ptr<QStyle> fusion(QStyleFactory::create(QStringLiteral("Fusion")));
    if (fusion)
        QApplication::setPalette(fusion->standardPalette());
}
