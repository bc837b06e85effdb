// How the DCA kind opens, changes and trades its strategies in the book.
#include "sandbox/bots/dca/dca_book.h"

#include "sandbox/bots/strategy_book_impl.h"

#include <algorithm>

namespace sandbox {

std::int64_t DcaKind::highestOrderId(const DcaStrategy &strategy)
{
    std::int64_t highest = std::max(strategy.cycle.buyOrderId, strategy.cycle.sellOrderId);
    for (const DcaLot &lot : strategy.lots)
        highest = std::max(highest, lot.orderId);
    return highest;
}

Json DcaKind::listItem(Json strategy)
{
    Json item = Json::object();
    for (const char *name : {"key", "strategyType", "instId", "symbol", "instType", "status"}) {
        if (const auto it = strategy.find(name); it != strategy.end())
            item[name] = *it;
    }
    item["detail"] = std::move(strategy);
    return item;
}

void DcaKind::reconfigure(DcaStrategy &strategy, const ParsedDcaConfig &parsed, double /*last*/,
                          const OrderIdSource & /*ids*/) const
{
    const bool newPeriod =
        parsed.config.period != strategy.config.period || parsed.market.id != strategy.market.id;
    strategy.config = parsed.config;
    strategy.market = parsed.market;
    // Another period length or market starts a new period at the next step; otherwise the
    // period goes on under the new amounts.
    if (newPeriod)
        strategy.cycle = DcaCycle{};
}

void DcaKind::switched(DcaStrategy &strategy, double /*last*/, const OrderIdSource & /*ids*/) const
{
    if (!strategy.running) {
        strategy.cycle.buyOrderId = 0;
        strategy.cycle.sellOrderId = 0;
        strategy.cycle.accBuyAmount = strategy.cycle.cycledBuyAmount;
        strategy.cycle.accSellQty = strategy.cycle.cycledSellQty;
    }
}

TradedStep DcaKind::trade(DcaStrategy &strategy, const MarketSnapshot &market, std::int64_t now,
                          std::int64_t dayStart, const OrderIdSource &ids) const
{
    const Json before = dcaStateToJson(strategy);
    TradedStep traded;
    traded.fills = tradeDca(strategy, market.quote(strategy.market).last, now, dayStart, day, ids);
    traded.changed = dcaStateToJson(strategy) != before;
    return traded;
}

template class StrategyBook<DcaKind>;

} // namespace sandbox
