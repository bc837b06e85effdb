/*
 * Describes the grid strategy form as data for the form frame and adds the one control the table
 * can't express, the OKX instrument type. The field table gives each input its name, config key
 * and default; the constructor hands it over with the texts and the create and update calls, then
 * places the boxes by name. On OKX the type lives in m_instType, with the drop-down kept in step
 * by setInstType. config() joins the typed values and that type into the body to send.
 */
#include "app/grid/grid_form.h"

#include "app/theme/app_theme.h"
#include "app/widgets/drop_down.h"
#include "app/widgets/stat_row.h"
#include "app/widgets/text_label.h"

#include <QLineEdit>
#include <QVBoxLayout>

namespace {

const QString kSwap = QStringLiteral("SWAP");
const QString kSpot = QStringLiteral("SPOT");
const QString kMarketField = QStringLiteral("instField");

} // namespace

// The names in this table are also used by the constructor to place the boxes, so a new field
// needs an entry here and a place there. The keys are the config's own and must match what
// StrategyConfig::fromJson reads.
QList<FormField> GridForm::fields(const ExchangeProfile &profile)
{
    using Kind = FormField::Kind;
    using Texts = PerExchange<QString>;
    const auto required = PerExchange<bool>::both(true);
    const auto text = [](const char *value) {
        return Texts::both(QString::fromUtf8(value));
    };
    // Required on Binance only. The missing-field message in the constructor names the market for
    // Binance alone, so the flag and the text must change together.
    const FormField market{
        .label = QStringLiteral("交易对"),
        .name = kMarketField,
        .key = profile.marketField,
        .kind = Kind::text,
        .initial = Texts::both(profile.defaultMarket),
        .hint = Texts::both(profile.defaultMarket),
        .required = {.binance = true, .okx = false},
        // Binance symbols are sent trimmed and upper-case, OKX instrument ids as typed.
        .textForm = {.binance = FormField::TextForm::trimmedUpper,
                     .okx = FormField::TextForm::asTyped},
    };
    // Price fields start without a default and are required on both exchanges, since no sensible
    // price can be assumed for an unknown market.
    const auto price = [&](const char *label, const char *name, const char *key) {
        return FormField{.label = QString::fromUtf8(label),
                         .name = QString::fromLatin1(name),
                         .key = QString::fromLatin1(key),
                         .required = required};
    };
    // The figure on screen is a percentage: 0.2 in the box means 0.2 %, a ratio of 0.002, hence
    // the scale of 100. A ratio of zero is a real setting, so it is not blanked.
    const auto percentOf = [&](const char *label, const char *name, const char *key,
                               const char *initial, int decimals) {
        return FormField{.label = QString::fromUtf8(label),
                         .name = QString::fromLatin1(name),
                         .key = QString::fromLatin1(key),
                         .initial = text(initial),
                         .scale = 100,
                         .decimals = decimals,
                         .blankAtZero = false};
    };
    return {
        market,
        price("基准价", "basePriceField", "basePrice"),
        percentOf("网格步长 (%)", "stepRatioField", "stepRatio", "0.2", 2),
        percentOf("止盈比例 (%)", "profitRatioField", "profitRatio", "0.2", 2),
        FormField{.label = QStringLiteral("单格数量"),
                  .name = QStringLiteral("stepAmountField"),
                  .key = QStringLiteral("stepAmount"),
                  .initial = {.binance = QStringLiteral("0.001"), .okx = QStringLiteral("0.0002")}},
        price("最高价", "maxPriceField", "maxPrice"),
        price("最低价", "minPriceField", "minPrice"),
        FormField{.label = QStringLiteral("单边挂单数"),
                  .name = QStringLiteral("orderNumField"),
                  .key = QStringLiteral("orderNum"),
                  .kind = Kind::whole,
                  .initial = text("2")},
        percentOf("手续费 (%)", "feeRatioField", "feeRatio", "0.02", 4),
    };
}

// The presence of a strategy picks the mode: its key goes to the frame when editing and nullopt
// when creating. Both sets of texts and both calls are handed over either way.
GridForm::GridForm(Exchange exchange, std::optional<Strategy> strategy, QWidget *parent)
    : FormFrame(
          Setup{.exchange = exchange,
                .strategyKey = strategy ? std::optional(strategy->key) : std::nullopt,
                .fields = fields(ExchangeProfile::of(exchange)),
                .missingText = {.binance = QStringLiteral("交易对、基准价、最高价、最低价不能为空"),
                                .okx = QStringLiteral("基准价、最高价、最低价不能为空")},
                .create = {.title = QStringLiteral("新建策略"),
                           .button = QStringLiteral("创建策略"),
                           .busyButton = QStringLiteral("创建中..."),
                           .doneText = QStringLiteral("策略已创建"),
                           .failText = QStringLiteral("创建策略失败")},
                .edit = {.title = QStringLiteral("编辑策略"),
                         .button = QStringLiteral("保存修改"),
                         .busyButton = QStringLiteral("保存中..."),
                         .doneText = QStringLiteral("策略已更新"),
                         .failText = QStringLiteral("更新策略失败")},
                .createCall = &BotApi::createStrategy,
                .updateCall = &BotApi::updateStrategy},
          parent)
{
    setObjectName(PerExchange<QString>{.binance = QStringLiteral("bnCreatePage"),
                                       .okx = QStringLiteral("okxCreatePage")}[exchange]);
    if (strategy) {
        // Works on a JSON copy, so the strategy's own config stays untouched. insert() replaces a
        // symbol the config already holds.
        QJsonObject stored = strategy->config.toJson().toObject();
        // A Binance form names the market as the list does; OKX by the config's instId.
        stored.insert(QStringLiteral("symbol"), strategy->displayId());
        prefill(stored);
    }
    column()->addWidget(fieldBox(kMarketField));
    if (exchange == Exchange::okx)
        addInstType(strategy);
    column()->addSpacing(14);
    // The order here is the order on screen, two fields to a line, and is independent of the
    // table's: the lowest price comes before the highest here, after it there.
    column()->addLayout(
        fieldPairs({QStringLiteral("basePriceField"), QStringLiteral("stepRatioField"),
                    QStringLiteral("profitRatioField"), QStringLiteral("stepAmountField"),
                    QStringLiteral("minPriceField"), QStringLiteral("maxPriceField"),
                    QStringLiteral("orderNumField"), QStringLiteral("feeRatioField")}));
    addSubmitButton();
}

GridForm::~GridForm() = default;

// Runs on OKX only. On Binance m_instTypeBox stays null and m_instType empty, so setInstType must
// not be reached there.
void GridForm::addInstType(const std::optional<Strategy> &strategy)
{
    const AppTheme &theme = AppTheme::dark();
    column()->addSpacing(14);
    auto *label = new TextLabel(QStringLiteral("类型"));
    label->setFont(theme.font(TextRole::label, QFont::Medium));
    setLabelColor(label, theme.textField.label);
    column()->addWidget(label);
    column()->addSpacing(6);
    m_instTypeBox = new DropDown;
    m_instTypeBox->setObjectName(QStringLiteral("instTypeField"));
    m_instTypeBox->setFont(theme.font(TextRole::body));
    m_instTypeBox->addItems({kSwap, kSpot});
    // activated fires for a choice made by the user, not for setCurrentIndex, so setInstType can
    // move the selection without calling itself again.
    connect(m_instTypeBox, &QComboBox::activated, this,
            [this](int index) { setInstType(normalizeInstType(m_instTypeBox->itemText(index))); });
    column()->addWidget(m_instTypeBox);
    // When editing, the stored type is shown, and an empty one becomes SPOT. When creating, SWAP
    // is only a first value: the onInstIdChanged call below replaces it at once with what the
    // default market says.
    setInstType(strategy ? normalizeInstType(strategy->config.instType) : kSwap);
    // Only while creating does the type follow what the market name says.
    if (!strategy) {
        connect(input(kMarketField), &QLineEdit::textChanged, this,
                [this]() { onInstIdChanged(); });
        onInstIdChanged();
    }
}

QString GridForm::normalizeInstType(const QString &text)
{
    return text.trimmed().toUpper() == kSwap ? kSwap : kSpot;
}

// "btc-usdt-swap" gives SWAP and "BTC-USDT" gives SPOT; an empty name gives SPOT too. While
// creating, each edit of the market runs this, so it overrides a type picked by hand earlier.
void GridForm::onInstIdChanged()
{
    setInstType(input(kMarketField)->text().trimmed().toUpper().endsWith(QStringLiteral("-SWAP"))
                    ? kSwap
                    : kSpot);
}

// `type` must be one of the two items in the drop-down, as findText returns -1 for other text and
// that would clear the selection. The callers pass kSwap or kSpot only.
void GridForm::setInstType(const QString &type)
{
    m_instType = type;
    if (m_instTypeBox->currentText() != type)
        m_instTypeBox->setCurrentIndex(m_instTypeBox->findText(type));
}

JsonBody GridForm::config() const
{
    // The form reads what was typed; which keys each exchange is sent is the config's own rule.
    StrategyConfig config = StrategyConfig::fromJson(values());
    // An empty type means Binance; the value fromJson gave is then left alone.
    if (!m_instType.isEmpty())
        config.instType = m_instType;
    return config.toJson(profile().exchange);
}
