// One DCA strategy and its trading. Time is cut into periods ("1d" or "7d" long); each period
// starts with the price of its first step as the buy base and the sell base. As the price dips
// below the buy base the money due for the period grows from the minimum amount to the maximum
// one (reached at the maximum dip), and what is due is bought at market in orders of at least the
// minimum order amount, never above the highest buying price. As the price rises above the sell
// base the coins due grow likewise from the minimum to the maximum quantity, and are sold out of
// what the strategy holds, never below the lowest selling price nor below the average buying
// price plus the take-profit ratio.
#pragma once

#include "sandbox/bots/dca/dca_config.h"
#include "sandbox/bots/strategy_trading.h"
#include "sandbox/market/market_sim.h"

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace sandbox {

// The state of the current period.
struct DcaCycle
{
    std::int64_t start = 0; // when the period began; 0 before the first step
    double buyBasePrice = 0;
    double sellBasePrice = 0;
    double periodLow = 0;
    double periodHigh = 0;
    double accBuyAmount = 0;    // money due to be bought in the period so far
    double cycledBuyAmount = 0; // money bought in the period
    double accSellQty = 0;      // coins due to be sold in the period so far
    double cycledSellQty = 0;   // coins sold in the period
    // The live order of what is due and waits (see waitingBuyMoney); 0 when nothing waits.
    std::int64_t buyOrderId = 0;
    std::int64_t sellOrderId = 0;
};

// Coins bought and not sold yet, oldest first; selling takes from the oldest.
struct DcaLot
{
    std::int64_t orderId = 0;
    double price = 0;
    double amount = 0; // coins still held of this buy
    std::int64_t time = 0;
};

using DcaTotals = TradeTotals;

struct DcaStrategy : StrategyHead<DcaConfig>
{
    DcaCycle cycle;
    std::vector<DcaLot> lots;
    DcaTotals totals;
};

// How long a period lasts when a day lasts `day`.
[[nodiscard]] std::int64_t periodMs(const DcaConfig &config, std::chrono::milliseconds day);

// Trades one market step that ended at price `last` at time `now`: opens a new period when the
// current one is over, then buys and sells what the period has made due. A paused strategy does
// not trade. `dayStart` is the local midnight of `now`.
std::vector<Fill> tradeDca(DcaStrategy &strategy, double last, std::int64_t now,
                           std::int64_t dayStart, std::chrono::milliseconds day,
                           const OrderIdSource &nextId);

// The money due but not bought because the price is above the highest buying price, and the
// coins due but not sold because the price is too low or nothing is held: they wait as one
// live order each.
[[nodiscard]] double waitingBuyMoney(const DcaStrategy &strategy);
[[nodiscard]] double waitingSellQty(const DcaStrategy &strategy);

// The stored form of the period, the held lots and the totals.
[[nodiscard]] Json dcaStateToJson(const DcaStrategy &strategy);
// Restores what dcaStateToJson wrote; missing or odd members leave their defaults.
void dcaStateFromJson(DcaStrategy &strategy, const Json &state);

// A strategy as the list and detail replies show it, priced at `quote`, with the exchange's own
// field names. `dayStart` is today's local midnight: figures of an earlier day count as nothing.
[[nodiscard]] Json dcaStrategyJson(const DcaStrategy &strategy, const Quote &quote,
                                   std::int64_t dayStart);

} // namespace sandbox
