// The look of the Whale OI screens: the dark panel background with its cards, the statistics
// boxes and trade cards of the history screen, and the rows and notes of the settings screen.
// Every colour derives from the theme's roles, every font from its text roles.
#pragma once

#include "app/theme/app_theme.h"
#include "app/theme/sheet_style.h"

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

    // The detail screen, on the theme's own background and cards.
    struct Detail
    {
        int cardPadding;
        int sectionGap;        // between the cards of the list, and below the LiqFade card
        int chartGap;          // between two chart cards
        ChipStyle analysisTag; // "持仓分析" beside the symbol
        QColor text;
        QColor muted;     // the LiqFade title and its icon
        QColor dim;       // labels, the footnote, times
        QColor profit;    // rises, a running strategy, the start button
        QColor loss;      // falls, a paused strategy
        QColor boxFill;   // the change and DI rows (white at 2 %)
        QColor boxBorder; // white at 5 %
        int boxRadius;
        int boxLabelWidth;
        QColor diStrongRise; // a DI value above 2
        QColor diStrongFall; // a DI value of -2 or below
        ChipStyle armedChip;
        ChipStyle triggeredChip;
        ChipStyle idleChip;
        QColor spikeMark; // the log's spike, in the armed chip's colour
        int startHeight;
        QFont symbolFont;
        QFont metricLabelFont;
        QFont metricValueFont;
        QFont metricSubFont; // the second line of a metric
        QFont changeFont;    // labels and figures of the change and DI rows
        QFont footnoteFont;
        QFont fadeTitleFont;
        QFont fadeLineFont; // the armed line
        QFont logHeadFont;
        QFont logFont;
        QFont logFigureFont;
        QFont emptyFont; // "暂无数据"
    };
    Detail detail;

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

    // The trading pieces of the detail screen, on the theme's own background: the one-click
    // panel, the results and positions cards, and the sheet of closed positions.
    struct Trading
    {
        CardStyle card; // the panel and both cards
        int cardPadding;
        int cardGap; // under the results card
        int rowGap;  // between the rows of a card
        QColor text;
        QColor muted;
        QColor dim;
        QColor profit;
        QColor loss;
        ButtonStyle longButton; // "一键做多"
        ButtonStyle shortButton;
        int buttonGap;
        int openSpinnerPx;
        QColor openSpinner; // on the buttons while an open is under way
        QFont boltFont;
        QFont panelTitleFont;
        QFont panelNoteFont;
        QFont resultsTitleFont; // "策略表现"
        QColor linkFill;        // the history link (white at 5 %)
        int linkRadius;
        QFont linkFont;
        int chevronPx;
        QFont rowFont; // the result and win-rate lines, entry prices
        QFont rowStrongFont;
        QFont positionsTitleFont;
        QFont emptyFont;
        int blockGap; // between position blocks
        QFont sideFont;
        QFont qtyFont;
        QColor closeText; // the close chip: loss colour on its 15 % tint, a 30 % border
        QColor closeFill;
        QColor closeBorder;
        int closeRadius;
        int closeSpinnerPx;
        QFont chipFont; // the close and status chips
        QColor statusText;
        QColor statusFill;
        QFont timeFont;
        DraggableSheetStyle sheet; // the closed positions
        SheetHeights sheetHeights;
        QColor itemFill;
        int itemRadius;
        int itemGap;
        int itemPadding;
        int itemRowGap;
        QColor resultChipText;
        QColor resultChipFill; // white at 10 %
        int resultChipRadius;
    } trading;

    [[nodiscard]] static const WhaleOIStyle &get();

    [[nodiscard]] const QColor &resultColour(bool loss) const { return loss ? this->loss : profit; }

private:
    WhaleOIStyle() = default;
};
