// Request checks of the strategy endpoints; the book does the rest.
#include "sandbox/bots/strategy_routes.h"

#include "sandbox/common/refusals.h"

#include <algorithm>
#include <utility>

namespace sandbox {

namespace {

constexpr int kDefaultHistory = 50;

// The owner comes from the request's user and key, not from its body, so a body cannot choose
// whose strategies are reached.
StrategyOwner ownerOf(const BotRequest &request)
{
    return StrategyOwner{request.user.id, request.key.id, request.exchange};
}

// An empty key is treated as a missing one, so it gets a 400 and not the book's 404.
std::optional<std::string> strategyKey(const Json &data)
{
    auto key = stringMember(data, "key");
    if (!key || key->empty())
        return std::nullopt;
    return key;
}

// The pointer leads into the request's own data and must not outlive it; the handlers use it
// before they return. A config that is null, a list or text counts as missing.
const Json *configOf(const Json &data)
{
    const auto it = data.find("config");
    return it != data.end() && it->is_object() ? &*it : nullptr;
}

// The handler of an endpoint that names one strategy by "key": `call` gets the owner and the key.
template <typename Call> BotHandler keyed(Call call)
{
    return [call = std::move(call)](const BotRequest &request) {
        const auto key = strategyKey(request.data);
        if (!key)
            return error(400, refusal::kStrategyKeyMissing);
        return call(ownerOf(request), *key);
    };
}

// The handlers keep a reference to the book after this returns, so the book must live as long as
// the services can call them.
void addRoutes(BotService &bots, Exchange exchange, const std::string &prefix,
               StrategyEndpoints &book)
{
    bots.add(exchange, prefix + "/list", [&book](const BotRequest &request) {
        const auto apiKey = stringMember(request.data, "apiKey");
        if (!apiKey)
            return error(400, refusal::kApiKeyMissing);
        // The list is the signed key's; a body naming another key is a client mix-up.
        if (*apiKey != request.key.apiKey)
            return error(403, refusal::kApiKeyMismatch);
        return book.list(ownerOf(request));
    });

    bots.add(exchange, prefix + "/detail",
             keyed([&book](const StrategyOwner &owner, const std::string &key) {
                 return book.detail(owner, key);
             }));

    bots.add(exchange, prefix + "/create", [&book](const BotRequest &request) {
        const Json *config = configOf(request.data);
        if (!config)
            return error(400, refusal::kConfigMissing);
        return book.createFrom(ownerOf(request), *config);
    });

    bots.add(exchange, prefix + "/update", [&book](const BotRequest &request) {
        // The key is checked before the config, so a body lacking both is told about the key.
        const auto key = strategyKey(request.data);
        if (!key)
            return error(400, refusal::kStrategyKeyMissing);
        const Json *config = configOf(request.data);
        if (!config)
            return error(400, refusal::kConfigMissing);
        return book.updateFrom(ownerOf(request), *key, *config);
    });

    // The flag is captured by value because the loop variable is gone when a handler runs; the
    // path and the flag come from the same pass, so "/start" passes true and "/stop" false.
    for (const bool running : {true, false}) {
        bots.add(exchange, prefix + (running ? "/start" : "/stop"),
                 keyed([&book, running](const StrategyOwner &owner, const std::string &key) {
                     return book.setRunning(owner, key, running);
                 }));
    }

    bots.add(exchange, prefix + "/delete",
             keyed([&book](const StrategyOwner &owner, const std::string &key) {
                 return book.remove(owner, key);
             }));

    // Fills are asked for by market: "symbol" on Binance, "instId" on OKX, newest first.
    bots.add(exchange, prefix + "/history", [&book](const BotRequest &request) {
        const char *marketKey = request.exchange == Exchange::Binance ? "symbol" : "instId";
        const auto id = stringMember(request.data, marketKey);
        if (!id || id->empty())
            return error(400, refusal::kMarketMissing);
        int limit = kDefaultHistory;
        // No limit gives 50. Zero, a negative, a fraction such as 20.5 or a null is refused, since
        // a member that is present must be a whole number of at least 1. The minimum is taken in
        // 64 bits before the cast, so 5000000000 becomes 500 instead of being cut to fit an int.
        if (const auto it = request.data.find("limit"); it != request.data.end()) {
            if (!it->is_number_integer() || it->get<std::int64_t>() < 1)
                return error(400, refusal::kLimitInvalid);
            // Larger limits are served as the largest page there is, not refused.
            limit = static_cast<int>(
                std::min<std::int64_t>(it->get<std::int64_t>(), StrategyEndpoints::kMaxHistory));
        }
        return book.history(ownerOf(request), *id, limit);
    });
}

} // namespace

// Both services share one book. The exchange in each request becomes part of the owner, so a
// strategy created on one service is not found through the other.
void addStrategyRoutes(BotService &bots, const std::string &prefix, StrategyEndpoints &book)
{
    for (const Exchange exchange : {Exchange::Binance, Exchange::Okx})
        addRoutes(bots, exchange, prefix, book);
}

} // namespace sandbox
