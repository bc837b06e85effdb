// One grid strategy and its trading: a static grid of levels around the base price, live entry
// orders on the levels nearest the price, and filled entries that wait for their counter-order.
#pragma once

#include "sandbox/bots/grid/grid_config.h"
#include "sandbox/bots/strategy_trading.h"
#include "sandbox/market/market_sim.h"

#include <cstdint>
#include <string>
#include <vector>

namespace sandbox {

// An entry order on grid level `level` (negative below the base price for buys, positive above
// it for sells).
struct LiveOrder
{
    std::int64_t id = 0;
    Side side = Side::Buy;
    std::int64_t level = 0;
    double price = 0;
};

// A filled entry whose counter-order (a sell above a bought level, a buy below a sold one) has
// not filled yet. While it waits, its level takes no new entry order.
struct DoneOrder
{
    std::int64_t id = 0;
    Side side = Side::Buy;
    std::int64_t level = 0;
    double price = 0;
    double amount = 0; // coins
    std::int64_t time = 0;
};

struct GridTotals : TradeTotals
{
    std::int64_t matchedCount = 0; // fills whose counter-order filled too
};

struct GridStrategy : StrategyHead<GridConfig>
{
    std::vector<LiveOrder> live;
    std::vector<DoneOrder> done;
    GridTotals totals;
};

// Lays the live orders out for the price `last`: the `orderNum` free levels nearest below it
// for buys and above it for sells, within the price range. Orders that stay keep their ids.
// A paused strategy has none. Returns whether the set of live orders changed.
bool placeOrders(GridStrategy &strategy, double last, const OrderIdSource &nextId);

// Trades one step of the price along `move`: counter-orders first (only those of entries
// filled earlier), then entries, then the grid is laid out again. A paused strategy does not
// trade. `dayStart` is the local midnight of `now`.
std::vector<Fill> trade(GridStrategy &strategy, PriceMove move, std::int64_t now,
                        std::int64_t dayStart, const OrderIdSource &nextId);

// Where a waiting entry's counter-order sits; 0 when it cannot sit anywhere above 0.
[[nodiscard]] double counterPrice(const GridStrategy &strategy, const DoneOrder &order);

// The stored form of the live and done orders and the totals.
[[nodiscard]] Json stateToJson(const GridStrategy &strategy);
// Restores what stateToJson wrote; missing or odd members leave their defaults.
void stateFromJson(GridStrategy &strategy, const Json &state);

} // namespace sandbox
