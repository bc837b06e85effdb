// What the DCA screens show of one strategy, computed once: the texts and tones of its card on
// the list and of its detail's main view. The widgets only put them in place.
#pragma once

#include "core/models/dca_detail_state.h"
#include "core/models/strategy.h"
#include "core/presentation/figure.h"
#include "core/presentation/strategy_figures.h"

// The tone of a net buy (money bought less money sold): more bought in the accent, more sold in
// profit green, nothing (or no number) plain.
[[nodiscard]] FigureTone dcaNetBuyTone(double netBuy);
// A net buy as money in its tone; also the totals above the list.
[[nodiscard]] Figure dcaNetBuyFigure(double netBuy);

// The card of one strategy on the DCA list.
struct DcaCardFigures
{
    QString title; // the market, as the record names it
    Figure price;  // "--" until above 0, as the period's bases
    Figure period;
    Figure buyBase;
    Figure sellBase;
    Figure bought;
    Figure sold;
    Figure netBuy;
    Figure todayNetBuy;
    Figure profit;       // the footer's left result
    Figure positionLoss; // the footer's right result

    [[nodiscard]] static DcaCardFigures of(const DCAStrategy &strategy);
};

// The main view of a DCA detail.
struct DcaDetailFigures
{
    QString price; // the head: "加载中..." until a price above 0 arrived
    bool running = false;
    ProfitFigures profit;

    // "净买入统计"
    Figure netBuy;
    Figure todayNetBuy;
    Figure todayBuy;
    Figure todaySell;

    // "周期状态"; the period's marks are "--" until the bot has seen a price in it.
    Figure period;
    Figure buyBasePrice;
    Figure sellBasePrice;
    Figure periodLow;
    Figure periodHigh;
    Figure accBuyAmount;
    Figure cycledBuyAmount;
    Figure accSellQty;
    Figure cycledSellQty;

    OrderCountFigures orders;

    // "策略参数"
    Figure instType;
    Figure market;
    Figure minAmount;
    Figure maxAmount;
    Figure minOrderAmount;
    Figure maxBuyPrice;
    Figure minSellPrice;
    Figure minSellQty;
    Figure maxSellQty;
    Figure maxDip;
    Figure maxRise;
    Figure feeRatio;
    Figure profitRatio;

    [[nodiscard]] static DcaDetailFigures of(const DCADetailState &state);
};
