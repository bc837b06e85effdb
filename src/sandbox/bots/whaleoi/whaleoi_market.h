// The Whale OI bot's view of the shared market: per Binance perpetual symbol, 5-minute bars over
// the last 24 hours and 1-minute bars over the last hour, built from the market's steps, with
// the bar being collected now; a day of history made up at start; squeezes of short
// liquidations on the gainers; and the DI divergence (whaleoi_book.h explains the model).
#pragma once

#include "sandbox/http/http_util.h"
#include "sandbox/market/market_sim.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace sandbox {

// One bar of one symbol. Open interest, CVD, liquidations and volume are quantities in coins.
struct WhaleBar
{
    std::int64_t ts = 0; // when the bar began, in milliseconds since the epoch
    double open = 0;
    double close = 0;
    double oiQty = 0;
    double cvdCum = 0; // taker buying less taker selling, summed since the market opened
    double fundingRate = 0;
    double liqShort = 0; // shorts closed by force during the bar
    double liqLong = 0;
    double volume = 0;          // taken by takers
    double quoteVolume = 0;     // the same in USDT
    std::optional<double> di1h; // 5-minute bars with an hour of bars before them
};

// A bar in the detail reply's words, prices at `pricePrecision` decimals.
[[nodiscard]] Json barJson(const WhaleBar &bar, int pricePrecision);

// The typical one-bar moves of a series of bars, which DI measures moves against: the root mean
// square of the price's log returns and of the changes of CVD and open interest as shares of
// open interest.
struct TypicalMoves
{
    double price = 0;
    double cvd = 0;
    double oi = 0;
};
[[nodiscard]] TypicalMoves typicalMoves(const std::deque<WhaleBar> &series);

// DI divergence of the move from bar `from` to bar `to`, `bars` bars apart (whaleoi_book.h).
// 0 for a measure whose series showed no movement.
[[nodiscard]] double divergence(const TypicalMoves &typical, const WhaleBar &from,
                                const WhaleBar &to, std::size_t bars);

class WhaleOiMarket final
{
public:
    static constexpr std::int64_t kMinute = 60'000;
    static constexpr std::int64_t kFiveMinutes = 5 * kMinute;
    static constexpr std::size_t kBars5m = 288;     // 24 hours
    static constexpr std::size_t kBars1m = 60;      // an hour
    static constexpr std::size_t kSpikeWindow = 10; // bars a spike is measured against

    struct Series
    {
        std::string symbol; // "BTCUSDT"
        MarketInfo market;
        std::deque<WhaleBar> bars5m; // oldest first
        std::deque<WhaleBar> bars1m;
        WhaleBar current1m; // the bar being collected now
        WhaleBar current5m;
        double quoteVolume5m = 0;   // sum over bars5m
        std::deque<double> squeeze; // short liquidations still to come, one per minute
        double changePct = 0;       // since the first kept 5-minute bar opened
    };

    // Opens the series of every USDT perpetual of `market` as it stands, backfilled with a day
    // of made-up bars that end where the market is at `now`. With `squeezes` off, liquidations
    // are only the market's own (tests script them).
    WhaleOiMarket(const SimMarket &market, std::int64_t now, std::uint64_t seed, bool squeezes);

    // Adds one market step to the bars. Returns the symbols whose 1-minute bar closed.
    std::vector<std::size_t> step(const MarketSnapshot &snapshot);

    [[nodiscard]] std::size_t size() const { return m_series.size(); }
    [[nodiscard]] const Series &series(std::size_t index) const { return m_series.at(index); }
    [[nodiscard]] std::optional<std::size_t> find(std::string_view symbol) const;
    // Symbol indices by 24-hour change, largest first; ties by symbol.
    [[nodiscard]] const std::vector<std::size_t> &ranking() const { return m_ranking; }
    [[nodiscard]] double quoteVolume24h(std::size_t index) const;
    // The mean short liquidations of the kSpikeWindow 1-minute bars before the last closed one.
    [[nodiscard]] double spikeBaseline(std::size_t index) const;
    // DI now over the last `minutes` 1-minute bars, ending at the bar being collected.
    [[nodiscard]] double currentDi(std::size_t index, std::size_t minutes) const;

private:
    void backfill(Series &series, const CoinTick &coin, std::size_t coinIndex, std::int64_t now);
    void closeMinute(Series &series, std::size_t rank);
    void closeFiveMinutes(Series &series);
    void rank();
    // The short liquidations of a squeeze, one per minute from the next one: its peak stands
    // out from `baseline`, the mean of the last minutes, and from the open interest.
    [[nodiscard]] std::deque<double> squeeze(double baseline, double openInterest);

    std::vector<Series> m_series;
    std::vector<std::size_t> m_ranking;
    std::mt19937_64 m_random;
    bool m_squeezes;
};

} // namespace sandbox
