// Delivery of market steps to the bot simulations.
#include "sandbox/bots/simulation.h"

#include <cstdio>
#include <exception>

namespace sandbox {

BotSimulation &BotSimulations::add(std::unique_ptr<BotSimulation> simulation)
{
    simulation->addRoutes(m_bots);
    m_simulations.push_back(std::move(simulation));
    return *m_simulations.back();
}

void BotSimulations::onMarketStep(const MarketSnapshot &market)
{
    for (const auto &simulation : m_simulations) {
        try {
            simulation->onMarketStep(market);
        } catch (const std::exception &e) {
            // One failed step (a full disk, say) must not end the simulation for good, nor
            // keep the step from the others.
            std::fprintf(stderr, "a bot simulation failed a market step: %s\n", e.what());
        }
    }
}

void BotSimulations::dropKey(std::int64_t keyId)
{
    for (const auto &simulation : m_simulations)
        simulation->dropKey(keyId);
}

} // namespace sandbox
