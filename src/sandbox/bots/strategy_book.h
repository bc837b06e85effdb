// What every strategy bot does the same way: its strategies per user and key, kept in memory for
// the market steps and written through to the database, and the endpoints in front of them. A
// kind (grid, DCA) says only how its strategies trade, are stored and are shown. The book reads
// the market as it stands when the book opens and then only through the steps it is handed; it
// never moves it.
//
// Two locks. The memory lock guards the strategies and the market as the book last saw it, and
// is held only while they are read or changed in memory, never across a database write: a list
// or detail call never waits for the disk. The writing lock is taken first by everything that
// changes strategies (requests and market steps alike) and held until their change is stored,
// so changes reach the database in the order they were made and a reply acknowledges only what
// is stored. Every change is made on a copy of the strategy, written, and only then put in
// memory, so a change whose write fails leaves memory as stored. A market step trades copies
// under both, then writes all it changed in one transaction holding only the writing lock.
#pragma once

#include "sandbox/bots/strategy_trading.h"
#include "sandbox/http/http_util.h"
#include "sandbox/market/market_sim.h"
#include "sandbox/store/database.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace sandbox {

// Who asks: a strategy is found only under the user and exchange key that created it.
struct StrategyOwner
{
    std::int64_t userId = 0;
    std::int64_t keyId = 0;
    Exchange exchange = Exchange::Binance;
};

// What one market step did to a strategy: its fills, and whether anything else it stores changed.
struct TradedStep
{
    std::vector<Fill> fills;
    bool changed = false;
};

// The book as the endpoints see it: configs arrive as the request sent them and are checked by
// the kind. Replies are complete: {"code": 0, ...} or an error with its status.
class StrategyEndpoints
{
public:
    static constexpr int kMaxHistory = 500;
    // How many strategies of one kind an exchange key, and a user over all their keys, may
    // hold: more than a trader runs by hand, few enough that every list stays small and every
    // market step short.
    static constexpr std::size_t kMaxPerKey = 50;
    static constexpr std::size_t kMaxPerUser = 200;

    virtual ~StrategyEndpoints() = default;

    [[nodiscard]] virtual Reply list(const StrategyOwner &owner) = 0;
    [[nodiscard]] virtual Reply detail(const StrategyOwner &owner, const std::string &key) = 0;
    [[nodiscard]] virtual Reply createFrom(const StrategyOwner &owner, const Json &config) = 0;
    [[nodiscard]] virtual Reply updateFrom(const StrategyOwner &owner, const std::string &key,
                                           const Json &config) = 0;
    [[nodiscard]] virtual Reply setRunning(const StrategyOwner &owner, const std::string &key,
                                           bool running) = 0;
    [[nodiscard]] virtual Reply remove(const StrategyOwner &owner, const std::string &key) = 0;
    [[nodiscard]] virtual Reply history(const StrategyOwner &owner, const std::string &market,
                                        int limit) = 0;
};

// `Kind` names its `Strategy` and `Parsed` config types, its `kBotKind` in the database and its
// `kName` in the log, and trades, stores and shows its strategies (see GridKind and DcaKind).
template <typename Kind> class StrategyBook final : public StrategyEndpoints
{
public:
    using Strategy = typename Kind::Strategy;
    using Parsed = typename Kind::Parsed;

    // Loads the stored strategies and lays them out for the market as it stands; those whose
    // config no longer passes are left out. `kindArgs` make the kind.
    template <typename... KindArgs>
    StrategyBook(Database &db, const SimMarket &market, KindArgs &&...kindArgs)
        : m_db(db)
        , m_market(market)
        , m_kind(std::forward<KindArgs>(kindArgs)...)
        , m_prices(market.snapshot())
    {
        load();
    }
    StrategyBook(const StrategyBook &) = delete;
    StrategyBook &operator=(const StrategyBook &) = delete;

    [[nodiscard]] Reply list(const StrategyOwner &owner) override;
    [[nodiscard]] Reply detail(const StrategyOwner &owner, const std::string &key) override;
    // New strategies start running at once.
    [[nodiscard]] Reply create(const StrategyOwner &owner, const Parsed &parsed);
    [[nodiscard]] Reply update(const StrategyOwner &owner, const std::string &key,
                               const Parsed &parsed);
    [[nodiscard]] Reply createFrom(const StrategyOwner &owner, const Json &config) override;
    [[nodiscard]] Reply updateFrom(const StrategyOwner &owner, const std::string &key,
                                   const Json &config) override;
    [[nodiscard]] Reply setRunning(const StrategyOwner &owner, const std::string &key,
                                   bool running) override;
    [[nodiscard]] Reply remove(const StrategyOwner &owner, const std::string &key) override;
    [[nodiscard]] Reply history(const StrategyOwner &owner, const std::string &market,
                                int limit) override;

    // Lets every running strategy trade on the market's last step, at the step's time, and
    // stores what changed in one transaction.
    void onMarketStep(const MarketSnapshot &market);
    // Stops and forgets the strategies of a deleted exchange key at once; the database dropped
    // their rows with the key.
    void dropKey(std::int64_t keyId);

private:
    using Strategies = std::map<std::string, Strategy, std::less<>>;

    void load();
    [[nodiscard]] Strategy *find(const StrategyOwner &owner, const std::string &key);
    [[nodiscard]] Json render(const Strategy &strategy, std::int64_t dayStart) const;
    [[nodiscard]] StrategyRow rowOf(const Strategy &strategy) const;
    [[nodiscard]] StrategySave saveOf(const Strategy &strategy,
                                      const std::vector<Fill> &fills = {}) const;
    // The refusal of one more strategy for `owner`, if it would pass a cap. Under the memory
    // lock.
    [[nodiscard]] std::optional<Reply> capRefusal(const StrategyOwner &owner) const;
    // Stores `changed`, a changed copy of one of the strategies, and only then puts it in the
    // strategy's place, so a request whose write fails changes nothing a reply or a market step
    // sees. Holding the writing lock, and the memory lock in `memory`, which is released for the
    // write and held again on return. False when the strategy vanished from the database (its
    // key was deleted); it is then dropped from memory too. A failed write throws.
    bool commit(Strategy changed, std::unique_lock<std::mutex> &memory);
    std::int64_t nextOrderId();
    [[nodiscard]] OrderIdSource orderIds();

    Database &m_db;
    const SimMarket &m_market;
    const Kind m_kind;
    std::mutex m_writing;    // taken before m_mutex, by all that change strategies
    std::mutex m_mutex;      // the strategies and m_prices in memory
    MarketSnapshot m_prices; // the market as of the last step the book traded on
    Strategies m_strategies;
    std::int64_t m_lastOrderId = 0;
};

} // namespace sandbox
