// The simulated market the bots trade on and read. Per coin it moves a slowly mean-reverting
// random walk of the price and the perpetual-futures figures around it: open interest, funding
// rate, taker buying and selling, liquidations. Markets are quoted per market id with each
// exchange's price precision and contract size.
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
    std::size_t coin = 0; // index of the coin in the market's steps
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

// What sets one coin's market apart.
struct CoinParams
{
    double startPrice = 0;   // the level the price is pulled back to
    double volatility = 0;   // standard deviation of one step's log return
    double openInterest = 0; // the level open interest is pulled back to, in coins
};

// The random inputs of one coin's step: standard normal draws, cut to ±kMaxShock.
struct CoinShocks
{
    double price = 0;
    double openInterest = 0;
};

// Steps larger than this many standard deviations are cut, so one step never jumps a grid.
inline constexpr double kMaxShock = 4;
// A price shock beyond this many standard deviations liquidates the side it moves against.
inline constexpr double kLiquidationShock = 2;
// The funding rate stays within ±0.3 % per funding, as the exchanges cap it.
inline constexpr double kFundingLimit = 0.003;
// The funding rate of a market trading at its fair price: 0.01 % per funding.
inline constexpr double kBaseFunding = 0.0001;
// Open interest drifts faster than the price, and back to its level within hours.
inline constexpr double kOpenInterestPull = 1e-4;
inline constexpr double kOpenInterestVolatility = 2e-4;
// Taker volume of a calm step as a share of the open interest: at one step a second, about
// 1.7 times the open interest a day, as on a busy perpetual market.
inline constexpr double kTurnover = 2e-5;
// Volume grows by half for each standard deviation of the step's price shock.
inline constexpr double kVolumeSurge = 0.5;
// How far the balance of taker buying and selling leans with the price shock: at most 90 % of
// the volume is on one side.
inline constexpr double kTakerLean = 0.4;
// Share of the open interest closed by force for each standard deviation beyond
// kLiquidationShock.
inline constexpr double kLiquidationShare = 0.002;
// Weight of each step's price in the fair price: an average over about ten minutes of steps.
inline constexpr double kFairWeight = 1.0 / 600;
// Funding added per unit of premium of the price over its fair price.
inline constexpr double kPremiumWeight = 0.1;

// One coin after a step, and what happened to it during that step.
struct CoinTick
{
    double previous = 0;     // price before the step
    double price = 0;        // price after it: the mid price
    double fairPrice = 0;    // slow average of the price, which the funding rate measures against
    double openInterest = 0; // perpetual positions open, in coins
    double fundingRate = 0;  // what the next funding would settle at: 0.0001 is 0.01 %
    double takerBuy = 0;     // coins bought by takers during the step
    double takerSell = 0;    // coins sold by takers during the step
    double cumulativeDelta = 0;   // takerBuy minus takerSell over every step so far, in coins
    double longLiquidations = 0;  // long positions closed by force during the step, in money
    double shortLiquidations = 0; // short positions closed by force during the step, in money
};

// A coin as the market opens: at its start price and open interest, nothing traded yet.
[[nodiscard]] CoinTick openCoin(const CoinParams &params);
// One step of one coin. The price shock drives the price, the taker volume and its balance (a
// rise is bought), and beyond kLiquidationShock the forced closing of the side it moves against,
// which takes those positions out of the open interest. Open interest otherwise drifts with its
// own shock back towards its level. The funding rate follows the premium of the price over its
// slow average.
void advanceCoin(CoinTick &coin, const CoinParams &params, const CoinShocks &shocks);

// The whole market after a step.
struct MarketSnapshot
{
    std::uint64_t step = 0; // steps taken since the market opened
    std::int64_t time = 0;  // when the last step was taken, in milliseconds since the epoch
    std::vector<CoinTick> coins;

    [[nodiscard]] const CoinTick &coin(const MarketInfo &market) const;
    [[nodiscard]] Quote quote(const MarketInfo &market) const;
    [[nodiscard]] PriceMove lastMove(const MarketInfo &market) const;
};

class SimMarket final
{
public:
    // Opens every coin; `time` is what the snapshot shows until the first step.
    explicit SimMarket(std::uint64_t seed, std::int64_t time = 0);
    SimMarket(const SimMarket &) = delete;
    SimMarket &operator=(const SimMarket &) = delete;

    // Nothing for a malformed id or a coin the market does not trade. Safe from any thread.
    [[nodiscard]] std::optional<MarketInfo> find(Exchange exchange, std::string_view id) const;
    // The coins the market trades ("BTC", "ETH", ...), in the order of the snapshot's coins.
    [[nodiscard]] static std::vector<std::string_view> coinNames();
    // What moves coin number `coin` of the snapshot; `coin` must be below coinNames().size().
    [[nodiscard]] static CoinParams coinParams(std::size_t coin);

    [[nodiscard]] MarketSnapshot snapshot() const;
    // Moves every coin one step, taken at `time`, and returns the market after it.
    MarketSnapshot step(std::int64_t time);

private:
    mutable std::mutex m_mutex;
    std::mt19937_64 m_random;
    std::normal_distribution<double> m_noise{0.0, 1.0};
    MarketSnapshot m_now;
};

} // namespace sandbox
