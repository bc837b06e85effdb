// The look of the Whale OI screens: the dark panel background with its cards, the statistics
// boxes and trade cards of the history screen, and the rows and notes of the settings screen.
// Every colour derives from the theme's roles, every font from its text roles.
#pragma once

#include "app/theme/app_theme.h"

#include <QFont>

struct WhaleOIStyle
{
    // Screens on the panel background (history).
    QColor background;        // window and header bar
    HeaderBarStyle headerBar; // on the background, without a line under it
    QColor card;              // statistics and trade cards
    int cardRadius;
    int cardPadding;
    int cardGap;     // space under each trade card
    int listMargin;  // around the list's content
    QColor strong;   // titles, symbols, the win rate (white)
    QColor muted;    // labels, times, the inner box's texts (white at 54 %)
    QColor profit;   // results of 0 or more
    QColor loss;     // results below 0
    QColor count;    // the number of trades
    QColor statFill; // a boxed statistic (white at 3 %)
    int statRadius;
    QColor innerFill; // the box of market figures in a trade card (black at 26 %)
    int innerRadius;
    qreal chipAlpha; // the side chip's fill over its colour
    int chipRadius;
    int emptyTop;        // "暂无历史交易记录" below the statistics
    QFont cardTitleFont; // "全局统计报表"
    QFont statLabelFont; // labels of the boxed statistics
    QFont statValueFont; // their figures
    QFont splitFont;     // gross profit and fee
    QFont splitSepFont;  // " / " between them
    QFont chipFont;      // "做多", "做空"
    QFont symbolFont;    // the symbol of a trade
    QFont resultFont;    // the result of a trade
    QFont timeFont;      // the times and the holding time
    QFont innerFont;     // the inner box's texts
    QFont innerFigureFont;
    QFont emptyFont;

    // The settings screen, on the theme's own background.
    int formMargin;
    int rowGap;     // between the first three rows
    int fadeRowGap; // between the LiqFade rows
    int fieldHeight;
    int fieldRadius;
    int fieldWidth; // unless a row asks for another
    int unitGap;    // between a field and its unit
    int noteRadius; // the information and warning boxes
    int noteIconPx;
    QColor sectionText;
    QColor rowLabel;
    QColor unitText;
    QColor noteText;
    QColor infoFill; // accent at 8 %
    QColor infoIcon;
    QColor warnFill; // loss at 8 %
    QColor warnIcon;
    QColor fieldBorder;
    QColor fieldFocus;
    QColor fieldText;
    QColor switchOn;
    QColor switchOff;
    QColor switchKnob;
    QFont sectionFont;
    QFont rowLabelFont;
    QFont unitFont;
    QFont fieldFont;
    QFont noteFont;
    qreal noteLineHeight; // times the font's height

    [[nodiscard]] static const WhaleOIStyle &get();

    [[nodiscard]] const QColor &resultColour(bool loss) const { return loss ? this->loss : profit; }

private:
    WhaleOIStyle() = default;
};
