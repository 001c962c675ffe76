#include "Gauge.h"

#include <QPainter>

#include <algorithm>
#include <limits>

namespace controls {

namespace {
int toInt(qint64 v) {
    return int(
        std::clamp<qint64>(v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}
// part * factor / whole, rounded down, for 0 <= part <= whole and a small factor, without overflow.
qint64 scaled(qint64 part, qint64 factor, qint64 whole) {
    if (part <= std::numeric_limits<qint64>::max() / std::max<qint64>(factor, 1))
        return part * factor / whole;
    return qint64(static_cast<long double>(part) * factor / whole);
}
} // namespace

Gauge::Gauge(QWidget *parent) : QProgressBar(parent) {
    setTextVisible(true);
    changed();
}

void Gauge::setMinValue(qint64 value) {
    min_ = value;
    max_ = std::max(max_, min_);
    progress_ = std::clamp(progress_, min_, max_);
    changed();
}

void Gauge::setMaxValue(qint64 value) {
    max_ = value;
    min_ = std::min(min_, max_);
    progress_ = std::clamp(progress_, min_, max_);
    changed();
}

void Gauge::setProgress(qint64 value) {
    value = std::clamp(value, min_, max_);
    if (value == progress_)
        return;
    progress_ = value;
    changed();
}

int Gauge::percentDone() const {
    const qint64 span = max_ - min_;
    if (span <= 0)
        return 0;
    return int(scaled(progress_ - min_, 100, span));
}

QString Gauge::text() const {
    return QString::number(percentDone()) + QLatin1Char('%');
}

void Gauge::changed() {
    // The base keeps a copy for assistive technology, which reads the value and range from it.
    // Its setValue would repaint at once, and the panels beneath with it; one deferred update
    // per change is enough.
    setUpdatesEnabled(false);
    QProgressBar::setRange(toInt(min_), toInt(max_));
    QProgressBar::setValue(toInt(progress_));
    setUpdatesEnabled(true);
    setAccessibleDescription(text());
    update();
}

void Gauge::paintEvent(QPaintEvent *) {
    QPainter p(this);
    const QRect frame = rect();
    const QRect inner = frame.adjusted(1, 1, -1, -1);
    p.fillRect(frame, Qt::black);
    p.fillRect(inner, Qt::white);
    const qint64 span = max_ - min_;
    if (span > 0 && progress_ > min_) {
        const int done = int(scaled(progress_ - min_, inner.width(), span));
        p.fillRect(QRect(inner.left(), inner.top(), done, inner.height()), Qt::blue);
    }
    // White drawn with Difference inverts whatever lies beneath: black on white, yellow on blue.
    p.setCompositionMode(QPainter::CompositionMode_Difference);
    p.setPen(Qt::white);
    p.setFont(font());
    p.drawText(inner, Qt::AlignCenter, text());
}

} // namespace controls
