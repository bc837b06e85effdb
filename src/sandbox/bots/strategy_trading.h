// What every strategy kind trades with: the owner and market fields of a strategy, its fills,
// where its order ids come from, and the running totals its detail shows.
#pragma once

#include "sandbox/common/exchange.h"
#include "sandbox/http/http_util.h"
#include "sandbox/market/market_sim.h"

#include <cstdint>
#include <functional>
#include <string>

namespace sandbox {

enum class Side { Buy, Sell };

struct Fill
{
    std::int64_t orderId = 0;
    Side side = Side::Buy;
    double price = 0;
    double amount = 0; // coins
    std::int64_t time = 0;
};

using OrderIdSource = std::function<std::int64_t()>;

// A member of a stored state as a number or an integer; 0 when it is missing or of another type.
[[nodiscard]] double storedReal(const Json &object, const char *name);
[[nodiscard]] std::int64_t storedInteger(const Json &object, const char *name);

// The fields the strategy book keeps for every kind; a kind adds its orders and totals.
template <typename Config> struct StrategyHead
{
    std::string key;
    std::int64_t userId = 0;
    std::int64_t keyId = 0;
    Exchange exchange = Exchange::Binance;
    Config config;
    MarketInfo market;
    bool running = false;
    std::int64_t createdAt = 0;
};

struct TradeTotals
{
    double buyAmount = 0;
    double buyMoney = 0;
    double sellAmount = 0;
    double sellMoney = 0;
    double realised = 0; // what the sold coins gained over what they cost, before fees
    double fee = 0;
    std::int64_t dayStart = 0; // local midnight of the day the today figures belong to
    double todayBuyMoney = 0;
    double todaySellMoney = 0;
    std::int64_t buyCount = 0;
    std::int64_t sellCount = 0;

    // Starts the today figures afresh when `dayStart` is another day than theirs.
    void startDay(std::int64_t dayStart);
    // Counts a fill of `amount` coins at `price`, and its fee.
    void count(Side side, double price, double amount, double feeRatio);

    // The stored form, and back; missing or odd members leave their defaults.
    [[nodiscard]] Json toJson() const;
    void readJson(const Json &totals);
};

} // namespace sandbox
