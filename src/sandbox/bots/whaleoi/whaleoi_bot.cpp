// Request checks of the Whale OI endpoints; the book does the rest.
#include "sandbox/bots/whaleoi/whaleoi_bot.h"

#include "sandbox/common/refusals.h"

namespace sandbox {

namespace {

// Every handler passes this to the book, so a strategy is looked up under the user, the signing
// key and the exchange together, all taken from the request and none from its body.
StrategyOwner ownerOf(const BotRequest &request)
{
    return StrategyOwner{request.user.id, request.key.id, request.exchange};
}

// The strategy key: "key" for the strategy calls, "id" for the trading ones.
std::optional<std::string> strategyKey(const Json &data, const char *member)
{
    auto key = stringMember(data, member);
    // An empty string counts as missing, so the handlers need a single test before they
    // dereference the key.
    if (!key || key->empty())
        return std::nullopt;
    return key;
}

// The calls that name the exchange API key name the signed key's, or are a client mix-up.
std::optional<Reply> apiKeyRefused(const BotRequest &request)
{
    // An empty result means the request may go on. A missing key answers 400 and a different one
    // 403; the missing case has to come first, since the comparison dereferences the optional.
    const auto apiKey = stringMember(request.data, "apiKey");
    if (!apiKey)
        return error(400, refusal::kApiKeyMissing);
    if (*apiKey != request.key.apiKey)
        return error(403, refusal::kApiKeyMismatch);
    return std::nullopt;
}

} // namespace

void WhaleOiBot::onMarketStep(const MarketSnapshot &market)
{
    m_book.onMarketStep(market);
}

// The handlers hold a reference to m_book, so this bot must stay at its address for as long as the
// service can call them.
void WhaleOiBot::addRoutes(BotService &bots)
{
    constexpr Exchange bn = Exchange::Binance;
    WhaleOiBook &book = m_book;

    bots.add(bn, "/v1/whaleoi/tickers",
             [&book](const BotRequest &request) { return book.tickers(ownerOf(request)); });

    bots.add(bn, "/v1/whaleoi/list", [&book](const BotRequest &request) {
        if (auto refused = apiKeyRefused(request))
            return std::move(*refused);
        return book.list(ownerOf(request));
    });

    // The body carries the exchange secret as well; the signed key already holds it, so it is
    // neither kept nor written anywhere.
    bots.add(bn, "/v1/whaleoi/create", [&book](const BotRequest &request) {
        // The key is checked before the config, so a body wrong in both ways gets the key's
        // refusal.
        if (auto refused = apiKeyRefused(request))
            return std::move(*refused);
        const auto config = request.data.find("config");
        // The end test must precede the dereference. A body that isn't a JSON object has no
        // members to find and is refused here too.
        if (config == request.data.end() || !config->is_object())
            return error(400, refusal::kConfigMissing);
        const auto symbol = stringMember(*config, "symbol");
        // Only presence is checked here; whether the symbol exists is left to the book.
        if (!symbol || symbol->empty())
            return error(400, refusal::kMarketMissing);
        return book.create(ownerOf(request), *symbol);
    });

    bots.add(bn, "/v1/whaleoi/detail", [&book](const BotRequest &request) {
        const auto key = strategyKey(request.data, "key");
        if (!key)
            return error(400, refusal::kStrategyKeyMissing);
        return book.detail(ownerOf(request), *key);
    });

    bots.add(bn, "/v1/whaleoi/start", [&book](const BotRequest &request) {
        const auto key = strategyKey(request.data, "key");
        if (!key)
            return error(400, refusal::kStrategyKeyMissing);
        return book.start(ownerOf(request), *key);
    });

    // One handler body serves both directions. isLong is captured by value because the loop
    // variable is gone by the time a request arrives.
    for (const bool isLong : {true, false}) {
        bots.add(bn, isLong ? "/v1/whaleoi/open_long" : "/v1/whaleoi/open_short",
                 [&book, isLong](const BotRequest &request) {
                     const auto key = strategyKey(request.data, "id");
                     if (!key)
                         return error(400, refusal::kStrategyKeyMissing);
                     return book.open(ownerOf(request), *key, isLong);
                 });
    }

    bots.add(bn, "/v1/whaleoi/close_position", [&book](const BotRequest &request) {
        const auto key = strategyKey(request.data, "id");
        if (!key)
            return error(400, refusal::kStrategyKeyMissing);
        const auto orderId = request.data.find("orderId");
        // Only a JSON integer passes: 12 does, while "12" and 12.0 are refused, so the conversion
        // below never truncates a fraction.
        if (orderId == request.data.end() || !orderId->is_number_integer())
            return error(400, "缺少仓位编号");
        return book.close(ownerOf(request), *key, orderId->get<std::int64_t>());
    });

    bots.add(bn, "/v1/whaleoi/get_settings",
             [&book](const BotRequest &request) { return book.settings(ownerOf(request)); });
    // The whole body goes on unchecked, so judging the individual settings is up to the book.
    bots.add(bn, "/v1/whaleoi/settings", [&book](const BotRequest &request) {
        return book.setSettings(ownerOf(request), request.data);
    });
    bots.add(bn, "/v1/whaleoi/stats",
             [&book](const BotRequest &request) { return book.stats(ownerOf(request)); });
    bots.add(bn, "/v1/whaleoi/history",
             [&book](const BotRequest &request) { return book.history(ownerOf(request)); });
}

} // namespace sandbox
