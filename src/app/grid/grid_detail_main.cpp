/*
 * Builds the main view of one grid strategy as a scrolling column of cards and fills it from a
 * strategy record. The constructor lays out the cards once; setStrategy then turns a record and a
 * price into one set of figures and writes them into the existing widgets, so an update rebuilds
 * nothing. Rows inside the stat cards are addressed by the name they were added under, which ties
 * the two functions together. Taps on the pending and history entries leave the view as signals.
 */
#include "app/grid/grid_detail_main.h"

#include "core/presentation/grid_figures.h"
#include "app/strategy/detail_parts.h"
#include "app/strategy/figure_view.h"
#include "app/theme/app_theme.h"
#include "app/widgets/summary_bar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

// An empty instId is returned as it is, with no fallback to the display id.
QString gridMarketOf(const Strategy &strategy, Exchange exchange)
{
    return exchange == Exchange::okx ? strategy.config.instId : strategy.displayId();
}

// Widgets are created here without a parent; adding them to a layout under this view gives them
// one, and with it an owner.
GridDetailMain::GridDetailMain(const ExchangeProfile &profile, QWidget *parent)
    : QWidget(parent)
    , m_exchange(profile.exchange)
    , m_controls(new DetailControls(profile.accent(), profile.onAccent()))
    , m_profit(profile.accent())
    , m_orders(profile.accent(), [this]() { Q_EMIT pendingClicked(); })
    , m_position(new StatCard(QStringLiteral("当前持仓")))
    , m_params(new StatCard(QStringLiteral("策略参数")))
{
    const AppTheme &theme = AppTheme::dark();
    const ColorRoles &c = theme.colors;
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    // Set by detailScrollColumn through the pointer, so nothing can be added to the column before
    // that call.
    QVBoxLayout *column = nullptr;
    outer->addWidget(detailScrollColumn(QStringLiteral("detailMain"), &column));

    column->addWidget(m_controls);
    column->addWidget(m_profit.buy);
    column->addWidget(m_profit.sell);
    column->addWidget(m_profit.earnings);

    // The first text is the row's name, not something the user reads: setStrategy passes the same
    // string to showFigure, so rename both together.
    m_position->addRow(QStringLiteral("pendingBuyAmount"), QStringLiteral("做多仓位（买入待卖）"));
    m_position->addRow(QStringLiteral("pendingSellAmount"), QStringLiteral("做空仓位（卖出待买）"));
    auto *exposure = new QWidget;
    exposure->setObjectName(QStringLiteral("netExposure"));
    auto *exposureLine = new QHBoxLayout(exposure);
    exposureLine->setContentsMargins(0, 8, 0, 8);
    // The caption stays level with the first of the two lines on the right, the net amount,
    // instead of centring between them.
    exposureLine->addWidget(detailLabel(QStringLiteral("净敞口"),
                                        theme.font(TextRole::body, QFont::DemiBold), c.mutedText),
                            0, Qt::AlignTop);
    exposureLine->addStretch(1);
    auto *exposureValues = new QVBoxLayout;
    exposureValues->setSpacing(2);
    m_net = detailLabel({}, theme.figureFont(TextRole::body, QFont::DemiBold), c.text,
                        QStringLiteral("netValue"));
    m_net->setAlignment(Qt::AlignRight);
    m_netMoney =
        detailLabel({}, theme.font(TextRole::small), c.dimText, QStringLiteral("netMoney"));
    m_netMoney->setAlignment(Qt::AlignRight);
    exposureValues->addWidget(m_net);
    exposureValues->addWidget(m_netMoney);
    exposureLine->addLayout(exposureValues);
    m_position->addWidget(hairlineRule());
    m_position->addWidget(exposure);
    column->addWidget(m_position);

    column->addWidget(m_orders.counts);
    column->addWidget(m_orders.pendingEntry);

    // Binance names the market among the parameters, OKX only in the title.
    if (m_exchange == Exchange::binance)
        m_params->addRow(QStringLiteral("paramSymbol"), QStringLiteral("交易对"));
    m_params->addRow(QStringLiteral("paramBasePrice"), QStringLiteral("基准价"));
    m_params->addRow(QStringLiteral("paramStepRatio"), QStringLiteral("网格步长"));
    m_params->addRow(QStringLiteral("paramProfitRatio"), QStringLiteral("止盈比例"));
    m_params->addRow(QStringLiteral("paramStepAmount"), QStringLiteral("单格数量"));
    m_params->addRow(QStringLiteral("paramOrderNum"), QStringLiteral("单边挂单数"));
    m_params->addRow(QStringLiteral("paramRange"), QStringLiteral("价格区间"));
    m_params->setObjectName(QStringLiteral("paramCard"));
    column->addWidget(m_params);

    auto *history = new EntryCard(IconGlyph::History, QStringLiteral("成交历史"), profile.accent(),
                                  [this]() { Q_EMIT historyClicked(); });
    history->setObjectName(QStringLiteral("historyEntry"));
    column->addWidget(history);
    // Takes the spare height when the cards are shorter than the view, so they keep to the top.
    column->addStretch(1);
}

// The figures are computed once, before the first widget is touched, so every card shows the same
// record at the same price. `running` comes from the caller and is not read from the record here.
void GridDetailMain::setStrategy(const Strategy &s, double price, bool running)
{
    const GridDetailFigures f = GridDetailFigures::of(s, price);
    m_controls->setPrice(f.price);
    m_controls->setRunning(running);

    m_profit.show(f.profit);
    showFigure(m_position, QStringLiteral("pendingBuyAmount"), f.pendingBuyAmount);
    showFigure(m_position, QStringLiteral("pendingSellAmount"), f.pendingSellAmount);
    showFigure(m_net, f.net);
    showFigure(m_netMoney, f.netMoney);

    m_orders.show(f.orders);

    showFigure(m_params, QStringLiteral("paramSymbol"), f.symbol);
    showFigure(m_params, QStringLiteral("paramBasePrice"), f.basePrice);
    showFigure(m_params, QStringLiteral("paramStepRatio"), f.stepRatio);
    showFigure(m_params, QStringLiteral("paramProfitRatio"), f.profitRatio);
    showFigure(m_params, QStringLiteral("paramStepAmount"), f.stepAmount);
    showFigure(m_params, QStringLiteral("paramOrderNum"), f.orderNum);
    showFigure(m_params, QStringLiteral("paramRange"), f.range);
}
