// A filled rectangle with a one-pixel black outline.
#pragma once

#include <QColor>
#include <QWidget>

namespace controls {

class Shape : public QWidget {
    Q_OBJECT
public:
    explicit Shape(QWidget *parent = nullptr);

    QColor brushColor() const { return brush_; }
    void setBrushColor(const QColor &color);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor brush_ = Qt::white;
};

} // namespace controls
