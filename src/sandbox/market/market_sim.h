// The simulated market the grid bots trade on: one slowly mean-reverting random walk per coin,
// quoted per market id with each exchange's price precision and contract size.
#pragma once

#include "sandbox/common/exchange.h"

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace sandbox {

// A market id taken apart: "BTCUSDT" on Binance; "BTC-USDT" (spot) or "BTC-USDT-SWAP" on OKX.
struct MarketId
{
    std::string base;
    std::string quote;
    bool swap = false;
};

// Only the shape is checked here, not whether the coin trades.
[[nodiscard]] std::optional<MarketId> parseMarketId(Exchange exchange, std::string_view id);

struct MarketInfo
{
    std::string id;
    std::size_t coin = 0; // index of the coin's price walk
    bool swap = false;
    int pricePrecision = 2;
    double ctVal = 1; // coins per contract; 1 for spot markets and on Binance
};

struct Quote
{
    double last = 0; // the mid price on the price grid
    double bid = 0;
    double ask = 0;
};

// The straight path the price took during the last step.
struct PriceMove
{
    double from = 0;
    double to = 0;
};

// `value` rounded to `decimals` places, as the nearest double to that decimal; never -0.
[[nodiscard]] double roundTo(double value, int decimals);

class SimMarket final
{
public:
    explicit SimMarket(std::uint64_t seed);
    SimMarket(const SimMarket &) = delete;
    SimMarket &operator=(const SimMarket &) = delete;

    // Nothing for a malformed id or a coin the market does not trade.
    [[nodiscard]] std::optional<MarketInfo> find(Exchange exchange, std::string_view id) const;

    [[nodiscard]] Quote quote(const MarketInfo &market) const;
    [[nodiscard]] PriceMove lastMove(const MarketInfo &market) const;

    // Moves every coin one step.
    void step();

private:
    mutable std::mutex m_mutex;
    std::mt19937_64 m_random;
    std::normal_distribution<double> m_noise{0.0, 1.0};
    std::vector<double> m_price;
    std::vector<double> m_previous;
};

} // namespace sandbox
