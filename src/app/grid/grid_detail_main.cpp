/*
 * Builds the scrolling column of cards once, then rewrites its figures each time setStrategy is
 * called. The constructor creates the rows under fixed names, and setStrategy addresses them by
 * those same names, so a name has to change in both places. The view keeps no strategy of its own:
 * price and running state are decided by the caller. Clicks on the pending and history entries
 * leave as signals, and the owner decides what opens.
 */
#include "app/grid/grid_detail_main.h"

#include "core/utils/fmt.h"
#include "core/utils/number_text.h"
#include "app/strategy/detail_parts.h"
#include "app/theme/app_theme.h"
#include "app/widgets/summary_bar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

QString gridMarketOf(const Strategy &strategy, Exchange exchange)
{
    return exchange == Exchange::okx ? strategy.config.instId : strategy.displayId();
}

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
    // detailScrollColumn sets this pointer to the layout inside the scroll area. The cards below
    // are added to that layout, so the call has to come before them.
    QVBoxLayout *column = nullptr;
    outer->addWidget(detailScrollColumn(QStringLiteral("detailMain"), &column));

    column->addWidget(m_controls);
    // m_profit is a group of cards and not a widget itself, so its cards enter the column one by
    // one. The same goes for m_orders further down.
    column->addWidget(m_profit.buy);
    column->addWidget(m_profit.sell);
    column->addWidget(m_profit.earnings);

    m_position->addRow(QStringLiteral("pendingBuyAmount"), QStringLiteral("做多仓位（买入待卖）"));
    m_position->addRow(QStringLiteral("pendingSellAmount"), QStringLiteral("做空仓位（卖出待买）"));
    // The net exposure has two values, a quantity above its worth in money, so it is a widget of
    // its own and not a named row of the card.
    auto *exposure = new QWidget;
    exposure->setObjectName(QStringLiteral("netExposure"));
    auto *exposureLine = new QHBoxLayout(exposure);
    exposureLine->setContentsMargins(0, 8, 0, 8);
    // Top alignment keeps the caption level with the quantity, the first of the two lines beside
    // it.
    exposureLine->addWidget(detailLabel(QStringLiteral("净敞口"),
                                        theme.font(TextRole::body, QFont::DemiBold), c.mutedText),
                            0, Qt::AlignTop);
    exposureLine->addStretch(1);
    auto *exposureValues = new QVBoxLayout;
    exposureValues->setSpacing(2);
    // Both value labels start empty and are kept as members, because setStrategy reaches them
    // directly and not by a row name.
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
    // These names are the keys under which setStrategy fills the rows. The order of the calls is
    // the order on the card.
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
    // The stretch takes the height left over, so the cards stay together at the top when the view
    // is taller than they are.
    column->addStretch(1);
}

// Works from its arguments alone, so calling it again with a newer strategy replaces the earlier
// figures, and no order between calls has to be kept.
void GridDetailMain::setStrategy(const Strategy &s, double price, bool running)
{
    const ColorRoles &c = AppTheme::dark().colors;
    const ProfitReport &p = s.profitReport;
    // Prices share the strategy's own precision through this helper. It holds a reference to `s`,
    // which is enough because it is used only within this call.
    const auto priceText = [&s](double value) {
        return QStringLiteral("$") + fmtPrice(value, s.pricePrecision);
    };

    // A price that is not above 0 means none is known yet, so a loading text stands in its place.
    m_controls->setPrice(price > 0 ? priceText(price) : QStringLiteral("加载中..."));
    m_controls->setRunning(running);

    m_profit.show(p, s.pricePrecision);
    m_position->set(QStringLiteral("pendingBuyAmount"), fmt(p.pendingBuyAmount, 4), c.profit);
    m_position->set(QStringLiteral("pendingSellAmount"), fmt(p.pendingSellAmount, 4), c.loss);

    // Bought 0.5 and sold 0.2 leave a net of 0.3 in the profit colour; the reverse gives -0.3 in
    // the loss colour. A net of exactly 0 takes the plain text colour.
    const double net = p.pendingBuyAmount - p.pendingSellAmount;
    m_net->setText(fmt(net, 4));
    setLabelColor(m_net, net > 0 ? c.profit : net < 0 ? c.loss : c.text);
    // The worth drops the sign: a net of 0.3 or of -0.3 at a price of 100 is 30 either way. While
    // the price is 0, so is the worth.
    m_netMoney->setText(moneyText(std::abs(net) * price));

    // The third number joins both sides: 2 live buy orders and 3 live sell orders are passed as 5.
    m_orders.show(s.doneBuyOrders.size(), s.doneSellOrders.size(),
                  s.buyLiveOrdIds.size() + s.sellLiveOrdIds.size());

    const StrategyConfig &cfg = s.config;
    m_params->set(QStringLiteral("paramSymbol"), s.displayId());
    m_params->set(QStringLiteral("paramBasePrice"), priceText(cfg.basePrice));
    m_params->set(QStringLiteral("paramStepRatio"), percentText(cfg.stepRatio));
    m_params->set(QStringLiteral("paramProfitRatio"), percentText(cfg.profitRatio));
    m_params->set(QStringLiteral("paramStepAmount"), shortestDecimal(cfg.stepAmount));
    m_params->set(QStringLiteral("paramOrderNum"), QString::number(cfg.orderNum));
    m_params->set(QStringLiteral("paramRange"),
                  priceText(cfg.minPrice) + QStringLiteral(" ~ ") + priceText(cfg.maxPrice));
}
