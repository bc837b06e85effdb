#include "app/grid/grid_form.h"

#include "core/providers/key_provider.h"
#include "core/utils/api_feedback.h"
#include "core/utils/number_text.h"
#include "app/theme/app_theme.h"
#include "app/utils/app_scope.h"
#include "app/utils/notices.h"
#include "app/widgets/decimal_validator.h"
#include "app/widgets/drop_down.h"
#include "app/widgets/header_bar.h"
#include "app/widgets/stat_row.h"
#include "app/widgets/text_label.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <limits>

namespace {

const QString kSwap = QStringLiteral("SWAP");
const QString kSpot = QStringLiteral("SPOT");

// Prices and amounts: the shortest text that reads back as the same number; empty when not set.
QString amountText(double value)
{
    return value > 0 ? shortestDecimal(value) : QString();
}

double decimalOf(const QLineEdit *input)
{
    return parseReal(input->text()).value_or(0);
}

QLabel *fieldLabel(const QString &text)
{
    const AppTheme &theme = AppTheme::dark();
    auto *label = new TextLabel(text);
    label->setFont(theme.textFont(13, QFont::Medium));
    setLabelColor(label, theme.colors.mutedText);
    return label;
}

} // namespace

GridForm::GridForm(GridExchange exchange, std::optional<Strategy> strategy, QWidget *parent)
    : Screen(parent)
    , m_exchange(exchange)
    , m_strategy(std::move(strategy))
    , m_service(exchange)
{
    const AppTheme &theme = AppTheme::dark();
    setObjectName(QStringLiteral("gridForm"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto *header = new HeaderBar;
    header->showBackButton();
    header->setTitle(isEdit() ? QStringLiteral("编辑策略") : QStringLiteral("新建策略"));
    connect(header, &HeaderBar::backRequested, this, [this]() { back(); });
    outer->addWidget(header);

    auto *scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("gridFormScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setStyleSheet(theme.scrollAreaSheet());
    outer->addWidget(scroll, 1);
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("gridFormContent"));
    content->setStyleSheet(theme.textFieldSheet() + theme.primaryButtonSheet());
    scroll->setWidget(content);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(0);

    const StrategyConfig cfg = m_strategy ? m_strategy->config : StrategyConfig{};
    const QString defaultInst =
        isOkx() ? QStringLiteral("BTC-USDT-SWAP") : QStringLiteral("BTCUSDT");
    QString inst = defaultInst;
    if (m_strategy)
        inst = isOkx() ? cfg.instId : m_strategy->displayId();
    column->addWidget(field(QStringLiteral("交易对"), inst, QStringLiteral("instField"), &m_inst,
                            defaultInst, false));

    if (isOkx()) {
        column->addSpacing(14);
        column->addWidget(fieldLabel(QStringLiteral("类型")));
        column->addSpacing(6);
        m_instTypeBox = new DropDown;
        m_instTypeBox->setObjectName(QStringLiteral("instTypeField"));
        m_instTypeBox->setFont(theme.textFont(14));
        m_instTypeBox->addItems({kSwap, kSpot});
        connect(m_instTypeBox, &QComboBox::activated, this, [this](int index) {
            setInstType(normalizeInstType(m_instTypeBox->itemText(index)));
        });
        column->addWidget(m_instTypeBox);
        m_instType = m_strategy ? normalizeInstType(cfg.instType) : kSwap;
        // Only while creating does the type follow what the market name says.
        connect(m_inst, &QLineEdit::textChanged, this, [this]() { onInstIdChanged(); });
        if (!m_strategy)
            onInstIdChanged();
    }

    column->addSpacing(14);
    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(10);
    const bool edit = isEdit();
    auto percent = [edit](double ratio, int decimals, const QString &fallback) {
        return edit ? fixedDecimal(ratio * 100, decimals) : fallback;
    };
    grid->addWidget(field(QStringLiteral("基准价"), edit ? amountText(cfg.basePrice) : QString(),
                          QStringLiteral("basePriceField"), &m_basePrice),
                    0, 0);
    grid->addWidget(field(QStringLiteral("网格步长 (%)"),
                          percent(cfg.stepRatio, 2, QStringLiteral("0.2")),
                          QStringLiteral("stepRatioField"), &m_stepRatio),
                    0, 1);
    grid->addWidget(field(QStringLiteral("止盈比例 (%)"),
                          percent(cfg.profitRatio, 2, QStringLiteral("0.2")),
                          QStringLiteral("profitRatioField"), &m_profitRatio),
                    1, 0);
    const QString defaultAmount = isOkx() ? QStringLiteral("0.0002") : QStringLiteral("0.001");
    grid->addWidget(field(QStringLiteral("单格数量"),
                          edit ? amountText(cfg.stepAmount) : defaultAmount,
                          QStringLiteral("stepAmountField"), &m_stepAmount),
                    1, 1);
    grid->addWidget(field(QStringLiteral("最低价"), edit ? amountText(cfg.minPrice) : QString(),
                          QStringLiteral("minPriceField"), &m_minPrice),
                    2, 0);
    grid->addWidget(field(QStringLiteral("最高价"), edit ? amountText(cfg.maxPrice) : QString(),
                          QStringLiteral("maxPriceField"), &m_maxPrice),
                    2, 1);
    grid->addWidget(field(QStringLiteral("单边挂单数"),
                          edit ? QString::number(cfg.orderNum) : QStringLiteral("2"),
                          QStringLiteral("orderNumField"), &m_orderNum),
                    3, 0);
    grid->addWidget(field(QStringLiteral("手续费 (%)"),
                          percent(cfg.feeRatio, 4, QStringLiteral("0.02")),
                          QStringLiteral("feeRatioField"), &m_feeRatio),
                    3, 1);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);
    column->addLayout(grid);

    column->addSpacing(24);
    m_submit = new QPushButton;
    m_submit->setObjectName(QStringLiteral("submitButton"));
    m_submit->setCursor(Qt::PointingHandCursor);
    m_submit->setFont(theme.textFont(theme.primaryButton.fontPx, QFont::DemiBold));
    connect(m_submit, &QPushButton::clicked, this, [this]() { submit(); });
    column->addWidget(m_submit);
    column->addStretch(1);
    redraw();
}

GridForm::~GridForm() = default;

QWidget *GridForm::field(const QString &label, const QString &text, const QString &name,
                         QLineEdit **input, const QString &hint, bool isNum)
{
    auto *box = new QWidget;
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    column->addWidget(fieldLabel(label));
    *input = new QLineEdit(text);
    (*input)->setObjectName(name);
    (*input)->setPlaceholderText(hint);
    (*input)->setFont(AppTheme::dark().textFont(14));
    // Unsigned decimals only, as a numeric keypad would type them. A text that still does not
    // read as a number (a lone point, one set by the program) is sent as 0.
    if (isNum) {
        (*input)->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
        (*input)->setValidator(new DecimalValidator(*input));
    }
    column->addWidget(*input);
    return box;
}

QString GridForm::normalizeInstType(const QString &text)
{
    return text.trimmed().toUpper() == kSwap ? kSwap : kSpot;
}

void GridForm::onInstIdChanged()
{
    if (isEdit())
        return;
    setInstType(m_inst->text().trimmed().toUpper().endsWith(QStringLiteral("-SWAP")) ? kSwap
                                                                                     : kSpot);
}

void GridForm::setInstType(const QString &type)
{
    if (type == m_instType && m_instTypeBox->currentText() == type)
        return;
    m_instType = type;
    redraw();
}

void GridForm::redraw()
{
    if (m_instTypeBox && m_instTypeBox->currentText() != m_instType)
        m_instTypeBox->setCurrentIndex(m_instTypeBox->findText(m_instType));
    m_submit->setEnabled(!m_busy);
    if (m_busy)
        m_submit->setText(isEdit() ? QStringLiteral("保存中...") : QStringLiteral("创建中..."));
    else
        m_submit->setText(isEdit() ? QStringLiteral("保存修改") : QStringLiteral("创建策略"));
}

JsonBody GridForm::buildConfig() const
{
    // The form reads what was typed; which keys each exchange is sent is the config's own rule.
    StrategyConfig config;
    if (isOkx()) {
        config.instId = m_inst->text();
        config.instType = m_instType;
    } else {
        config.symbol = m_inst->text().trimmed().toUpper();
    }
    config.basePrice = decimalOf(m_basePrice);
    config.stepRatio = decimalOf(m_stepRatio) / 100;
    config.profitRatio = decimalOf(m_profitRatio) / 100;
    config.stepAmount = decimalOf(m_stepAmount);
    config.maxPrice = decimalOf(m_maxPrice);
    config.minPrice = decimalOf(m_minPrice);
    // A count that is not a whole number the record can hold is sent as the default, as the
    // record itself reads one.
    const std::optional<qint64> orderNum = parseInteger(m_orderNum->text());
    if (orderNum && *orderNum >= std::numeric_limits<int>::min() &&
        *orderNum <= std::numeric_limits<int>::max())
        config.orderNum = static_cast<int>(*orderNum);
    config.feeRatio = decimalOf(m_feeRatio) / 100;
    return config.toJson(isOkx() ? Exchange::okx : Exchange::binance);
}

QCoro::Task<> GridForm::submit()
{
    QPointer self(this);
    if (m_busy)
        co_return;
    // Prices are checked as typed: a blank counts as filled and is sent as 0.
    const bool pricesMissing = m_basePrice->text().isEmpty() || m_maxPrice->text().isEmpty() ||
                               m_minPrice->text().isEmpty();
    if (isOkx() && pricesMissing) {
        showErrorNotice(this, QStringLiteral("基准价、最高价、最低价不能为空"));
        co_return;
    }
    if (!isOkx() && (m_inst->text().trimmed().isEmpty() || pricesMissing)) {
        showErrorNotice(this, QStringLiteral("交易对、基准价、最高价、最低价不能为空"));
        co_return;
    }
    m_busy = true;
    redraw();
    const std::optional<ApiKey> key = activeGridKey(keyProvider(this), m_exchange);
    if (!key) {
        showErrorNotice(this, missingGridKeyText(m_exchange));
        m_busy = false;
        redraw();
        co_return;
    }
    const JsonBody config = buildConfig();
    const QString fallback =
        isEdit() ? QStringLiteral("更新策略失败") : QStringLiteral("创建策略失败");
    std::optional<QString> failure;
    QJsonObject reply;
    try {
        if (isEdit()) {
            reply = co_await m_service->updateStrategy(key->id, m_strategy->key, config);
        } else {
            JsonBody body;
            body.insert(QStringLiteral("config"), config);
            reply = co_await m_service->createStrategy(key->id, body);
        }
    } catch (...) {
        failure = exceptionMessage(std::current_exception(), fallback);
    }
    if (!self || completion().isDone())
        co_return;
    if (!failure && isApiSuccess(reply)) {
        finish(isEdit() ? QStringLiteral("策略已更新") : QStringLiteral("策略已创建"));
        co_return;
    }
    showErrorNotice(this, failure.value_or(apiErrorMessage(reply, fallback)));
    m_busy = false;
    redraw();
}
