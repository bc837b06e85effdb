/*
 * Keeps one constant profile for each of two exchanges and picks the profile, colours, active key
 * and bot service that belong together. The choices test for OKX and take Binance otherwise, so a
 * further Exchange value would compile and be treated as Binance until each test is extended. The
 * profiles live as long as the program, which lets callers keep the references that of() returns.
 */
#include "app/strategy/exchange_profile.h"

#include "core/providers/key_provider.h"

namespace {

const ExchangeProfile kBinance{
    .exchange = Exchange::binance,
    .name = QStringLiteral("Binance"),
    .chipText = QStringLiteral("BN"),
    .marketField = QStringLiteral("symbol"),
    .defaultMarket = QStringLiteral("BTCUSDT"),
    .missingKeyText = QStringLiteral("请先在 API 页面选择 Binance 密钥"),
    .quantityInContracts = false,
};

const ExchangeProfile kOkx{
    .exchange = Exchange::okx,
    .name = QStringLiteral("OKX"),
    .chipText = QStringLiteral("OKX"),
    .marketField = QStringLiteral("instId"),
    .defaultMarket = QStringLiteral("BTC-USDT-SWAP"),
    .missingKeyText = QStringLiteral("请先在 API 页面选择 OKX 密钥"),
    .quantityInContracts = true,
};

std::variant<BnApi, OkxApi> serviceFor(Exchange exchange, ApiClient &client)
{
    // in_place_type names the alternative and builds it inside the variant from the client, with
    // no temporary service to move in.
    if (exchange == Exchange::okx)
        return std::variant<BnApi, OkxApi>(std::in_place_type<OkxApi>, client);
    return std::variant<BnApi, OkxApi>(std::in_place_type<BnApi>, client);
}

} // namespace

const ExchangeProfile &ExchangeProfile::of(Exchange exchange)
{
    return exchange == Exchange::okx ? kOkx : kBinance;
}

const ExchangeProfile &ExchangeProfile::of(const ApiKey &key)
{
    return of(exchangeOf(key));
}

QColor ExchangeProfile::accent() const
{
    const ColorRoles &c = AppTheme::dark().colors;
    return exchange == Exchange::okx ? c.accent : c.amber;
}

QColor ExchangeProfile::onAccent() const
{
    const ColorRoles &c = AppTheme::dark().colors;
    return exchange == Exchange::okx ? c.onAccent : c.onAmber;
}

ChipStyle ExchangeProfile::chip() const
{
    return AppTheme::dark().tintChip(accent(), exchange == Exchange::okx ? 0.10 : 0.14);
}

std::optional<ApiKey> ExchangeProfile::activeKey(const KeyProvider &keys) const
{
    return exchange == Exchange::okx ? keys.okxKey() : keys.bnKey();
}

BotService::BotService(Exchange exchange, ApiClient &client)
    : m_api(serviceFor(exchange, client))
{}

const BotApi &BotService::api() const
{
    // The return type must be spelled out: a deduced one would return each service by value, and
    // std::visit needs one common type for both alternatives. The reference points into m_api, so
    // it must not outlive this BotService.
    return std::visit([](const auto &api) -> const BotApi & { return api; }, m_api);
}
