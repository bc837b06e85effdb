/*
 * Describes the form's inputs as data, hands them to the form frame through the base constructor,
 * then places the frame's boxes around its own product type and period pickers. Typed values stay
 * in the frame and come back through values(), while the two picks live in m_instType and
 * m_period; config() joins both into the request body. The field keys tie this together: the key
 * given in dcaFields is also the one used to prefill, to find the box by name and to read the
 * value for sending, so a key has to change in all of these places at once.
 */
#include "app/dca/dca_create_page.h"

#include "app/theme/app_theme.h"
#include "app/theme/style_sheets.h"
#include "app/widgets/drop_down.h"
#include "app/widgets/stat_row.h"
#include "app/widgets/text_label.h"

#include <QHBoxLayout>
#include <QJsonObject>
#include <QLineEdit>
#include <QVBoxLayout>

#include <utility>

namespace {

// These strings are both the drop-down texts and the values sent, so rewording an entry would
// change the request.
const QString kSwap = QStringLiteral("SWAP");
const QString kSpot = QStringLiteral("SPOT");
const QString kMarketField = QStringLiteral("marketField");
// Kept as item data behind the period entries and sent as they are; the user sees other texts.
const QString kDaily = QStringLiteral("1d");
const QString kWeekly = QStringLiteral("7d");

// The number members of the config after the market and the period, in the order sent.
const QStringList kNumberKeys{
    QStringLiteral("minAmount"),      QStringLiteral("maxAmount"),   QStringLiteral("maxDip"),
    QStringLiteral("minOrderAmount"), QStringLiteral("maxBuyPrice"), QStringLiteral("minSellPrice"),
    QStringLiteral("minSellQty"),     QStringLiteral("maxSellQty"),  QStringLiteral("maxRise"),
    QStringLiteral("feeRatio"),       QStringLiteral("profitRatio"),
};

// Turns "minAmount" into "minAmountField". The market does not go through here: its key differs by
// exchange, so it has the fixed name kMarketField.
QString fieldName(const QString &key)
{
    return key + QStringLiteral("Field");
}

// The exchange changes only the market's label and key; the other fields are the same for both.
// The default market serves as the initial text and as the hint.
QList<FormField> dcaFields(bool okx, const QString &defaultMarket)
{
    using Texts = PerExchange<QString>;
    // The key is the one config() reads back on the same exchange, while the name is shared, so
    // the layout and setInstType() find the box without asking which exchange it is.
    const FormField market{
        .label = okx ? QStringLiteral("交易对 / 产品ID") : QStringLiteral("交易对"),
        .name = kMarketField,
        .key = okx ? QStringLiteral("instId") : QStringLiteral("symbol"),
        .kind = FormField::Kind::text,
        .initial = Texts::both(defaultMarket),
        .hint = Texts::both(defaultMarket),
        .textForm = PerExchange<FormField::TextForm>::both(FormField::TextForm::trimmed),
    };
    // Labels and hints may hold Chinese text and are read as UTF-8; keys and initial values are
    // plain ASCII, for which Latin-1 is enough.
    const auto number = [](const char *label, const char *key, const char *initial,
                           const char *hint = "") {
        return FormField{.label = QString::fromUtf8(label),
                         .name = fieldName(QString::fromLatin1(key)),
                         .key = QString::fromLatin1(key),
                         .initial = Texts::both(QString::fromLatin1(initial)),
                         .hint = Texts::both(QString::fromUtf8(hint))};
    };
    // config() converts nothing itself, so the step between the percent on screen and the number
    // sent rests on the scale given here. The fee takes 4 decimals, the other percents 2.
    const auto percent = [](const char *label, const char *key, const char *initial, int decimals) {
        return FormField{.label = QString::fromUtf8(label),
                         .name = fieldName(QString::fromLatin1(key)),
                         .key = QString::fromLatin1(key),
                         .initial = Texts::both(QString::fromLatin1(initial)),
                         .scale = 100,
                         .decimals = decimals};
    };
    // Built apart from the list because it needs more than number() sets. It is the one field made
    // required here, which is why the frame's missing text can name it outright.
    FormField maxBuyPrice = number("最大买入价", "maxBuyPrice", "200000", "超过此价格不买入");
    maxBuyPrice.required = PerExchange<bool>::both(true);
    // A price of blanks would go out as 0: it is no price.
    maxBuyPrice.blanksAreEmpty = true;
    // The constructor fetches each box by name, so the place on screen is decided there and not by
    // this order.
    return {
        market,
        number("最小金额 / 周期", "minAmount", "10", "USDT"),
        number("最大金额 / 周期", "maxAmount", "50", "USDT"),
        percent("最大跌幅 (%)", "maxDip", "5", 2),
        number("最小下单金额", "minOrderAmount", "6", "USDT"),
        maxBuyPrice,
        number("最小卖量 / 周期", "minSellQty", "0.0001"),
        number("最大卖量 / 周期", "maxSellQty", "0.001"),
        percent("最大涨幅 (%)", "maxRise", "5", 2),
        number("最小卖出价", "minSellPrice", "50000"),
        percent("手续费 (%)", "feeRatio", "0.02", 4),
        percent("止盈比例 (%)", "profitRatio", "0.2", 2),
    };
}

// Off OKX the product type is ignored. On OKX everything but "SPOT" gets the swap market.
QString marketDefault(bool okx, const QString &instType)
{
    if (!okx)
        return QStringLiteral("BTCUSDT");
    return instType == kSpot ? QStringLiteral("BTC-USDT") : QStringLiteral("BTC-USDT-SWAP");
}

} // namespace

// The base is initialised before the members, so its arguments can still read `key`; it is moved
// into m_key afterwards. From then on only m_key holds the value, and m_isOkx reads it there,
// which needs m_key declared before m_isOkx. Whether a strategy is given decides the strategy key
// passed on: without one the frame gets none and the form creates.
DcaCreatePage::DcaCreatePage(ApiKey key, std::optional<DCAStrategy> strategy, QWidget *parent)
    : FormFrame(
          Setup{.exchange = exchangeOf(key),
                .strategyKey = strategy ? std::optional(strategy->key) : std::nullopt,
                .fields = dcaFields(exchangeOf(key) == Exchange::okx,
                                    marketDefault(exchangeOf(key) == Exchange::okx, kSwap)),
                .missingText = PerExchange<QString>::both(QStringLiteral("最大买入价不能为空")),
                .create = {.title = QStringLiteral("新建定投策略"),
                           .button = QStringLiteral("创建定投策略"),
                           .busyButton = QStringLiteral("创建中..."),
                           .doneText = QStringLiteral("定投策略已创建"),
                           .failText = QStringLiteral("创建策略失败")},
                .edit = {.title = QStringLiteral("编辑定投策略"),
                         .button = QStringLiteral("保存修改"),
                         .busyButton = QStringLiteral("保存中..."),
                         .doneText = QStringLiteral("定投策略已更新"),
                         .failText = QStringLiteral("更新策略失败")},
                .createCall = &BotApi::createDCA,
                .updateCall = &BotApi::updateDCA},
          parent)
    , m_key(std::move(key))
    , m_isOkx(exchangeOf(m_key) == Exchange::okx)
    , m_instType(kSwap)
    , m_period(kDaily)
{
    setObjectName(QStringLiteral("dcaForm"));
    if (strategy) {
        const DCAConfig &stored = strategy->config;
        // Settled before the pickers are built, since they take their first selection from
        // m_instType and m_period.
        m_instType = normalizeInstType(stored.instType, stored.instId);
        // An empty stored period becomes daily here, and daily is then what a save sends.
        m_period = stored.period.isEmpty() ? kDaily : stored.period;
        QJsonObject shown = stored.toJson().toObject();
        // The market goes in under the key its field has on this exchange, replacing whatever
        // toJson() put there.
        shown.insert(m_isOkx ? QStringLiteral("instId") : QStringLiteral("symbol"),
                     stored.marketId());
        prefill(shown);
    }
    // The type picker reads m_instType and the market's text, so the stored values must be in
    // place by now. On the other branch m_instTypeBox and m_example stay null, so setInstType()
    // must not be called there.
    if (m_isOkx) {
        addInstType();
    } else {
        auto *note = new TextLabel(QStringLiteral("Binance 当前仅支持 SWAP 合约"));
        note->setObjectName(QStringLiteral("swapOnlyNote"));
        note->setFont(AppTheme::dark().font(TextRole::small));
        setLabelColor(note, AppTheme::dark().colors.dimText);
        column()->addWidget(note);
        column()->addSpacing(14);
    }
    column()->addWidget(fieldBox(kMarketField));
    addPeriod();
    addSection(QStringLiteral("买入设置"));
    column()->addLayout(fieldPairs(
        {fieldName(QStringLiteral("minAmount")), fieldName(QStringLiteral("maxAmount")),
         fieldName(QStringLiteral("maxDip")), fieldName(QStringLiteral("minOrderAmount"))}));
    column()->addSpacing(10);
    column()->addWidget(fieldBox(fieldName(QStringLiteral("maxBuyPrice"))));
    addSection(QStringLiteral("卖出设置"));
    column()->addLayout(fieldPairs(
        {fieldName(QStringLiteral("minSellQty")), fieldName(QStringLiteral("maxSellQty")),
         fieldName(QStringLiteral("maxRise")), fieldName(QStringLiteral("minSellPrice"))}));
    addSection(QStringLiteral("通用设置"));
    column()->addLayout(fieldPairs(
        {fieldName(QStringLiteral("feeRatio")), fieldName(QStringLiteral("profitRatio"))}));
    addSubmitButton();
}

DcaCreatePage::~DcaCreatePage() = default;

// An exact type wins over the id: "SPOT" stays "SPOT" even with an id ending in "-SWAP". The id
// counts only otherwise, so an empty type with "BTC-USDT-SWAP" gives "SWAP".
QString DcaCreatePage::normalizeInstType(const QString &instType, const QString &instId)
{
    if (instType == kSpot || instType == kSwap)
        return instType;
    return instId.endsWith(QStringLiteral("-SWAP")) ? kSwap : kSpot;
}

// Answers for the type held at the moment of the call; setInstType() uses this to get the old and
// the new default from the same method.
QString DcaCreatePage::defaultMarketId() const
{
    return marketDefault(m_isOkx, m_instType);
}

void DcaCreatePage::addInstType()
{
    const AppTheme &theme = AppTheme::dark();
    auto *label = new TextLabel(QStringLiteral("产品类型"));
    label->setFont(theme.font(TextRole::label, QFont::Medium));
    setLabelColor(label, theme.textField.label);
    column()->addWidget(label);
    column()->addSpacing(6);
    m_instTypeBox = new DropDown;
    m_instTypeBox->setObjectName(QStringLiteral("instTypeField"));
    m_instTypeBox->setFont(theme.font(TextRole::body));
    m_instTypeBox->addItems({kSwap, kSpot});
    // The text is found in the list because m_instType starts as "SWAP" and is otherwise set from
    // normalizeInstType() or from an entry of this box.
    m_instTypeBox->setCurrentIndex(m_instTypeBox->findText(m_instType));
    // activated comes only from a choice by the user, so setting the index above does not trigger
    // it.
    connect(m_instTypeBox, &QComboBox::activated, this,
            [this](int index) { setInstType(m_instTypeBox->itemText(index)); });
    column()->addWidget(m_instTypeBox);
    column()->addSpacing(6);
    m_example = new TextLabel;
    m_example->setObjectName(QStringLiteral("instTypeExample"));
    m_example->setFont(theme.font(TextRole::small));
    setLabelColor(m_example, theme.colors.dimText);
    column()->addWidget(m_example);
    column()->addSpacing(14);
    // Run once by hand, after m_example exists, to fill the example and the placeholder. The frame
    // was given the swap default as hint, which would be the wrong one for a stored "SPOT"
    // strategy.
    setInstType(m_instType);
}

void DcaCreatePage::setInstType(const QString &type)
{
    // A market the user typed stays; one still at the old type's default follows the type. An
    // edited strategy's empty market stays empty: a default put there would move the strategy
    // to a market it never had.
    const QString oldDefault = defaultMarketId();
    // The old default has to be read before this line; afterwards defaultMarketId() already
    // answers for the new type.
    m_instType = type;
    QLineEdit *market = input(kMarketField);
    const QString typed = market->text().trimmed();
    // Going from "SWAP" to "SPOT", an untouched "BTC-USDT-SWAP" becomes "BTC-USDT", while a typed
    // "ETH-USDT-SWAP" is left as it is.
    if ((typed.isEmpty() && !isEdit()) || (!typed.isEmpty() && typed == oldDefault))
        market->setText(defaultMarketId());
    market->setPlaceholderText(defaultMarketId());
    m_example->setText(type == kSpot ? QStringLiteral("SPOT 示例: BTC-USDT")
                                     : QStringLiteral("SWAP 示例: BTC-USDT-SWAP"));
}

void DcaCreatePage::addPeriod()
{
    const AppTheme &theme = AppTheme::dark();
    column()->addSpacing(14);
    auto *label = new TextLabel(QStringLiteral("周期"));
    label->setFont(theme.font(TextRole::label, QFont::Medium));
    setLabelColor(label, theme.textField.label);
    column()->addWidget(label);
    column()->addSpacing(6);
    m_periodBox = new DropDown;
    m_periodBox->setObjectName(QStringLiteral("periodField"));
    m_periodBox->setFont(theme.font(TextRole::body));
    m_periodBox->addItem(QStringLiteral("每日"), kDaily);
    m_periodBox->addItem(QStringLiteral("每周"), kWeekly);
    // A stored period of neither kind shows the first entry and is sent back unchanged until
    // the user picks one.
    const int index = m_periodBox->findData(m_period);
    m_periodBox->setCurrentIndex(index < 0 ? 0 : index);
    // Fires even when the user picks the entry already shown. With a stored "3d" the box shows
    // daily while m_period stays "3d"; picking daily then makes it "1d".
    connect(m_periodBox, &QComboBox::activated, this,
            [this](int index) { m_period = m_periodBox->itemData(index).toString(); });
    column()->addWidget(m_periodBox);
}

// Appends to the end of the column, so the order of the calls in the constructor is the order on
// screen.
void DcaCreatePage::addSection(const QString &title)
{
    const AppTheme &theme = AppTheme::dark();
    column()->addSpacing(20);
    auto *row = new QHBoxLayout;
    row->setSpacing(8);
    auto *bar = new QWidget;
    bar->setFixedSize(3, 14);
    bar->setStyleSheet(fillSheet(theme.colors.accent, 1));
    row->addWidget(bar, 0, Qt::AlignVCenter);
    auto *heading = new TextLabel(title);
    heading->setFont(theme.font(TextRole::body, QFont::DemiBold));
    setLabelColor(heading, theme.colors.text);
    row->addWidget(heading, 1);
    column()->addLayout(row);
    column()->addSpacing(10);
}

// Puts the market first, then the product type on OKX only, the period, and the numbers in the
// order of kNumberKeys. A new number field needs its key in that list as well as in dcaFields(),
// or it is shown but never sent.
JsonBody DcaCreatePage::config() const
{
    const QJsonObject typed = values();
    JsonBody body;
    if (m_isOkx) {
        body.insert(QStringLiteral("instId"), typed.value(QLatin1String("instId")))
            .insert(QStringLiteral("instType"), m_instType);
    } else {
        body.insert(QStringLiteral("symbol"), typed.value(QLatin1String("symbol")));
    }
    body.insert(QStringLiteral("period"), m_period);
    for (const QString &key : kNumberKeys)
        body.insertReal(key, typed.value(key).toDouble());
    return body;
}
