// Every user's DCA strategies, kept in memory for the market steps and written through to the
// database. One lock guards them and the market as the book last saw it: request threads and the
// market thread take turns, and a request never sees a step half done. The book never moves the
// market; it trades only on the steps it is handed.
#pragma once

#include "sandbox/bots/dca/dca_config.h"
#include "sandbox/bots/dca/dca_strategy.h"
#include "sandbox/bots/grid/grid_book.h"
#include "sandbox/http/http_util.h"
#include "sandbox/market/market_sim.h"
#include "sandbox/store/database.h"

#include <chrono>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>

namespace sandbox {

class DcaBook final
{
public:
    static constexpr int kMaxHistory = 500;

    // Loads the stored strategies; those whose config no longer passes are left out. A "1d"
    // period lasts `day`, a "7d" one seven of them.
    DcaBook(Database &db, const SimMarket &market, std::chrono::milliseconds day);
    DcaBook(const DcaBook &) = delete;
    DcaBook &operator=(const DcaBook &) = delete;

    // The bot endpoints. Replies are complete: {"code": 0, ...} or an error with its status. A
    // strategy is found only under the user and exchange key that created it.
    [[nodiscard]] Reply list(const GridOwner &owner);
    [[nodiscard]] Reply detail(const GridOwner &owner, const std::string &key);
    // New strategies start running at once and trade from the next market step on.
    [[nodiscard]] Reply create(const GridOwner &owner, const ParsedDcaConfig &parsed);
    [[nodiscard]] Reply update(const GridOwner &owner, const std::string &key,
                               const ParsedDcaConfig &parsed);
    [[nodiscard]] Reply setRunning(const GridOwner &owner, const std::string &key, bool running);
    [[nodiscard]] Reply remove(const GridOwner &owner, const std::string &key);
    [[nodiscard]] Reply history(const GridOwner &owner, const std::string &market, int limit);

    // Lets every running strategy trade on the market's last step, at the step's time.
    void onMarketStep(const MarketSnapshot &market);

private:
    using Strategies = std::map<std::string, DcaStrategy, std::less<>>;

    [[nodiscard]] DcaStrategy *find(const GridOwner &owner, const std::string &key);
    [[nodiscard]] Json render(const DcaStrategy &strategy, std::int64_t dayStart) const;
    // False when the strategy vanished from the database (its key was deleted).
    bool save(const DcaStrategy &strategy, const std::vector<Fill> &fills = {});
    std::int64_t nextOrderId();

    Database &m_db;
    const SimMarket &m_market;
    const std::chrono::milliseconds m_day;
    std::mutex m_mutex;
    MarketSnapshot m_prices; // the market as of the last step the book traded on
    Strategies m_strategies;
    std::int64_t m_lastOrderId = 0;
};

} // namespace sandbox
