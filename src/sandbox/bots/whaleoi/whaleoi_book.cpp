// The Whale OI endpoints' logic, the tracker and the market step.
#include "sandbox/bots/whaleoi/whaleoi_book.h"

#include "sandbox/common/clock.h"
#include "sandbox/common/crypto.h"
#include "sandbox/common/refusals.h"

#include <algorithm>
#include <cstdio>
#include <exception>
#include <set>
#include <utility>
#include <vector>

namespace sandbox {

namespace {

// Keeps, for each exchange key, one strategy per symbol in memory beside its stored row, and
// serves both the requests and the market step from that state under one mutex. A change is made
// on a copy, stored, and only then moved over the strategy in memory, so a failed write leaves
// memory as it was. When the store reports a row gone, the whole key is dropped from memory.
// Requests that work on strategies call `follow` first, so that a new key has its strategies
// before one is looked up. The market step trades, stores the results together and then lets the
// tracker match a few keys to the ranking.
constexpr const char *kExchange = "binance";
constexpr int kRatioDecimals = 4;
constexpr int kMoneyDecimals = 8;

Reply notFound()
{
    return error(404, refusal::kStrategyNotFound);
}

Reply done(Json data)
{
    return ok(Json{{"code", 0}, {"data", std::move(data)}});
}

// The statistics and history replies carry the code 200 as a number.
Reply done200(Json data)
{
    return ok(Json{{"code", 200}, {"data", std::move(data)}});
}

// Whole division numbers the minutes, so two times compare equal when they fall in the same clock
// minute, not when they lie less than a minute apart.
std::int64_t minuteOf(std::int64_t ms)
{
    return ms / WhaleOiMarket::kMinute;
}

// The row leaves out `history`: closed trades are stored as rows of their own, passed beside this
// one when they are saved and read back by strategy key.
WhaleOiStrategyRow rowOf(const WhaleOiStrategy &strategy)
{
    return WhaleOiStrategyRow{strategy.key,
                              strategy.userId,
                              strategy.keyId,
                              strategy.symbol,
                              strategy.running ? 1 : 0,
                              strategy.forced,
                              strategyStateJson(strategy).dump(),
                              strategy.createdAt};
}

} // namespace

WhaleOiBook::WhaleOiBook(Database &db, const SimMarket &market, Options options)
    : m_db(db)
    , m_market(market, options.now, options.seed, options.squeezes)
    , m_now(options.now)
    // Order ids keep growing across restarts without being stored anywhere.
    , m_lastOrderId(unixNowMs() * 1000)
    , m_keysRefreshedAt(minuteOf(options.now))
{
    // A row whose symbol the market lacks is skipped here but stays in the database. The series
    // index is looked up at each start because the row holds only the symbol.
    for (const WhaleOiStrategyRow &row : m_db.listWhaleOiStrategies()) {
        const auto series = m_market.find(row.symbol);
        if (!series) {
            std::fprintf(stderr, "a stored Whale OI strategy was left out: no symbol %s\n",
                         row.symbol.c_str());
            continue;
        }
        WhaleOiStrategy strategy;
        strategy.key = row.strategyKey;
        strategy.userId = row.userId;
        strategy.keyId = row.keyId;
        strategy.symbol = row.symbol;
        strategy.series = *series;
        strategy.running = row.status == 1;
        strategy.forced = row.forced;
        strategy.createdAt = row.createdAt;
        // With exceptions switched off, unreadable text gives a discarded JSON value instead of
        // ending the start-up with a throw.
        strategyStateFromJson(strategy, Json::parse(row.state, nullptr, false));
        strategy.history = m_db.whaleOiStrategyTrades(row.strategyKey);
        // The clock may have been set back since these ids were given out. Raising the counter to
        // the highest stored id keeps new ids above the old ones.
        for (const WhaleOiPosition &position : strategy.positions)
            m_lastOrderId = std::max(m_lastOrderId, position.orderId);
        for (const WhaleOiTradeRow &trade : strategy.history)
            m_lastOrderId = std::max(m_lastOrderId, trade.orderId);
        m_keys[row.keyId] = row.userId;
        m_byStrategyKey[row.strategyKey] = Where{row.keyId, row.symbol};
        m_strategies[row.keyId].emplace(row.symbol, std::move(strategy));
    }
    for (const KeyRecord &key : m_db.listExchangeKeys(kExchange))
        m_keys[key.id] = key.userId;
    // Iterates over a copy because `track` may call `dropKey`, which erases from `m_keys` and
    // would invalidate the loop's iterator.
    const auto keys = m_keys;
    for (const auto &[keyId, userId] : keys)
        track(keyId, userId);
}

std::int64_t WhaleOiBook::nextOrderId()
{
    return ++m_lastOrderId;
}

// Reads a key's settings once and caches them, defaults included, until `dropKey` or `setSettings`
// changes the entry. Stored settings that the parser refuses are replaced as a whole by the
// defaults. The returned reference dies when the key is dropped.
const WhaleOiSettings &WhaleOiBook::settingsOf(std::int64_t keyId)
{
    if (const auto it = m_settings.find(keyId); it != m_settings.end())
        return it->second;
    WhaleOiSettings settings;
    if (const auto text = m_db.whaleOiSettings(keyId)) {
        auto parsed = parseWhaleOiSettings(WhaleOiSettings{}, Json::parse(*text, nullptr, false),
                                           static_cast<int>(m_market.size()));
        if (auto *checked = std::get_if<WhaleOiSettings>(&parsed))
            settings = *checked;
        else
            std::fprintf(stderr, "stored Whale OI settings were left out: %s\n",
                         std::get<std::string>(parsed).c_str());
    }
    return m_settings.emplace(keyId, settings).first->second;
}

// Goes from the strategy key to its exchange key and symbol, then to the strategy itself, checking
// the user last. The pointer holds until `track` or `dropKey` erases the strategy, so call this
// after `follow`, which may run `track`, and keep the lock while using it.
WhaleOiStrategy *WhaleOiBook::find(const StrategyOwner &owner, const std::string &key)
{
    const auto where = m_byStrategyKey.find(key);
    // Another user's or another key's strategy is answered exactly like a missing one.
    if (where == m_byStrategyKey.end() || where->second.keyId != owner.keyId ||
        owner.exchange != Exchange::Binance)
        return nullptr;
    const auto mine = m_strategies.find(owner.keyId);
    if (mine == m_strategies.end())
        return nullptr;
    const auto it = mine->second.find(where->second.symbol);
    if (it == mine->second.end() || it->second.userId != owner.userId)
        return nullptr;
    return &it->second;
}

// Tracks an unknown key at once, so its first request finds strategies without waiting for the
// key's turn in `trackInTurn`. A known key costs one lookup.
void WhaleOiBook::follow(const StrategyOwner &owner)
{
    if (m_keys.contains(owner.keyId))
        return;
    m_keys[owner.keyId] = owner.userId;
    track(owner.keyId, owner.userId);
}

// Matches a key's strategies to the ranking in two passes: the first adds the missing ones among
// the top N, the second resumes, pauses or removes the rest. With `topN` 2 and a ranking of series
// 5, 0, 3, series 5 and 0 are followed. An unforced strategy on series 3 is paused if it has
// positions or trades, and deleted if it has neither.
void WhaleOiBook::track(std::int64_t keyId, std::int64_t userId)
{
    const WhaleOiSettings &settings = settingsOf(keyId);
    const auto &ranking = m_market.ranking();
    std::vector<bool> top(m_market.size(), false);
    const auto count =
        std::min<std::size_t>(static_cast<std::size_t>(settings.topN), ranking.size());
    try {
        KeyStrategies &mine = m_strategies[keyId];
        for (std::size_t r = 0; r < count; ++r) {
            top[ranking[r]] = true;
            if (!mine.contains(m_market.series(ranking[r]).symbol))
                addStrategy(keyId, userId, ranking[r], false);
        }
        for (auto it = mine.begin(); it != mine.end();) {
            WhaleOiStrategy &strategy = it->second;
            const bool followed = strategy.forced || top[strategy.series];
            if (!followed && strategy.positions.empty() && strategy.history.empty()) {
                // The row goes first: if the delete throws, the strategy is still whole in memory
                // and matches the database.
                m_db.deleteWhaleOiStrategy(strategy.key);
                m_byStrategyKey.erase(strategy.key);
                it = mine.erase(it);
                continue;
            }
            if (strategy.running != followed) {
                WhaleOiStrategy changed = strategy;
                changed.running = followed;
                // A paused strategy waits for no fade; an open automatic short stays triggered.
                if (!followed && changed.liqFade.phase == LiqFadePhase::Armed)
                    changed.liqFade.phase = LiqFadePhase::Idle;
                // A failed commit has dropped the key, and with it `mine`, `it` and `strategy`.
                // The loop must end here without touching them.
                if (!commit(strategy, std::move(changed)))
                    return;
            }
            ++it;
        }
    } catch (const std::exception &e) {
        // The key was deleted since it was last read, and goes now; or the disk failed, and
        // the key's strategies stay as stored until a later step follows the ranking again.
        std::fprintf(stderr, "the Whale OI tracker left a key out: %s\n", e.what());
        if (!m_db.findKey(keyId))
            dropKey(keyId);
    }
}

// Stores the row before memory learns of the strategy, so an insert that throws leaves neither map
// with a strategy the database lacks. The caller makes sure the key has none for this symbol yet,
// since `insert_or_assign` would replace it.
WhaleOiStrategy &WhaleOiBook::addStrategy(std::int64_t keyId, std::int64_t userId,
                                          std::size_t series, bool forced)
{
    WhaleOiStrategy strategy;
    // 128 random bits: strategy keys cannot be guessed, though ownership is checked anyway.
    strategy.key = crypto::toHex(crypto::randomBytes(16));
    strategy.userId = userId;
    strategy.keyId = keyId;
    strategy.symbol = m_market.series(series).symbol;
    strategy.series = series;
    strategy.running = true;
    strategy.forced = forced;
    strategy.createdAt = unixNowMs();
    m_db.insertWhaleOiStrategy(rowOf(strategy));
    m_byStrategyKey[strategy.key] = Where{keyId, strategy.symbol};
    // Copied out because the strategy is moved from in the next statement, and its own `symbol`
    // could be emptied while it serves as the map key.
    const std::string symbol = strategy.symbol;
    return m_strategies[keyId].insert_or_assign(symbol, std::move(strategy)).first->second;
}

// Stores the changed copy together with its newly closed trades, then puts it in place. On false
// the key has been dropped, so the caller's `strategy` reference and its pointers into the key's
// strategies are dead: return without using them.
bool WhaleOiBook::commit(WhaleOiStrategy &strategy, WhaleOiStrategy changed,
                         const std::vector<WhaleOiTradeRow> &trades)
{
    // A write that throws leaves `strategy` as it was stored: the change failed.
    if (!m_db.saveWhaleOiStrategy(rowOf(changed), trades)) {
        dropKey(strategy.keyId);
        return false;
    }
    strategy = std::move(changed);
    return true;
}

// Clears memory only; the database is not touched. The strategy keys are read out of the
// strategies, so `m_byStrategyKey` is cleaned before they are erased. The caller must hold the
// lock and let go of its pointers and references to this key.
void WhaleOiBook::dropKey(std::int64_t keyId)
{
    if (const auto it = m_strategies.find(keyId); it != m_strategies.end()) {
        for (const auto &[symbol, strategy] : it->second)
            m_byStrategyKey.erase(strategy.key);
        m_strategies.erase(it);
    }
    m_keys.erase(keyId);
    m_settings.erase(keyId);
}

// The close of the minute still in progress, rounded to the symbol's price precision: with
// precision 2, a close of 101.2345 trades as 101.23. Fills, exits and the ticker list share this
// price.
double WhaleOiBook::lastPrice(std::size_t series) const
{
    const auto &s = m_market.series(series);
    return roundTo(s.current1m.close, s.market.pricePrecision);
}

// Builds a provisional position: `tradeStep` sets the entry price, time and quantity anew when it
// fills. The quantity worked out here lets the caller refuse an amount too small to trade, so
// check that it is above 0. An order id is used up even when the position is then thrown away,
// which leaves gaps in the numbering.
WhaleOiPosition WhaleOiBook::newPosition(const WhaleOiStrategy &strategy, bool isLong,
                                         PositionOrigin origin, double amount, std::int64_t now)
{
    WhaleOiPosition position;
    position.orderId = nextOrderId();
    position.isLong = isLong;
    position.origin = origin;
    position.entryPrice = lastPrice(strategy.series);
    position.best = position.entryPrice;
    position.amount = amount;
    position.qty = quantityFor(amount, position.entryPrice);
    position.entryTime = now;
    return position;
}

// Fills waiting positions and closes those whose exit is reached, and returns whether anything
// needs storing. A position is not tested for an exit on the step that fills it. One ordered at
// 100 that meets a step price of 101 gets 101 as both entry and `best`, and its exit is first
// tested on the following step.
bool WhaleOiBook::tradeStep(WhaleOiStrategy &strategy, std::int64_t now,
                            std::vector<WhaleOiTradeRow> &closed)
{
    if (strategy.positions.empty())
        return false;
    const double price = lastPrice(strategy.series);
    const WhaleBar &bar = m_market.series(strategy.series).current1m;
    bool changed = false;
    for (auto it = strategy.positions.begin(); it != strategy.positions.end();) {
        WhaleOiPosition &position = *it;
        if (!position.open) {
            // The market order fills at this step's price, with the market as it is now.
            position.open = true;
            // If the amount gives no quantity at the new price, the one worked out when the order
            // was placed stays.
            if (const double qty = quantityFor(position.amount, price); qty > 0)
                position.qty = qty;
            position.entryPrice = price;
            position.entryTime = now;
            position.best = price;
            position.entryOi = roundTo(bar.oiQty, 4);
            position.entryCvd = roundTo(bar.cvdCum, 4);
            position.entryFunding = bar.fundingRate;
            changed = true;
            ++it;
            continue;
        }
        // `exitReached` can move `best` even when it reports no exit. The old value is kept to
        // notice that, so that a moved `best` counts as a change to store.
        const double best = position.best;
        if (!exitReached(position, price)) {
            changed = changed || position.best != best;
            ++it;
            continue;
        }
        WhaleOiTradeRow trade = closeTrade(strategy, position, price, now);
        // The automatic short is gone, so the fade state returns to idle and can look for its next
        // entry.
        if (strategy.liqFade.positionId == position.orderId) {
            strategy.liqFade.phase = LiqFadePhase::Idle;
            strategy.liqFade.positionId = 0;
        }
        // History takes a copy first, because the next line moves the trade away into the list to
        // be stored.
        strategy.history.push_back(trade);
        closed.push_back(std::move(trade));
        it = strategy.positions.erase(it);
        changed = true;
    }
    return changed;
}

// Runs under the lock from start to end. The market moves first so that trading sees the new
// prices, and the tracker runs last, once no pointer into the strategies is held, since it may add
// or erase them.
void WhaleOiBook::onMarketStep(const MarketSnapshot &market)
{
    const std::lock_guard lock(m_mutex);
    const std::vector<std::size_t> closedBars = m_market.step(market);
    m_now = market.time;
    std::vector<bool> barClosed(m_market.size(), false);
    for (const std::size_t series : closedBars)
        barClosed[series] = true;

    // Keys come and go with the account service: read them again once a minute.
    if (minuteOf(m_now) != m_keysRefreshedAt) {
        // Comparing for a different minute, not a later one, also refreshes after market time
        // jumps back.
        m_keysRefreshedAt = minuteOf(m_now);
        std::set<std::int64_t> present;
        for (const KeyRecord &key : m_db.listExchangeKeys(kExchange)) {
            present.insert(key.id);
            // `emplace` leaves known keys alone. A key found here gets its strategies later, from
            // `trackInTurn` or its own first request.
            m_keys.emplace(key.id, key.userId);
        }
        // The missing keys are collected first because `dropKey` erases from the map this loop
        // walks.
        std::vector<std::int64_t> gone;
        for (const auto &[keyId, userId] : m_keys) {
            if (!present.contains(keyId))
                gone.push_back(keyId);
        }
        for (const std::int64_t keyId : gone)
            dropKey(keyId);
    }

    // Everything the step changed is stored in one transaction: one disk flush a step. The
    // strategies trade on copies, which take their places only once that is stored.
    std::vector<std::pair<WhaleOiStrategyRow, std::vector<WhaleOiTradeRow>>> changedRows;
    // These pointers lead into `m_strategies`, so nothing may add or erase strategies until the
    // copies have been moved into place below.
    std::vector<std::pair<WhaleOiStrategy *, WhaleOiStrategy>> traded;
    for (auto &[keyId, strategies] : m_strategies) {
        const WhaleOiSettings &settings = settingsOf(keyId);
        for (auto &[symbol, strategy] : strategies) {
            // A fade is judged once per closed one-minute bar, and only for a running strategy.
            // Open positions go on trading whether or not the strategy is paused.
            const bool fades =
                barClosed[strategy.series] && strategy.running && settings.liqFade.enabled;
            if (strategy.positions.empty() && !fades)
                continue; // nothing of it can change on this step
            WhaleOiStrategy next = strategy;
            std::vector<WhaleOiTradeRow> trades;
            // Trading comes before the fade. An automatic short closed on this step has already
            // set the state to idle when the bar is judged, and a short created below is filled on
            // the next step, not on this one.
            bool changed = tradeStep(next, m_now, trades);
            if (fades) {
                const WhaleBar &bar = m_market.series(next.series).bars1m.back();
                const LiqFadeBar seen{bar.ts,
                                      bar.liqShort,
                                      bar.liqLong,
                                      bar.oiQty,
                                      m_market.spikeBaseline(next.series),
                                      m_market.quoteVolume24h(next.series)};
                // Taken after `tradeStep`, whose own changes are already in `changed`, so the
                // comparison below sees only what the fade did.
                const std::size_t logs = next.liqFade.logs.size();
                const LiqFadePhase phase = next.liqFade.phase;
                if (advanceLiqFade(next.liqFade, settings.liqFade, seen)) {
                    WhaleOiPosition position = newPosition(next, false, PositionOrigin::LiqFade,
                                                           settings.liqFade.orderAmount, m_now);
                    position.stopPct = settings.liqFade.stopLossPct;
                    position.callbackPct = settings.liqFade.trailingCallback;
                    if (position.qty > 0) {
                        // This link lets `tradeStep` and `close` recognise the automatic short and
                        // reset the fade when it ends.
                        next.liqFade.positionId = position.orderId;
                        next.positions.push_back(position);
                    } else {
                        next.liqFade.phase = LiqFadePhase::Idle; // too small to trade
                    }
                }
                // An armed fade is stored after each closed bar, even if it added no log entry and
                // kept its phase.
                changed = changed || next.liqFade.logs.size() != logs ||
                          next.liqFade.phase != phase || next.liqFade.phase == LiqFadePhase::Armed;
            }
            if (changed) {
                // The row must be built before the next line moves `next` away.
                changedRows.emplace_back(rowOf(next), std::move(trades));
                traded.emplace_back(&strategy, std::move(next));
            }
        }
    }
    // A strategy that vanished from the database went with its key.
    const std::vector<std::string> gone = m_db.saveWhaleOiStrategies(changedRows);
    // If the save throws, this is not reached: the copies are discarded and the strategies stay as
    // last stored. The copies must also be moved before `dropKey` runs below, which destroys the
    // strategies these pointers lead to.
    for (auto &[strategy, next] : traded)
        *strategy = std::move(next);
    // One deleted key can lose many strategies at once; the set drops it a single time.
    std::set<std::int64_t> vanished;
    for (const std::string &key : gone) {
        if (const auto where = m_byStrategyKey.find(key); where != m_byStrategyKey.end())
            vanished.insert(where->second.keyId);
    }
    for (const std::int64_t keyId : vanished)
        dropKey(keyId);

    trackInTurn();
}

void WhaleOiBook::trackInTurn()
{
    // A few keys a step, in turn, so that a step's work stays bounded however many keys there
    // are: every request waits behind the step that holds the lock. Tracking a key that is new
    // to the tracker writes a strategy per followed symbol.
    std::vector<std::pair<std::int64_t, std::int64_t>> turn;
    // Resumes after the last id handled, which works even if that key has since been dropped. With
    // keys 1, 2 and 5, two per step and 2 handled last, this step takes 5 and 1, and the next
    // takes 2 and 5.
    auto it = m_keys.upper_bound(m_trackedUpTo);
    // Capping at the number of keys stops a key from being taken twice in a step, and with no keys
    // the loop does not run, so the end iterator is not advanced.
    while (turn.size() < std::min(kKeysTrackedPerStep, m_keys.size())) {
        if (it == m_keys.end())
            it = m_keys.begin();
        turn.emplace_back(*it);
        ++it;
    }
    if (!turn.empty())
        m_trackedUpTo = turn.back().first;
    for (const auto &[keyId, userId] : turn)
        track(keyId, userId);
}

// The entry for callers outside the book. `dropKey` takes no lock itself, because the requests and
// the market step call it while holding one.
void WhaleOiBook::forgetKey(std::int64_t keyId)
{
    const std::lock_guard lock(m_mutex);
    dropKey(keyId);
}

Json WhaleOiBook::listItem(const WhaleOiStrategy &strategy) const
{
    const Json stats = strategyStatsJson(strategy);
    const auto trades = stats["totalTrades"].get<std::int64_t>();
    // A percentage: 1 win in 3 trades gives 33.3333 after rounding. Without trades it is 0, which
    // avoids 0 divided by 0, a result JSON cannot hold as a number.
    const double winRate =
        trades > 0 ? stats["winCount"].get<double>() / static_cast<double>(trades) * 100 : 0.0;
    return Json{{"key", strategy.key},
                {"symbol", strategy.symbol},
                {"status", strategy.running ? 1 : 0},
                {"detail",
                 {{"config", {{"symbol", strategy.symbol}, {"forced", strategy.forced}}},
                  {"openPositions", strategy.positions.size()},
                  {"totalTrades", trades},
                  {"winRate", roundTo(winRate, kRatioDecimals)},
                  {"totalPnl", stats["totalPnl"]}}}};
}

// Lists the whole ranking, not just the key's top N, in ranking order. A symbol whose strategy is
// paused looks the same as one without a strategy: inactive, with an empty key.
Reply WhaleOiBook::tickers(const StrategyOwner &owner)
{
    const std::lock_guard lock(m_mutex);
    follow(owner);
    const KeyStrategies &mine = m_strategies[owner.keyId];
    Json data = Json::array();
    for (const std::size_t index : m_market.ranking()) {
        const auto &series = m_market.series(index);
        // A strategy the tracker let go of is kept, paused, while it has trades or positions:
        // the symbol is no longer followed.
        const auto strategy = mine.find(series.symbol);
        const bool active = strategy != mine.end() && strategy->second.running;
        data.push_back({{"symbol", series.symbol},
                        {"changePct", roundTo(series.changePct, kRatioDecimals)},
                        {"lastPrice", lastPrice(index)},
                        {"quoteVol", roundTo(m_market.quoteVolume24h(index), 2)},
                        {"active", active},
                        {"key", active ? strategy->second.key : std::string()}});
    }
    return done(std::move(data));
}

Reply WhaleOiBook::list(const StrategyOwner &owner)
{
    const std::lock_guard lock(m_mutex);
    follow(owner);
    Json data = Json::array();
    for (const auto &[symbol, strategy] : m_strategies[owner.keyId])
        data.push_back(listItem(strategy));
    return done(std::move(data));
}

// Creating a symbol the key already has resumes that strategy and marks it forced, so a repeated
// call answers with the same key. Being forced, it is neither paused nor deleted by `track` when
// it falls out of the top N.
Reply WhaleOiBook::create(const StrategyOwner &owner, const std::string &symbol)
{
    const std::lock_guard lock(m_mutex);
    follow(owner);
    const auto series = m_market.find(symbol);
    if (!series)
        return error(400, "暂不支持交易对 " + symbol);
    KeyStrategies &mine = m_strategies[owner.keyId];
    WhaleOiStrategy *strategy = nullptr;
    if (const auto it = mine.find(symbol); it != mine.end()) {
        strategy = &it->second;
        WhaleOiStrategy changed = *strategy;
        changed.forced = true;
        changed.running = true;
        if (!commit(*strategy, std::move(changed)))
            return notFound();
    } else {
        strategy = &addStrategy(owner.keyId, owner.userId, *series, true);
    }
    return done(Json{{"key", strategy->key}, {"symbol", symbol}, {"status", 1}});
}

Reply WhaleOiBook::detail(const StrategyOwner &owner, const std::string &key)
{
    const std::lock_guard lock(m_mutex);
    follow(owner);
    const WhaleOiStrategy *strategy = find(owner, key);
    if (!strategy)
        return notFound();
    const auto &series = m_market.series(strategy->series);
    const int precision = series.market.pricePrecision;
    Json current = barJson(series.current1m, precision);
    // The bar in progress is stamped with the market time instead of its own `ts`.
    current["ts"] = m_now;
    Json bars5m = Json::array();
    for (const WhaleBar &bar : series.bars5m)
        bars5m.push_back(barJson(bar, precision));
    Json bars1m = Json::array();
    for (const WhaleBar &bar : series.bars1m)
        bars1m.push_back(barJson(bar, precision));
    Json positions = Json::array();
    for (const WhaleOiPosition &position : strategy->positions)
        positions.push_back(positionJson(position, precision));
    Json history = Json::array();
    // Trades closed while running are appended, so the surplus is skipped at the front: with
    // `kMaxHistory` + 5 trades, the first 5 are left out. The size is compared before subtracting
    // because an unsigned difference below zero would wrap to a huge number.
    const std::size_t skip = strategy->history.size() > static_cast<std::size_t>(kMaxHistory)
                                 ? strategy->history.size() - kMaxHistory
                                 : 0;
    for (std::size_t i = skip; i < strategy->history.size(); ++i)
        history.push_back(closedPositionJson(strategy->history[i]));
    return done(Json{{"key", strategy->key},
                     {"config", {{"symbol", strategy->symbol}, {"forced", strategy->forced}}},
                     {"status", strategy->running ? 1 : 0},
                     {"current", std::move(current)},
                     {"bars5m", std::move(bars5m)},
                     {"bars1m", std::move(bars1m)},
                     {"currentDi1h", roundTo(m_market.currentDi(strategy->series, 60), 4)},
                     {"currentDi30m", roundTo(m_market.currentDi(strategy->series, 30), 4)},
                     {"liqFadeConfig", settingsOf(owner.keyId).toJson()["liqFade"]},
                     {"liqFadeState", liqFadeStateJson(strategy->liqFade)},
                     {"positions", std::move(positions)},
                     {"stats", strategyStatsJson(*strategy)},
                     {"history", std::move(history)}});
}

Reply WhaleOiBook::start(const StrategyOwner &owner, const std::string &key)
{
    const std::lock_guard lock(m_mutex);
    follow(owner);
    WhaleOiStrategy *strategy = find(owner, key);
    if (!strategy)
        return notFound();
    // Started by hand, the strategy is followed whatever its rank.
    WhaleOiStrategy changed = *strategy;
    changed.forced = true;
    changed.running = true;
    if (!commit(*strategy, std::move(changed)))
        return notFound();
    return ok(Json{{"code", 0}});
}

// Places an order only: the reply shows the position before its fill, which comes with the next
// market step. The strategy need not be running, and positions it already has do not stand in the
// way.
Reply WhaleOiBook::open(const StrategyOwner &owner, const std::string &key, bool isLong)
{
    const std::lock_guard lock(m_mutex);
    follow(owner);
    WhaleOiStrategy *strategy = find(owner, key);
    if (!strategy)
        return notFound();
    const WhaleOiSettings &settings = settingsOf(owner.keyId);
    WhaleOiPosition position =
        newPosition(*strategy, isLong, PositionOrigin::OneClick, settings.orderAmount, m_now);
    // Written as a negation so that a quantity that is not a number is refused too.
    if (!(position.qty > 0))
        return error(400, "一键开仓金额过小，不够买入一个最小数量");
    position.stopPct = settings.stopLoss;
    const int precision = m_market.series(strategy->series).market.pricePrecision;
    WhaleOiStrategy changed = *strategy;
    changed.positions.push_back(position);
    if (!commit(*strategy, std::move(changed)))
        return notFound();
    return done(positionJson(position, precision));
}

// Closes at the last price at once, without waiting for a market step as `open` does. A position
// still waiting for its fill is refused, as it has no real entry to settle against.
Reply WhaleOiBook::close(const StrategyOwner &owner, const std::string &key, std::int64_t orderId)
{
    const std::lock_guard lock(m_mutex);
    follow(owner);
    WhaleOiStrategy *strategy = find(owner, key);
    if (!strategy)
        return notFound();
    const auto it = std::find_if(
        strategy->positions.begin(), strategy->positions.end(),
        [orderId](const WhaleOiPosition &position) { return position.orderId == orderId; });
    if (it == strategy->positions.end())
        return error(404, "仓位不存在或已平仓");
    if (!it->open)
        return error(409, "仓位还在开仓中，请稍后再平");
    // Taking the later of the two times keeps a trade from ending before it began. The trade is a
    // value of its own, so the reply can use it after the commit has replaced the positions.
    const WhaleOiTradeRow trade = closeTrade(*strategy, *it, lastPrice(strategy->series),
                                             std::max(m_now, it->entryTime), "manual");
    WhaleOiStrategy changed = *strategy;
    if (changed.liqFade.positionId == orderId) {
        changed.liqFade.phase = LiqFadePhase::Idle;
        changed.liqFade.positionId = 0;
    }
    // `it` belongs to the original's list, so its offset is applied to the copy: the third
    // position there is the third here.
    changed.positions.erase(changed.positions.begin() + (it - strategy->positions.begin()));
    changed.history.push_back(trade);
    if (!commit(*strategy, std::move(changed), {trade}))
        return notFound();
    return done(closedPositionJson(trade));
}

Reply WhaleOiBook::settings(const StrategyOwner &owner)
{
    const std::lock_guard lock(m_mutex);
    follow(owner);
    return done(settingsOf(owner.keyId).toJson());
}

Reply WhaleOiBook::setSettings(const StrategyOwner &owner, const Json &body)
{
    const std::lock_guard lock(m_mutex);
    follow(owner);
    auto parsed =
        parseWhaleOiSettings(settingsOf(owner.keyId), body, static_cast<int>(m_market.size()));
    if (const auto *why = std::get_if<std::string>(&parsed))
        return error(400, *why);
    // Refers into the local `parsed`, not into `m_settings`, so it stays valid for the reply even
    // if `track` drops the key.
    const WhaleOiSettings &settings = std::get<WhaleOiSettings>(parsed);
    // Switched off, no entry waits for its fade any more; an open automatic short stays. The
    // strategies that were waiting are stored with the settings, in one transaction, and memory
    // changes only once that is stored.
    KeyStrategies &mine = m_strategies[owner.keyId];
    // Pointers to the waiting strategies, used again after the save. They hold because nothing
    // erases a strategy before `track` runs at the end.
    std::vector<WhaleOiStrategy *> disarmed;
    std::vector<WhaleOiStrategyRow> rows;
    if (!settings.liqFade.enabled) {
        for (auto &[symbol, strategy] : mine) {
            if (strategy.liqFade.phase != LiqFadePhase::Armed)
                continue;
            WhaleOiStrategy changed = strategy;
            changed.liqFade.phase = LiqFadePhase::Idle;
            rows.push_back(rowOf(changed));
            disarmed.push_back(&strategy);
        }
    }
    // A non-empty result names strategies that no longer exist. If the write throws, the old
    // settings and the armed fades stay in memory.
    if (!m_db.saveWhaleOiSettings(owner.userId, owner.keyId, settings.toJson().dump(), rows)
             .empty()) {
        dropKey(owner.keyId); // its strategies went with the key
        return notFound();
    }
    // Must come before `track`, which reads the new `topN` through `settingsOf`.
    m_settings[owner.keyId] = settings;
    for (WhaleOiStrategy *strategy : disarmed)
        strategy->liqFade.phase = LiqFadePhase::Idle;
    // A new Top N is followed at once.
    track(owner.keyId, owner.userId);
    return done(settings.toJson());
}

// Works from the stored trades of the whole key, so open positions do not count and no strategy in
// memory is read. With 7 wins in 12 trades the rate is 58.3333; with no trades it is 0.
Reply WhaleOiBook::stats(const StrategyOwner &owner)
{
    const WhaleOiTotals totals = m_db.whaleOiTotals(owner.keyId);
    const double winRate = totals.trades > 0 ? static_cast<double>(totals.wins) /
                                                   static_cast<double>(totals.trades) * 100
                                             : 0.0;
    return done200(Json{{"profit", roundTo(totals.pnl, kMoneyDecimals)},
                        {"totalTrades", totals.trades},
                        {"winRate", roundTo(winRate, kRatioDecimals)},
                        {"grossProfit", roundTo(totals.gross, kMoneyDecimals)},
                        {"fee", roundTo(totals.fee, kMoneyDecimals)}});
}

// Reads up to `kMaxHistory` stored trades across the key's strategies, where `detail` shows those
// of one strategy from memory.
Reply WhaleOiBook::history(const StrategyOwner &owner)
{
    Json data = Json::array();
    for (const WhaleOiTradeRow &trade : m_db.whaleOiTrades(owner.keyId, kMaxHistory))
        data.push_back(historyRecordJson(trade));
    return done200(std::move(data));
}

} // namespace sandbox
