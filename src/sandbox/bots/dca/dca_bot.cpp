// Request checks of the DCA endpoints; the book does the rest.
#include "sandbox/bots/dca/dca_bot.h"

#include "sandbox/common/refusals.h"

#include <algorithm>

namespace sandbox {

namespace {

// Number of fills asked of the book when a history request has no "limit".
constexpr int kDefaultHistory = 50;

// The owner comes from the checked session, key and route, not from fields of the body, so a
// strategy key sent by a client is looked up together with the signed owner.
GridOwner ownerOf(const BotRequest &request)
{
    return GridOwner{request.user.id, request.key.id, request.exchange};
}

// A missing key and an empty one both come back as nullopt, so the handlers need one check before
// they dereference it.
std::optional<std::string> strategyKey(const Json &data)
{
    auto key = stringMember(data, "key");
    if (!key || key->empty())
        return std::nullopt;
    return key;
}

// Points into `data` without copying, so the result is usable only while the request's data lives.
// Null stands for a missing "config" as well as one that is not an object.
const Json *configOf(const Json &data)
{
    const auto it = data.find("config");
    return it != data.end() && it->is_object() ? &*it : nullptr;
}

} // namespace

void DcaBot::addRoutes(BotService &bots)
{
    for (const Exchange exchange : {Exchange::Binance, Exchange::Okx})
        addRoutes(bots, exchange);
}

void DcaBot::onMarketStep(const MarketSnapshot &market)
{
    m_book.onMarketStep(market);
}

void DcaBot::addRoutes(BotService &bots, Exchange exchange)
{
    // The handlers capture these members by reference and stay registered after this call, so the
    // bot must outlive the routes.
    DcaBook &book = m_book;
    const SimMarket &market = m_market;
    bots.add(exchange, "/v1/dca/list", [&book](const BotRequest &request) {
        const auto apiKey = stringMember(request.data, "apiKey");
        if (!apiKey)
            return error(400, refusal::kApiKeyMissing);
        // The list is the signed key's; a body naming another key is a client mix-up.
        if (*apiKey != request.key.apiKey)
            return error(403, refusal::kApiKeyMismatch);
        return book.list(ownerOf(request));
    });

    bots.add(exchange, "/v1/dca/detail", [&book](const BotRequest &request) {
        const auto key = strategyKey(request.data);
        if (!key)
            return error(400, refusal::kStrategyKeyMissing);
        return book.detail(ownerOf(request), *key);
    });

    bots.add(exchange, "/v1/dca/create", [&book, &market](const BotRequest &request) {
        const Json *config = configOf(request.data);
        if (!config)
            return error(400, refusal::kConfigMissing);
        // Parsing comes before the book is called, so a refused config creates nothing and its
        // reason goes to the client unchanged.
        auto parsed = parseDcaConfig(request.exchange, *config, market);
        if (const auto *why = std::get_if<std::string>(&parsed))
            return error(400, *why);
        return book.create(ownerOf(request), std::get<ParsedDcaConfig>(parsed));
    });

    bots.add(exchange, "/v1/dca/update", [&book, &market](const BotRequest &request) {
        const auto key = strategyKey(request.data);
        if (!key)
            return error(400, refusal::kStrategyKeyMissing);
        const Json *config = configOf(request.data);
        if (!config)
            return error(400, refusal::kConfigMissing);
        auto parsed = parseDcaConfig(request.exchange, *config, market);
        if (const auto *why = std::get_if<std::string>(&parsed))
            return error(400, *why);
        return book.update(ownerOf(request), *key, std::get<ParsedDcaConfig>(parsed));
    });

    // Start and stop differ only in the flag. It is captured by value because the loop variable is
    // gone by the time a request arrives.
    for (const bool running : {true, false}) {
        bots.add(exchange, running ? "/v1/dca/start" : "/v1/dca/stop",
                 [&book, running](const BotRequest &request) {
                     const auto key = strategyKey(request.data);
                     if (!key)
                         return error(400, refusal::kStrategyKeyMissing);
                     return book.setRunning(ownerOf(request), *key, running);
                 });
    }

    bots.add(exchange, "/v1/dca/delete", [&book](const BotRequest &request) {
        const auto key = strategyKey(request.data);
        if (!key)
            return error(400, refusal::kStrategyKeyMissing);
        return book.remove(ownerOf(request), *key);
    });

    // Fills are asked for by market: "symbol" on Binance, "instId" on OKX, newest first.
    bots.add(exchange, "/v1/dca/history", [&book](const BotRequest &request) {
        // The route's exchange picks the field name, so an OKX request that sends only "symbol" is
        // refused as having no market.
        const char *marketKey = request.exchange == Exchange::Binance ? "symbol" : "instId";
        const auto id = stringMember(request.data, marketKey);
        if (!id || id->empty())
            return error(400, refusal::kMarketMissing);
        int limit = kDefaultHistory;
        if (const auto it = request.data.find("limit"); it != request.data.end()) {
            // The type is tested first because reading a number out of a JSON string would throw.
            // The value stays 64-bit until it is capped, so 5000000000 becomes kMaxHistory instead
            // of overflowing an int, while 0 and negative values are refused.
            if (!it->is_number_integer() || it->get<std::int64_t>() < 1)
                return error(400, refusal::kLimitInvalid);
            // Larger limits are served as the largest page there is, not refused.
            limit = static_cast<int>(
                std::min<std::int64_t>(it->get<std::int64_t>(), DcaBook::kMaxHistory));
        }
        return book.history(ownerOf(request), *id, limit);
    });
}

} // namespace sandbox
