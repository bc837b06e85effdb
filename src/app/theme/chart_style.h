// The look of the charts: the card they sit in, the plot frame, axis labels, grid and zero lines,
// and the colours of bars, lines, points and legends. Every colour derives from the theme's roles,
// every font from its text roles.
#pragma once

#include "app/theme/app_theme.h"

#include <QFont>
#include <QMargins>
#include <QPoint>

struct ChartStyle
{
    // The card: a translucent panel with the chart's title in its top-left corner.
    int cardHeight;
    QColor cardFill;
    QColor cardBorder;
    int cardRadius;
    QPoint titleOrigin; // top-left corner of the title
    QColor title;
    QFont titleFont;

    // The plot rectangle inside the card, as insets from its edges.
    QMargins plotInsets;     // charts with one value axis
    QMargins dualAxisInsets; // charts with a second value axis on the right
    int valueLabelCount;     // labels on a value axis, from the top value to the bottom one
    int valueLabelRight;     // right edge of the left axis labels
    int valueLabelRaise;     // how far a value label's top sits above its grid line
    int rightLabelGap;       // space between the plot and the labels of a right axis
    int timeLabelGap;        // space between the plot and the time labels below it
    int timeLabelCount;      // about as many time labels under a chart
    QColor axisLabel;        // value and time labels
    QFont axisFont;
    QFont legendFont;        // legend entries and the regression text
    QColor legendText;       // legend entries that have no colour of their own
    QFont textFont;          // a text drawn without a size of its own
    QColor noDataText;       // "数据不足", "暂无数据", "暂无爆仓数据"
    QFont noDataFont;        // the bar and line charts
    QFont scatterNoDataFont; // the scatter chart

    // Lines across the plot.
    QColor gridLine;
    QColor zeroLine;
    QColor referenceLine; // the dashed lines of the DI chart
    qreal hairlineWidth;  // grid, zero and reference lines
    int dashLength;
    int dashPeriod; // from the start of one dash to the start of the next

    // Bars.
    int minBarWidth;
    int maxBarWidth;
    QColor barUp;    // a change of 0 or more, short liquidations
    QColor barDown;  // a negative change, long liquidations
    QColor legendUp; // legend squares of the liquidation chart
    QColor legendDown;
    QColor diStrongUp;   // DI above the upper reference line
    QColor diUp;         // DI above 0
    QColor diDown;       // DI above the lower reference line
    QColor diStrongDown; // DI at or below the lower reference line
    double diReference;  // the value of the upper reference line; the lower one is its negative

    // Scatter: points fade in from the oldest to the newest.
    QColor oldestPoint; // opaque; `oldestAlpha` gives its opacity
    QColor newestPoint;
    qreal oldestAlpha;
    qreal oldestRadius;
    qreal newestRadius;
    QColor latestRing; // the circle round the newest point
    qreal latestRingRadius;
    QColor regressionLine;
    QColor regressionText;
    qreal axisMargin; // share of a scatter axis's range added at each end

    // Time series: price on the left axis, cumulative volume delta on the right.
    QColor priceLine;
    QColor priceLabel;
    QColor cvdLine;
    QColor cvdLabel;
    QColor priceLegend;
    QColor cvdLegend;
    qreal seriesWidth; // price, CVD and regression lines, the latest point's ring

    [[nodiscard]] static const ChartStyle &get();

    // The colour of a scatter point at `t` from 0 (oldest) to 1 (newest).
    [[nodiscard]] QColor pointColour(qreal t) const;
    // The radius of a scatter point at `t` from 0 (oldest) to 1 (newest).
    [[nodiscard]] qreal pointRadius(qreal t) const;
    // The bar colour of a DI value.
    [[nodiscard]] QColor diColour(double value) const;

private:
    ChartStyle() = default;
};
