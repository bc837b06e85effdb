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

bool hasKey(const Json &data)
{
    const auto key = stringMember(data, "key");
    return key && !key->empty();
}

bool hasConfig(const Json &data)
{
    const auto it = data.find("config");
    return it != data.end() && it->is_object();
}

Reply byKey(const BotRequest &request)
{
    if (!hasKey(request.data))
        return error(400, refusal::kStrategyKeyMissing);
    return notFound(request);
}

Reply create(const BotRequest &request)
{
    if (!hasConfig(request.data))
        return error(400, refusal::kConfigMissing);
    return error(400, "沙盒暂不支持创建定投策略");
}

Reply update(const BotRequest &request)
{
    if (!hasKey(request.data))
        return error(400, refusal::kStrategyKeyMissing);
    if (!hasConfig(request.data))
        return error(400, refusal::kConfigMissing);
    return notFound(request);
}

// History is asked for by market: "symbol" on Binance, "instId" on OKX, with an optional limit.
Reply history(const BotRequest &request)
{
    const char *market = request.exchange == Exchange::Binance ? "symbol" : "instId";
    const auto value = stringMember(request.data, market);
    if (!value || value->empty())
        return error(400, refusal::kMarketMissing);
    const auto limit = request.data.find("limit");
    if (limit != request.data.end() && !limit->is_number_integer())
        return error(400, "条数须为整数");
    return notFound(request);
}

void addLifecycle(BotService &bots, Exchange exchange, const std::string &kind)
{
    const std::string base = "/v1/" + kind + "/";
    bots.add(exchange, base + "list", emptyList);
    bots.add(exchange, base + "detail", byKey);
    bots.add(exchange, base + "create", create);
    bots.add(exchange, base + "update", update);
    bots.add(exchange, base + "start", byKey);
    bots.add(exchange, base + "stop", byKey);
    bots.add(exchange, base + "delete", byKey);
    bots.add(exchange, base + "history", history);
}

} // namespace

void addPlaceholderDca(BotService &bots, Exchange exchange)
{
    addLifecycle(bots, exchange, "dca");
}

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
