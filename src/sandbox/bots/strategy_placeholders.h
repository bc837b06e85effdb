// Bot-service answers for the strategy kinds whose simulation does not exist yet (DCA and
// Whale OI): the lists are empty and every strategy lookup fails the way it would for an
// unknown strategy.
#pragma once

#include "sandbox/bots/bot_service.h"

namespace sandbox {

void addPlaceholderDca(BotService &bots, Exchange exchange);
// Whale OI exists on the Binance service only.
void addPlaceholderWhaleOi(BotService &bots);

} // namespace sandbox
