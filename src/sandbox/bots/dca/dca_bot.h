// The DCA bot: the DCA endpoints of both bot services ("/v1/dca/..."), backed by the DCA book,
// which trades on every market step. It is made with the length of a "1d" period.
#pragma once

#include "sandbox/bots/dca/dca_book.h"
#include "sandbox/bots/strategy_bot.h"

namespace sandbox {

using DcaBot = StrategyBot<DcaKind>;

} // namespace sandbox
