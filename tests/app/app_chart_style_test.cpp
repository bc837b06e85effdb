// The chart style's computed colours: scatter points fading from the oldest to the newest, and the
// DI bars changing colour at their reference lines.
#include "app/theme/chart_style.h"

#include <QTest>

// Runs the shared ChartStyle through tables of inputs and compares the results with literal
// values. Qt Test calls the slot ending in _data first, then the slot of the same name once for
// each row, which fetches its columns by name. The style is only read, so no row depends on
// another.
class ChartStyleTest final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void pointColour_data()
    {
        QTest::addColumn<qreal>("t");
        QTest::addColumn<QColor>("rgb");
        QTest::addColumn<qreal>("alpha");
        QTest::addColumn<qreal>("radius");
        QTest::newRow("oldest: small, faint, indigo") << 0.0 << QColor(99, 102, 241) << 0.35 << 2.0;
        QTest::newRow("newest: larger, opaque, pale green")
            << 1.0 << QColor(169, 222, 201) << 1.0 << 3.5;
        // 122.33, 142, 227.67: each channel rounds to the nearest whole value, not down.
        QTest::newRow("a third of the way") << 1.0 / 3 << QColor(122, 142, 228) << 0.5667 << 2.5;
        // 99 + 70 × 0.25 = 116.5: a half rounds away from zero.
        QTest::newRow("halves round up") << 0.25 << QColor(117, 132, 231) << 0.5125 << 2.375;
    }

    void pointColour()
    {
        QFETCH(qreal, t);
        QFETCH(QColor, rgb);
        QFETCH(qreal, alpha);
        QFETCH(qreal, radius);
        const ChartStyle &style = ChartStyle::get();
        const QColor colour = style.pointColour(t);
        // rgb() reports the colour as opaque, so this compares the three channels only; alpha has
        // its own check below.
        QCOMPARE(colour.rgb(), rgb.rgb());
        // The table holds alpha rounded to four digits, 0.35 + 0.65 / 3 = 0.56667 as 0.5667, so an
        // exact comparison would fail.
        QVERIFY2(qAbs(colour.alphaF() - alpha) < 0.005,
                 qPrintable(QString::number(colour.alphaF())));
        QCOMPARE(style.pointRadius(t), radius);
    }

    void diColour_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QRgb>("argb");
        // The top byte is alpha: 0xCC is 204 of 255, or 0.8.
        QTest::newRow("above +2") << 2.01 << QRgb(0xCC69F0AE);
        QTest::newRow("+2 itself is an ordinary rise") << 2.0 << QRgb(0xCC22C55E);
        QTest::newRow("just above 0") << 0.01 << QRgb(0xCC22C55E);
        QTest::newRow("0 is a fall") << 0.0 << QRgb(0xCCEF4444);
        QTest::newRow("just above -2") << -1.99 << QRgb(0xCCEF4444);
        QTest::newRow("-2 itself is a strong fall") << -2.0 << QRgb(0xCCFF5252);
    }

    void diColour()
    {
        QFETCH(double, value);
        QFETCH(QRgb, argb);
        // rgba() keeps the alpha, unlike rgb().
        QCOMPARE(ChartStyle::get().diColour(value).rgba(), argb);
    }
};

QTEST_MAIN(ChartStyleTest)
#include "app_chart_style_test.moc"
