/*
 * Turns a list of bars into chart geometry: lines, rectangles, circles, paths and texts in canvas
 * coordinates, with nothing painted here. chartGeometry picks a builder by chart kind. The builder
 * filters the bars it can use, sets the plot rectangle and the value range, and then appends items
 * placed through that range. The plot and range must be set before the grid, zero line, bars or
 * labels, because those helpers read them from the geometry. Items keep the order in which they
 * are appended, but the painter draws by layer and then by item type, so toFront is what lifts
 * labels over the data.
 */
#include "app/whaleoi/whaleoi_charts.h"

#include <QDateTime>

#include <algorithm>
#include <cmath>

namespace whaleoi::charts {

namespace {

// Share of a series' spread added at each end of its axis.
constexpr double kSeriesMargin = 0.05;
// Share of a bar chart's span added above and below it.
constexpr double kBarMargin = 0.05;
// Share of the larger side a bar chart without the other side shows of that side.
constexpr double kEmptySideShare = 0.10;
// Headroom over the largest liquidation, and the half-range of a chart without any on one side.
constexpr double kLiqHeadroom = 1.1;
// Expressed as a share of open interest, like the bars, so the outermost label of an empty side
// reads 0.10%.
constexpr double kLiqEmptyHalf = 0.001;
// The liquidation legend's width from its left edge to the plot's right edge, and its spacing.
constexpr double kLiqLegendWidth = 130;
// The legend offsets count from the top of the canvas, not of the plot. The text starts 2 units
// above its square so that the two look level.
constexpr double kLiqLegendTop = 10;
constexpr double kLiqLegendTextTop = 8;
constexpr double kLiqLegendSquare = 10;
constexpr double kLiqLegendTextGap = 14;
// Distance from the first legend entry's square to the second one's.
constexpr double kLiqLegendSecond = 60;
// The series legend, from the plot's right edge.
constexpr double kSeriesLegendTop = 14;
constexpr double kSeriesLegendTextTop = 12;
constexpr double kSeriesLegendSquare = 8;
// Distances leftwards from the plot's right edge to each square; the text follows 12 units after
// the square's left edge, so "Price" starts 83 units and "CVD" 26 units before the plot's edge.
constexpr double kPriceLegendLeft = 95;
constexpr double kCvdLegendLeft = 38;
constexpr double kSeriesLegendTextGap = 12;
// The regression text's top.
constexpr double kRegressionTextTop = 12;

// The zero defaults stand in for an empty list in zeroIncludingRange.
struct MinMax
{
    double min = 0;
    double max = 0;
};

// `values` must hold at least one value, since the iterators are dereferenced unchecked; each
// caller rules out an empty list first.
MinMax minMax(const QList<double> &values)
{
    const auto [lo, hi] = std::minmax_element(values.cbegin(), values.cend());
    return {*lo, *hi};
}

// An axis over `values` with `margin` of their spread added at both ends; a spread of 0 counts 1.
AxisRange paddedRange(const QList<double> &values, double margin)
{
    const MinMax m = minMax(values);
    // Counting an empty spread as 1 keeps hi above lo, which the division in yOf and xOf relies
    // on.
    const double size = m.max > m.min ? m.max - m.min : 1;
    return {m.min - margin * size, m.max + margin * size};
}

// A series axis: the bottom margin first, then the top margin from the lowered bottom.
AxisRange seriesRange(const QList<double> &values)
{
    const MinMax m = minMax(values);
    const double lo = m.min - kSeriesMargin * (m.max > m.min ? m.max - m.min : 1);
    // Because lo is already lowered, the top margin is slightly larger: values from 0 to 100 give
    // -5 to 105.25. A flat series at 10 gives 9.95 to 10.0025, so its line runs close to the top
    // of the plot.
    const double hi = m.max + kSeriesMargin * (m.max > lo ? m.max - lo : 1);
    return {lo, hi};
}

// QString::number ignores the user's locale, so the decimal separator is a point everywhere.
QString fixed(double value, int decimals)
{
    return QString::number(value, 'f', decimals);
}

// The labels of a value axis, from its top value down, one per grid row.
template <typename Format>
void valueLabels(ChartGeometry &g, const AxisRange &range, const ChartStyle &style, double x,
                 TextAlign align, const QColor &colour, Format format)
{
    // The labels include both ends of the axis, so there is one gap fewer than labels;
    // valueLabelCount must be at least 2 for the divisions below.
    const int divisions = style.valueLabelCount - 1;
    for (int i = 0; i <= divisions; ++i) {
        const double value = range.hi - (range.hi - range.lo) / divisions * i;
        // These texts are anchored by their top edge, so subtracting the raise lifts the label
        // relative to its grid row.
        const double y = g.plot.top() + g.plot.height() / divisions * i - style.valueLabelRaise;
        g.texts.append({format(value), QPointF(x, y), colour, align, ChartFont::Axis});
    }
}

template <typename Format>
void leftValueLabels(ChartGeometry &g, const AxisRange &range, const ChartStyle &style,
                     Format format)
{
    valueLabels(g, range, style, style.valueLabelRight, TextAlign::Right, style.axisLabel, format);
}

// Time labels under `count` items; `tsOf(i)` is item i's time.
template <typename TsOf>
void timeLabels(ChartGeometry &g, int count, const ChartStyle &style, TsOf tsOf)
{
    const double y = g.plot.bottom() + style.timeLabelGap;
    for (int i : timeLabelItems(count, style)) {
        const qint64 ts = tsOf(i);
        // An item without a time gets no label but keeps its place, so the other labels do not
        // shift.
        if (ts > 0)
            g.texts.append({timeOfDay(ts), QPointF(barCentre(i, count, g.plot), y), style.axisLabel,
                            TextAlign::Centre, ChartFont::Axis});
    }
}

// Moves the items from `from` on to the front pass.
template <typename Item> void toFront(QList<Item> &items, qsizetype from)
{
    for (qsizetype i = from; i < items.size(); ++i)
        items[i].layer = ChartLayer::Front;
}

void gridRows(ChartGeometry &g, const ChartStyle &style)
{
    // The same division as in valueLabels, so that each row runs level with a label; both must
    // change together.
    const int divisions = style.valueLabelCount - 1;
    for (int i = 0; i <= divisions; ++i) {
        const double y = g.plot.top() + g.plot.height() / divisions * i;
        g.lines.append(
            {QLineF(g.plot.left(), y, g.plot.right(), y), style.gridLine, style.hairlineWidth});
    }
}

void zeroLine(ChartGeometry &g, const ChartStyle &style)
{
    // Needs g.range to span 0, otherwise the line falls outside the plot.
    const double y = g.range.yOf(0, g.plot);
    g.lines.append(
        {QLineF(g.plot.left(), y, g.plot.right(), y), style.zeroLine, style.hairlineWidth});
}

// A bar of `width` centred on `x`, from the zero line to `value`.
QRectF bar(const ChartGeometry &g, double x, double width, double value)
{
    // Canvas y grows downwards, so a positive value ends above the zero line and a negative one
    // below it. Taking the smaller y as the top keeps the rectangle's height from going negative
    // in both cases.
    const double zero = g.range.yOf(0, g.plot);
    const double end = g.range.yOf(value, g.plot);
    return QRectF(QPointF(x - width / 2, std::min(zero, end)),
                  QPointF(x + width / 2, std::max(zero, end)));
}

// A geometry holding a single text and no plot or range. `middle` tells whether the anchor's y is
// the middle of the text or its top; `align` does the same for x.
ChartGeometry noData(const QString &text, QPointF anchor, TextAlign align, bool middle,
                     ChartFont font, const ChartStyle &style)
{
    ChartGeometry g;
    g.texts.append({text, anchor, style.noDataText, align, font, middle});
    return g;
}

QPointF centreOf(QSize size)
{
    return QPointF(size.width() / 2.0, size.height() / 2.0);
}

} // namespace

// Percentage change of open interest between neighbouring bars that have any, stamped with the
// later bar's time. Quantities of 100, 0 and 110 give one change of 10, at the third bar. The
// result has one item fewer than there are bars with open interest.
QList<TimedValue> oiChanges(const QList<WhaleOIBar> &bars)
{
    QList<TimedValue> out;
    const WhaleOIBar *previous = nullptr;
    for (const WhaleOIBar &b : bars) {
        // Skipped bars never become `previous`, so the division below always has a positive
        // divisor.
        if (b.oiQty <= 0)
            continue;
        if (previous)
            out.append({(b.oiQty - previous->oiQty) / previous->oiQty * 100, b.ts});
        // Points into `bars` itself, which stays unchanged throughout the loop.
        previous = &b;
    }
    return out;
}

// Least-squares line through the pairs (x[i], y[i]), with its squared correlation; surplus items
// of the longer list are ignored. For x = 1, 2, 3 and y = 2, 4, 6 the sums give d = 3 × 14 − 36 =
// 6, slope = (84 − 72) / 6 = 2, intercept 0 and r² = 1.
LinReg LinReg::compute(const QList<double> &x, const QList<double> &y)
{
    const qsizetype count = std::min(x.size(), y.size());
    if (count <= 1)
        return {};
    const double n = static_cast<double>(count);
    double sx = 0, sy = 0, sxx = 0, syy = 0, sxy = 0;
    for (qsizetype i = 0; i < count; ++i) {
        sx += x[i];
        sy += y[i];
        sxx += x[i] * x[i];
        syy += y[i] * y[i];
        sxy += x[i] * y[i];
    }
    const double d = n * sxx - sx * sx;
    // d is 0 when all x are equal, where no slope exists; the answer is then a level line through
    // the mean of y with no correlation.
    if (std::fabs(d) < 1e-15)
        return {0, sy / n, 0};
    LinReg out;
    out.slope = (n * sxy - sx * sy) / d;
    out.intercept = (sy - out.slope * sx) / n;
    // d × (n Σy² − (Σy)²) can come out a hair below 0 for a flat y: no correlation then.
    const double product = d * (n * syy - sy * sy);
    const double e = product > 0 ? std::sqrt(product) : 0;
    const double r = e > 0 ? (n * sxy - sx * sy) / e : 0;
    out.r2 = r * r;
    return out;
}

// Maps hi to the plot's top and lo to its bottom. With a range of 0 to 10 and a plot 100 high
// starting at y = 20, the value 7.5 lands at 20 + 0.25 × 100 = 45. Values outside the range are
// not clamped and land off the plot; lo and hi must differ.
double AxisRange::yOf(double value, const QRectF &plot) const
{
    return plot.top() + (1 - (value - lo) / (hi - lo)) * plot.height();
}

double AxisRange::xOf(double value, const QRectF &plot) const
{
    return plot.left() + (value - lo) / (hi - lo) * plot.width();
}

// Makes an axis that shows 0 with some room on both sides of it. Values 4 and 10 give upper 10,
// lower -1 and, with 5% of the span of 11 added, a range of -1.55 to 10.55. Values -8 and -2 give
// upper 0.8, lower -8 and a range of -8.44 to 1.24.
ZeroRange zeroIncludingRange(const QList<double> &values)
{
    const MinMax m = values.isEmpty() ? MinMax{} : minMax(values);
    ZeroRange out;
    out.upper = m.max > 0 ? m.max : kEmptySideShare * std::fabs(m.min);
    // Relies on upper being settled first, because a chart without negative values takes its lower
    // side from it.
    out.lower = m.min < 0 ? m.min : -kEmptySideShare * out.upper;
    // With an empty list or only zeros both sides are 0; a span of 1 then gives the range -0.05 to
    // 0.05 instead of an empty one.
    const double span = out.upper - out.lower != 0 ? out.upper - out.lower : 1;
    out.range = {out.lower - kBarMargin * span, out.upper + kBarMargin * span};
    return out;
}

// A canvas smaller than its insets yields a negative width or height; barWidth still returns its
// minimum in that case.
QRectF plotRect(QSize size, const QMargins &insets)
{
    return QRectF(insets.left(), insets.top(), size.width() - insets.left() - insets.right(),
                  size.height() - insets.top() - insets.bottom());
}

// Spreads the centres from edge to edge: 5 items on a plot from 0 to 200 sit at 0, 50, 100, 150
// and 200. The first and last bars therefore reach half their width past the plot. A single item
// sits on the left edge.
double barCentre(int index, int count, const QRectF &plot)
{
    return plot.left() + static_cast<double>(index) / std::max(1, count - 1) * plot.width();
}

double barWidth(int count, double plotWidth, const ChartStyle &style)
{
    // Leaves a gap of one unit between bars while the limits allow it: 50 bars on 300 units get 6
    // − 1 = 5 each. Once the minimum width applies, crowded bars may touch or overlap.
    return std::clamp(plotWidth / std::max(1, count) - 1, double(style.minBarWidth),
                      double(style.maxBarWidth));
}

QList<int> timeLabelItems(int count, const ChartStyle &style)
{
    QList<int> out;
    if (count <= 0)
        return out;
    // The whole-number division makes timeLabelCount a target, not a limit: with a target of 6,
    // 100 items give a step of 16 and 7 labels, 0 to 96. The lower bound of 1 keeps the loop
    // advancing when there are fewer items than labels.
    const int step = std::clamp(count / style.timeLabelCount, 1, count);
    for (int i = 0; i < count; i += step)
        out.append(i);
    return out;
}

QString timeOfDay(qint64 msSinceEpoch)
{
    // Converts to the device's local time zone, so the same bar reads differently in another zone.
    return QDateTime::fromMSecsSinceEpoch(msSinceEpoch).toString(QStringLiteral("HH:mm"));
}

ChartGeometry scatterGeometry(const QList<WhaleOIBar> &bars, QSize size, const ChartStyle &style)
{
    QList<double> xs, ys;
    for (const WhaleOIBar &b : bars) {
        // Both values are tested together so that xs and ys stay paired by index.
        if (b.close > 0 && b.oiQty > 0) {
            xs.append(b.close);
            ys.append(b.oiQty);
        }
    }
    const qsizetype n = xs.size();
    if (n <= 1)
        return noData(QStringLiteral("数据不足"), centreOf(size), TextAlign::Centre, true,
                      ChartFont::ScatterNoData, style);

    ChartGeometry g;
    g.plot = plotRect(size, style.plotInsets);
    // The horizontal range stays local because the geometry's own range describes the vertical
    // axis.
    const AxisRange xr = paddedRange(xs, style.axisMargin);
    g.range = paddedRange(ys, style.axisMargin);
    const QRectF &p = g.plot;
    const int divisions = style.valueLabelCount - 1;

    gridRows(g, style);
    for (int i = 0; i <= divisions; ++i) {
        const double x = p.left() + p.width() / divisions * i;
        g.lines.append({QLineF(x, p.top(), x, p.bottom()), style.gridLine, style.hairlineWidth});
    }

    const LinReg fit = LinReg::compute(xs, ys);
    // The fitted line runs only between the lowest and highest close, not across the padded axis.
    const MinMax closes = minMax(xs);
    const auto fitted = [&](double close) {
        return QPointF(xr.xOf(close, p), g.range.yOf(fit.slope * close + fit.intercept, p));
    };
    g.lines.append(
        {QLineF(fitted(closes.min), fitted(closes.max)), style.regressionLine, style.seriesWidth});
    g.texts.append({QStringLiteral("斜率: ") + fmtLargeNum(fit.slope) + QStringLiteral("/1  R²: ") +
                        fixed(fit.r2, 3),
                    QPointF(p.right(), kRegressionTextTop), style.regressionText, TextAlign::Right,
                    ChartFont::Legend});

    // The points come after the regression text and lie over it.
    const qsizetype frontTexts = g.texts.size();
    g.circles.reserve(n + 1);
    for (qsizetype i = 0; i < n; ++i) {
        // Runs from 0 at the first point to 1 at the last and drives radius and colour by position
        // in the list; n is at least 2 here, so the divisor is not 0.
        const qreal t = static_cast<qreal>(i) / (n - 1);
        g.circles.append({QPointF(xr.xOf(xs[i], p), g.range.yOf(ys[i], p)), style.pointRadius(t),
                          style.pointColour(t), 0, ChartLayer::Front});
    }
    // A positive stroke width makes the painter draw an outline instead of a filled dot, so this
    // ring surrounds the last point without hiding it.
    g.circles.append({g.circles.last().centre, style.latestRingRadius, style.latestRing,
                      style.seriesWidth, ChartLayer::Front});

    const double labelTop = p.bottom() + style.timeLabelGap;
    for (int i = 0; i <= divisions; ++i) {
        const double value = xr.lo + (xr.hi - xr.lo) / divisions * i;
        g.texts.append({fmtPriceBySize(value),
                        QPointF(p.left() + p.width() / divisions * i, labelTop), style.axisLabel,
                        TextAlign::Centre, ChartFont::Axis});
    }
    leftValueLabels(g, g.range, style, [](double v) { return fmtLargeNum(v); });
    // In the front pass texts are painted after circles, so the axis labels lie over the points,
    // while the regression text stays in the base pass.
    toFront(g.texts, frontTexts);
    return g;
}

ChartGeometry oiBarGeometry(const QList<WhaleOIBar> &bars, QSize size, const ChartStyle &style)
{
    const qsizetype held =
        std::count_if(bars.cbegin(), bars.cend(), [](const WhaleOIBar &b) { return b.oiQty > 0; });
    // One bar with open interest has nothing to be compared with; two give the first change, so
    // `changes` is never empty below.
    if (held <= 1)
        return noData(QStringLiteral("数据不足"), centreOf(size), TextAlign::Left, false,
                      ChartFont::NoData, style);

    const QList<TimedValue> items = oiChanges(bars);
    QList<double> changes;
    changes.reserve(items.size());
    for (const TimedValue &item : items)
        changes.append(item.value);
    const int m = static_cast<int>(changes.size());

    ChartGeometry g;
    g.plot = plotRect(size, style.plotInsets);
    g.range = zeroIncludingRange(changes).range;
    zeroLine(g, style);
    const double width = barWidth(m, g.plot.width(), style);
    g.rects.reserve(m);
    for (int i = 0; i < m; ++i) {
        g.rects.append({bar(g, barCentre(i, m, g.plot), width, changes[i]),
                        changes[i] >= 0 ? style.barUp : style.barDown});
    }
    leftValueLabels(g, g.range, style, [](double v) { return fixed(v, 2) + QLatin1Char('%'); });
    timeLabels(g, m, style, [&items](int i) { return items[i].ts; });
    return g;
}

ChartGeometry liqBarGeometry(const QList<WhaleOIBar> &bars, QSize size, const ChartStyle &style)
{
    // No bars at all leave the card blank, while bars without any liquidation get a message
    // further down.
    if (bars.isEmpty())
        return {};
    const int n = static_cast<int>(bars.size());
    QList<double> shorts, longs;
    shorts.reserve(n);
    longs.reserve(n);
    for (const WhaleOIBar &b : bars) {
        // Dividing by open interest puts both sides on one scale: 50 against 20000 is 0.0025,
        // labelled 0.25%. A bar without open interest counts as 0 and stays in the list, so index
        // i still matches bars[i] for the time labels.
        shorts.append(b.oiQty > 0 ? b.liqShortVal / b.oiQty : 0);
        longs.append(b.oiQty > 0 ? b.liqLongVal / b.oiQty : 0);
    }
    const double maxShort = minMax(shorts).max;
    const double maxLong = minMax(longs).max;
    if (maxShort <= 0 && maxLong <= 0)
        return noData(QStringLiteral("暂无爆仓数据"), centreOf(size), TextAlign::Centre, false,
                      ChartFont::NoData, style);

    ChartGeometry g;
    g.plot = plotRect(size, style.plotInsets);
    // Shorts go up and longs down, each side scaled by its own maximum. With a largest long of
    // 0.002 and no shorts the range is -0.0022 to 0.001.
    g.range = {maxLong > 0 ? -kLiqHeadroom * maxLong : -kLiqEmptyHalf,
               maxShort > 0 ? kLiqHeadroom * maxShort : kLiqEmptyHalf};
    zeroLine(g, style);

    const double x0 = size.width() - style.plotInsets.right() - kLiqLegendWidth;
    g.rects.append({QRectF(x0, kLiqLegendTop, kLiqLegendSquare, kLiqLegendSquare), style.legendUp});
    g.texts.append({QStringLiteral("空头爆仓"), QPointF(x0 + kLiqLegendTextGap, kLiqLegendTextTop),
                    style.legendText, TextAlign::Left, ChartFont::Legend});
    const double x1 = x0 + kLiqLegendSecond;
    g.rects.append(
        {QRectF(x1, kLiqLegendTop, kLiqLegendSquare, kLiqLegendSquare), style.legendDown});
    g.texts.append({QStringLiteral("多头爆仓"), QPointF(x1 + kLiqLegendTextGap, kLiqLegendTextTop),
                    style.legendText, TextAlign::Left, ChartFont::Legend});

    const double width = barWidth(n, g.plot.width(), style);
    for (int i = 0; i < n; ++i) {
        const double x = barCentre(i, n, g.plot);
        // Both bars of an item share one centre and width and part at the zero line.
        if (shorts[i] > 0)
            g.rects.append({bar(g, x, width, shorts[i]), style.barUp});
        if (longs[i] > 0)
            g.rects.append({bar(g, x, width, -longs[i]), style.barDown});
    }
    // The lower half holds negated longs, so the sign is dropped to show a plain share.
    leftValueLabels(g, g.range, style,
                    [](double v) { return fixed(std::fabs(v) * 100, 2) + QLatin1Char('%'); });
    timeLabels(g, n, style, [&bars](int i) { return bars[i].ts; });
    return g;
}

ChartGeometry timeSeriesGeometry(const QList<WhaleOIBar> &bars, QSize size, const ChartStyle &style)
{
    QList<double> prices, cvds;
    QList<qint64> times;
    for (const WhaleOIBar &b : bars) {
        // A bar without a close is left out of all three lists, which keeps price, CVD and time
        // aligned by index.
        if (b.close > 0) {
            prices.append(b.close);
            cvds.append(b.cvdCum);
            times.append(b.ts);
        }
    }
    const int n = static_cast<int>(prices.size());
    // One bar is enough to go on: it gets axes, legend and labels, but its one-point paths have no
    // segment to paint.
    if (n == 0)
        return noData(QStringLiteral("暂无数据"), centreOf(size), TextAlign::Left, false,
                      ChartFont::NoData, style);

    ChartGeometry g;
    g.plot = plotRect(size, style.dualAxisInsets);
    g.range = seriesRange(prices);
    // CVD has its own scale over the same plot, so the heights of the two lines cannot be compared
    // directly; the geometry's range holds the price axis only.
    const AxisRange cvdRange = seriesRange(cvds);
    const QRectF &p = g.plot;
    gridRows(g, style);

    QPolygonF pricePath, cvdPath;
    pricePath.reserve(n);
    cvdPath.reserve(n);
    for (int i = 0; i < n; ++i) {
        const double x = barCentre(i, n, p);
        pricePath.append(QPointF(x, g.range.yOf(prices[i], p)));
        cvdPath.append(QPointF(x, cvdRange.yOf(cvds[i], p)));
    }
    g.paths.append({pricePath, style.priceLine, style.seriesWidth});
    g.paths.append({cvdPath, style.cvdLine, style.seriesWidth});

    // The legend and the labels come after the lines and lie over them.
    const qsizetype frontRects = g.rects.size();
    // Both counts must be taken before the legend is appended, since toFront moves whatever
    // follows them.
    const qsizetype frontTexts = g.texts.size();
    const double r = p.right();
    g.rects.append(
        {QRectF(r - kPriceLegendLeft, kSeriesLegendTop, kSeriesLegendSquare, kSeriesLegendSquare),
         style.priceLegend});
    g.texts.append({QStringLiteral("Price"),
                    QPointF(r - kPriceLegendLeft + kSeriesLegendTextGap, kSeriesLegendTextTop),
                    style.priceLegend, TextAlign::Left, ChartFont::Legend});
    g.rects.append(
        {QRectF(r - kCvdLegendLeft, kSeriesLegendTop, kSeriesLegendSquare, kSeriesLegendSquare),
         style.cvdLegend});
    g.texts.append({QStringLiteral("CVD"),
                    QPointF(r - kCvdLegendLeft + kSeriesLegendTextGap, kSeriesLegendTextTop),
                    style.cvdLegend, TextAlign::Left, ChartFont::Legend});

    valueLabels(g, g.range, style, style.valueLabelRight, TextAlign::Right, style.priceLabel,
                [](double v) { return fmtPriceBySize(v); });
    // Left-aligned just beyond the plot's right edge, in the space dualAxisInsets leaves there.
    valueLabels(g, cvdRange, style, r + style.rightLabelGap, TextAlign::Left, style.cvdLabel,
                [](double v) { return fmtLargeNum(v); });
    timeLabels(g, n, style, [&times](int i) { return times[i]; });
    toFront(g.rects, frontRects);
    toFront(g.texts, frontTexts);
    return g;
}

ChartGeometry diBarGeometry(const QList<WhaleOIBar> &bars, QSize size, const ChartStyle &style)
{
    QList<double> values;
    QList<qint64> times;
    for (const WhaleOIBar &b : bars) {
        // Tests for presence, not for a non-zero value: a reading of 0 keeps its slot, while a bar
        // without a reading is dropped and its neighbours close up.
        if (b.di1h) {
            values.append(*b.di1h);
            times.append(b.ts);
        }
    }
    const int n = static_cast<int>(values.size());
    // With fewer than two readings the chart stays blank, without a message.
    if (n <= 1)
        return {};

    ChartGeometry g;
    g.plot = plotRect(size, style.plotInsets);
    g.range = zeroIncludingRange(values).range;
    zeroLine(g, style);
    // The reference lines keep their values even off the plot; the card clips them to itself.
    for (const double level : {style.diReference, -style.diReference}) {
        const double y = g.range.yOf(level, g.plot);
        // Each dash is its own line. dashPeriod must be positive for the loop to end, and the last
        // dash may run past the plot's right edge by less than dashLength.
        for (double x = g.plot.left(); x < g.plot.right(); x += style.dashPeriod)
            g.lines.append(
                {QLineF(x, y, x + style.dashLength, y), style.referenceLine, style.hairlineWidth});
    }
    const double width = barWidth(n, g.plot.width(), style);
    g.rects.reserve(n);
    for (int i = 0; i < n; ++i)
        g.rects.append(
            {bar(g, barCentre(i, n, g.plot), width, values[i]), style.diColour(values[i])});
    leftValueLabels(g, g.range, style, [](double v) { return fixed(v, 2); });
    timeLabels(g, n, style, [&times](int i) { return times[i]; });
    return g;
}

ChartGeometry chartGeometry(WhaleOIChartKind kind, const QList<WhaleOIBar> &bars, QSize size,
                            const ChartStyle &style)
{
    switch (kind) {
    case WhaleOIChartKind::Scatter:
        return scatterGeometry(bars, size, style);
    case WhaleOIChartKind::OIBars:
        return oiBarGeometry(bars, size, style);
    case WhaleOIChartKind::LiqBars:
        return liqBarGeometry(bars, size, style);
    case WhaleOIChartKind::TimeSeries:
        return timeSeriesGeometry(bars, size, style);
    case WhaleOIChartKind::DIBars:
        return diBarGeometry(bars, size, style);
    }
    // Reached only for a value outside the listed kinds; it yields an empty chart.
    return {};
}

} // namespace whaleoi::charts
