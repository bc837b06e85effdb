// The strategy book's members, compiled once per kind by the kind's own book file.
#pragma once

#include "sandbox/bots/grid/grid_wire.h"
#include "sandbox/bots/strategy_book.h"
#include "sandbox/common/clock.h"
#include "sandbox/common/crypto.h"
#include "sandbox/common/refusals.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <tuple>
#include <variant>

namespace sandbox {

namespace strategy_book {

// Any name but OKX's reads as Binance; an unknown name in a row is not refused here.
inline Exchange exchangeFromName(const std::string &name)
{
    return name == exchangeName(Exchange::Okx) ? Exchange::Okx : Exchange::Binance;
}

// Also the answer when the strategy was there at the start of a request but its row had vanished
// by the time of the write.
inline Reply notFound()
{
    return error(404, refusal::kStrategyNotFound);
}

inline Reply done(Json data)
{
    return ok(Json{{"code", 0}, {"data", std::move(data)}});
}

} // namespace strategy_book

// Runs from the constructor, after m_prices is filled and before anything else can reach the book,
// so it takes neither lock. The id counter starts at the clock's milliseconds times 1000: a start
// at 1,700,000,000,000 ms hands out 1,700,000,000,000,001 first, and a restart five seconds later
// begins 5,000,000 higher.
template <typename Kind> void StrategyBook<Kind>::load()
{
    // Order ids keep growing across restarts without being stored anywhere.
    m_lastOrderId = unixNowMs() * 1000;
    ::tzset(); // localtime_r need not read the time zone itself
    const OrderIdSource ids = orderIds();
    for (const StrategyRow &row : m_db.listStrategies(Kind::kBotKind)) {
        const Exchange exchange = strategy_book::exchangeFromName(row.exchange);
        // Broken text gives a discarded value instead of an exception, so a single bad row does
        // not end the constructor here; what becomes of it is up to Kind::parse.
        const Json config = Json::parse(row.config, nullptr, /*allow_exceptions=*/false);
        auto parsed = Kind::parse(exchange, config, m_market);
        // The row stays in the database. Until a later start accepts it, the strategy neither
        // trades nor shows, and it does not count towards the caps.
        if (const auto *why = std::get_if<std::string>(&parsed)) {
            std::fprintf(stderr, "a stored %s strategy was left out: %s\n", Kind::kName,
                         why->c_str());
            continue;
        }
        // The names refer into `parsed`, which the moves below empty. They follow the order of the
        // members of Parsed: config first, then market.
        auto &[checked, info] = std::get<Parsed>(parsed);
        Strategy strategy;
        strategy.key = row.strategyKey;
        strategy.userId = row.userId;
        strategy.keyId = row.keyId;
        strategy.exchange = exchange;
        strategy.config = std::move(checked);
        strategy.market = std::move(info);
        // Mirrors rowOf, which writes 1 or 0; any other number loads as paused.
        strategy.running = row.status == 1;
        strategy.createdAt = row.createdAt;
        // Restored before open, so that the kind lays the strategy out from its stored state and
        // not from an empty one.
        Kind::restore(strategy, Json::parse(row.state, nullptr, /*allow_exceptions=*/false));
        // Matters when the clock was set back since the last run: open below then still draws ids
        // above the ones this strategy already carries.
        m_lastOrderId = std::max(m_lastOrderId, Kind::highestOrderId(strategy));
        // The market starts afresh with the server: the strategy meets today's price.
        m_kind.open(strategy, m_prices.quote(strategy.market).last, ids);
        // The map's pair builds its key before its value, so the key is copied before the strategy
        // is moved from. What open laid out is in memory only until the strategy is next saved.
        m_strategies.emplace(strategy.key, std::move(strategy));
    }
}

// Has no lock of its own: outside load, the caller must hold the memory lock. An id drawn for a
// change whose write then fails is not given back, so ids may have gaps.
template <typename Kind> std::int64_t StrategyBook<Kind>::nextOrderId()
{
    return ++m_lastOrderId;
}

// The source holds a bare pointer to the book: it must not outlive it, and may be called only
// where nextOrderId may.
template <typename Kind> OrderIdSource StrategyBook<Kind>::orderIds()
{
    return [this] {
        return nextOrderId();
    };
}

// The pointer leads into the map, so it is good only under the memory lock. Do not use it after
// commit, which releases that lock and may erase the entry; callers copy the strategy first.
template <typename Kind>
auto StrategyBook<Kind>::find(const StrategyOwner &owner, const std::string &key) -> Strategy *
{
    const auto it = m_strategies.find(key);
    if (it == m_strategies.end())
        return nullptr;
    Strategy &strategy = it->second;
    // Another user's or another key's strategy is answered exactly like a missing one.
    if (strategy.userId != owner.userId || strategy.keyId != owner.keyId ||
        strategy.exchange != owner.exchange)
        return nullptr;
    return &strategy;
}

// Reads m_prices, so the memory lock must be held. The strategy itself may be a copy that is not
// in the map yet, as in create and update.
template <typename Kind>
Json StrategyBook<Kind>::render(const Strategy &strategy, std::int64_t dayStart) const
{
    return Kind::render(strategy, m_prices.quote(strategy.market), dayStart);
}

// Reads nothing but the strategy it is given, so a market step can call it on its copies without
// the memory lock. The config is written under the exchange's own keys because load puts it
// through the same Kind::parse as a request.
template <typename Kind> StrategyRow StrategyBook<Kind>::rowOf(const Strategy &strategy) const
{
    return StrategyRow{strategy.key,
                       strategy.userId,
                       strategy.keyId,
                       std::string(exchangeName(strategy.exchange)),
                       strategy.config.toJson(strategy.exchange).dump(),
                       strategy.running ? 1 : 0,
                       Kind::state(strategy).dump(),
                       strategy.createdAt};
}

template <typename Kind>
StrategySave StrategyBook<Kind>::saveOf(const Strategy &strategy,
                                        const std::vector<Fill> &fills) const
{
    StrategySave save{rowOf(strategy), {}};
    save.fills.reserve(fills.size());
    for (const Fill &fill : fills) {
        // The fill is filed under the market the strategy has now, so after a change of market the
        // earlier fills stay under the old one. history reads the side back by the word "buy" and
        // takes any other for a sell.
        save.fills.push_back(FillRow{strategy.keyId, strategy.market.id, strategy.key, fill.orderId,
                                     fill.side == Side::Buy ? "buy" : "sell", fill.price,
                                     fill.amount, fill.time});
    }
    return save;
}

template <typename Kind>
bool StrategyBook<Kind>::commit(Strategy changed, std::unique_lock<std::mutex> &memory)
{
    // Built first, since it still needs `changed` whole and its key finds the entry again after
    // the write.
    const StrategySave save = saveOf(changed);
    memory.unlock();
    // A write that throws leaves the strategy in memory as it was stored: the request failed.
    if (!m_db.saveStrategy(Kind::kBotKind, save.row, save.fills)) {
        memory.lock();
        m_strategies.erase(save.row.strategyKey);
        return false;
    }
    memory.lock();
    // The writing lock kept every other change away since the copy was taken.
    if (const auto it = m_strategies.find(save.row.strategyKey); it != m_strategies.end())
        it->second = std::move(changed);
    return true;
}

// Counts this book's kind only, paused strategies included. With 50 on one key and 10 on another,
// a user is refused on the first key and served on the second; with four keys of 50 each, the 200
// are reached and a fifth key is refused too.
template <typename Kind>
std::optional<Reply> StrategyBook<Kind>::capRefusal(const StrategyOwner &owner) const
{
    std::size_t ofKey = 0;
    std::size_t ofUser = 0;
    for (const auto &[key, strategy] : m_strategies) {
        if (strategy.userId != owner.userId)
            continue;
        ++ofUser;
        if (strategy.keyId == owner.keyId)
            ++ofKey;
    }
    // The key's cap is tested first, so its reason is the one given when both are full.
    if (ofKey >= kMaxPerKey)
        return error(409, refusal::strategiesPerKeyFull(kMaxPerKey));
    if (ofUser >= kMaxPerUser)
        return error(409, refusal::strategiesPerUserFull(kMaxPerUser));
    return std::nullopt;
}

template <typename Kind> Reply StrategyBook<Kind>::list(const StrategyOwner &owner)
{
    const std::lock_guard lock(m_mutex);
    std::vector<const Strategy *> mine;
    for (const auto &[key, strategy] : m_strategies) {
        if (strategy.userId == owner.userId && strategy.keyId == owner.keyId &&
            strategy.exchange == owner.exchange)
            mine.push_back(&strategy);
    }
    // The map is ordered by random keys, which would mix old and new. The key breaks ties within a
    // millisecond, so the order is the same from call to call.
    std::sort(mine.begin(), mine.end(), [](const Strategy *a, const Strategy *b) {
        return std::tie(a->createdAt, a->key) < std::tie(b->createdAt, b->key);
    });
    // Taken once, so that all entries of a reply agree on the day even if midnight passes
    // meanwhile.
    const std::int64_t today = localDayStart(unixNowMs());
    Json data = Json::array();
    for (const Strategy *strategy : mine)
        data.push_back(Kind::listItem(render(*strategy, today)));
    return strategy_book::done(std::move(data));
}

template <typename Kind>
Reply StrategyBook<Kind>::detail(const StrategyOwner &owner, const std::string &key)
{
    const std::lock_guard lock(m_mutex);
    const Strategy *strategy = find(owner, key);
    if (!strategy)
        return strategy_book::notFound();
    return strategy_book::done(render(*strategy, localDayStart(unixNowMs())));
}

template <typename Kind>
Reply StrategyBook<Kind>::create(const StrategyOwner &owner, const Parsed &parsed)
{
    // Writing lock first, then memory lock, as everywhere in the book; the opposite order could
    // deadlock against a market step.
    const std::lock_guard writing(m_writing);
    std::unique_lock memory(m_mutex);
    if (auto refused = capRefusal(owner))
        return std::move(*refused);
    Strategy strategy;
    // 128 random bits: strategy keys cannot be guessed, though ownership is checked anyway.
    strategy.key = crypto::toHex(crypto::randomBytes(16));
    strategy.userId = owner.userId;
    strategy.keyId = owner.keyId;
    strategy.exchange = owner.exchange;
    strategy.config = parsed.config;
    strategy.market = parsed.market;
    strategy.running = true;
    const std::int64_t now = unixNowMs();
    strategy.createdAt = now;
    m_kind.open(strategy, m_prices.quote(strategy.market).last, orderIds());
    // Row and reply are made before the lock goes: render needs m_prices, and the strategy is
    // moved away at the end.
    const StrategyRow row = rowOf(strategy);
    Json shown = render(strategy, localDayStart(now));
    memory.unlock();
    // Stored first, shown after: a strategy whose write failed (its key was deleted meanwhile,
    // or the disk) never appears. The writing lock keeps the cap checked above true meanwhile.
    m_db.insertStrategy(Kind::kBotKind, row);
    memory.lock();
    m_strategies.emplace(row.strategyKey, std::move(strategy));
    return strategy_book::done(std::move(shown));
}

template <typename Kind>
Reply StrategyBook<Kind>::update(const StrategyOwner &owner, const std::string &key,
                                 const Parsed &parsed)
{
    const std::lock_guard writing(m_writing);
    std::unique_lock memory(m_mutex);
    Strategy *strategy = find(owner, key);
    if (!strategy)
        return strategy_book::notFound();
    if (parsed.market.id != strategy->market.id && !Kind::mayChangeMarket(*strategy))
        return error(409, Kind::kMarketChangeRefusal);
    Strategy changed = *strategy;
    // Priced on the requested market, which may differ from the one the copy still holds.
    m_kind.reconfigure(changed, parsed, m_prices.quote(parsed.market).last, orderIds());
    // Must come before commit, which takes the copy away.
    Json shown = render(changed, localDayStart(unixNowMs()));
    if (!commit(std::move(changed), memory))
        return strategy_book::notFound();
    return strategy_book::done(std::move(shown));
}

template <typename Kind>
Reply StrategyBook<Kind>::createFrom(const StrategyOwner &owner, const Json &config)
{
    auto parsed = Kind::parse(owner.exchange, config, m_market);
    if (const auto *why = std::get_if<std::string>(&parsed))
        return error(400, *why);
    return create(owner, std::get<Parsed>(parsed));
}

template <typename Kind>
Reply StrategyBook<Kind>::updateFrom(const StrategyOwner &owner, const std::string &key,
                                     const Json &config)
{
    // Checked before either lock is taken and before the strategy is looked up, so a bad config
    // gets 400 even for an unknown key.
    auto parsed = Kind::parse(owner.exchange, config, m_market);
    if (const auto *why = std::get_if<std::string>(&parsed))
        return error(400, *why);
    return update(owner, key, std::get<Parsed>(parsed));
}

template <typename Kind>
Reply StrategyBook<Kind>::setRunning(const StrategyOwner &owner, const std::string &key,
                                     bool running)
{
    const std::lock_guard writing(m_writing);
    std::unique_lock memory(m_mutex);
    Strategy *strategy = find(owner, key);
    if (!strategy)
        return strategy_book::notFound();
    Strategy changed = *strategy;
    // Set before the call below: switched gets no flag and can learn the new state only from the
    // strategy. Setting the state it already has runs through the same steps and is stored again.
    changed.running = running;
    m_kind.switched(changed, m_prices.quote(changed.market).last, orderIds());
    if (!commit(std::move(changed), memory))
        return strategy_book::notFound();
    return ok(Json{{"code", 0}});
}

template <typename Kind>
Reply StrategyBook<Kind>::remove(const StrategyOwner &owner, const std::string &key)
{
    // Nothing else changes strategies while this holds the writing lock.
    const std::lock_guard writing(m_writing);
    {
        // Released before the delete, so lists go on meanwhile. If the delete throws, the strategy
        // stays in memory and keeps trading.
        const std::lock_guard memory(m_mutex);
        if (!find(owner, key))
            return strategy_book::notFound();
    }
    // Its live orders go with it; its fills stay in the key's trade history.
    m_db.deleteStrategy(Kind::kBotKind, key);
    const std::lock_guard memory(m_mutex);
    m_strategies.erase(key);
    return ok(Json{{"code", 0}});
}

// Waits for a request or step in progress to finish its write, then erases what that may have put
// back in memory.
template <typename Kind> void StrategyBook<Kind>::dropKey(std::int64_t keyId)
{
    const std::lock_guard writing(m_writing);
    const std::lock_guard memory(m_mutex);
    std::erase_if(m_strategies, [keyId](const auto &entry) { return entry.second.keyId == keyId; });
}

// Takes no lock, as it reads the database and not the strategies in memory. A market that is not
// found gives an empty list, not an error.
template <typename Kind>
Reply StrategyBook<Kind>::history(const StrategyOwner &owner, const std::string &market, int limit)
{
    Json data = Json::array();
    const auto info = m_market.find(owner.exchange, market);
    if (info) {
        for (const FillRow &fill : m_db.fills(Kind::kBotKind, owner.keyId, market, limit)) {
            data.push_back(filledOrderJson(owner.exchange, *info, fill.orderId,
                                           fill.side == "buy" ? Side::Buy : Side::Sell, fill.price,
                                           fill.amount, fill.filledAt));
        }
    }
    return strategy_book::done(std::move(data));
}

template <typename Kind> void StrategyBook<Kind>::onMarketStep(const MarketSnapshot &market)
{
    const std::lock_guard writing(m_writing);
    // Each strategy trades on a copy, which takes its place only once the step is stored: a
    // step whose write fails changes nothing, and the strategies meet the next step as stored.
    std::vector<std::pair<Strategy, std::vector<Fill>>> changed;
    {
        const std::lock_guard memory(m_mutex);
        // Stays in place even if the write below throws: prices move on, and only the strategies
        // remain as they were.
        m_prices = market;
        const std::int64_t now = market.time;
        const std::int64_t today = localDayStart(now);
        const OrderIdSource ids = orderIds();
        for (const auto &[key, strategy] : m_strategies) {
            if (!strategy.running)
                continue;
            Strategy next = strategy;
            TradedStep traded = m_kind.trade(next, m_prices, now, today, ids);
            // A copy without fills or a reported change is thrown away, so a kind must set
            // `changed` for whatever else it alters in the stored state, or the alteration is
            // lost.
            if (!traded.fills.empty() || traded.changed)
                changed.emplace_back(std::move(next), std::move(traded.fills));
        }
    }
    // The step's changes are stored together, while readers go on reading memory.
    std::vector<StrategySave> saves;
    saves.reserve(changed.size());
    // The copies belong to this call alone, so their rows are built without the memory lock.
    for (const auto &[strategy, fills] : changed)
        saves.push_back(saveOf(strategy, fills));
    const std::vector<std::string> gone = m_db.saveStrategies(Kind::kBotKind, saves);
    const std::lock_guard memory(m_mutex);
    // The writing lock kept every other change away since the copies were taken.
    for (auto &[strategy, fills] : changed) {
        if (const auto it = m_strategies.find(strategy.key); it != m_strategies.end())
            it->second = std::move(strategy);
    }
    // Comes after the loop above, which also puts back the copies of strategies whose rows have
    // vanished.
    for (const std::string &key : gone)
        m_strategies.erase(key);
}

} // namespace sandbox
