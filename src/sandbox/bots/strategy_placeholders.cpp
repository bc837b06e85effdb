// Empty strategy lists, with the same body checks a real simulation would make before looking
// a strategy up.
#include "sandbox/bots/strategy_placeholders.h"

#include "sandbox/common/refusals.h"

namespace sandbox {

namespace {

Reply emptyList(const BotRequest &)
{
    return ok(Json{{"code", 0}, {"data", Json::array()}});
}

Reply emptyObject(const BotRequest &)
{
    return ok(Json{{"code", 0}, {"data", Json::object()}});
}

Reply notFound(const BotRequest &)
{
    return error(404, refusal::kStrategyNotFound);
}

} // namespace

void addPlaceholderWhaleOi(BotService &bots)
{
    constexpr Exchange bn = Exchange::Binance;
    bots.add(bn, "/v1/whaleoi/list", emptyList);
    bots.add(bn, "/v1/whaleoi/tickers", emptyList);
    bots.add(bn, "/v1/whaleoi/get_settings", emptyObject);
    bots.add(bn, "/v1/whaleoi/stats", emptyObject);
    bots.add(bn, "/v1/whaleoi/history", emptyList);
    for (const char *path :
         {"/v1/whaleoi/create", "/v1/whaleoi/detail", "/v1/whaleoi/start", "/v1/whaleoi/open_long",
          "/v1/whaleoi/open_short", "/v1/whaleoi/close_position", "/v1/whaleoi/settings"})
        bots.add(bn, path, notFound);
}

} // namespace sandbox
