#include "app/dca/dca_card.h"

#include "core/utils/fmt.h"
#include "app/grid/card_toggle.h"
#include "app/theme/app_theme.h"
#include "app/theme/style_sheets.h"
#include "app/widgets/elided_label.h"
#include "app/widgets/stat_row.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <cmath>
#include <utility>

namespace {

constexpr int kPadding = 14;
constexpr int kToggleSize = 36;

QLabel *plainLabel(const QFont &font, const QColor &colour, const QString &name)
{
    auto *label = new QLabel;
    label->setObjectName(name);
    label->setFont(font);
    label->setTextFormat(Qt::PlainText);
    setLabelColor(label, colour);
    return label;
}

QColor signColour(double value)
{
    const ColorRoles &c = AppTheme::dark().colors;
    return value >= 0 ? c.profit : c.loss;
}

QString dollars(double value)
{
    return QStringLiteral("$") + fmt(value, 2);
}

// "$" and the price at the strategy's precision, or "--" for a price that is not above 0.
QString priceText(double price, std::optional<int> precision)
{
    return price > 0 ? QStringLiteral("$") + fmtPrice(price, precision) : QStringLiteral("--");
}

} // namespace

QColor dcaNetBuyColour(double netBuy)
{
    const ColorRoles &c = AppTheme::dark().colors;
    if (std::isnan(netBuy) || netBuy == 0)
        return c.text;
    return netBuy > 0 ? c.accent : c.profit;
}

DcaCard::DcaCard(const DCAStrategy &strategy, const QList<StrategyCardTag> &tags, QWidget *parent)
    : TapCard(parent)
    , m_chips(new CardChips)
    , m_title(new ElidedLabel)
    , m_badge(new QLabel)
    , m_toggle(new CardToggle)
{
    const AppTheme &theme = AppTheme::dark();
    const ColorRoles &c = theme.colors;
    setObjectName(QStringLiteral("dcaCard"));

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(kMarginX + kPadding, kMarginY + kPadding, kMarginX + kPadding,
                               kMarginY + 10);
    column->setSpacing(0);
    column->addWidget(m_chips);
    column->addSpacing(8);

    auto *titleRow = new QHBoxLayout;
    titleRow->setSpacing(12);
    auto *titleColumn = new QVBoxLayout;
    titleColumn->setSpacing(4);
    auto *titleLine = new QHBoxLayout;
    titleLine->setSpacing(8);
    m_title->setObjectName(QStringLiteral("cardTitle"));
    m_title->setFont(theme.font(TextRole::emphasis, QFont::DemiBold));
    m_title->setColor(c.text);
    // The badge follows the market; a long market gives way (elided), the badge never does.
    titleLine->addWidget(m_title, 0);
    m_badge->setObjectName(QStringLiteral("statusBadge"));
    m_badge->setTextFormat(Qt::PlainText);
    m_badge->setFont(theme.font(TextRole::caption, QFont::DemiBold));
    m_badge->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    titleLine->addWidget(m_badge, 0);
    titleLine->addStretch(1);
    titleColumn->addLayout(titleLine);
    auto *hint = plainLabel(theme.font(TextRole::caption), c.dimText, QStringLiteral("cardHint"));
    hint->setText(QStringLiteral("点击查看详情"));
    titleColumn->addWidget(hint);
    titleRow->addLayout(titleColumn, 1);
    m_toggle->setFixedSize(kToggleSize, kToggleSize);
    titleRow->addWidget(m_toggle, 0, Qt::AlignTop);
    column->addLayout(titleRow);
    connect(m_toggle, &QAbstractButton::clicked, this, [this]() {
        if (m_onToggle)
            m_onToggle();
    });

    const auto figureRow = [this, column](const QString &left, const QString &leftName,
                                          QLabel *&leftValue, const QString &right,
                                          const QString &rightName, QLabel *&rightValue) {
        column->addSpacing(8);
        auto *row = new QHBoxLayout;
        row->setSpacing(8);
        leftValue = figureCell(row, left, leftName);
        rightValue = figureCell(row, right, rightName);
        column->addLayout(row);
    };
    figureRow(QStringLiteral("现价"), QStringLiteral("priceValue"), m_price, QStringLiteral("周期"),
              QStringLiteral("periodValue"), m_period);
    figureRow(QStringLiteral("买基准"), QStringLiteral("buyBaseValue"), m_buyBase,
              QStringLiteral("卖基准"), QStringLiteral("sellBaseValue"), m_sellBase);
    figureRow(QStringLiteral("累计买入"), QStringLiteral("boughtValue"), m_bought,
              QStringLiteral("累计卖出"), QStringLiteral("soldValue"), m_sold);
    figureRow(QStringLiteral("净买入"), QStringLiteral("netBuyValue"), m_netBuy,
              QStringLiteral("今日净买入"), QStringLiteral("todayNetBuyValue"), m_todayNetBuy);

    column->addSpacing(10);
    auto *rule = new QWidget;
    rule->setObjectName(QStringLiteral("footerRule"));
    rule->setFixedHeight(1);
    rule->setStyleSheet(fillSheet(c.hairline));
    column->addWidget(rule);
    column->addSpacing(6);

    auto *footer = new QHBoxLayout;
    footer->setSpacing(4);
    const QFont footFont = theme.figureFont(TextRole::small);
    auto *profitLabel = plainLabel(footFont, c.mutedText, QString());
    profitLabel->setText(QStringLiteral("收益 "));
    footer->addWidget(profitLabel);
    m_profit = plainLabel(footFont, c.profit, QStringLiteral("profitValue"));
    footer->addWidget(m_profit);
    footer->addStretch(1);
    auto *lossLabel = plainLabel(footFont, c.mutedText, QString());
    lossLabel->setText(QStringLiteral("持仓盈亏 "));
    footer->addWidget(lossLabel);
    m_positionLoss = plainLabel(footFont, c.profit, QStringLiteral("positionLossValue"));
    footer->addWidget(m_positionLoss);
    column->addLayout(footer);

    setStrategy(strategy, tags);
}

QLabel *DcaCard::figureCell(QBoxLayout *row, const QString &label, const QString &name)
{
    const AppTheme &theme = AppTheme::dark();
    auto *cell = new QWidget;
    auto *column = new QVBoxLayout(cell);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    auto *caption = plainLabel(theme.font(TextRole::caption), theme.colors.dimText, QString());
    caption->setText(label);
    column->addWidget(caption);
    QLabel *value =
        plainLabel(theme.figureFont(TextRole::body, QFont::DemiBold), theme.colors.text, name);
    column->addWidget(value);
    row->addWidget(cell, 1);
    return value;
}

void DcaCard::setActions(Action onTap, Action onToggle)
{
    setTapAction(std::move(onTap));
    m_onToggle = std::move(onToggle);
}

void DcaCard::setStrategy(const DCAStrategy &strategy, const QList<StrategyCardTag> &tags)
{
    m_strategy = strategy;
    if (tags != m_tags) {
        m_tags = tags;
        m_chips->setTags(tags);
    }
    m_title->setText(strategy.displayId());
    setBadge(isRunning());
    m_toggle->setRunning(isRunning());

    const double price = strategy.currentAsk > 0 ? strategy.currentAsk : strategy.currentBid;
    m_price->setText(priceText(price, strategy.pricePrecision));
    m_period->setText(strategy.config.period);
    m_buyBase->setText(priceText(strategy.cycleState.buyBasePrice, strategy.pricePrecision));
    m_sellBase->setText(priceText(strategy.cycleState.sellBasePrice, strategy.pricePrecision));

    const ProfitReport &report = strategy.profitReport;
    m_bought->setText(dollars(report.buyMoney));
    m_sold->setText(dollars(report.sellMoney));
    const double netBuy = report.buyMoney - report.sellMoney;
    m_netBuy->setText(dollars(netBuy));
    setLabelColor(m_netBuy, dcaNetBuyColour(netBuy));
    const double todayNetBuy = report.todayBuyMoney - report.todaySellMoney;
    m_todayNetBuy->setText(dollars(todayNetBuy));
    setLabelColor(m_todayNetBuy, dcaNetBuyColour(todayNetBuy));

    m_profit->setText(dollars(report.profit));
    setLabelColor(m_profit, signColour(report.profit));
    m_positionLoss->setText(dollars(report.positionLoss));
    setLabelColor(m_positionLoss, signColour(report.positionLoss));
}

void DcaCard::setBadge(bool running)
{
    if (m_badgeRunning == running)
        return;
    m_badgeRunning = running;
    const ColorRoles &c = AppTheme::dark().colors;
    m_badge->setText(running ? QStringLiteral("运行中") : QStringLiteral("已暂停"));
    m_badge->setProperty("running", running);
    m_badge->setStyleSheet(tagSheet(running ? c.profit : c.loss));
}

DcaCardSizer::DcaCardSizer() = default;

DcaCardSizer::~DcaCardSizer() = default;

int DcaCardSizer::height(const DCAStrategy &strategy, const QList<StrategyCardTag> &tags, int width)
{
    constexpr qsizetype kKept = 64;
    QString measure = QString::number(width);
    for (const StrategyCardTag &tag : tags)
        measure += QChar(u'\x1f') + tag.text;
    if (const auto known = m_heights.constFind(measure); known != m_heights.constEnd())
        return *known;
    if (m_heights.size() >= kKept)
        m_heights.clear();
    if (!m_probe)
        m_probe = std::make_unique<DcaCard>(strategy, tags);
    else
        m_probe->setStrategy(strategy, tags);
    const int height = m_probe->heightForWidth(width);
    m_heights.insert(measure, height);
    return height;
}
