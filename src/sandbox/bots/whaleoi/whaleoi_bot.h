// The Whale OI bot: the "/v1/whaleoi/..." endpoints of the Binance bot service, backed by the
// Whale OI book (whaleoi_book.h explains the model), which follows every market step.
#pragma once

#include "sandbox/bots/simulation.h"
#include "sandbox/bots/whaleoi/whaleoi_book.h"

namespace sandbox {

class WhaleOiBot final : public BotSimulation
{
public:
    WhaleOiBot(Database &db, const SimMarket &market, WhaleOiBook::Options options)
        : m_book(db, market, options)
    {}

    void addRoutes(BotService &bots) override;
    void onMarketStep(const MarketSnapshot &market) override;
    void dropKey(std::int64_t keyId) override { m_book.forgetKey(keyId); }

private:
    WhaleOiBook m_book;
};

} // namespace sandbox
