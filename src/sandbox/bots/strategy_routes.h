// The endpoints every strategy bot answers on both bot services under its own prefix ("/v1/grid",
// "/v1/dca"): list, detail, create, update, start, stop, delete and history. They check the
// request; the book does the rest.
#pragma once

#include "sandbox/bots/bot_service.h"
#include "sandbox/bots/strategy_book.h"

#include <string>

namespace sandbox {

void addStrategyRoutes(BotService &bots, const std::string &prefix, StrategyEndpoints &book);

} // namespace sandbox
