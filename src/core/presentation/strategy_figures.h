// The figures grid and DCA screens write alike: money, percentages and prices, the buy, sell and
// profit cards of a profit report, the order counts of a detail, the result of a card's footer,
// and one order of a detail's pending or history view.
#pragma once

#include "core/models/strategy.h"
#include "core/presentation/figure.h"

#include <QString>

#include <optional>

// Money as the strategy screens write it: "$" and two decimals with grouping.
[[nodiscard]] QString moneyText(double value);
// Money traded, in whole dollars with grouping, as the grid cards write it.
[[nodiscard]] QString wholeDollars(double value);
// A fraction as a percentage with `decimals` decimals and no grouping: 0.025 gives "2.50%".
[[nodiscard]] QString percentText(double ratio, int decimals = 2);
// "$" and the price at the market's precision (inferred from its size when none is known).
[[nodiscard]] QString dollarPrice(double value, std::optional<int> precision);
// A price that is known only once it is above 0: "--" until then.
[[nodiscard]] QString knownPriceText(double value, std::optional<int> precision);
// The price at the head of a detail: "加载中..." until one above 0 has arrived.
[[nodiscard]] QString headPriceText(double price, std::optional<int> precision);

// The price a strategy trades at now: the ask when above 0, else the bid (which may be 0).
[[nodiscard]] double currentPrice(double ask, double bid);

// Profit from 0 up, loss below; a value that is not a number counts as a loss.
[[nodiscard]] FigureTone signTone(double value);
// Money in the tone of its sign: a card footer's results, the detail's profit and position result.
[[nodiscard]] Figure signedMoney(double value);

// "买入统计" and "卖出统计" (amount, average price, money of each side) and "收益统计" (position
// result, fees, net profit) of one profit report.
struct ProfitFigures
{
    Figure buyAmount;
    Figure buyAvgPrice;
    Figure buyMoney;
    Figure sellAmount;
    Figure sellAvgPrice;
    Figure sellMoney;
    Figure positionLoss;
    Figure fee; // always a loss, written "-$"
    Figure profit;

    [[nodiscard]] static ProfitFigures of(const ProfitReport &report,
                                          std::optional<int> pricePrecision);
};

// The order counts of a detail ("待卖单", "待买单", "活动单") and the note of its pending entry.
struct OrderCountFigures
{
    Figure waitingToSell; // filled buys, waiting to be sold
    Figure waitingToBuy;  // filled sells, waiting to be bought back
    Figure live;          // orders on the book
    QString pendingNote;

    [[nodiscard]] static OrderCountFigures of(qsizetype waitingToSell, qsizetype waitingToBuy,
                                              qsizetype live);
};

// One order on a detail's pending or history view; `quantity` is its amount as the screen counts
// it (contracts turned into coins).
struct OrderFigures
{
    QString time;
    QString price;
    QString quantity;
    QString money; // the quantity's worth at the order's price
    Figure side;   // "买入" in profit green for a buy, "卖出" in loss red for anything else

    [[nodiscard]] static OrderFigures of(const OrderInfo &order, double quantity,
                                         std::optional<int> pricePrecision);
};
