// Grid strategies per user and key: the bot endpoints' logic and the market step.
#include "sandbox/bots/grid/grid_book.h"

#include "sandbox/bots/grid/grid_wire.h"
#include "sandbox/common/clock.h"
#include "sandbox/common/crypto.h"
#include "sandbox/common/refusals.h"

#include <algorithm>
#include <cmath>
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

GridStrategyRow rowOf(const GridStrategy &strategy)
{
    return GridStrategyRow{strategy.key,
                           strategy.userId,
                           strategy.keyId,
                           std::string(exchangeName(strategy.exchange)),
                           strategy.config.toJson(strategy.exchange).dump(),
                           strategy.running ? 1 : 0,
                           stateToJson(strategy).dump(),
                           strategy.createdAt};
}

std::vector<std::int64_t> liveIds(const GridStrategy &strategy)
{
    std::vector<std::int64_t> ids;
    for (const LiveOrder &order : strategy.live)
        ids.push_back(order.id);
    return ids;
}

} // namespace

GridBook::GridBook(Database &db, const SimMarket &market)
    : m_db(db)
    , m_market(market)
    , m_prices(market.snapshot())
    // Order ids keep growing across restarts without being stored anywhere.
    , m_lastOrderId(unixNowMs() * 1000)
{
    ::tzset(); // localtime_r need not read the time zone itself
    const OrderIdSource ids = [this] {
        return nextOrderId();
    };
    for (const GridStrategyRow &row : m_db.listGridStrategies()) {
        const Exchange exchange = exchangeFromName(row.exchange);
        const Json config = Json::parse(row.config, nullptr, /*allow_exceptions=*/false);
        auto parsed = parseGridConfig(exchange, config, m_market);
        if (const auto *why = std::get_if<std::string>(&parsed)) {
            std::fprintf(stderr, "a stored grid strategy was left out: %s\n", why->c_str());
            continue;
        }
        auto &[checked, info] = std::get<ParsedGridConfig>(parsed);
        GridStrategy strategy;
        strategy.key = row.strategyKey;
        strategy.userId = row.userId;
        strategy.keyId = row.keyId;
        strategy.exchange = exchange;
        strategy.config = std::move(checked);
        strategy.market = std::move(info);
        strategy.running = row.status == 1;
        strategy.createdAt = row.createdAt;
        stateFromJson(strategy, Json::parse(row.state, nullptr, /*allow_exceptions=*/false));
        for (const LiveOrder &order : strategy.live)
            m_lastOrderId = std::max(m_lastOrderId, order.id);
        for (const DoneOrder &order : strategy.done)
            m_lastOrderId = std::max(m_lastOrderId, order.id);
        // The market starts afresh with the server: lay the grid out for today's price.
        placeOrders(strategy, m_prices.quote(strategy.market).last, ids);
        m_strategies.emplace(strategy.key, std::move(strategy));
    }
}

std::int64_t GridBook::nextOrderId()
{
    return ++m_lastOrderId;
}

GridStrategy *GridBook::find(const GridOwner &owner, const std::string &key)
{
    const auto it = m_strategies.find(key);
    if (it == m_strategies.end())
        return nullptr;
    GridStrategy &strategy = it->second;
    // Another user's or another key's strategy is answered exactly like a missing one.
    if (strategy.userId != owner.userId || strategy.keyId != owner.keyId ||
        strategy.exchange != owner.exchange)
        return nullptr;
    return &strategy;
}

Json GridBook::render(const GridStrategy &strategy, std::int64_t dayStart) const
{
    return strategyJson(strategy, m_prices.quote(strategy.market), dayStart);
}

bool GridBook::save(const GridStrategy &strategy, const std::vector<Fill> &fills)
{
    std::vector<GridFillRow> rows;
    for (const Fill &fill : fills) {
        rows.push_back(GridFillRow{strategy.keyId, strategy.market.id, strategy.key, fill.orderId,
                                   fill.side == Side::Buy ? "buy" : "sell", fill.price, fill.amount,
                                   fill.time});
    }
    return m_db.saveGridStrategy(rowOf(strategy), rows);
}

Reply GridBook::list(const GridOwner &owner)
{
    const std::lock_guard lock(m_mutex);
    std::vector<const GridStrategy *> mine;
    for (const auto &[key, strategy] : m_strategies) {
        if (strategy.userId == owner.userId && strategy.keyId == owner.keyId &&
            strategy.exchange == owner.exchange)
            mine.push_back(&strategy);
    }
    std::sort(mine.begin(), mine.end(), [](const GridStrategy *a, const GridStrategy *b) {
        return std::tie(a->createdAt, a->key) < std::tie(b->createdAt, b->key);
    });
    const std::int64_t today = localDayStart(unixNowMs());
    Json data = Json::array();
    for (const GridStrategy *strategy : mine)
        data.push_back(render(*strategy, today));
    return done(std::move(data));
}

Reply GridBook::detail(const GridOwner &owner, const std::string &key)
{
    const std::lock_guard lock(m_mutex);
    const GridStrategy *strategy = find(owner, key);
    if (!strategy)
        return notFound();
    return done(render(*strategy, localDayStart(unixNowMs())));
}

Reply GridBook::create(const GridOwner &owner, const ParsedGridConfig &parsed)
{
    const std::lock_guard lock(m_mutex);
    GridStrategy strategy;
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
    placeOrders(strategy, m_prices.quote(strategy.market).last, [this] { return nextOrderId(); });
    m_db.insertGridStrategy(rowOf(strategy));
    const auto [it, inserted] = m_strategies.emplace(strategy.key, std::move(strategy));
    return done(render(it->second, localDayStart(now)));
}

Reply GridBook::update(const GridOwner &owner, const std::string &key,
                       const ParsedGridConfig &parsed)
{
    const std::lock_guard lock(m_mutex);
    GridStrategy *strategy = find(owner, key);
    if (!strategy)
        return notFound();
    if (parsed.market.id != strategy->market.id && !strategy->done.empty())
        return error(409, "还有成交的订单在等待对手单，暂不能更换交易对");
    strategy->config = parsed.config;
    strategy->market = parsed.market;
    // Waiting fills keep their price; they now hold the level of the new grid nearest to it.
    const double growth = std::log1p(strategy->config.stepRatio);
    for (DoneOrder &order : strategy->done) {
        const double position = std::log(order.price / strategy->config.basePrice) / growth;
        order.level = std::isfinite(position) ? std::llround(position) : 0;
    }
    placeOrders(*strategy, m_prices.quote(strategy->market).last, [this] { return nextOrderId(); });
    if (!save(*strategy)) {
        m_strategies.erase(key);
        return notFound();
    }
    return done(render(*strategy, localDayStart(unixNowMs())));
}

Reply GridBook::setRunning(const GridOwner &owner, const std::string &key, bool running)
{
    const std::lock_guard lock(m_mutex);
    GridStrategy *strategy = find(owner, key);
    if (!strategy)
        return notFound();
    strategy->running = running;
    // Pausing cancels the live orders; starting lays the grid out for the current price.
    placeOrders(*strategy, m_prices.quote(strategy->market).last, [this] { return nextOrderId(); });
    if (!save(*strategy)) {
        m_strategies.erase(key);
        return notFound();
    }
    return ok(Json{{"code", 0}});
}

Reply GridBook::remove(const GridOwner &owner, const std::string &key)
{
    const std::lock_guard lock(m_mutex);
    if (!find(owner, key))
        return notFound();
    // Its live orders go with it; its fills stay in the key's trade history.
    m_db.deleteGridStrategy(key);
    m_strategies.erase(key);
    return ok(Json{{"code", 0}});
}

Reply GridBook::history(const GridOwner &owner, const std::string &market, int limit)
{
    Json data = Json::array();
    const auto info = m_market.find(owner.exchange, market);
    if (info) {
        for (const GridFillRow &fill : m_db.gridFills(owner.keyId, market, limit)) {
            data.push_back(filledOrderJson(owner.exchange, *info, fill.orderId,
                                           fill.side == "buy" ? Side::Buy : Side::Sell, fill.price,
                                           fill.amount, fill.filledAt));
        }
    }
    return done(std::move(data));
}

void GridBook::onMarketStep(const MarketSnapshot &market)
{
    const std::lock_guard lock(m_mutex);
    m_prices = market;
    const std::int64_t now = market.time;
    const std::int64_t today = localDayStart(now);
    const OrderIdSource ids = [this] {
        return nextOrderId();
    };
    for (auto it = m_strategies.begin(); it != m_strategies.end();) {
        GridStrategy &strategy = it->second;
        if (!strategy.running) {
            ++it;
            continue;
        }
        const std::vector<std::int64_t> before = liveIds(strategy);
        const std::vector<Fill> fills =
            trade(strategy, m_prices.lastMove(strategy.market), now, today, ids);
        if ((!fills.empty() || liveIds(strategy) != before) && !save(strategy, fills)) {
            it = m_strategies.erase(it);
            continue;
        }
        ++it;
    }
}

} // namespace sandbox
