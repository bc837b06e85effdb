// Bot-service answers for the strategy kind whose simulation does not exist yet (Whale OI): the
// lists are empty and every strategy lookup fails the way it would for an unknown strategy.
#pragma once

#include "sandbox/bots/bot_service.h"

namespace sandbox {

// Whale OI exists on the Binance service only.
void addPlaceholderWhaleOi(BotService &bots);

} // namespace sandbox
