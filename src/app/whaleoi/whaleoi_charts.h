// The geometry of the Whale OI charts: what each of the five chart kinds draws for a list of bars
// on a canvas of a given size, as plain values (lines, rectangles, circles, paths and texts with
// their colours and anchors). Computing it paints nothing, so the rules can be checked directly;
// the chart card paints the result with one routine.
#pragma once

#include "core/models/whaleoi_detail.h"
#include "app/theme/chart_style.h"

#include <QColor>
#include <QLineF>
#include <QList>
#include <QMargins>
#include <QPointF>
#include <QPolygonF>
#include <QRectF>
#include <QSize>
#include <QString>

// The five kinds of chart on the detail screen.
enum class WhaleOIChartKind {
    Scatter,    // open interest against price, with the least-squares line
    OIBars,     // open-interest change per bar, in percent
    LiqBars,    // short (up) and long (down) liquidations per bar, relative to open interest
    TimeSeries, // price on the left axis, cumulative volume delta on the right
    DIBars,     // the 1-hour DI value per bar, with dashed reference lines
};

namespace whaleoi::charts {

// A least-squares fit of y on x.
struct LinReg
{
    double slope = 0;
    double intercept = 0;
    double r2 = 0; // coefficient of determination

    // Degenerate inputs (one point or none, every x the same) give slope 0 and R² 0; the
    // intercept is then the mean of y (0 without points).
    [[nodiscard]] static LinReg compute(const QList<double> &x, const QList<double> &y);
};

// The range a value axis spans, and where a value lands on it.
struct AxisRange
{
    double lo = 0;
    double hi = 1;

    // The y of `value` in `plot`: hi at the top edge, lo at the bottom edge.
    [[nodiscard]] double yOf(double value, const QRectF &plot) const;
    // The x of `value` in `plot`: lo at the left edge, hi at the right edge.
    [[nodiscard]] double xOf(double value, const QRectF &plot) const;
};

// The range of a bar chart, which always has the zero line inside: `upper` and `lower` before the
// 5 % margins, `range` with them.
struct ZeroRange
{
    double upper = 0;
    double lower = 0;
    AxisRange range;
};

[[nodiscard]] ZeroRange zeroIncludingRange(const QList<double> &values);

// A value with the time of the bar it belongs to.
struct TimedValue
{
    double value = 0;
    qint64 ts = 0;
};

// The open-interest change of each bar with open interest over the one before it, in percent.
[[nodiscard]] QList<TimedValue> oiChanges(const QList<WhaleOIBar> &bars);

// The plot rectangle inside a canvas of `size`, from the chart's insets.
[[nodiscard]] QRectF plotRect(QSize size, const QMargins &insets);
// The centre x of item `index` of `count`: the first on the plot's left edge, the last on its
// right edge.
[[nodiscard]] double barCentre(int index, int count, const QRectF &plot);
// The width of each of `count` bars across a plot `plotWidth` wide, kept within the style's limits.
[[nodiscard]] double barWidth(int count, double plotWidth, const ChartStyle &style);
// The items of `count` that get a time label: every step-th from the first, about five in all.
[[nodiscard]] QList<int> timeLabelItems(int count, const ChartStyle &style);
// A bar's time as the local time of day, "09:05".
[[nodiscard]] QString timeOfDay(qint64 msSinceEpoch);

enum class TextAlign { Left, Centre, Right };
enum class ChartFont { Axis, Legend, Text, NoData, ScatterNoData };
// The pass that paints an item: every item of the front pass lies over every item of the base
// pass, whatever their kinds (the series legend over the lines, the scatter's points over its
// regression text).
enum class ChartLayer { Base, Front };

struct ChartLine
{
    QLineF line;
    QColor colour;
    qreal width = 1;
    ChartLayer layer = ChartLayer::Base;
};

struct ChartRect
{
    QRectF rect;
    QColor fill;
    ChartLayer layer = ChartLayer::Base;
};

struct ChartCircle
{
    QPointF centre;
    qreal radius = 0;
    QColor colour;
    qreal strokeWidth = 0; // 0: a filled circle; else the width of a stroked ring
    ChartLayer layer = ChartLayer::Base;
};

struct ChartPath
{
    QPolygonF points;
    QColor colour;
    qreal width = 1;
    ChartLayer layer = ChartLayer::Base;
};

// One line of text. The anchor's y is the top of the text, or its middle with `middle` set; its x
// is the left edge, the centre or the right edge as `align` says.
struct ChartText
{
    QString text;
    QPointF anchor;
    QColor colour;
    TextAlign align = TextAlign::Left;
    ChartFont font = ChartFont::Text;
    bool middle = false;
    ChartLayer layer = ChartLayer::Base;
};

// Everything one chart draws, painted in two passes, the base one and then the front one; each
// pass paints its items in this order: lines (grid, zero, reference and regression lines), filled
// rectangles (bars, legend squares), circles (in list order), paths, texts.
struct ChartGeometry
{
    QRectF plot;     // empty when the chart draws no axes (no data)
    AxisRange range; // the value axis (the y axis of the scatter, the price axis of the series)
    QList<ChartLine> lines;
    QList<ChartRect> rects;
    QList<ChartCircle> circles;
    QList<ChartPath> paths;
    QList<ChartText> texts;
};

[[nodiscard]] ChartGeometry scatterGeometry(const QList<WhaleOIBar> &bars, QSize size,
                                            const ChartStyle &style);
[[nodiscard]] ChartGeometry oiBarGeometry(const QList<WhaleOIBar> &bars, QSize size,
                                          const ChartStyle &style);
[[nodiscard]] ChartGeometry liqBarGeometry(const QList<WhaleOIBar> &bars, QSize size,
                                           const ChartStyle &style);
[[nodiscard]] ChartGeometry timeSeriesGeometry(const QList<WhaleOIBar> &bars, QSize size,
                                               const ChartStyle &style);
[[nodiscard]] ChartGeometry diBarGeometry(const QList<WhaleOIBar> &bars, QSize size,
                                          const ChartStyle &style);

// The geometry of a chart of `kind`.
[[nodiscard]] ChartGeometry chartGeometry(WhaleOIChartKind kind, const QList<WhaleOIBar> &bars,
                                          QSize size, const ChartStyle &style);

} // namespace whaleoi::charts
