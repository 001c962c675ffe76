/*
 * Keeps one title with its scores and paints them as dots joined by a line, scaled to fill the
 * rectangle given. setScores stores both and asks for a repaint, upon which Qt calls paintEvent,
 * and that hands the widget's rectangle and palette to draw. Since draw takes painter, area and
 * colours from its caller, the same picture can go to another device. The scores must arrive in
 * order of time, because the first and the last set the ends of the time axis.
 */
#include "ScoreChart.h"

#include <QLocale>
#include <QPainter>
#include <QPainterPath>
#include <QStringList>

#include <algorithm>

ScoreChart::ScoreChart(QWidget *parent) : QWidget(parent) {
    setMinimumHeight(160);
    setAccessibleName(QStringLiteral("Графік результатів"));
}

void ScoreChart::setScores(const QString &title, std::vector<ScorePoint> scores) {
    title_ = title;
    scores_ = std::move(scores);
    // A screen reader hears the scores that the dots show.
    QStringList said;
    for (const ScorePoint &p : scores_)
        said << QString::number(p.score);
    setAccessibleDescription(
        said.isEmpty() ? title_
                       : QStringLiteral("%1: %2").arg(title_, said.join(QStringLiteral(", "))));
    update();
}

void ScoreChart::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    draw(painter, rect(), palette());
}

namespace {

// The dots keep off the axes by their size.
constexpr int Inset = 6;

} // namespace

// The painter belongs to the caller, so each way out restores the pen, brush and antialiasing
// saved here.
void ScoreChart::draw(QPainter &painter, const QRect &area, const QPalette &pal) const {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const QFontMetrics metrics(painter.font());
    const int line = metrics.height();
    painter.setPen(pal.color(QPalette::WindowText));
    if (scores_.empty()) {
        painter.drawText(area, Qt::AlignCenter | Qt::TextWordWrap,
                         title_.isEmpty() ? QStringLiteral("Виберіть рядок таблиці, щоб побачити "
                                                           "графік результатів учня.")
                                          : title_ + QStringLiteral(": завершених спроб немає."));
        painter.restore();
        return;
    }
    painter.drawText(QRect(area.left(), area.top(), area.width(), line), Qt::AlignCenter, title_);

    const auto [low, high] = std::minmax_element(
        scores_.begin(), scores_.end(),
        [](const ScorePoint &a, const ScorePoint &b) { return a.score < b.score; });
    // One score alone lies in the middle of the axis, not on its floor.
    const qint64 least = low->score == high->score ? low->score - 1 : low->score;
    // Equal scores are spread by one each way, so most - least is never zero where y divides by
    // it: a lone 40 gives an axis from 39 to 41.
    const qint64 most = low->score == high->score ? high->score + 1 : high->score;
    const QString top = QString::number(most);
    const int left = area.left() + metrics.horizontalAdvance(top) + line / 2;
    // The plot starts a line and a half down, under the title, and leaves two and a half lines
    // below for the dates and the caption. With a line of 16 in a height of 160 it is 96 high.
    const QRect plot(left, area.top() + line + line / 2, area.right() - left - line,
                     area.height() - 4 * line);
    if (plot.width() < 10 || plot.height() < 10) {
        painter.restore();
        return;
    }
    painter.setPen(pal.color(QPalette::Mid));
    painter.drawLine(plot.bottomLeft(), plot.bottomRight());
    painter.drawLine(plot.bottomLeft(), plot.topLeft());
    painter.setPen(pal.color(QPalette::WindowText));
    painter.drawText(
        QRect(area.left(), plot.top() + Inset - line / 2, left - area.left() - line / 4, line),
        Qt::AlignRight | Qt::AlignVCenter, top);
    painter.drawText(
        QRect(area.left(), plot.bottom() - Inset - line / 2, left - area.left() - line / 4, line),
        Qt::AlignRight | Qt::AlignVCenter, QString::number(least));

    const qint64 start = scores_.front().moment.toSecsSinceEpoch();
    // At least one second, so that runs within the same second, or a single run, don't divide by
    // zero.
    const qint64 span = std::max<qint64>(scores_.back().moment.toSecsSinceEpoch() - start, 1);
    const QLocale locale;
    painter.drawText(QRect(plot.left(), plot.bottom() + line / 4, plot.width(), line),
                     Qt::AlignLeft,
                     locale.toString(scores_.front().moment.date(), QLocale::ShortFormat));
    if (scores_.size() > 1)
        painter.drawText(QRect(plot.left(), plot.bottom() + line / 4, plot.width(), line),
                         Qt::AlignRight,
                         locale.toString(scores_.back().moment.date(), QLocale::ShortFormat));
    painter.drawText(QRect(area.left(), area.bottom() - line, area.width(), line), Qt::AlignCenter,
                     QStringLiteral("бали за часом спроби (менше — краще)"));
    QPainterPath path;
    std::vector<QPointF> dots;
    for (const ScorePoint &p : scores_) {
        // The time's share of the span is laid over the width less both insets. In a plot 212
        // wide, runs at 0, 100 and 400 seconds lie 6, 56 and 206 from the left edge.
        const double x = scores_.size() == 1
                             ? plot.center().x()
                             : plot.left() + Inset +
                                   (plot.width() - 2 * Inset) *
                                       double(p.moment.toSecsSinceEpoch() - start) / double(span);
        // Painter coordinates grow downwards, so a higher score is subtracted further from the
        // bottom. In a plot 112 high, scores 20, 50 and 80 lie 6, 56 and 106 above it.
        const double y =
            plot.bottom() - Inset -
            (plot.height() - 2 * Inset) * double(p.score - least) / double(most - least);
        dots.emplace_back(x, y);
        if (path.elementCount() == 0)
            path.moveTo(x, y);
        else
            path.lineTo(x, y);
    }
    // The selection's colour, lightened on a dark ground so that the line stands out there too.
    QColor ink = pal.color(QPalette::Highlight);
    if (pal.color(QPalette::Window).lightness() < 128)
        ink = ink.lighter(180);
    painter.setPen(QPen(ink, 2));
    painter.drawPath(path);
    // Set only after the path is drawn, as a brush would fill the area under the line too.
    painter.setBrush(ink);
    for (const QPointF &d : dots)
        painter.drawEllipse(d, 3.5, 3.5);
    painter.restore();
}
