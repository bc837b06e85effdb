// DCA strategies per user and key: the bot endpoints' logic and the market step.
#include "sandbox/bots/dca/dca_book.h"

#include "sandbox/bots/grid/grid_wire.h"
#include "sandbox/common/clock.h"
#include "sandbox/common/crypto.h"
#include "sandbox/common/refusals.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <tuple>

namespace sandbox {

namespace {

Exchange exchangeFromName(const std::string &name)
{
    return name == exchangeName(Exchange::Okx) ? Exchange::Okx : Exchange::Binance;
}

Reply notFound()
{
    return error(404, refusal::kStrategyNotFound);
}

Reply done(Json data)
{
    return ok(Json{{"code", 0}, {"data", std::move(data)}});
}

GridStrategyRow rowOf(const DcaStrategy &strategy)
{
    return GridStrategyRow{strategy.key,
                           strategy.userId,
                           strategy.keyId,
                           std::string(exchangeName(strategy.exchange)),
                           strategy.config.toJson(strategy.exchange).dump(),
                           strategy.running ? 1 : 0,
                           dcaStateToJson(strategy).dump(),
                           strategy.createdAt};
}

// A list item names its kind and carries the strategy under "detail" as well, so a client can
// tell it from a grid item by either.
Json listItem(Json strategy)
{
    Json item = Json::object();
    for (const char *name : {"key", "strategyType", "instId", "symbol", "instType", "status"}) {
        if (const auto it = strategy.find(name); it != strategy.end())
            item[name] = *it;
    }
    item["detail"] = std::move(strategy);
    return item;
}

} // namespace

DcaBook::DcaBook(Database &db, const SimMarket &market, std::chrono::milliseconds day)
    : m_db(db)
    , m_market(market)
    , m_day(day)
    , m_prices(market.snapshot())
    // Order ids keep growing across restarts without being stored anywhere.
    , m_lastOrderId(unixNowMs() * 1000)
{
    ::tzset(); // localtime_r need not read the time zone itself
    for (const GridStrategyRow &row : m_db.listStrategies(BotKind::Dca)) {
        const Exchange exchange = exchangeFromName(row.exchange);
        const Json config = Json::parse(row.config, nullptr, /*allow_exceptions=*/false);
        auto parsed = parseDcaConfig(exchange, config, m_market);
        if (const auto *why = std::get_if<std::string>(&parsed)) {
            std::fprintf(stderr, "a stored DCA strategy was left out: %s\n", why->c_str());
            continue;
        }
        auto &[checked, info] = std::get<ParsedDcaConfig>(parsed);
        DcaStrategy strategy;
        strategy.key = row.strategyKey;
        strategy.userId = row.userId;
        strategy.keyId = row.keyId;
        strategy.exchange = exchange;
        strategy.config = std::move(checked);
        strategy.market = std::move(info);
        strategy.running = row.status == 1;
        strategy.createdAt = row.createdAt;
        dcaStateFromJson(strategy, Json::parse(row.state, nullptr, /*allow_exceptions=*/false));
        for (const DcaLot &lot : strategy.lots)
            m_lastOrderId = std::max(m_lastOrderId, lot.orderId);
        m_lastOrderId =
            std::max({m_lastOrderId, strategy.cycle.buyOrderId, strategy.cycle.sellOrderId});
        m_strategies.emplace(strategy.key, std::move(strategy));
    }
}

std::int64_t DcaBook::nextOrderId()
{
    return ++m_lastOrderId;
}

DcaStrategy *DcaBook::find(const GridOwner &owner, const std::string &key)
{
    const auto it = m_strategies.find(key);
    if (it == m_strategies.end())
        return nullptr;
    DcaStrategy &strategy = it->second;
    // Another user's or another key's strategy is answered exactly like a missing one.
    if (strategy.userId != owner.userId || strategy.keyId != owner.keyId ||
        strategy.exchange != owner.exchange)
        return nullptr;
    return &strategy;
}

Json DcaBook::render(const DcaStrategy &strategy, std::int64_t dayStart) const
{
    return dcaStrategyJson(strategy, m_prices.quote(strategy.market), dayStart);
}

bool DcaBook::save(const DcaStrategy &strategy, const std::vector<Fill> &fills)
{
    std::vector<GridFillRow> rows;
    for (const Fill &fill : fills) {
        rows.push_back(GridFillRow{strategy.keyId, strategy.market.id, strategy.key, fill.orderId,
                                   fill.side == Side::Buy ? "buy" : "sell", fill.price, fill.amount,
                                   fill.time});
    }
    return m_db.saveStrategy(BotKind::Dca, rowOf(strategy), rows);
}

Reply DcaBook::list(const GridOwner &owner)
{
    const std::lock_guard lock(m_mutex);
    std::vector<const DcaStrategy *> mine;
    for (const auto &[key, strategy] : m_strategies) {
        if (strategy.userId == owner.userId && strategy.keyId == owner.keyId &&
            strategy.exchange == owner.exchange)
            mine.push_back(&strategy);
    }
    std::sort(mine.begin(), mine.end(), [](const DcaStrategy *a, const DcaStrategy *b) {
        return std::tie(a->createdAt, a->key) < std::tie(b->createdAt, b->key);
    });
    const std::int64_t today = localDayStart(unixNowMs());
    Json data = Json::array();
    for (const DcaStrategy *strategy : mine)
        data.push_back(listItem(render(*strategy, today)));
    return done(std::move(data));
}

Reply DcaBook::detail(const GridOwner &owner, const std::string &key)
{
    const std::lock_guard lock(m_mutex);
    const DcaStrategy *strategy = find(owner, key);
    if (!strategy)
        return notFound();
    return done(render(*strategy, localDayStart(unixNowMs())));
}

Reply DcaBook::create(const GridOwner &owner, const ParsedDcaConfig &parsed)
{
    const std::lock_guard lock(m_mutex);
    DcaStrategy strategy;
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
    m_db.insertStrategy(BotKind::Dca, rowOf(strategy));
    const auto [it, inserted] = m_strategies.emplace(strategy.key, std::move(strategy));
    return done(render(it->second, localDayStart(now)));
}

Reply DcaBook::update(const GridOwner &owner, const std::string &key, const ParsedDcaConfig &parsed)
{
    const std::lock_guard lock(m_mutex);
    DcaStrategy *strategy = find(owner, key);
    if (!strategy)
        return notFound();
    if (parsed.market.id != strategy->market.id && !strategy->lots.empty())
        return error(409, "策略还持有买入的币，暂不能更换交易对");
    const bool newPeriod =
        parsed.config.period != strategy->config.period || parsed.market.id != strategy->market.id;
    strategy->config = parsed.config;
    strategy->market = parsed.market;
    // Another period length or market starts a new period at the next step; otherwise the
    // period goes on under the new amounts.
    if (newPeriod)
        strategy->cycle = DcaCycle{};
    if (!save(*strategy)) {
        m_strategies.erase(key);
        return notFound();
    }
    return done(render(*strategy, localDayStart(unixNowMs())));
}

Reply DcaBook::setRunning(const GridOwner &owner, const std::string &key, bool running)
{
    const std::lock_guard lock(m_mutex);
    DcaStrategy *strategy = find(owner, key);
    if (!strategy)
        return notFound();
    strategy->running = running;
    // A paused strategy has no live orders: what was due and waiting is cancelled.
    if (!running) {
        strategy->cycle.buyOrderId = 0;
        strategy->cycle.sellOrderId = 0;
        strategy->cycle.accBuyAmount = strategy->cycle.cycledBuyAmount;
        strategy->cycle.accSellQty = strategy->cycle.cycledSellQty;
    }
    if (!save(*strategy)) {
        m_strategies.erase(key);
        return notFound();
    }
    return ok(Json{{"code", 0}});
}

Reply DcaBook::remove(const GridOwner &owner, const std::string &key)
{
    const std::lock_guard lock(m_mutex);
    if (!find(owner, key))
        return notFound();
    // Its waiting orders go with it; its fills stay in the key's trade history.
    m_db.deleteStrategy(BotKind::Dca, key);
    m_strategies.erase(key);
    return ok(Json{{"code", 0}});
}

Reply DcaBook::history(const GridOwner &owner, const std::string &market, int limit)
{
    Json data = Json::array();
    const auto info = m_market.find(owner.exchange, market);
    if (info) {
        for (const GridFillRow &fill : m_db.fills(BotKind::Dca, owner.keyId, market, limit)) {
            data.push_back(filledOrderJson(owner.exchange, *info, fill.orderId,
                                           fill.side == "buy" ? Side::Buy : Side::Sell, fill.price,
                                           fill.amount, fill.filledAt));
        }
    }
    return done(std::move(data));
}

void DcaBook::onMarketStep(const MarketSnapshot &market)
{
    const std::lock_guard lock(m_mutex);
    m_prices = market;
    const std::int64_t now = market.time;
    const std::int64_t today = localDayStart(now);
    const OrderIdSource ids = [this] {
        return nextOrderId();
    };
    for (auto it = m_strategies.begin(); it != m_strategies.end();) {
        DcaStrategy &strategy = it->second;
        if (!strategy.running) {
            ++it;
            continue;
        }
        const Json before = dcaStateToJson(strategy);
        const std::vector<Fill> fills =
            tradeDca(strategy, m_prices.quote(strategy.market).last, now, today, m_day, ids);
        if ((!fills.empty() || dcaStateToJson(strategy) != before) && !save(strategy, fills)) {
            it = m_strategies.erase(it);
            continue;
        }
        ++it;
    }
}

} // namespace sandbox
