// One pupil's scores in one exercise over time: a dot for each completed run, joined in their
// order, the time across and the score up (lower is better, so the best runs lie low).
#pragma once

#include "JournalSummary.h"

#include <QWidget>

class ScoreChart : public QWidget {
    Q_OBJECT
public:
    explicit ScoreChart(QWidget *parent = nullptr);

    void setScores(const QString &title, std::vector<ScorePoint> scores);
    // Draws the chart into a rectangle of any painter, in the colours given: the screen's in the
    // desktop's, a printer's in dark ink on white.
    void draw(QPainter &painter, const QRect &area, const QPalette &colours) const;
    bool empty() const { return scores_.empty(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString title_;
    std::vector<ScorePoint> scores_;
};
