/*
 * Holds the formatting rules that the figure builders share, so that the same kind of value reads
 * alike on each screen. Small text helpers add the unit or a placeholder, `signTone` picks a
 * colour role, and the `of` builders combine them into groups of figures. Nothing here keeps
 * state.
 */
#include "core/presentation/strategy_figures.h"

#include "core/utils/fmt.h"
#include "core/utils/number_text.h"

QString moneyText(double value)
{
    return QStringLiteral("$") + fmt(value, 2);
}

QString wholeDollars(double value)
{
    return QStringLiteral("$") + fmt(value, 0);
}

QString percentText(double ratio, int decimals)
{
    return fixedDecimal(ratio * 100, decimals) + QLatin1Char('%');
}

QString dollarPrice(double value, std::optional<int> precision)
{
    return QStringLiteral("$") + fmtPrice(value, precision);
}

QString knownPriceText(double value, std::optional<int> precision)
{
    // NaN fails this comparison too and shows as "--".
    return value > 0 ? dollarPrice(value, precision) : QStringLiteral("--");
}

QString headPriceText(double price, std::optional<int> precision)
{
    return price > 0 ? dollarPrice(price, precision) : QStringLiteral("加载中...");
}

double currentPrice(double ask, double bid)
{
    // With ask 0 and bid 99.5 the result is 99.5; with both 0 it is 0, which the price texts above
    // turn into their placeholders.
    return ask > 0 ? ask : bid;
}

FigureTone signTone(double value)
{
    return value >= 0 ? FigureTone::profit : FigureTone::loss;
}

Figure signedMoney(double value)
{
    return {moneyText(value), signTone(value)};
}

ProfitFigures ProfitFigures::of(const ProfitReport &p, std::optional<int> precision)
{
    // Figures given only a text keep the plain tone. The fee's minus comes from the literal, not
    // from `signedMoney`, which would colour a positive fee as profit.
    return ProfitFigures{
        .buyAmount = {fmt(p.buyAmount, 4)},
        .buyAvgPrice = {dollarPrice(p.buyAvgPrice, precision)},
        .buyMoney = {moneyText(p.buyMoney)},
        .sellAmount = {fmt(p.sellAmount, 4)},
        .sellAvgPrice = {dollarPrice(p.sellAvgPrice, precision)},
        .sellMoney = {moneyText(p.sellMoney)},
        .positionLoss = signedMoney(p.positionLoss),
        .fee = {QStringLiteral("-$") + fmt(p.fee, 2), FigureTone::loss},
        .profit = signedMoney(p.profit),
    };
}

// Filled buys go first and filled sells second; the types are the same, so swapped arguments would
// still compile.
OrderCountFigures OrderCountFigures::of(qsizetype waitingToSell, qsizetype waitingToBuy,
                                        qsizetype live)
{
    return OrderCountFigures{
        .waitingToSell = {QString::number(waitingToSell), FigureTone::profit},
        .waitingToBuy = {QString::number(waitingToBuy), FigureTone::loss},
        .live = {QString::number(live)},
        .pendingNote = QStringLiteral("待卖 %1 / 待买 %2").arg(waitingToSell).arg(waitingToBuy),
    };
}

OrderFigures OrderFigures::of(const OrderInfo &order, double quantity, std::optional<int> precision)
{
    // The match is exact and case-sensitive. The money below uses the `quantity` passed in, not an
    // amount from the order: 0.5 at 200 is worth 100.
    const bool buy = order.side == QLatin1String("buy");
    return OrderFigures{
        .time = fmtDate(order.time()),
        .price = dollarPrice(order.price(), precision),
        .quantity = fmt(quantity, 4),
        .money = moneyText(quantity * order.price()),
        .side = buy ? Figure{QStringLiteral("买入"), FigureTone::profit}
                    : Figure{QStringLiteral("卖出"), FigureTone::loss},
    };
}
