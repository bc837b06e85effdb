// One Whale OI strategy: a symbol followed under one exchange key, its positions and closed
// trades, and its LiqFade state machine (whaleoi_book.h explains the rules).
#pragma once

#include "sandbox/bots/whaleoi/whaleoi_settings.h"
#include "sandbox/http/http_util.h"
#include "sandbox/store/database.h"

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <vector>

namespace sandbox {

// Taker fee per side, on the traded value.
inline constexpr double kWhaleOiFeeRate = 0.0005;

enum class PositionOrigin { OneClick, LiqFade };

struct WhaleOiPosition
{
    std::int64_t orderId = 0;
    bool isLong = true;
    PositionOrigin origin = PositionOrigin::OneClick;
    bool open = false;     // false while the market order waits for the next market step
    double amount = 0;     // USDT asked for; the fill's price makes it a quantity
    double qty = 0;        // coins; while opening, as many as the amount buys at the asking price
    double entryPrice = 0; // while opening, the price when it was asked for
    std::int64_t entryTime = 0;
    double best = 0; // the most favourable price since the entry
    // One-click opens: the trailing stop in percent. LiqFade shorts: the fixed stop-loss above
    // the entry in percent, and the callback of the trailing take-profit.
    double stopPct = 0;
    double callbackPct = 0;
    double entryOi = 0;
    double entryCvd = 0;
    double entryFunding = 0;
};

enum class LiqFadePhase { Idle, Armed, Triggered };

struct LiqFadeLog
{
    std::int64_t ts = 0;
    double netPct = 0;
    std::string result; // "spike", "waiting", "triggered", "interrupted", "timeout"
};

struct LiqFadeState
{
    static constexpr std::size_t kMaxLogs = 20;

    LiqFadePhase phase = LiqFadePhase::Idle;
    double peakLiq = 0; // coins
    int barsWaited = 0;
    double baseline = 0; // the mean the spike stood out from
    int netShortStreak = 0;
    std::int64_t positionId = 0; // the automatic short, while triggered
    std::deque<LiqFadeLog> logs; // oldest first
};

// What LiqFade reads of one closed 1-minute bar.
struct LiqFadeBar
{
    std::int64_t ts = 0;
    double liqShort = 0;
    double liqLong = 0;
    double oiQty = 0;
    double baseline = 0;    // mean short liquidations of the previous windows
    double turnover24h = 0; // USDT
};

// Moves the state machine on by one closed bar and logs what the bar meant. True when the
// automatic short is to be opened now; the phase is then "triggered" already.
bool advanceLiqFade(LiqFadeState &state, const LiqFadeSettings &settings, const LiqFadeBar &bar);

struct WhaleOiStrategy
{
    std::string key;
    std::int64_t userId = 0;
    std::int64_t keyId = 0;
    std::string symbol;
    std::size_t series = 0; // the symbol's index in the market's series
    bool running = true;
    bool forced = false; // force-added or started by hand: followed whatever its rank
    std::int64_t createdAt = 0;
    std::vector<WhaleOiPosition> positions; // opening and open, in the order opened
    std::vector<WhaleOiTradeRow> history;   // closed, oldest first
    LiqFadeState liqFade;
};

// Moves the position's best price on to `price` and tells whether an exit rule closes it there:
// the trailing stop of a one-click open, the stop-loss or trailing take-profit of a LiqFade
// short.
[[nodiscard]] bool exitReached(WhaleOiPosition &position, double price);

// The closed trade of `position` at `price` and `time`. `result` is the outcome word; automatic
// exits pass nothing and get "tp" for a gain after fees, "sl" otherwise.
[[nodiscard]] WhaleOiTradeRow closeTrade(const WhaleOiStrategy &strategy,
                                         const WhaleOiPosition &position, double price,
                                         std::int64_t time,
                                         const std::optional<std::string> &result = std::nullopt);

// The coins `amount` USDT buys at `price`, cut to a size step worth at most a tenth of a USDT.
[[nodiscard]] double quantityFor(double amount, double price);

// The stored form of positions and LiqFade state, and back; odd members keep their defaults.
[[nodiscard]] Json strategyStateJson(const WhaleOiStrategy &strategy);
void strategyStateFromJson(WhaleOiStrategy &strategy, const Json &state);

// Reply pieces.
[[nodiscard]] Json positionJson(const WhaleOiPosition &position, int pricePrecision);
[[nodiscard]] Json closedPositionJson(const WhaleOiTradeRow &trade);
[[nodiscard]] Json historyRecordJson(const WhaleOiTradeRow &trade);
[[nodiscard]] Json liqFadeStateJson(const LiqFadeState &state);
// winCount, lossCount, totalTrades and totalPnl over the strategy's closed trades.
[[nodiscard]] Json strategyStatsJson(const WhaleOiStrategy &strategy);

// Milliseconds since the epoch as ISO 8601 in UTC: "2024-03-07T01:05:00Z".
[[nodiscard]] std::string isoTime(std::int64_t ms);
// A holding time in words: "45秒", "3分12秒", "2小时5分".
[[nodiscard]] std::string holdTimeText(std::int64_t ms);

} // namespace sandbox
