// A progress gauge as the trainer draws it: a black frame, blue where done, white where not, and
// the whole percentage done centred on it in the inverse of the colour beneath each glyph.
#pragma once

#include <QProgressBar>

namespace controls {

class Gauge : public QProgressBar {
    Q_OBJECT
public:
    explicit Gauge(QWidget *parent = nullptr);

    qint64 minValue() const { return min_; }
    qint64 maxValue() const { return max_; }
    qint64 progress() const { return progress_; }
    // Progress and maximum are kept inside [minimum, maximum] as they are set.
    void setMinValue(qint64 value);
    void setMaxValue(qint64 value);
    void setProgress(qint64 value);
    void addProgress(qint64 value) { setProgress(progress_ + value); }
    // Whole percent done, rounded down; 0 while the range is empty.
    int percentDone() const;

    QString text() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void changed();

    qint64 min_ = 0;
    qint64 max_ = 100;
    qint64 progress_ = 0;
};

} // namespace controls
