// Shared pieces of the grid screens of both exchanges: what sets the exchanges apart (the key they
// act on, the message when it is missing, the accent colour, the bot service) and the empty state.
#pragma once

#include "core/models/api_key.h"
#include "core/services/bn_api.h"
#include "core/services/okx_api.h"
#include "app/theme/icons.h"

#include <QColor>

#include <optional>
#include <variant>

class KeyProvider;
class QWidget;

enum class GridExchange { binance, okx };

[[nodiscard]] inline GridExchange gridExchangeOf(const ApiKey &key)
{
    return key.isOkx() ? GridExchange::okx : GridExchange::binance;
}

// The active key of the exchange, read at the moment of the call.
[[nodiscard]] std::optional<ApiKey> activeGridKey(const KeyProvider &keys, GridExchange exchange);
[[nodiscard]] QString missingGridKeyText(GridExchange exchange);
// Amber for Binance, the accent blue for OKX: spinners, entry icons, the profit card, edit.
[[nodiscard]] QColor gridAccent(GridExchange exchange);

// The bot service of one exchange, owned by the screen that uses it.
class GridService final
{
public:
    explicit GridService(GridExchange exchange, ApiClient &client = ApiClient::shared());

    [[nodiscard]] const BotApi &api() const;
    [[nodiscard]] const BotApi *operator->() const { return &api(); }

private:
    std::variant<BnApi, OkxApi> m_api;
};

// A dim icon above a dim text, centred: no key, no strategies, no orders.
[[nodiscard]] QWidget *gridEmptyState(IconGlyph glyph, const QString &text, const QString &name);
