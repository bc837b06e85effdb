// The geometry of the Whale OI charts, on a machine at UTC+8: the least-squares fit, the plot
// frame (bar positions and widths, time-label steps, the zero-including range), each chart's
// texts when it has too little to draw, the scatter's fading points and regression text, the
// liquidation legend and ratios, the time series' two axes, and the DI reference lines.
#include "app/whaleoi/whaleoi_charts.h"

#include <QApplication>
#include <QDateTime>
#include <QTest>
#include <QTimeZone>

#include <ctime>

using namespace whaleoi::charts;

// Makes the type usable as a test column, for addColumn() and QFETCH. These declarations have to
// stand outside any namespace.
Q_DECLARE_METATYPE(WhaleOIChartKind)
Q_DECLARE_METATYPE(TextAlign)
Q_DECLARE_METATYPE(ChartFont)

namespace {

// The expected coordinates below follow from this size and the style's insets: 50 on the left, 34
// at the top, 14 on the right and 36 at the bottom leave a plot of 536 × 170.
const QSize kCard(600, 240);
// 09:05 at UTC+8 on 2024-03-07, the first bar's time.
const qint64 kMorning =
    QDateTime(QDate(2024, 3, 7), QTime(9, 5), QTimeZone("Asia/Shanghai")).toMSecsSinceEpoch();
constexpr qint64 kFiveMinutes = 5 * 60 * 1000;

const ChartStyle &style()
{
    return ChartStyle::get();
}

// A time of 0 marks the bar as having none, while open interest is always marked as present, even
// when it is 0. The tests use that to tell a known zero from a missing value. The DI, CVD and
// liquidation fields keep their defaults.
WhaleOIBar bar(qint64 ts, double close, double oiQty)
{
    WhaleOIBar b;
    b.ts = ts;
    b.hasTs = ts != 0;
    b.close = close;
    b.oiQty = oiQty;
    b.hasOiQty = true;
    return b;
}

// `count` five-minute bars from 09:05, price and open interest rising a little each bar.
QList<WhaleOIBar> rising(int count)
{
    QList<WhaleOIBar> bars;
    for (int i = 0; i < count; ++i)
        bars << bar(kMorning + i * kFiveMinutes, 100 + i, 1000 + 10 * i);
    return bars;
}

// Price and open interest stay the same in each bar, so the DI value is all that differs.
QList<WhaleOIBar> withDi(const QList<double> &values)
{
    QList<WhaleOIBar> bars;
    for (qsizetype i = 0; i < values.size(); ++i) {
        WhaleOIBar b = bar(kMorning + i * kFiveMinutes, 100, 1000);
        b.di1h = values[i];
        bars << b;
    }
    return bars;
}

// The three lists run in parallel and must have the same length, because the length of `oi` drives
// the index into the other two.
QList<WhaleOIBar> withLiq(const QList<double> &oi, const QList<double> &shortVal,
                          const QList<double> &longVal)
{
    QList<WhaleOIBar> bars;
    for (qsizetype i = 0; i < oi.size(); ++i) {
        WhaleOIBar b = bar(kMorning + i * kFiveMinutes, 100, oi[i]);
        b.liqShortVal = shortVal[i];
        b.liqLongVal = longVal[i];
        bars << b;
    }
    return bars;
}

// The texts of `g` whose anchor lies at `y` (a row of labels).
QList<ChartText> textsAt(const ChartGeometry &g, double y)
{
    QList<ChartText> out;
    for (const ChartText &t : g.texts) {
        // qFuzzyCompare() is relative and does not work against 0; the rows asked for here lie at
        // 8, 12, 29, 199 and 210, well away from it.
        if (qFuzzyCompare(t.anchor.y(), y))
            out << t;
    }
    return out;
}

// Keeps the order of drawing, so comparing with a list also checks which label comes first.
QStringList textsOf(const QList<ChartText> &texts)
{
    QStringList out;
    for (const ChartText &t : texts)
        out << t.text;
    return out;
}

// `b` is the expected value. The tolerance is 1e-9 of it, but never less than 1e-9 itself, so an
// expected 0 still has some room: for 586 it is 5.86e-7, for 0 it is 1e-9.
bool near(double a, double b)
{
    return std::fabs(a - b) < 1e-9 * std::max(1.0, std::fabs(b));
}

} // namespace

// Nothing is painted here: the tests hand bars, the card size and the style to the geometry
// functions and compare the lines, rectangles, circles, paths and texts that come back. Labels are
// found by the height of their row: 29 and 199 for the top and bottom values of an axis, 210 for
// the times, 8 or 12 for the legends. The slots share no state, so they can run in any order.
// Several are named like the function they test and hide it, which is why those calls are written
// with the full namespace.
class WhaleOIChartsTest final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void linReg_data()
    {
        QTest::addColumn<QList<double>>("x");
        QTest::addColumn<QList<double>>("y");
        QTest::addColumn<double>("slope");
        QTest::addColumn<double>("intercept");
        QTest::addColumn<double>("r2");
        // Below two points there is no line, and the result is all zeros.
        QTest::newRow("no points") << QList<double>{} << QList<double>{} << 0.0 << 0.0 << 0.0;
        // The intercept is 0 here too, and not the single y of 7.
        QTest::newRow("one point") << QList<double>{3} << QList<double>{7} << 0.0 << 0.0 << 0.0;
        // The divisor n·Σx² - (Σx)² is 3·12 - 36 = 0, so no slope can be computed; the intercept
        // falls back to (1 + 5 + 6) / 3 = 4.
        QTest::newRow("every x the same: the mean of y, no fit")
            << QList<double>{2, 2, 2} << QList<double>{1, 5, 6} << 0.0 << 4.0 << 0.0;
        QTest::newRow("an exact rising line")
            << QList<double>{1, 2, 3, 4} << QList<double>{3, 5, 7, 9} << 2.0 << 1.0 << 1.0;
        // y = 5 - 0.5x. The correlation is -1, but r² loses the sign.
        QTest::newRow("an exact falling line")
            << QList<double>{0, 10, 20} << QList<double>{5, 0, -5} << -0.5 << 5.0 << 1.0;
        // With no spread in y the correlation would be 0 divided by 0; the expected 0 keeps a NaN
        // out of the text and the line.
        QTest::newRow("flat y: a slope of 0 and no correlation")
            << QList<double>{1, 2, 3} << QList<double>{4, 4, 4} << 0.0 << 4.0 << 0.0;
        // Σ: x 6, y 6, x² 14, y² 14, xy 13; d = 6, slope 0.5, intercept 1, r = 3/6.
        QTest::newRow("a scattered cloud")
            << QList<double>{1, 2, 3} << QList<double>{1, 3, 2} << 0.5 << 1.0 << 0.25;
    }

    void linReg()
    {
        QFETCH(QList<double>, x);
        QFETCH(QList<double>, y);
        QFETCH(double, slope);
        QFETCH(double, intercept);
        QFETCH(double, r2);
        const LinReg fit = LinReg::compute(x, y);
        QVERIFY2(near(fit.slope, slope), qPrintable(QString::number(fit.slope)));
        QVERIFY2(near(fit.intercept, intercept), qPrintable(QString::number(fit.intercept)));
        QVERIFY2(near(fit.r2, r2), qPrintable(QString::number(fit.r2)));
    }

    void barWidth_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<double>("plotWidth");
        QTest::addColumn<double>("width");
        // Each bar gets its share of the width less a gap of one pixel: 600 / 288 - 1 is about
        // 1.08.
        QTest::newRow("288 bars on 600 px") << 288 << 600.0 << 600.0 / 288 - 1;
        // The share would be 600 / 20 - 1 = 29, above the limit.
        QTest::newRow("20 bars are limited to 20 px") << 20 << 600.0 << 20.0;
        QTest::newRow("60 bars on 600 px") << 60 << 600.0 << 9.0;
        // 536 / 1440 - 1 is about -0.63; without the lower limit the bars would have a negative
        // width and vanish.
        QTest::newRow("1,440 bars stay 1 px wide") << 1440 << 536.0 << 1.0;
        QTest::newRow("one bar") << 1 << 536.0 << 20.0;
    }

    void barWidth()
    {
        QFETCH(int, count);
        QFETCH(double, plotWidth);
        QFETCH(double, width);
        // The full name is needed because this slot hides the function of the same name.
        QVERIFY(near(whaleoi::charts::barWidth(count, plotWidth, style()), width));
    }

    void barCentre()
    {
        const QRectF plot = plotRect(kCard, style().plotInsets);
        QCOMPARE(plot, QRectF(50, 34, 536, 170));
        // The second axis needs room for its labels, so the right inset grows from 14 to 50 and
        // the plot shrinks to 500.
        QCOMPARE(plotRect(kCard, style().dualAxisInsets), QRectF(50, 34, 500, 170));
        QCOMPARE(whaleoi::charts::barCentre(0, 5, plot), 50.0);
        // The first and last centres lie on the plot's edges and the rest are spread evenly
        // between: 50 + 536 · 2 / 4 = 318.
        QCOMPARE(whaleoi::charts::barCentre(2, 5, plot), 318.0);
        QCOMPARE(whaleoi::charts::barCentre(4, 5, plot), 586.0);
        // A single bar would make the divisor, count - 1, zero; it is placed at the left edge
        // instead.
        QCOMPARE(whaleoi::charts::barCentre(0, 1, plot), 50.0);
    }

    void timeLabelItems_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<QList<int>>("items");
        QTest::newRow("none") << 0 << QList<int>{};
        QTest::newRow("one") << 1 << QList<int>{0};
        QTest::newRow("four: every item") << 4 << QList<int>{0, 1, 2, 3};
        // The largest count that still labels every item, with nine labels.
        QTest::newRow("nine: every item") << 9 << QList<int>{0, 1, 2, 3, 4, 5, 6, 7, 8};
        // The step agrees with count / 5 rounded down, at least 1: 9 gives 1, 10 gives 2.
        QTest::newRow("ten: every second") << 10 << QList<int>{0, 2, 4, 6, 8};
        // 288 / 5 rounds down to 57, which makes six labels. The last bar, 287, gets none of its
        // own.
        QTest::newRow("288: every 57th") << 288 << QList<int>{0, 57, 114, 171, 228, 285};
    }

    void timeLabelItems()
    {
        QFETCH(int, count);
        QFETCH(QList<int>, items);
        QCOMPARE(whaleoi::charts::timeLabelItems(count, style()), items);
    }

    // The labels under a whole chart: their texts (local time) and where they sit.
    void timeLabels_data()
    {
        QTest::addColumn<WhaleOIChartKind>("kind");
        QTest::addColumn<QList<WhaleOIBar>>("bars");
        QTest::addColumn<QStringList>("labels");
        QTest::addColumn<QList<double>>("xs");
        const QRectF plot = plotRect(kCard, style().plotInsets);
        // The price chart has an axis on both sides, so its labels are spread over 500 pixels and
        // not 536.
        const QRectF dual = plotRect(kCard, style().dualAxisInsets);
        // Ten points leave nine gaps, so the label of point 2 sits at 50 + 500 · 2 / 9, about
        // 161.1.
        QTest::newRow("a price chart of ten points labels 0, 2, 4, 6, 8")
            << WhaleOIChartKind::TimeSeries << rising(10)
            << QStringList{"09:05", "09:15", "09:25", "09:35", "09:45"}
            << QList<double>{50, 50 + dual.width() * 2 / 9, 50 + dual.width() * 4 / 9,
                             50 + dual.width() * 6 / 9, 50 + dual.width() * 8 / 9};
        QStringList changes;
        QList<double> changeXs;
        // Ten bars give nine changes, and each carries the time of its later bar. The first label
        // is therefore 09:10, and the changes are 536 / 8 = 67 pixels apart.
        for (int i = 0; i < 9; ++i) {
            changes << QTime(9, 10).addSecs(300 * i).toString(QStringLiteral("HH:mm"));
            changeXs << 50 + plot.width() * i / 8;
        }
        QTest::newRow("an OI chart of ten bars labels every change, from the second bar's time")
            << WhaleOIChartKind::OIBars << rising(10) << changes << changeXs;
        // A time of 0 and a negative one both count as no time. Only `ts` is altered and `hasTs`
        // stays true, so the chart cannot go by the flag alone.
        QList<WhaleOIBar> unstamped = rising(4);
        unstamped[1].ts = 0;
        unstamped[2].ts = -5;
        QTest::newRow("bars without a time get no label")
            << WhaleOIChartKind::DIBars
            << withDi({1, 2, 3, 4}).mid(0, 1) + unstamped.mid(1, 2) + withDi({1, 2, 3, 4}).mid(3)
            << QStringList{"09:05", "09:20"} << QList<double>{50, 586};
    }

    void timeLabels()
    {
        QFETCH(WhaleOIChartKind, kind);
        QFETCH(QList<WhaleOIBar>, bars);
        QFETCH(QStringList, labels);
        QFETCH(QList<double>, xs);
        // Bars of the DI row above carry a DI value only where they were made with one.
        for (WhaleOIBar &b : bars) {
            // The two bars without a time come from rising() and have no DI value, so the chart
            // would leave them out. With a value they are drawn, and what is tested is the missing
            // label alone.
            if (kind == WhaleOIChartKind::DIBars && !b.di1h)
                b.di1h = 0.5;
        }
        const ChartGeometry g = chartGeometry(kind, bars, kCard, style());
        // The plot ends at 240 - 36 = 204, and the time labels are anchored 6 pixels below it.
        const QList<ChartText> row = textsAt(g, 240 - 36 + 6);
        // Comparing the texts first also fixes their number, so the index into `xs` below stays in
        // range.
        QCOMPARE(textsOf(row), labels);
        for (qsizetype i = 0; i < row.size(); ++i) {
            QVERIFY2(near(row[i].anchor.x(), xs[i]), qPrintable(row[i].text));
            QCOMPARE(row[i].align, TextAlign::Centre);
            QCOMPARE(row[i].font, ChartFont::Axis);
            QCOMPARE(row[i].colour.rgba(), QRgb(0x61FFFFFF));
        }
    }

    void zeroIncludingRange_data()
    {
        QTest::addColumn<QList<double>>("values");
        QTest::addColumn<double>("upper");
        QTest::addColumn<double>("lower");
        QTest::addColumn<double>("lo");
        QTest::addColumn<double>("hi");
        // The span from -0.1 to 1 is 1.1, and 5 % of it, 0.055, is added at both ends: -0.155 to
        // 1.055.
        QTest::newRow("all +1 %: lower is -10 % of upper")
            << QList<double>{1, 1, 1} << 1.0 << -0.1 << -0.155 << 1.055;
        // With values on both sides of zero neither limit is made up: the span is 8 and the margin
        // 0.4.
        QTest::newRow("both signs") << QList<double>{-3, 5, 1} << 5.0 << -3.0 << -3.4 << 5.4;
        // The made-up upper limit is 0.4, the span 4.4 and the margin 0.22.
        QTest::newRow("all negative: upper is 10 % of the lowest")
            << QList<double>{-2, -4} << 0.4 << -4.0 << -4.22 << 0.62;
        // A real span of 0 would leave a range without height, and placing a value in it would
        // divide by zero. The margin is taken from 1 instead, 0.05 on each side.
        QTest::newRow("all zero: a span of 1")
            << QList<double>{0, 0} << 0.0 << 0.0 << -0.05 << 0.05;
    }

    void zeroIncludingRange()
    {
        QFETCH(QList<double>, values);
        QFETCH(double, upper);
        QFETCH(double, lower);
        QFETCH(double, lo);
        QFETCH(double, hi);
        const ZeroRange r = whaleoi::charts::zeroIncludingRange(values);
        QVERIFY(near(r.upper, upper));
        QVERIFY(near(r.lower, lower));
        QVERIFY2(near(r.range.lo, lo), qPrintable(QString::number(r.range.lo)));
        QVERIFY2(near(r.range.hi, hi), qPrintable(QString::number(r.range.hi)));
    }

    // What each chart draws when it has too little: one text and nothing else, or nothing.
    void emptyCharts_data()
    {
        QTest::addColumn<WhaleOIChartKind>("kind");
        QTest::addColumn<QList<WhaleOIBar>>("bars");
        QTest::addColumn<QString>("text"); // "" when nothing at all is drawn
        QTest::addColumn<TextAlign>("align");
        QTest::addColumn<bool>("middle");
        QTest::addColumn<ChartFont>("font");
        const QList<WhaleOIBar> none;
        // A close of 0 counts as no price, so these bars exist but cannot be placed on a price
        // axis.
        QList<WhaleOIBar> noPrice = rising(3);
        for (WhaleOIBar &b : noPrice)
            b.close = 0;
        QList<WhaleOIBar> noOi = rising(3);
        for (WhaleOIBar &b : noOi)
            b.oiQty = 0;
        // A change needs two bars with open interest, so one alone draws nothing.
        QList<WhaleOIBar> oneOi = noOi;
        oneOi[1].oiQty = 500;

        // The order of the values has to match the order of the columns declared above.
        const auto row = [](const char *name, WhaleOIChartKind kind, const QList<WhaleOIBar> &bars,
                            const QString &text, TextAlign align, bool middle, ChartFont font) {
            QTest::newRow(name) << kind << bars << text << align << middle << font;
        };
        const QString few = QStringLiteral("数据不足");
        row("scatter without bars", WhaleOIChartKind::Scatter, none, few, TextAlign::Centre, true,
            ChartFont::ScatterNoData);
        row("scatter with one usable point", WhaleOIChartKind::Scatter, rising(1), few,
            TextAlign::Centre, true, ChartFont::ScatterNoData);
        row("scatter without prices", WhaleOIChartKind::Scatter, noPrice, few, TextAlign::Centre,
            true, ChartFont::ScatterNoData);
        row("OI bars without bars", WhaleOIChartKind::OIBars, none, few, TextAlign::Left, false,
            ChartFont::NoData);
        row("OI bars with one bar holding open interest", WhaleOIChartKind::OIBars, oneOi, few,
            TextAlign::Left, false, ChartFont::NoData);
        // No bars at all leave the chart blank, whereas bars without amounts, in the next row,
        // give a message.
        row("liquidations without bars", WhaleOIChartKind::LiqBars, none, QString(),
            TextAlign::Left, false, ChartFont::NoData);
        row("liquidations with no amounts", WhaleOIChartKind::LiqBars, rising(5),
            QStringLiteral("暂无爆仓数据"), TextAlign::Centre, false, ChartFont::NoData);
        // The amounts are drawn relative to open interest, so without any there is nothing to
        // divide by and the bars count as having no data.
        row("liquidations given but open interest 0 everywhere", WhaleOIChartKind::LiqBars,
            withLiq({0, 0, 0}, {50, 0, 20}, {0, 30, 10}), QStringLiteral("暂无爆仓数据"),
            TextAlign::Centre, false, ChartFont::NoData);
        row("series without bars", WhaleOIChartKind::TimeSeries, none, QStringLiteral("暂无数据"),
            TextAlign::Left, false, ChartFont::NoData);
        row("series without prices", WhaleOIChartKind::TimeSeries, noPrice,
            QStringLiteral("暂无数据"), TextAlign::Left, false, ChartFont::NoData);
        // Four bars but a single DI value: it is the values that are counted, not the bars.
        row("DI with one value", WhaleOIChartKind::DIBars, withDi({1.5}) + rising(3), QString(),
            TextAlign::Left, false, ChartFont::NoData);
        row("DI without values", WhaleOIChartKind::DIBars, rising(5), QString(), TextAlign::Left,
            false, ChartFont::NoData);
    }

    void emptyCharts()
    {
        QFETCH(WhaleOIChartKind, kind);
        QFETCH(QList<WhaleOIBar>, bars);
        QFETCH(QString, text);
        QFETCH(TextAlign, align);
        QFETCH(bool, middle);
        QFETCH(ChartFont, font);
        const ChartGeometry g = chartGeometry(kind, bars, kCard, style());
        // Checked for each row, so a chart with too little data must not leave a lone axis, zero
        // line or legend square behind.
        QVERIFY(g.lines.isEmpty() && g.rects.isEmpty() && g.circles.isEmpty() && g.paths.isEmpty());
        // Two rows of expectations share this column: an empty text means that not even a message
        // may appear.
        if (text.isEmpty()) {
            QVERIFY(g.texts.isEmpty());
            return;
        }
        QCOMPARE(g.texts.size(), 1);
        const ChartText &t = g.texts.first();
        QCOMPARE(t.text, text);
        // The centre of the card, 600 / 2 and 240 / 2. The centre of the plot would be (318, 119).
        QCOMPARE(t.anchor, QPointF(300, 120));
        QCOMPARE(t.align, align);
        QCOMPARE(t.middle, middle);
        QCOMPARE(t.font, font);
        QCOMPARE(t.colour.rgba(), QRgb(0xFF9E9E9E));
    }

    // Two bars with the same close and the same open interest.
    void scatterDegenerate()
    {
        // Both ranges have no extent and the fit has no spread in x, so each of these has to avoid
        // a division by zero.
        const ChartGeometry g = scatterGeometry(
            {bar(kMorning, 2.5, 8000), bar(kMorning + kFiveMinutes, 2.5, 8000)}, kCard, style());
        // The margin is 6 % of the span, and a span of 0 is counted as 1, which gives 0.06 on
        // either side.
        QVERIFY(near(g.range.lo, 8000 - 0.06));
        QVERIFY(near(g.range.hi, 8000 + 0.06));
        // The x labels run from 2.44 to 2.56 with the decimals of the price.
        QCOMPARE(textsOf(textsAt(g, 240 - 36 + 6)),
                 (QStringList{"2.44", "2.46", "2.49", "2.51", "2.54", "2.56"}));
        const QList<ChartText> fit = textsAt(g, 12);
        QCOMPARE(fit.size(), 1);
        QCOMPARE(fit[0].text, QStringLiteral("斜率: 0/1  R²: 0.000"));
        QCOMPARE(fit[0].anchor.x(), 586.0);
        QCOMPARE(fit[0].align, TextAlign::Right);
        QCOMPARE(fit[0].font, ChartFont::Legend);
        QCOMPARE(fit[0].colour, ChartStyle::get().regressionText);
        // The flat fit through the mean: a level line across the middle of the plot.
        const QLineF line = g.lines.last().line;
        // A fit without spread in x is the mean, 8000, which lies in the middle of the range: 34 +
        // 85 = 119. The line is the last one added, after the grid.
        QCOMPARE(line.y1(), 34 + 170 / 2.0);
        QCOMPARE(line.y2(), line.y1());
        // Six lines for each axis, matching the six labels along x, and the regression line.
        QCOMPARE(g.lines.size(), 6 + 6 + 1);
    }

    // Points fade from small, faint indigo to larger, opaque pale green; the newest has a ring.
    void scatterPoints_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QRgb>("rgb");
        QTest::addColumn<double>("alpha");
        QTest::addColumn<double>("radius");
        QTest::newRow("oldest") << 0 << qRgb(99, 102, 241) << 0.35 << 2.0;
        // t = 0.25: 116.5, 132, 231 (a half rounds away from zero).
        QTest::newRow("second of five") << 1 << qRgb(117, 132, 231) << 0.5125 << 2.375;
        // Position t runs from 0 for the oldest to 1 for the newest. At t = 0.5 the opacity is
        // 0.35 + 0.65 · 0.5 = 0.675 and the radius 2 + 1.5 · 0.5 = 2.75.
        QTest::newRow("middle") << 2 << qRgb(134, 162, 221) << 0.675 << 2.75;
        QTest::newRow("newest") << 4 << qRgb(169, 222, 201) << 1.0 << 3.5;
    }

    void scatterPoints()
    {
        QFETCH(int, index);
        QFETCH(QRgb, rgb);
        QFETCH(double, alpha);
        QFETCH(double, radius);
        QList<WhaleOIBar> bars = rising(5);
        // Placed in the middle, so if it were not left out, both the number of circles and the
        // fading of the points after it would shift.
        bars.insert(2, bar(kMorning, 0, 900)); // no price: left out
        const ChartGeometry g = scatterGeometry(bars, kCard, style());
        // The five usable points in the order of their bars, then the ring, so `index` addresses
        // the points directly.
        QCOMPARE(g.circles.size(), 5 + 1);
        const ChartCircle &point = g.circles[index];
        QCOMPARE(point.colour.rgb(), rgb);
        // The tolerance leaves room for an opacity stored in steps of 1/255, about 0.004.
        QVERIFY2(std::fabs(point.colour.alphaF() - alpha) < 0.005,
                 qPrintable(QString::number(point.colour.alphaF())));
        QCOMPARE(point.radius, radius);
        QCOMPARE(point.strokeWidth, 0.0);
        // Rising price and open interest: from the bottom-left to the top-right of the plot.
        const double margin = 0.06 / 1.12;
        QVERIFY(near(g.circles[0].centre.x(), 50 + 536 * margin));
        QVERIFY(near(g.circles[4].centre.y(), 34 + 170 * margin));
        const ChartCircle &ring = g.circles.last();
        // The ring is drawn around the newest point and shares its centre; it does not replace the
        // point.
        QCOMPARE(ring.centre, g.circles[4].centre);
        QCOMPARE(ring.radius, 5.0);
        QCOMPARE(ring.strokeWidth, 1.5);
        QCOMPARE(ring.colour.rgba(), QRgb(0xFF22D3EE));
        // The largest open interest is 1040 and the margin 6 % of 40, so the top of the axis is
        // 1042.4, shortened to 1.0K.
        QCOMPARE(textsOf(textsAt(g, 34 - 5)), QStringList{"1.0K"});
    }

    // Open interest rising by 1 % in every bar: all bars green, from the zero line up.
    void oiBarsRising()
    {
        QList<WhaleOIBar> bars;
        double oi = 1000;
        for (int i = 0; i < 6; ++i, oi *= 1.01)
            bars << bar(kMorning + i * kFiveMinutes, 100, oi);
        // The next change is measured from the last bar that had open interest. If this one
        // counted, there would be a fall of 100 % and then a rise from zero.
        bars.insert(3, bar(kMorning, 100, 0)); // no open interest: skipped, not a change
        const ChartGeometry g = oiBarGeometry(bars, kCard, style());
        const QList<TimedValue> changes = oiChanges(bars);
        // Six usable bars give five changes.
        QCOMPARE(changes.size(), 5);
        for (const TimedValue &c : changes)
            QVERIFY(std::fabs(c.value - 1) < 1e-9);
        QCOMPARE(g.rects.size(), 5);
        const double zero = g.range.yOf(0, g.plot);
        // From the made-up lower limit of -0.1 up to the change of 1, as in the first row of
        // zeroIncludingRange_data().
        const double span = 1.1;
        QVERIFY(std::fabs(g.range.hi - (1 + 0.05 * span)) < 1e-9);
        QVERIFY(std::fabs(g.range.lo - (-0.1 - 0.05 * span)) < 1e-9);
        for (const ChartRect &r : g.rects) {
            QCOMPARE(r.fill.rgba(), QRgb(0xB322C55E));
            QVERIFY(near(r.rect.bottom(), zero));
            // 536 / 5 - 1 is about 106, so the limit of 20 applies.
            QCOMPARE(r.rect.width(), 20.0);
        }
        // The centre lies on the plot's edge, so half of the first bar, 10 pixels, reaches out to
        // the left; the last bar does the same on the right.
        QCOMPARE(g.rects.first().rect.center().x(), 50.0);
        QCOMPARE(g.rects.last().rect.center().x(), 586.0);
        QCOMPARE(g.lines.size(), 1);
        QCOMPARE(g.lines.first().line, QLineF(50, zero, 586, zero));
        QCOMPARE(g.lines.first().colour.rgba(), QRgb(0x26FFFFFF));
    }

    void oiBarColours()
    {
        // The changes are -10 %, 0 % and +10 %. The times are mere placeholders of a few
        // milliseconds, as this test looks at colours and range.
        const ChartGeometry g = oiBarGeometry(
            {bar(1, 1, 1000), bar(2, 1, 900), bar(3, 1, 900), bar(4, 1, 990)}, kCard, style());
        QCOMPARE(g.rects.size(), 3);
        QCOMPARE(g.rects[0].fill.rgba(), QRgb(0xB3EF4444));
        QCOMPARE(g.rects[1].fill.rgba(), QRgb(0xB322C55E)); // no change is not a fall
        QCOMPARE(g.rects[2].fill.rgba(), QRgb(0xB322C55E));
        // The span is 20, so the margin is 1 and the axis runs from -11 to 11.
        QVERIFY(near(g.range.lo, -10 - 0.05 * 20));
        QVERIFY(near(g.range.hi, 10 + 0.05 * 20));
        QCOMPARE(textsOf(textsAt(g, 34 + 170 - 5)), QStringList{"-11.00%"});
    }

    // Short liquidations up in green, long ones down in red, relative to open interest.
    void liqBars()
    {
        // The ratios are 0.02 short in the first bar, and 0.02 and 0.01 long in the last two. The
        // second bar has amounts of 500 but no open interest, so it has no ratio and draws
        // nothing.
        const ChartGeometry g = liqBarGeometry(
            withLiq({1000, 0, 2000, 1000}, {20, 500, 0, 0}, {0, 500, 40, 10}), kCard, style());
        // The largest ratio on each side is extended by 10 %. Both sides reach 0.02 here, so the
        // zero line falls in the middle of the plot.
        QVERIFY(near(g.range.hi, 1.1 * 0.02));
        QVERIFY(near(g.range.lo, -1.1 * 0.02));
        const double zero = g.range.yOf(0, g.plot);
        QCOMPARE(zero, 34 + 85.0);
        // Legend squares first, then one bar per side that has an amount.
        QCOMPARE(g.rects.size(), 2 + 3);
        // The legend is placed from the right edge of the card: the squares start at 456 and 516,
        // and each text 14 pixels to the right of its square, at 470 and 530.
        QCOMPARE(g.rects[0].rect, QRectF(600 - 14 - 130, 10, 10, 10));
        QCOMPARE(g.rects[0].fill, ChartStyle::get().legendUp);
        QCOMPARE(g.rects[0].fill.rgb(), QRgb(0xFF22C55E));
        QCOMPARE(g.rects[1].rect, QRectF(600 - 14 - 70, 10, 10, 10));
        QCOMPARE(g.rects[1].fill, ChartStyle::get().legendDown);
        QCOMPARE(g.rects[1].fill.rgb(), QRgb(0xFFEF4444));
        const QList<ChartText> legend = textsAt(g, 8);
        QCOMPARE(textsOf(legend), (QStringList{"空头爆仓", "多头爆仓"}));
        QCOMPARE(legend[0].anchor.x(), 600 - 14 - 130 + 14.0);
        QCOMPARE(legend[1].anchor.x(), 600 - 14 - 130 + 74.0);
        QCOMPARE(legend[0].colour.rgba(), QRgb(0x99FFFFFF));
        QCOMPARE(legend[0].font, ChartFont::Legend);

        // Index 2 is the first bar after the two legend squares.
        const ChartRect &up = g.rects[2];
        QCOMPARE(up.fill.rgba(), QRgb(0xB322C55E));
        QVERIFY(near(up.rect.bottom(), zero));
        QVERIFY(near(up.rect.top(), g.range.yOf(0.02, g.plot)));
        QCOMPARE(up.rect.center().x(), 50.0);
        // The first bar has no long amount, so the next rectangle already belongs to the third
        // one.
        const ChartRect &down = g.rects[3];
        QCOMPARE(down.fill.rgba(), QRgb(0xB3EF4444));
        QVERIFY(near(down.rect.top(), zero));
        QVERIFY(near(down.rect.bottom(), g.range.yOf(-0.02, g.plot)));
        QVERIFY(near(g.rects[4].rect.bottom(), g.range.yOf(-0.01, g.plot)));
        // Both halves of the axis read positive.
        QCOMPARE(textsOf(textsAt(g, 34 - 5)), QStringList{"2.20%"});
        QCOMPARE(textsOf(textsAt(g, 34 + 170 - 5)), QStringList{"2.20%"});
    }

    void liqOneSided()
    {
        const ChartGeometry g =
            liqBarGeometry(withLiq({1000, 1000}, {10, 30}, {0, 0}), kCard, style());
        // 30 / 1000 is 0.03, and with the 10 % extension 0.033.
        QVERIFY(near(g.range.hi, 0.033));
        // The side without any amount still gets a small share of the axis, so the zero line does
        // not coincide with the bottom of the plot.
        QVERIFY(near(g.range.lo, -0.001));
    }

    // Price on the left axis, cumulative volume delta on the right, each with its own range.
    void timeSeries()
    {
        QList<WhaleOIBar> bars = rising(3);
        bars[0].cvdCum = -1000;
        bars[1].cvdCum = 500;
        bars[2].cvdCum = 2000;
        const ChartGeometry g = timeSeriesGeometry(bars, kCard, style());
        QCOMPARE(g.plot, QRectF(50, 34, 500, 170));
        // Prices 100 … 102: 99.9 at the bottom, 102 + 5 % of 2.1 at the top.
        QVERIFY(near(g.range.lo, 99.9));
        // The lower margin is taken first, 5 % of 2, which widens the span to 2.1; the upper one
        // is 5 % of that wider span, 0.105. The two margins therefore differ slightly.
        QVERIFY(near(g.range.hi, 102.105));
        QCOMPARE(g.paths.size(), 2);
        const ChartPath &price = g.paths[0];
        QCOMPARE(price.colour, ChartStyle::get().priceLine);
        QCOMPARE(price.points.size(), 3);
        QCOMPARE(price.points[0].x(), 50.0);
        QCOMPARE(price.points[2].x(), 550.0);
        QVERIFY(near(price.points[0].y(), g.range.yOf(100, g.plot)));
        // The CVD has a range of its own that is not in `g.range`, so its position is worked out
        // by hand. The full span is 3150 · 1.05 = 3307.5, and -1000 lies 150 above its lower end.
        const ChartPath &cvd = g.paths[1];
        // CVD -1000 … 2000: -1150 at the bottom, 2000 + 5 % of 3150 at the top.
        QVERIFY(near(cvd.points[0].y(), 34 + (1 - 150 / 3307.5) * 170));
        QCOMPARE(g.lines.size(), 6);

        const QList<ChartText> top = textsAt(g, 34 - 5);
        // The ends of the axes are 102.105 and 2157.5. The price is written without decimals here
        // but with two below 100, as the 99.90 at the bottom shows.
        QCOMPARE(textsOf(top), (QStringList{"102", "2.2K"}));
        // The labels stand 4 pixels outside the plot on either side, at 50 - 4 and 550 + 4, and
        // are aligned towards it.
        QCOMPARE(top[0].anchor.x(), 46.0);
        QCOMPARE(top[0].align, TextAlign::Right);
        QCOMPARE(top[0].colour.rgba(), QRgb(0x99F59E0B));
        QCOMPARE(top[1].anchor.x(), 554.0);
        QCOMPARE(top[1].align, TextAlign::Left);
        QCOMPARE(top[1].colour.rgba(), QRgb(0x998B5CF6));
        QCOMPARE(textsOf(textsAt(g, 34 + 170 - 5)), (QStringList{"99.90", "-1.1K"}));

        // This legend is measured from the right edge of the plot, 550, and not of the card. Each
        // text begins 12 pixels after its square: 455 and 467, then 512 and 524.
        const QList<ChartText> legend = textsAt(g, 12);
        QCOMPARE(textsOf(legend), (QStringList{"Price", "CVD"}));
        QCOMPARE(legend[0].anchor.x(), 550 - 83.0);
        QCOMPARE(legend[1].anchor.x(), 550 - 26.0);
        QCOMPARE(g.rects.size(), 2);
        QCOMPARE(g.rects[0].rect, QRectF(550 - 95, 14, 8, 8));
        QCOMPARE(g.rects[1].rect, QRectF(550 - 38, 14, 8, 8));
        QCOMPARE(g.rects[1].fill.rgba(), QRgb(0xFF8B5CF6));
    }

    // The dashed ±2 lines keep their values: with every DI value within ±1 they fall outside the
    // plot, above and below it.
    void diReferenceLines_data()
    {
        QTest::addColumn<QList<double>>("values");
        QTest::addColumn<bool>("inside");
        // The span is 2 and its margin 0.1, so the axis ends at ±1.1 and a line at ±2 has no place
        // in it.
        QTest::newRow("all within ±1") << QList<double>{-1, 0.5, 1, -0.2} << false;
        // The span is 6 and its margin 0.3; an axis to ±3.3 contains both lines.
        QTest::newRow("reaching ±3") << QList<double>{-3, 0.5, 3} << true;
    }

    void diReferenceLines()
    {
        QFETCH(QList<double>, values);
        QFETCH(bool, inside);
        const ChartGeometry g = diBarGeometry(withDi(values), kCard, style());
        // Passes over the first line of the chart, which is not one of the dashes.
        const QList<ChartLine> dashes = g.lines.mid(1);
        // Dashes 4 px long every 8 px from the left edge, while a dash starts left of the edge.
        QCOMPARE(dashes.size(), 2 * 67);
        const double upper = g.range.yOf(2, g.plot);
        const double lower = g.range.yOf(-2, g.plot);
        for (qsizetype i = 0; i < dashes.size(); ++i) {
            const QLineF &dash = dashes[i].line;
            // The upper line comes first with all its dashes, then the lower one, so the remainder
            // gives the place within a line.
            QCOMPARE(dash.x1(), 50.0 + 8 * (i % 67));
            QCOMPARE(dash.dx(), 4.0);
            QCOMPARE(dash.y1(), i < 67 ? upper : lower);
            QCOMPARE(dashes[i].colour.rgba(), qRgba(255, 255, 255, 13));
        }
        // Screen coordinates grow downwards, so "above the plot" is a smaller y than its top. The
        // two comparisons together demand that both lines are inside or both outside; one of each
        // fails.
        QCOMPARE(upper > g.plot.top() && lower < g.plot.bottom(), inside);
        QCOMPARE(upper < g.plot.top() && lower > g.plot.bottom(), !inside);
    }

    void diBars()
    {
        QList<WhaleOIBar> bars = withDi({2.5, 1, -1, -2.5});
        // Open interest and price are given, so it is the absent DI value alone that keeps this
        // bar out.
        bars.insert(1, bar(kMorning, 100, 1000)); // no DI value: left out
        const ChartGeometry g = diBarGeometry(bars, kCard, style());
        QCOMPARE(g.rects.size(), 4);
        // The values 2.5 and -2.5 get a brighter green and red than 1 and -1, with the same
        // opacity.
        const QList<QRgb> colours{0xCC69F0AE, 0xCC22C55E, 0xCCEF4444, 0xCCFF5252};
        for (int i = 0; i < 4; ++i)
            QCOMPARE(g.rects[i].fill.rgba(), colours[i]);
        QCOMPARE(g.rects[3].rect.center().x(), 586.0);
        // The span is 5 and 5 % of it is 0.25, so the axis ends at 2.75 and -2.75.
        QCOMPARE(textsOf(textsAt(g, 34 - 5)), QStringList{"2.75"});
        QCOMPARE(textsOf(textsAt(g, 34 + 170 - 5)), QStringList{"-2.75"});
    }
};

// Written out in place of QTEST_MAIN because the time zone has to be set before the application
// object exists.
int main(int argc, char **argv)
{
    // The local zone the times are shown in, set before anything reads the zone.
    qputenv("TZ", "Asia/Shanghai");
    // Makes the C library read TZ again. On a machine set to UTC the first label would otherwise
    // be 01:05 and not 09:05. kMorning was computed before main() but names its zone itself, so it
    // does not depend on this.
    tzset();
    QApplication app(argc, argv);
    WhaleOIChartsTest test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "whaleoi_charts_test.moc"
