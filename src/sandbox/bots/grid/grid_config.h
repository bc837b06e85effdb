// The parameters of one grid strategy as the create and update requests send them, with the
// checks that keep the simulated grid meaningful.
#pragma once

#include "sandbox/bots/strategy_config.h"
#include "sandbox/common/exchange.h"
#include "sandbox/http/http_util.h"
#include "sandbox/market/market_sim.h"

#include <string>
#include <variant>

namespace sandbox {

struct GridConfig
{
    std::string market;   // "symbol" on Binance, "instId" on OKX
    std::string instType; // OKX only: "SWAP" or "SPOT"
    double basePrice = 0;
    double stepRatio = 0;   // distance between grid levels, as a fraction of the price
    double profitRatio = 0; // distance from a fill to its counter-order
    double stepAmount = 0;  // coins per order, on both exchanges
    double maxPrice = 0;
    double minPrice = 0;
    int orderNum = 0; // live orders on each side
    double feeRatio = 0;

    // The exchange's own keys: "symbol" and the eight numbers on Binance; "instId", "instType"
    // and the eight numbers on OKX.
    [[nodiscard]] Json toJson(Exchange exchange) const;
};

inline constexpr int kMaxOrderNum = 50;

using ParsedGridConfig = ParsedConfig<GridConfig>;

// The checked config, or the reason it was refused.
[[nodiscard]] std::variant<ParsedGridConfig, std::string>
parseGridConfig(Exchange exchange, const Json &config, const SimMarket &market);

} // namespace sandbox
