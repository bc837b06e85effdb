/*
 * Collects the colours, chips, fonts and measures of the funding screens from the dark theme,
 * once, on the first call of get(). The other methods choose among the stored values by the sign
 * of a rate or the name of an exchange.
 */
#include "app/theme/funding_style.h"

const FundingStyle &FundingStyle::get()
{
    static const FundingStyle style = [] {
        const AppTheme &theme = AppTheme::dark();
        const ColorRoles &c = theme.colors;
        // The palette's white reaches the roles only as the colour drawn on accent fills.
        const QColor &white = c.onAccent;
        // Numeric fields have to be assigned in this block, as `s` is declared without initial
        // values.
        FundingStyle s;
        s.okxChip = theme.tintChip(c.accent, 0.10);
        s.otherChip = theme.tintChip(c.amber, 0.12);
        s.intervalChip = theme.neutralChip;
        s.positive = c.profit;
        s.negative = c.loss;
        s.zero = c.text;
        s.symbol = c.text;
        s.secondary = c.mutedText;
        s.heading = c.mutedText;
        s.rowLine = c.hairline;
        s.rowHover = withAlpha(c.accent, 0.06);
        s.countText = c.dimText;
        // White at 1.5 percent only lightens the background slightly, so the stripe works over any
        // dark fill.
        s.stripe = withAlpha(white, 0.015);
        s.historyLine = withAlpha(white, 0.03);
        s.barTrack = withAlpha(white, 0.05);
        s.barAlpha = 0.60;
        s.barHeight = 6;
        s.rowHeight = 58;
        s.historyRowHeight = 40;
        s.padX = 16;
        s.countPadTop = 10;
        s.countPadBottom = 12;
        s.headingFont = theme.font(TextRole::small, QFont::Medium);
        s.symbolFont = theme.font(TextRole::emphasis, QFont::Bold);
        s.rateFont = theme.figureFont(TextRole::body, QFont::Bold);
        s.secondaryFont = theme.font(TextRole::caption);
        s.historyTimeFont = theme.figureFont(TextRole::small);
        s.historyRateFont = theme.figureFont(TextRole::label, QFont::DemiBold);
        s.currentLabelFont = theme.font(TextRole::label);
        s.currentRateFont = theme.figureFont(TextRole::keyFigure, QFont::ExtraBold);
        s.statLabelFont = theme.font(TextRole::caption);
        s.statValueFont = theme.figureFont(TextRole::body, QFont::Bold);
        s.countFont = theme.font(TextRole::small);
        return s;
    }();
    return style;
}

// Zero has a colour of its own here, the normal text colour, so an unchanged rate reads as neither
// gain nor loss.
QColor FundingStyle::rateColour(double rate) const
{
    if (rate > 0)
        return positive;
    if (rate < 0)
        return negative;
    return zero;
}

// Only two colours are used, at 60 percent opacity; a rate of exactly 0 takes the negative one.
QColor FundingStyle::barColour(double rate) const
{
    return withAlpha(rate > 0 ? positive : negative, barAlpha);
}

// The comparison is exact and case-sensitive: "OKX" gets the accent chip, while "okx" or an empty
// name gets the amber one. The reference points into this style object.
const ChipStyle &FundingStyle::exchangeChip(const QString &exchange) const
{
    return exchange == QLatin1String("OKX") ? okxChip : otherChip;
}
