// What every strategy config shares: the market it trades, sent as "symbol" on Binance and as
// "instId" with "instType" on OKX, and numbers read the same way. A kind's parser reads its own
// fields around these.
#pragma once

#include "sandbox/common/exchange.h"
#include "sandbox/http/http_util.h"
#include "sandbox/market/market_sim.h"

#include <optional>
#include <string>
#include <utility>
#include <variant>

namespace sandbox {

// A config as checked, with the market it trades.
template <typename Config> struct ParsedConfig
{
    Config config;
    MarketInfo market;
};

struct ConfigMarket
{
    std::string id;       // "symbol" on Binance, "instId" on OKX
    std::string instType; // OKX only: "SWAP" or "SPOT"
    MarketInfo info;
};

// The config's market, or the reason it was refused in the form's words. A missing "instType"
// is the one the market id implies.
[[nodiscard]] std::variant<ConfigMarket, std::string>
parseConfigMarket(Exchange exchange, const Json &config, const SimMarket &market);

// A config of the kind `Config` with its market read and checked, the rest to be read by the
// kind; or the reason the market was refused.
template <typename Config>
[[nodiscard]] std::variant<ParsedConfig<Config>, std::string>
startConfig(Exchange exchange, const Json &config, const SimMarket &market)
{
    auto chosen = parseConfigMarket(exchange, config, market);
    if (auto *why = std::get_if<std::string>(&chosen))
        return std::move(*why);
    auto &[id, instType, info] = std::get<ConfigMarket>(chosen);
    ParsedConfig<Config> parsed;
    parsed.config.market = std::move(id);
    parsed.config.instType = std::move(instType);
    parsed.market = std::move(info);
    return parsed;
}

// Writes the market under the exchange's own keys.
void writeConfigMarket(Json &out, Exchange exchange, const std::string &id,
                       const std::string &instType);

// The most a config takes: no market is priced above a billion, and no order or period moves
// more than a billion USDT or coins. Below these every figure a strategy computes from them stays
// a finite number, which JSON and the store can hold.
inline constexpr double kMaxConfigPrice = 1e9;
inline constexpr double kMaxConfigMoney = 1e9;    // USDT
inline constexpr double kMaxConfigQuantity = 1e9; // coins

// The member `name` when it is a finite number.
[[nodiscard]] std::optional<double> configNumber(const Json &config, const char *name);

} // namespace sandbox
