/*
 * Builds the display figures of the DCA card and detail views from a strategy or a detail state,
 * through subtraction, formatting and the choice of a tone. Both take net buy as money bought
 * minus money sold and pass it through dcaNetBuyFigure, so the same amounts look the same in both.
 * The optional price precision goes to the price formatters, while money amounts are formatted
 * without it.
 */
#include "core/presentation/dca_figures.h"

#include "core/utils/fmt.h"

#include <cmath>

FigureTone dcaNetBuyTone(double netBuy)
{
    // NaN compares false with everything, so without the explicit test it would fall through to
    // the profit tone below.
    if (std::isnan(netBuy) || netBuy == 0)
        return FigureTone::plain;
    // Buying 500 and selling 200 gives 300 and the accent tone; buying 200 and selling 500 gives
    // -300 and the profit tone.
    return netBuy > 0 ? FigureTone::accent : FigureTone::profit;
}

Figure dcaNetBuyFigure(double netBuy)
{
    return {moneyText(netBuy), dcaNetBuyTone(netBuy)};
}

DcaCardFigures DcaCardFigures::of(const DCAStrategy &s)
{
    const std::optional<int> precision = s.pricePrecision;
    const ProfitReport &report = s.profitReport;
    // Designated initializers must follow the order in which the struct declares its members, so
    // reordering the struct means reordering this list as well.
    return DcaCardFigures{
        .title = s.displayId(),
        .price = {knownPriceText(currentPrice(s.currentAsk, s.currentBid), precision)},
        .period = {s.config.period},
        .buyBase = {knownPriceText(s.cycleState.buyBasePrice, precision)},
        .sellBase = {knownPriceText(s.cycleState.sellBasePrice, precision)},
        .bought = {moneyText(report.buyMoney)},
        .sold = {moneyText(report.sellMoney)},
        .netBuy = dcaNetBuyFigure(report.buyMoney - report.sellMoney),
        .todayNetBuy = dcaNetBuyFigure(report.todayBuyMoney - report.todaySellMoney),
        .profit = signedMoney(report.profit),
        .positionLoss = signedMoney(report.positionLoss),
    };
}

DcaDetailFigures DcaDetailFigures::of(const DCADetailState &state)
{
    const std::optional<int> precision = state.pricePrecision;
    const ProfitReport &p = state.profitReport;
    const DCACycleState &cycle = state.cycleState;
    const DCAConfig &cfg = state.config;
    // The live order count is widened to qsizetype before the addition, so the sum is not limited
    // to the range of the narrower operands. Quantities are formatted with a fixed 4, independent
    // of the price precision. The fee ratio passes its own 4 to percentText, where the other
    // ratios use that function's default.
    return DcaDetailFigures{
        .price = headPriceText(state.price(), precision),
        .running = state.status == 1,
        .profit = ProfitFigures::of(p, precision),

        .netBuy = dcaNetBuyFigure(p.buyMoney - p.sellMoney),
        .todayNetBuy = dcaNetBuyFigure(p.todayBuyMoney - p.todaySellMoney),
        .todayBuy = {moneyText(p.todayBuyMoney)},
        .todaySell = {moneyText(p.todaySellMoney)},

        .period = {cfg.period},
        .buyBasePrice = {knownPriceText(cycle.buyBasePrice, precision)},
        .sellBasePrice = {knownPriceText(cycle.sellBasePrice, precision)},
        .periodLow = {knownPriceText(cycle.periodLow, precision)},
        .periodHigh = {knownPriceText(cycle.periodHigh, precision)},
        .accBuyAmount = {moneyText(cycle.accBuyAmount)},
        .cycledBuyAmount = {moneyText(cycle.cycledBuyAmount)},
        .accSellQty = {fmt(cycle.accSellQty, 4)},
        .cycledSellQty = {fmt(cycle.cycledSellQty, 4)},

        .orders = OrderCountFigures::of(state.doneBuyOrders.size(), state.doneSellOrders.size(),
                                        qsizetype(state.buyLiveN) + state.sellLiveN),

        .instType = {cfg.instType},
        .market = {state.marketId()},
        .minAmount = {moneyText(cfg.minAmount)},
        .maxAmount = {moneyText(cfg.maxAmount)},
        .minOrderAmount = {moneyText(cfg.minOrderAmount)},
        .maxBuyPrice = {dollarPrice(cfg.maxBuyPrice, precision)},
        .minSellPrice = {dollarPrice(cfg.minSellPrice, precision)},
        .minSellQty = {fmt(cfg.minSellQty, 4)},
        .maxSellQty = {fmt(cfg.maxSellQty, 4)},
        .maxDip = {percentText(cfg.maxDip)},
        .maxRise = {percentText(cfg.maxRise)},
        .feeRatio = {percentText(cfg.feeRatio, 4)},
        .profitRatio = {percentText(cfg.profitRatio)},
    };
}
