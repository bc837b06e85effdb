// The grid endpoints of both bot services ("/v1/grid/..."), backed by the grid book.
#pragma once

#include "sandbox/bots/bot_service.h"
#include "sandbox/bots/grid/grid_book.h"
#include "sandbox/market/market_sim.h"

namespace sandbox {

void addGridRoutes(BotService &bots, Exchange exchange, GridBook &book, const SimMarket &market);

} // namespace sandbox
