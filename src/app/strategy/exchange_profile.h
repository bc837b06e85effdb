// What sets Binance and OKX apart on the strategy screens, in one table: labels, chip, accent
// colours, the market field and its default, the quantity rule, the active key and the bot
// service. Screens look an exchange up here instead of branching on it.
#pragma once

#include "core/models/api_key.h"
#include "core/models/strategy_kind.h"
#include "core/services/bn_api.h"
#include "core/services/okx_api.h"
#include "app/theme/app_theme.h"

#include <QColor>
#include <QString>

#include <optional>
#include <variant>

class KeyProvider;

struct ExchangeProfile
{
    Exchange exchange;
    QString name;           // "Binance", "OKX": account sheet and section heads
    QString chipText;       // "BN", "OKX": the tag on cards and sheet rows
    QString marketField;    // the config member naming the market: "symbol", "instId"
    QString defaultMarket;  // the market a new form starts with
    QString missingKeyText; // the notice when the exchange has no active key
    // OKX swap quantities are counted in contracts: a quantity times the contract value is the
    // amount of the base currency. Binance quantities are base currency already.
    bool quantityInContracts;

    [[nodiscard]] static const ExchangeProfile &of(Exchange exchange);
    [[nodiscard]] static const ExchangeProfile &of(const ApiKey &key);

    // Amber for Binance, the accent blue for OKX: spinners, entry icons, the profit card, edit.
    [[nodiscard]] QColor accent() const;
    // Text and icons drawn on an accent fill.
    [[nodiscard]] QColor onAccent() const;
    // The exchange tag: the accent on a tint of itself.
    [[nodiscard]] ChipStyle chip() const;
    // The active key of the exchange, read at the moment of the call.
    [[nodiscard]] std::optional<ApiKey> activeKey(const KeyProvider &keys) const;
};

[[nodiscard]] inline Exchange exchangeOf(const ApiKey &key)
{
    return key.isOkx() ? Exchange::okx : Exchange::binance;
}

// The bot service of one exchange, owned by the screen that uses it.
class BotService final
{
public:
    explicit BotService(Exchange exchange, ApiClient &client = ApiClient::shared());

    [[nodiscard]] const BotApi &api() const;
    [[nodiscard]] const BotApi *operator->() const { return &api(); }

private:
    std::variant<BnApi, OkxApi> m_api;
};
