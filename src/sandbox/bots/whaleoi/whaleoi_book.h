// The Whale OI engine: a tracker of the top gainers among the Binance perpetuals, their market
// analysis, and a strategy per followed symbol and exchange key that trades one-click and
// LiqFade positions. Everything rides on the shared simulated market.
//
// Bars. Per USDT perpetual of the market, 5-minute bars over 24 hours and 1-minute bars over an
// hour, built from the market's steps, plus the bar under way. Each bar has the close, the open
// interest in coins ("oiQty"), the cumulative volume delta in coins ("cvdCum": taker buying less
// taker selling since the market opened), the market's own funding rate, and the short and
// long liquidations of the bar in coins. At start a day of bars is made up minute by minute at
// the market's pace of a step a second and scaled to end where the market stands, so the charts
// are full at once.
//
// DI divergence. Between two bars n bars apart, each move is divided by its typical one-bar
// move over the kept bars times sqrt(n): the log return of the price, and the changes of CVD
// and of open interest as shares of open interest. DI = (CVD − price) + (OI − price) in those
// units, within ±10: positive when order flow and new positions lead the price up, negative
// when the price runs ahead of them. Each 5-minute bar carries it over the hour before it
// ("di1h"); the detail gives it now over the last 60 and 30 minutes of 1-minute bars.
//
// Liquidation bursts. Besides the market's own liquidations, squeezes hit the gainers: after
// each minute a symbol starts one with a chance of 1 in 8 in the top 5 of the 24-hour change,
// 1 in 20 to rank 15, 1 in 60 below. A squeeze liquidates 15 to 30 times the mean of the last
// ten minutes (at least 0.05 % of the open interest) in one minute, then fades out over five.
//
// Tracker. Every step ranks the symbols by their change since the first kept 5-minute bar and,
// for a few Binance keys in turn, follows the top `topN` of the key's settings with a running
// strategy per symbol, and the force-added ones too; a key that a request names is followed at
// once. A strategy that drops out is paused and kept while
// it holds positions or has closed trades, removed otherwise; starting it follows it for good.
//
// LiqFade, per running strategy with LiqFade on, on each closed 1-minute bar: idle → armed when
// the short liquidations exceed `spikeMultiplier` × the mean of the previous 10 bars, reach
// `minLiqRatio` of the open interest, and the symbol turned over at least `min24hVolume` USDT
// in 24 hours ("spike"). Armed, each bar counts, and a streak counts the bars with more shorts
// than longs liquidated (a bar with more longs breaks it: "interrupted"). Once the shorts have
// faded below `fadeMultiplier` × that mean (or to none) and the streak reaches
// `minConsecNetShort`, an automatic short of `orderAmount` opens ("triggered"); after
// `maxArmedBars` bars without that, back to idle ("timeout"); otherwise "waiting". The phase
// stays triggered until that short is closed.
//
// Positions. Market orders "opening" when asked and filled at the next market step, "open"
// from then on. One-click longs and shorts carry a trailing stop of the settings' `stopLoss` %
// from the best price since the entry; LiqFade shorts a stop-loss `stopLossPct` % above the
// entry and, once in profit, a take-profit `trailingCallback` % back from the lowest price. A
// close by hand is "manual"; automatic exits are "tp" with a gain after fees and "sl"
// otherwise. Fees are 0.05 % of the value at entry and at exit.
#pragma once

#include "sandbox/bots/grid/grid_book.h"
#include "sandbox/bots/whaleoi/whaleoi_market.h"
#include "sandbox/bots/whaleoi/whaleoi_settings.h"
#include "sandbox/bots/whaleoi/whaleoi_strategy.h"
#include "sandbox/http/http_util.h"
#include "sandbox/market/market_sim.h"
#include "sandbox/store/database.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>

namespace sandbox {

class WhaleOiBook final
{
public:
    static constexpr int kMaxHistory = 200;
    // Keys whose strategies one market step brings in line with the ranking.
    static constexpr std::size_t kKeysTrackedPerStep = 4;

    struct Options
    {
        std::uint64_t seed = 0;
        std::int64_t now = 0; // where the made-up day of bars ends
        bool squeezes = true; // off: only the market's own liquidations (tests script them)
    };

    // Loads the stored strategies and settings and backfills the bars.
    WhaleOiBook(Database &db, const SimMarket &market, Options options);
    WhaleOiBook(const WhaleOiBook &) = delete;
    WhaleOiBook &operator=(const WhaleOiBook &) = delete;

    // The bot endpoints. Replies are complete: a JSON body with "code" or an error with its
    // status. A strategy is found only under the user and key it belongs to; every call makes
    // sure the tracker follows the key.
    [[nodiscard]] Reply tickers(const StrategyOwner &owner);
    [[nodiscard]] Reply list(const StrategyOwner &owner);
    [[nodiscard]] Reply create(const StrategyOwner &owner, const std::string &symbol);
    [[nodiscard]] Reply detail(const StrategyOwner &owner, const std::string &key);
    [[nodiscard]] Reply start(const StrategyOwner &owner, const std::string &key);
    [[nodiscard]] Reply open(const StrategyOwner &owner, const std::string &key, bool isLong);
    [[nodiscard]] Reply close(const StrategyOwner &owner, const std::string &key,
                              std::int64_t orderId);
    [[nodiscard]] Reply settings(const StrategyOwner &owner);
    [[nodiscard]] Reply setSettings(const StrategyOwner &owner, const Json &body);
    [[nodiscard]] Reply stats(const StrategyOwner &owner);
    [[nodiscard]] Reply history(const StrategyOwner &owner);

    // Adds the step to the bars, fills and exits positions, runs LiqFade on the closed bars and
    // lets the tracker follow the new ranking. What the step changed is stored in one
    // transaction.
    void onMarketStep(const MarketSnapshot &market);
    // Stops following a deleted exchange key and forgets its strategies at once; the database
    // dropped their rows with the key.
    void forgetKey(std::int64_t keyId);

    [[nodiscard]] std::size_t symbolCount() const { return m_market.size(); }

private:
    // Strategies of one key by symbol.
    using KeyStrategies = std::map<std::string, WhaleOiStrategy, std::less<>>;

    struct Where
    {
        std::int64_t keyId = 0;
        std::string symbol;
    };

    [[nodiscard]] WhaleOiStrategy *find(const StrategyOwner &owner, const std::string &key);
    [[nodiscard]] const WhaleOiSettings &settingsOf(std::int64_t keyId);
    // Follows the key from now on and brings its strategies in line with the ranking.
    void follow(const StrategyOwner &owner);
    void track(std::int64_t keyId, std::int64_t userId);
    // Tracks the next kKeysTrackedPerStep followed keys after the last one tracked.
    void trackInTurn();
    WhaleOiStrategy &addStrategy(std::int64_t keyId, std::int64_t userId, std::size_t series,
                                 bool forced);
    // Writes `changed`, a changed copy of `strategy`, with the trades it just closed, and only
    // then puts it in the strategy's place: a change whose write fails (it throws) leaves memory
    // as stored. False when the strategy vanished from the database (its key was deleted); the
    // key is then forgotten, and `strategy` must not be used.
    bool commit(WhaleOiStrategy &strategy, WhaleOiStrategy changed,
                const std::vector<WhaleOiTradeRow> &trades = {});
    void dropKey(std::int64_t keyId);

    WhaleOiPosition newPosition(const WhaleOiStrategy &strategy, bool isLong, PositionOrigin origin,
                                double amount, std::int64_t now);
    // Fills waiting orders and closes positions whose exit the step reached; true when the
    // strategy changed.
    bool tradeStep(WhaleOiStrategy &strategy, std::int64_t now,
                   std::vector<WhaleOiTradeRow> &closed);
    [[nodiscard]] double lastPrice(std::size_t series) const;
    [[nodiscard]] Json listItem(const WhaleOiStrategy &strategy) const;
    std::int64_t nextOrderId();

    Database &m_db;
    std::mutex m_mutex;
    WhaleOiMarket m_market;
    std::int64_t m_now = 0;                      // the time of the last market step
    std::map<std::int64_t, std::int64_t> m_keys; // followed Binance keys: key id → user id
    std::map<std::int64_t, WhaleOiSettings> m_settings;
    std::map<std::int64_t, KeyStrategies> m_strategies; // by key id
    std::map<std::string, Where, std::less<>> m_byStrategyKey;
    std::int64_t m_lastOrderId = 0;
    std::int64_t m_keysRefreshedAt = 0; // the minute the followed keys were last read
    std::int64_t m_trackedUpTo = 0;     // the key a step tracked last
};

} // namespace sandbox
