// How a bot simulation plugs into the server: it registers its endpoints on the bot services,
// and it reacts to each step of the shared market. The market moves on its own; a simulation
// never steps it, it only trades on the step it is handed, under its own lock.
#pragma once

#include "sandbox/bots/bot_service.h"
#include "sandbox/market/market_sim.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace sandbox {

class BotSimulation
{
public:
    virtual ~BotSimulation() = default;

    // Registers the simulation's endpoints; called once, before the server serves.
    virtual void addRoutes(BotService &bots) = 0;
    // Called on the market's thread after every market step, with the market as it now stands.
    virtual void onMarketStep(const MarketSnapshot &market) = 0;
    // Called once an exchange key is deleted: its strategies stop and go at once.
    virtual void dropKey(std::int64_t keyId) = 0;
};

// The simulations a server runs, each handed every market step in the order they were added.
class BotSimulations final
{
public:
    explicit BotSimulations(BotService &bots)
        : m_bots(bots)
    {}
    BotSimulations(const BotSimulations &) = delete;
    BotSimulations &operator=(const BotSimulations &) = delete;

    // Takes the simulation and registers its endpoints; only before the server serves and the
    // market moves.
    BotSimulation &add(std::unique_ptr<BotSimulation> simulation);

    // Hands one market step to every simulation. One that fails is logged and does not keep the
    // step from the others.
    void onMarketStep(const MarketSnapshot &market);
    // Tells every simulation that an exchange key was deleted.
    void dropKey(std::int64_t keyId);

private:
    BotService &m_bots;
    std::vector<std::unique_ptr<BotSimulation>> m_simulations;
};

} // namespace sandbox
