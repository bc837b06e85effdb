// A strategy bot as the server runs it: its endpoints under the kind's prefix on both bot
// services, backed by the kind's book, which trades on every market step.
#pragma once

#include "sandbox/bots/simulation.h"
#include "sandbox/bots/strategy_book.h"
#include "sandbox/bots/strategy_routes.h"

#include <utility>

namespace sandbox {

template <typename Kind> class StrategyBot final : public BotSimulation
{
public:
    // Loads the kind's stored strategies; `kindArgs` make the kind.
    template <typename... KindArgs>
    StrategyBot(Database &db, const SimMarket &market, KindArgs &&...kindArgs)
        : m_book(db, market, std::forward<KindArgs>(kindArgs)...)
    {}

    void addRoutes(BotService &bots) override { addStrategyRoutes(bots, Kind::kPrefix, m_book); }
    void onMarketStep(const MarketSnapshot &market) override { m_book.onMarketStep(market); }
    void dropKey(std::int64_t keyId) override { m_book.dropKey(keyId); }

private:
    StrategyBook<Kind> m_book;
};

} // namespace sandbox
