// How the grid kind opens, changes and trades its strategies in the book.
#include "sandbox/bots/grid/grid_book.h"

#include "sandbox/bots/grid/grid_wire.h"
#include "sandbox/bots/strategy_book_impl.h"

#include <algorithm>
#include <cmath>

namespace sandbox {

namespace {

// The ids in the order placeOrders laid them out. That order matters, because trade below compares
// two such lists element by element.
std::vector<std::int64_t> liveIds(const GridStrategy &strategy)
{
    std::vector<std::int64_t> ids;
    for (const LiveOrder &order : strategy.live)
        ids.push_back(order.id);
    return ids;
}

} // namespace

// Both lists are searched because a filled entry keeps its id when it moves from live to done. A
// strategy without orders gives 0.
std::int64_t GridKind::highestOrderId(const GridStrategy &strategy)
{
    std::int64_t highest = 0;
    for (const LiveOrder &order : strategy.live)
        highest = std::max(highest, order.id);
    for (const DoneOrder &order : strategy.done)
        highest = std::max(highest, order.id);
    return highest;
}

Json GridKind::render(const GridStrategy &strategy, const Quote &quote, std::int64_t dayStart)
{
    return strategyJson(strategy, quote, dayStart);
}

void GridKind::open(GridStrategy &strategy, double last, const OrderIdSource &ids) const
{
    placeOrders(strategy, last, ids);
}

void GridKind::reconfigure(GridStrategy &strategy, const ParsedGridConfig &parsed, double last,
                           const OrderIdSource &ids) const
{
    strategy.config = parsed.config;
    strategy.market = parsed.market;
    // Waiting fills keep their price; they now hold the level of the new grid nearest to it.
    const double growth = std::log1p(strategy.config.stepRatio);
    for (DoneOrder &order : strategy.done) {
        // Level n lies at basePrice * (1 + stepRatio)^n, so the logarithm gives n back: with base
        // 100 and step 0.01, a fill at 102.01 becomes level 2. A result that is not finite falls
        // back to level 0, which blocks no entry, as entries start at -1 and 1.
        const double position = std::log(order.price / strategy.config.basePrice) / growth;
        order.level = std::isfinite(position) ? std::llround(position) : 0;
    }
    // Runs after the levels are renumbered, since placeOrders skips the levels that waiting fills
    // hold.
    placeOrders(strategy, last, ids);
}

void GridKind::switched(GridStrategy &strategy, double last, const OrderIdSource &ids) const
{
    placeOrders(strategy, last, ids);
}

TradedStep GridKind::trade(GridStrategy &strategy, const MarketSnapshot &market, std::int64_t now,
                           std::int64_t dayStart, const OrderIdSource &ids) const
{
    const std::vector<std::int64_t> before = liveIds(strategy);
    TradedStep traded;
    traded.fills = sandbox::trade(strategy, market.lastMove(strategy.market), now, dayStart, ids);
    // A move without fills can still shift the grid, so this is found apart from the fills.
    traded.changed = liveIds(strategy) != before;
    return traded;
}

template class StrategyBook<GridKind>;

} // namespace sandbox
