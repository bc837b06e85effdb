/*
 * Chooses the key, the message for a missing key, the accent colour and the bot service by
 * exchange, and builds the empty state the grid screens share. Each choice tests for OKX and takes
 * Binance otherwise, so a new enum value would be treated as Binance until these functions are
 * extended.
 */
#include "app/grid/grid_exchange.h"

#include "core/providers/key_provider.h"
#include "app/theme/app_theme.h"
#include "app/widgets/stat_row.h"
#include "app/widgets/text_label.h"

#include <QLabel>
#include <QVBoxLayout>

std::optional<ApiKey> activeGridKey(const KeyProvider &keys, GridExchange exchange)
{
    return exchange == GridExchange::okx ? keys.okxKey() : keys.bnKey();
}

QString missingGridKeyText(GridExchange exchange)
{
    return exchange == GridExchange::okx ? QStringLiteral("请先在 API 页面选择 OKX 密钥")
                                         : QStringLiteral("请先在 API 页面选择 Binance 密钥");
}

QColor gridAccent(GridExchange exchange)
{
    const ColorRoles &c = AppTheme::dark().colors;
    return exchange == GridExchange::okx ? c.accent : c.amber;
}

namespace {

// Constructs the chosen service inside the variant. The result is returned as a temporary and
// initialises m_api directly, so the service is neither copied nor moved.
std::variant<BnApi, OkxApi> serviceFor(GridExchange exchange, ApiClient &client)
{
    if (exchange == GridExchange::okx)
        return std::variant<BnApi, OkxApi>(std::in_place_type<OkxApi>, client);
    return std::variant<BnApi, OkxApi>(std::in_place_type<BnApi>, client);
}

} // namespace

GridService::GridService(GridExchange exchange, ApiClient &client)
    : m_api(serviceFor(exchange, client))
{}

const BotApi &GridService::api() const
{
    // The explicit return type gives both alternatives the same result, a reference to their
    // common base. It refers into m_api, so it must not outlive this object.
    return std::visit([](const auto &api) -> const BotApi & { return api; }, m_api);
}

QWidget *gridEmptyState(IconGlyph glyph, const QString &text, const QString &name)
{
    const AppTheme &theme = AppTheme::dark();
    // The widget is returned without a parent, so the caller has to place it in a layout or give
    // it one.
    auto *state = new QWidget;
    state->setObjectName(name);
    auto *column = new QVBoxLayout(state);
    column->setSpacing(12);
    column->addStretch(1);
    auto *icon = new TextLabel;
    icon->setPixmap(iconPixmap(glyph, theme.colors.dimText, 32));
    icon->setAlignment(Qt::AlignCenter);
    column->addWidget(icon);
    auto *label = new TextLabel(text);
    // The text label's name derives from the state's: "noOrders" gives "noOrdersText".
    label->setObjectName(name + QStringLiteral("Text"));
    label->setFont(theme.textFont(14));
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    setLabelColor(label, theme.colors.dimText);
    column->addWidget(label);
    column->addStretch(1);
    return state;
}
