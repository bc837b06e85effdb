// What the grid screens show of one strategy, computed once: the texts and tones of its card on
// the list and of its detail's main view. The widgets only put them in place.
#pragma once

#include "core/models/strategy.h"
#include "core/presentation/figure.h"
#include "core/presentation/strategy_figures.h"

// The card of one strategy on the grid list.
struct GridCardFigures
{
    // How far the price stands from the base price.
    struct PriceDelta
    {
        enum class Direction { up, down, neutral };
        QString text; // without "%"
        Direction direction;
    };

    QString title;
    Figure price;
    Figure delta; // against the base price, with "%"
    Figure totalTrade;
    Figure todayTrade;
    Figure liveOrders;
    Figure doneOrders; // red while a filled order waits for its counter-order
    Figure profit;     // the footer's left result
    Figure exposure;   // the footer's right result

    [[nodiscard]] static GridCardFigures of(const Strategy &strategy);

    // 0.00 and neutral when either price is 0; else the signed change in percent, up from 0.
    [[nodiscard]] static PriceDelta priceDelta(double price, double base);
    // A ratio in percent with at most two decimals and no trailing zeros: 0.002 gives "0.2%".
    [[nodiscard]] static QString formatPercent(double ratio);
    // A decimal text without the zeros (and the point) at its end: "20.00" gives "20".
    [[nodiscard]] static QString trimTrailingZeros(const QString &text);
    // The market, then the step and the take-profit ratio: "BTCUSDT  步长0.2%  止盈0.4%".
    [[nodiscard]] static QString strategyTitle(const Strategy &strategy);
};

// The main view of a grid detail.
struct GridDetailFigures
{
    QString price; // the head: "加载中..." until a price above 0 arrived
    ProfitFigures profit;

    // "当前持仓" and the net exposure under it.
    Figure pendingBuyAmount;
    Figure pendingSellAmount;
    Figure net;
    Figure netMoney; // the net's worth at the current price

    OrderCountFigures orders;

    // "策略参数"
    Figure symbol;
    Figure basePrice;
    Figure stepRatio;
    Figure profitRatio;
    Figure stepAmount;
    Figure orderNum;
    Figure range;

    // Every figure of `strategy`, priced at `price`.
    [[nodiscard]] static GridDetailFigures of(const Strategy &strategy, double price);
};
