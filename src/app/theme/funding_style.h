// The look of the funding screens: rate colours, exchange and interval chips, the rate and
// history tables with their distribution bars. Every colour derives from the theme's roles.
#pragma once

#include "app/theme/app_theme.h"

struct FundingStyle
{
    ChipStyle okxChip;      // the "OKX" tag
    ChipStyle otherChip;    // "BN" and any other exchange label
    ChipStyle intervalChip; // "8h" in the rate rows
    QColor positive;        // rates above 0
    QColor negative;        // rates below 0
    QColor zero;            // a rate of exactly 0
    QColor symbol;          // the coin in a rate row
    QColor secondary;       // "/ USDT", the next funding time and the history times
    QColor heading;         // labels of the heading rows and of the statistics
    QColor rowLine;         // line under each rate row
    QColor rowHover;        // the rate row under the pointer
    QColor countText;       // the line closing the rate list: "6 个交易对"
    QColor stripe;          // every other history row (white at 1.5 %)
    QColor historyLine;     // line under each history row (white at 3 %)
    QColor barTrack;        // track of a distribution bar (white at 5 %)
    qreal barAlpha;         // opacity of a distribution bar over its rate colour
    int barHeight;
    int rowHeight;        // one rate row
    int historyRowHeight; // one history row
    int padX;             // left and right inset of the tables
    int countPadTop;      // space above and below the line closing the rate list
    int countPadBottom;
    QFont headingFont;      // the heading rows of both tables
    QFont symbolFont;       // the coin in a rate row
    QFont rateFont;         // the rate in a rate row
    QFont secondaryFont;    // "/ USDT" and the next funding time
    QFont historyTimeFont;  // the time of a history row
    QFont historyRateFont;  // the rate of a history row
    QFont currentLabelFont; // "当前费率" on the history screen
    QFont currentRateFont;  // the current rate on the history screen
    QFont statLabelFont;    // "平均", "最高", ... on the history screen
    QFont statValueFont;    // the statistics' figures
    QFont countFont;        // the line closing the rate list

    [[nodiscard]] static const FundingStyle &get();

    // Green above 0, red below 0, the text colour at exactly 0.
    [[nodiscard]] QColor rateColour(double rate) const;
    // The bar of a history record: green above 0, red otherwise (a zero rate gets a red stub).
    [[nodiscard]] QColor barColour(double rate) const;
    [[nodiscard]] const ChipStyle &exchangeChip(const QString &exchange) const;

private:
    FundingStyle() = default;
};
