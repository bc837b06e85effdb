// The OKX bot service under "/okxbot": grid and DCA strategies.
#pragma once

#include "core/services/bot_api.h"

class OkxApi final : public BotApi
{
public:
    explicit OkxApi(ApiClient &client = ApiClient::shared())
        : BotApi(QStringLiteral("/okxbot"), client)
    {}
};
