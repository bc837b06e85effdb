/*
 * Turns one strategy record into the finished texts and colour roles of its list card and its
 * detail view, without changing the record. The card derives its price from the record's ask and
 * bid and passes it to `priceDelta`, whose direction then picks the tone. The detail takes its
 * price from the caller instead. Both leave shared formats to the strategy figures.
 */
#include "core/presentation/grid_figures.h"

#include "core/utils/fmt.h"
#include "core/utils/number_text.h"

#include <cmath>

namespace {

FigureTone deltaTone(GridCardFigures::PriceDelta::Direction direction)
{
    using Direction = GridCardFigures::PriceDelta::Direction;
    return direction == Direction::up     ? FigureTone::profit
           : direction == Direction::down ? FigureTone::loss
                                          : FigureTone::plain;
}

} // namespace

GridCardFigures GridCardFigures::of(const Strategy &s)
{
    // One price feeds both the price text and the delta, so the two can't disagree on a card.
    const double price = currentPrice(s.currentAsk, s.currentBid);
    const PriceDelta delta = priceDelta(price, s.config.basePrice);
    const ProfitReport &report = s.profitReport;
    // A filled order on either side is enough: 0 buys and 1 sell turn the whole line to the loss
    // tone.
    const bool waiting = s.doneBuyN + s.doneSellN > 0;
    return GridCardFigures{
        .title = strategyTitle(s),
        .price = {knownPriceText(price, s.pricePrecision)},
        .delta = {delta.text + QLatin1Char('%'), deltaTone(delta.direction)},
        .totalTrade = {wholeDollars(s.tradeStats.totalTradeMoney)},
        .todayTrade = {wholeDollars(report.todayBuyMoney + report.todaySellMoney)},
        .liveOrders = {QStringLiteral("活动单 买 %1 / 卖 %2").arg(s.buyLiveN).arg(s.sellLiveN),
                       FigureTone::dim},
        .doneOrders = {QStringLiteral("待处理 买 %1 / 卖 %2").arg(s.doneBuyN).arg(s.doneSellN),
                       waiting ? FigureTone::loss : FigureTone::dim},
        .profit = signedMoney(report.profit),
        .exposure = signedMoney(report.positionLoss),
    };
}

GridCardFigures::PriceDelta GridCardFigures::priceDelta(double price, double base)
{
    // A base of 0 would divide by zero, and a price of 0 would read as a 100% fall before any
    // quote is in.
    if (base == 0 || price == 0)
        return {QStringLiteral("0.00"), PriceDelta::Direction::neutral};
    // Price 105 on base 100 gives 5, so "+5.00" and up; 95 gives -5 and down. The plus is added by
    // hand, on the rising side only.
    const double percent = (price - base) / base * 100;
    if (percent >= 0)
        return {QStringLiteral("+") + fixedDecimal(percent, 2), PriceDelta::Direction::up};
    return {fixedDecimal(percent, 2), PriceDelta::Direction::down};
}

QString GridCardFigures::formatPercent(double ratio)
{
    const double value = ratio * 100;
    if (value == 0)
        return QStringLiteral("0%");
    return trimTrailingZeros(fixedDecimal(value, 2)) + QLatin1Char('%');
}

QString GridCardFigures::trimTrailingZeros(const QString &text)
{
    // Without a point the zeros are significant: "100" must not become "1".
    if (!text.contains(QLatin1Char('.')) || !text.endsWith(QLatin1Char('0')))
        return text;
    QString out = text;
    // The loop can't run past the point, so whole digits survive: "20.00" stops at "20.", and the
    // point goes next.
    while (out.endsWith(QLatin1Char('0')))
        out.chop(1);
    if (out.endsWith(QLatin1Char('.')))
        out.chop(1);
    return out;
}

QString GridCardFigures::strategyTitle(const Strategy &strategy)
{
    return strategy.displayId() + QStringLiteral("  步长") +
           formatPercent(strategy.config.stepRatio) + QStringLiteral("  止盈") +
           formatPercent(strategy.config.profitRatio);
}

GridDetailFigures GridDetailFigures::of(const Strategy &s, double price)
{
    const std::optional<int> precision = s.pricePrecision;
    const ProfitReport &p = s.profitReport;
    const StrategyConfig &cfg = s.config;
    // Buys of 0.5 against sells of 0.2 leave 0.3, in the profit tone. The money line takes the
    // absolute value, so at a price of 100 both +0.3 and -0.3 are worth 30; only `net` shows the
    // side.
    const double net = p.pendingBuyAmount - p.pendingSellAmount;
    return GridDetailFigures{
        .price = headPriceText(price, precision),
        .profit = ProfitFigures::of(p, precision),

        .pendingBuyAmount = {fmt(p.pendingBuyAmount, 4), FigureTone::profit},
        .pendingSellAmount = {fmt(p.pendingSellAmount, 4), FigureTone::loss},
        .net = {fmt(net, 4), net > 0   ? FigureTone::profit
                             : net < 0 ? FigureTone::loss
                                       : FigureTone::plain},
        .netMoney = {moneyText(std::abs(net) * price), FigureTone::dim},

        .orders = OrderCountFigures::of(s.doneBuyOrders.size(), s.doneSellOrders.size(),
                                        s.buyLiveOrdIds.size() + s.sellLiveOrdIds.size()),

        .symbol = {s.displayId()},
        .basePrice = {dollarPrice(cfg.basePrice, precision)},
        .stepRatio = {percentText(cfg.stepRatio)},
        .profitRatio = {percentText(cfg.profitRatio)},
        .stepAmount = {shortestDecimal(cfg.stepAmount)},
        .orderNum = {QString::number(cfg.orderNum)},
        .range = {dollarPrice(cfg.minPrice, precision) + QStringLiteral(" ~ ") +
                  dollarPrice(cfg.maxPrice, precision)},
    };
}
