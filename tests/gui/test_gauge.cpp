// The progress gauge: its range rules, its percentage and the inverse-coloured figure.
#include "Gauge.h"

#include <QImage>
#include <QtTest>

// Sets a range and a progress on a bare gauge and checks the value kept, the percentage shown and,
// from a picture of the widget, the colours drawn. Progress is held between 0 and the maximum, and
// the percentage is worked out from the held value. The figure is drawn in the inverse of what
// lies under it, so it changes colour where the fill ends.
class TestGauge : public QObject {
    Q_OBJECT
private slots:
    void percentage_data();
    void percentage();
    void figureInvertsWhatLiesBeneath();
};

void TestGauge::percentage_data() {
    QTest::addColumn<qint64>("max");
    QTest::addColumn<qint64>("progress");
    QTest::addColumn<qint64>("kept");
    QTest::addColumn<QString>("shown");
    QTest::newRow("empty range") << qint64(0) << qint64(0) << qint64(0) << QStringLiteral("0%");
    QTest::newRow("empty range, progress clamped")
        << qint64(0) << qint64(5) << qint64(0) << QStringLiteral("0%");
    QTest::newRow("rounded down") << qint64(3) << qint64(2) << qint64(2) << QStringLiteral("66%");
    // 999 * 100 / 1000 is 99.9 and shows as 99%: rounding down keeps 100% for a range that is
    // really full.
    QTest::newRow("just short of full")
        << qint64(1000) << qint64(999) << qint64(999) << QStringLiteral("99%");
    QTest::newRow("full") << qint64(27) << qint64(27) << qint64(27) << QStringLiteral("100%");
    QTest::newRow("past the end clamped")
        << qint64(10) << qint64(11) << qint64(10) << QStringLiteral("100%");
    QTest::newRow("below zero clamped")
        << qint64(10) << qint64(-1) << qint64(0) << QStringLiteral("0%");
    QTest::newRow("beyond 32 bits")
        << (qint64(1) << 40) << (qint64(1) << 39) << (qint64(1) << 39) << QStringLiteral("50%");
}

void TestGauge::percentage() {
    QFETCH(qint64, max);
    QFETCH(qint64, progress);
    QFETCH(qint64, kept);
    QFETCH(QString, shown);
    controls::Gauge gauge;
    // The maximum is set first because progress is clamped against it: 11 of 10 is kept as 10.
    gauge.setMaxValue(max);
    gauge.setProgress(progress);
    QCOMPARE(gauge.progress(), kept);
    QCOMPARE(gauge.text(), shown);
}

void TestGauge::figureInvertsWhatLiesBeneath() {
    controls::Gauge gauge;
    gauge.resize(489, 25);
    QFont font = gauge.font();
    font.setPixelSize(16);
    gauge.setFont(font);
    gauge.setMaxValue(2);
    gauge.setProgress(1); // the fill ends in the middle of the figure "50%"
    const QImage image = gauge.grab().toImage();
    int yellowOnBlue = 0, darkOnWhite = 0;
    for (int y = 2; y < image.height() - 2; ++y)
        for (int x = 200; x < 290; ++x) {
            const QColor c = image.pixelColor(x, y);
            // A frame of one pixel on each side leaves 487 of the 489 pixels, and half of them are
            // filled, so the fill ends at x = 1 + 243 = 244. The columns 200 to 289 lie round that
            // edge.
            const bool fillSide = x < 1 + 487 / 2;
            // The inverse of blue is yellow and that of white is black. The limits are loose, and
            // more than 5 pixels are enough, because smoothed letter edges have colours in
            // between.
            if (fillSide && c.red() > 200 && c.green() > 200 && c.blue() < 60)
                ++yellowOnBlue;
            if (!fillSide && c.red() < 60 && c.green() < 60 && c.blue() < 60)
                ++darkOnWhite;
        }
    QVERIFY(yellowOnBlue > 5);
    QVERIFY(darkOnWhite > 5);
    QCOMPARE(image.pixelColor(0, 0), QColor(Qt::black));
    QCOMPARE(image.pixelColor(10, 12), QColor(Qt::blue));
    QCOMPARE(image.pixelColor(470, 12), QColor(Qt::white));
}

QTEST_MAIN(TestGauge)
#include "test_gauge.moc"
