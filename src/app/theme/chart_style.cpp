/*
 * Derives the fixed look of the charts from the dark theme once, on the first call of get(), and
 * shares it as a const object. The remaining methods turn a number into a look using those stored
 * fields: scatter points blend between an oldest and a newest end, and DI values fall into one of
 * four colour bands.
 */
#include "app/theme/chart_style.h"

#include <algorithm>
#include <cmath>

namespace {

// A role colour at an opacity given as a byte (0xB3 is 179 of 255), kept exact where a fraction
// would round to the neighbouring byte.
QColor withAlphaByte(const QColor &colour, int alpha)
{
    // Nothing is bounded here, unlike in withAlpha(), so callers must pass 0 to 255.
    QColor out = colour;
    out.setAlpha(alpha);
    return out;
}

// Works for falling channels too, since `to - from` may be negative: 241 to 201 at 0.5 gives 221.
int mix(int from, int to, qreal t)
{
    // Half away from zero, as the channels are never negative: 99 + 70 × 0.5 reads 134.
    return static_cast<int>(std::lround(from + (to - from) * t));
}

} // namespace

const ChartStyle &ChartStyle::get()
{
    static const ChartStyle style = [] {
        const AppTheme &theme = AppTheme::dark();
        const ColorRoles &c = theme.colors;
        // The palette's white reaches the roles only as the colour drawn on accent fills.
        const QColor &white = c.onAccent;
        // The constructor is defaulted and the numeric fields have no initialisers, so they start
        // out indeterminate. Each number added to ChartStyle must be assigned in this block.
        ChartStyle s;
        s.cardHeight = 240;
        s.cardFill = withAlpha(c.chartPanel, 0.60);
        s.cardBorder = withAlpha(white, 0.06);
        s.cardRadius = 12;
        s.titleOrigin = QPoint(16, 14);
        s.title = withAlpha(white, 0.70);
        s.titleFont = theme.font(TextRole::small, QFont::DemiBold);

        // QMargins takes left, top, right, bottom. The left inset of 50 leaves 4 px beyond
        // valueLabelRight, and the dual-axis variant widens only the right side, from 14 to 50,
        // for the second set of labels.
        s.plotInsets = QMargins(50, 34, 14, 36);
        s.dualAxisInsets = QMargins(50, 34, 50, 36);
        s.valueLabelCount = 6;
        s.valueLabelRight = 46;
        s.valueLabelRaise = 5;
        s.rightLabelGap = 4;
        s.timeLabelGap = 6;
        s.timeLabelCount = 5;
        s.axisLabel = withAlphaByte(white, 0x61);
        s.axisFont = theme.font(TextRole::axis);
        s.legendFont = theme.font(TextRole::micro);
        s.legendText = withAlphaByte(white, 0x99);
        s.textFont = theme.font(TextRole::small);
        s.noDataText = c.noDataText;
        s.noDataFont = theme.font(TextRole::small);
        s.scatterNoDataFont = theme.font(TextRole::label);

        s.gridLine = withAlpha(white, 0.05);
        s.zeroLine = withAlpha(white, 0.15);
        s.referenceLine = withAlpha(white, 0.05);
        s.hairlineWidth = 1;
        s.dashLength = 4;
        // The period includes the dash itself: 8 less a dash of 4 leaves a gap of 4.
        s.dashPeriod = 8;

        s.minBarWidth = 1;
        s.maxBarWidth = 20;
        s.barUp = withAlphaByte(c.rise, 0xB3);
        s.barDown = withAlphaByte(c.fall, 0xB3);
        s.legendUp = withAlpha(c.rise, 0.90);
        s.legendDown = withAlpha(c.fall, 0.90);
        s.diStrongUp = withAlphaByte(c.strongRise, 0xCC);
        s.diUp = withAlphaByte(c.rise, 0xCC);
        s.diDown = withAlphaByte(c.fall, 0xCC);
        s.diStrongDown = withAlphaByte(c.strongFall, 0xCC);
        s.diReference = 2;

        s.oldestPoint = c.oldestPoint;
        s.newestPoint = c.newestPoint;
        s.oldestAlpha = 0.35;
        s.oldestRadius = 2;
        s.newestRadius = 3.5;
        s.latestRing = c.trend;
        s.latestRingRadius = 5;
        s.regressionLine = withAlpha(c.trend, 0.60);
        s.regressionText = withAlpha(c.trend, 0.80);
        s.axisMargin = 0.06;

        s.priceLine = withAlpha(c.priceLine, 0.80);
        s.priceLabel = withAlphaByte(c.priceLine, 0x99);
        s.cvdLine = withAlpha(c.violet, 0.80);
        s.cvdLabel = withAlphaByte(c.violet, 0x99);
        s.priceLegend = c.priceLine;
        s.cvdLegend = c.violet;
        s.seriesWidth = 1.5;
        return s;
    }();
    return style;
}

// Colour and opacity move together. At t = 0.5 the channels are (134, 162, 221) and the opacity is
// 0.35 + 0.65 × 0.5 = 0.675; at 1 the point is opaque.
QColor ChartStyle::pointColour(qreal t) const
{
    // A `t` outside 0 to 1 is pulled to the nearer end, which also keeps the mixed channels within
    // the range QColor accepts.
    const qreal at = std::clamp(t, 0.0, 1.0);
    QColor colour(mix(oldestPoint.red(), newestPoint.red(), at),
                  mix(oldestPoint.green(), newestPoint.green(), at),
                  mix(oldestPoint.blue(), newestPoint.blue(), at));
    colour.setAlphaF(
        static_cast<float>(std::clamp(oldestAlpha + (1 - oldestAlpha) * at, 0.0, 1.0)));
    return colour;
}

// Grows linearly from 2 to 3.5, so t = 0.5 gives 2.75.
qreal ChartStyle::pointRadius(qreal t) const
{
    return oldestRadius + (newestRadius - oldestRadius) * std::clamp(t, 0.0, 1.0);
}

// The tests run from the top down and each is strict, so a boundary value belongs to the band
// below it: with a reference of 2, 2 is diUp, 0 is diDown and -2 is diStrongDown.
QColor ChartStyle::diColour(double value) const
{
    if (value > diReference)
        return diStrongUp;
    if (value > 0)
        return diUp;
    if (value > -diReference)
        return diDown;
    return diStrongDown;
}
