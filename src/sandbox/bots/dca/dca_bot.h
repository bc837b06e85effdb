// The DCA bot: the DCA endpoints of both bot services ("/v1/dca/..."), backed by the DCA book,
// which trades on every market step.
#pragma once

#include "sandbox/bots/dca/dca_book.h"
#include "sandbox/bots/simulation.h"

#include <chrono>

namespace sandbox {

class DcaBot final : public BotSimulation
{
public:
    // Loads the stored DCA strategies; a "1d" period lasts `day`.
    DcaBot(Database &db, const SimMarket &market, std::chrono::milliseconds day)
        : m_market(market)
        , m_book(db, market, day)
    {}

    void addRoutes(BotService &bots) override;
    void onMarketStep(const MarketSnapshot &market) override;

private:
    void addRoutes(BotService &bots, Exchange exchange);

    const SimMarket &m_market; // what a config's market id is checked against
    DcaBook m_book;
};

} // namespace sandbox
