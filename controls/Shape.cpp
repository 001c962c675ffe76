/*
 * Paints black over the whole widget, then the brush colour one pixel inside; only a changed
 * colour asks for a repaint.
 */
#include "Shape.h"

#include <QPainter>

namespace controls {

Shape::Shape(QWidget *parent) : QWidget(parent) {}

void Shape::setBrushColor(const QColor &color) {
    if (color == brush_)
        return;
    brush_ = color;
    update();
}

void Shape::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.fillRect(rect(), Qt::black);
    p.fillRect(rect().adjusted(1, 1, -1, -1), brush_);
}

} // namespace controls
