// The grid bot: the grid endpoints of both bot services ("/v1/grid/..."), backed by the grid
// book, which trades on every market step.
#pragma once

#include "sandbox/bots/grid/grid_book.h"
#include "sandbox/bots/strategy_bot.h"

namespace sandbox {

using GridBot = StrategyBot<GridKind>;

} // namespace sandbox
