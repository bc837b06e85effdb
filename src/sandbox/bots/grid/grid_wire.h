// The grid bot's replies in each exchange's own words: OKX orders carry "px", "avgPx", "sz",
// "accFillSz" and text times in "uTime"; Binance orders "price", "avgPrice", "origQty",
// "executedQty", a "BUY"/"SELL" side and integer times in "updateTime".
#pragma once

#include "sandbox/bots/grid/grid_strategy.h"
#include "sandbox/http/http_util.h"
#include "sandbox/market/market_sim.h"

#include <cstdint>

namespace sandbox {

// A filled order. `amount` is in coins; OKX perpetuals count their size in contracts.
[[nodiscard]] Json filledOrderJson(Exchange exchange, const MarketInfo &market,
                                   std::int64_t orderId, Side side, double price, double amount,
                                   std::int64_t time);

// A strategy as the list and detail replies show it, priced at `quote`. `dayStart` is today's
// local midnight: figures of an earlier day count as nothing today.
[[nodiscard]] Json strategyJson(const GridStrategy &strategy, const Quote &quote,
                                std::int64_t dayStart);

} // namespace sandbox
