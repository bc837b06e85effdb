// The grid bot: the grid endpoints of both bot services ("/v1/grid/..."), backed by the grid
// book, which trades on every market step.
#pragma once

#include "sandbox/bots/grid/grid_book.h"
#include "sandbox/bots/simulation.h"

namespace sandbox {

class GridBot final : public BotSimulation
{
public:
    // Loads the stored grid strategies.
    GridBot(Database &db, const SimMarket &market)
        : m_market(market)
        , m_book(db, market)
    {}

    void addRoutes(BotService &bots) override;
    void onMarketStep(const MarketSnapshot &market) override;

private:
    void addRoutes(BotService &bots, Exchange exchange);

    const SimMarket &m_market; // what a config's market id is checked against
    GridBook m_book;
};

} // namespace sandbox
