// Every user's grid strategies, kept in memory for the market steps and written through to the
// database. One lock guards them and the market as the book last saw it: request threads and
// the market thread take turns, and a request never sees a step half done. The book reads the
// market as it stands when the book opens and then only through the steps it is handed; it
// never moves it.
#pragma once

#include "sandbox/bots/grid/grid_config.h"
#include "sandbox/bots/grid/grid_strategy.h"
#include "sandbox/http/http_util.h"
#include "sandbox/market/market_sim.h"
#include "sandbox/store/database.h"

#include <cstdint>
#include <map>
#include <mutex>
#include <string>

namespace sandbox {

// Who asks: a strategy is found only under the user and exchange key that created it.
struct GridOwner
{
    std::int64_t userId = 0;
    std::int64_t keyId = 0;
    Exchange exchange = Exchange::Binance;
};

class GridBook final
{
public:
    static constexpr int kMaxHistory = 500;

    // Loads the stored strategies and lays them out for the market as it stands; those whose
    // config no longer passes are left out.
    GridBook(Database &db, const SimMarket &market);
    GridBook(const GridBook &) = delete;
    GridBook &operator=(const GridBook &) = delete;

    // The bot endpoints. Replies are complete: {"code": 0, ...} or an error with its status.
    [[nodiscard]] Reply list(const GridOwner &owner);
    [[nodiscard]] Reply detail(const GridOwner &owner, const std::string &key);
    // New strategies start running at once.
    [[nodiscard]] Reply create(const GridOwner &owner, const ParsedGridConfig &parsed);
    [[nodiscard]] Reply update(const GridOwner &owner, const std::string &key,
                               const ParsedGridConfig &parsed);
    [[nodiscard]] Reply setRunning(const GridOwner &owner, const std::string &key, bool running);
    [[nodiscard]] Reply remove(const GridOwner &owner, const std::string &key);
    [[nodiscard]] Reply history(const GridOwner &owner, const std::string &market, int limit);

    // Lets every running strategy trade along the market's last step, at the step's time.
    void onMarketStep(const MarketSnapshot &market);

private:
    using Strategies = std::map<std::string, GridStrategy, std::less<>>;

    [[nodiscard]] GridStrategy *find(const GridOwner &owner, const std::string &key);
    [[nodiscard]] Json render(const GridStrategy &strategy, std::int64_t dayStart) const;
    // False when the strategy vanished from the database (its key was deleted).
    bool save(const GridStrategy &strategy, const std::vector<Fill> &fills = {});
    std::int64_t nextOrderId();

    Database &m_db;
    const SimMarket &m_market;
    std::mutex m_mutex;
    MarketSnapshot m_prices; // the market as of the last step the book traded on
    Strategies m_strategies;
    std::int64_t m_lastOrderId = 0;
};

} // namespace sandbox
