// The parameters of one DCA strategy as the create and update requests send them, with the
// checks that keep the simulated buying and selling meaningful.
#pragma once

#include "sandbox/bots/strategy_config.h"
#include "sandbox/common/exchange.h"
#include "sandbox/http/http_util.h"
#include "sandbox/market/market_sim.h"

#include <string>
#include <variant>

namespace sandbox {

struct DcaConfig
{
    std::string market;        // "symbol" on Binance, "instId" on OKX
    std::string instType;      // OKX only: "SWAP" or "SPOT"
    std::string period;        // "1d" or "7d"
    double minAmount = 0;      // money bought per period at the least
    double maxAmount = 0;      // money bought per period at the most, reached at `maxDip`
    double maxDip = 0;         // fall below the buy base at which the whole maximum is due
    double minOrderAmount = 0; // no buy order is smaller than this much money
    double maxBuyPrice = 0;    // no buying above this price
    double minSellPrice = 0;   // no selling below this price
    double minSellQty = 0;     // coins sold per period once the price is above the sell base
    double maxSellQty = 0;     // coins sold per period at the most, reached at `maxRise`
    double maxRise = 0;        // rise above the sell base at which the whole maximum is due
    double feeRatio = 0;
    double profitRatio = 0; // selling only this far above the average buying price

    // The exchange's own keys: "symbol" on Binance, "instId" and "instType" on OKX, then
    // "period" and the eleven numbers.
    [[nodiscard]] Json toJson(Exchange exchange) const;
};

using ParsedDcaConfig = ParsedConfig<DcaConfig>;

// The checked config, or the reason it was refused, in the form's words.
[[nodiscard]] std::variant<ParsedDcaConfig, std::string>
parseDcaConfig(Exchange exchange, const Json &config, const SimMarket &market);

} // namespace sandbox
