/*
 * Builds a scrolling column of cards with their rows fixed at construction, then fills it as often
 * as needed from a detail state. setState turns the state into display figures once and hands each
 * to its card under a row name. Those names are the only link between the rows added in the
 * constructor and the figures written later, so both lists must agree. Taps on the two entry cards
 * leave as signals, and the control buttons are reached through controls(); this view makes no
 * request itself.
 */
#include "app/dca/dca_detail_main.h"

#include "core/presentation/dca_figures.h"
#include "app/strategy/detail_parts.h"
#include "app/strategy/figure_view.h"
#include "app/theme/app_theme.h"
#include "app/widgets/summary_bar.h"

#include <QScrollArea>
#include <QVBoxLayout>

// The controls and cards are created here without a parent and get one when they are added to the
// column below, so a card left out of the column would have no owner. The callback for the pending
// entry only emits a signal on a tap, after construction.
DcaDetailMain::DcaDetailMain(bool isOkx, QWidget *parent)
    : QWidget(parent)
    , m_isOkx(isOkx)
    , m_controls(
          new DetailControls(AppTheme::dark().colors.accent, AppTheme::dark().colors.onAccent))
    , m_profit(AppTheme::dark().colors.accent)
    , m_netBuy(new StatCard(QStringLiteral("净买入统计")))
    , m_cycle(new StatCard(QStringLiteral("周期状态")))
    , m_orders(AppTheme::dark().colors.accent, [this]() { Q_EMIT pendingClicked(); })
    , m_params(new StatCard(QStringLiteral("策略参数")))
{
    const QColor accent = AppTheme::dark().colors.accent;
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    // Set by detailScrollColumn() through the pointer passed to it, so nothing can be added to the
    // column before that call.
    QVBoxLayout *column = nullptr;
    outer->addWidget(detailScrollColumn(QStringLiteral("detailMain"), &column));

    column->addWidget(m_controls);
    // The buy, sell and earnings cards belong to one object but stand apart: earnings follows the
    // net-buy card. One show() call in setState() fills them.
    column->addWidget(m_profit.buy);
    column->addWidget(m_profit.sell);

    // The first argument of each addRow() is the name setState() writes to; the second is the
    // label the user reads.
    m_netBuy->setObjectName(QStringLiteral("netBuyCard"));
    m_netBuy->addRow(QStringLiteral("netBuy"), QStringLiteral("净买入"));
    m_netBuy->addRow(QStringLiteral("todayNetBuy"), QStringLiteral("今日净买入"));
    m_netBuy->addRow(QStringLiteral("todayBuy"), QStringLiteral("今日买入"));
    m_netBuy->addRow(QStringLiteral("todaySell"), QStringLiteral("今日卖出"));
    column->addWidget(m_netBuy);
    column->addWidget(m_profit.earnings);

    m_cycle->setObjectName(QStringLiteral("cycleCard"));
    m_cycle->addRow(QStringLiteral("period"), QStringLiteral("周期"));
    m_cycle->addRow(QStringLiteral("buyBasePrice"), QStringLiteral("买基准"));
    m_cycle->addRow(QStringLiteral("sellBasePrice"), QStringLiteral("卖基准"));
    m_cycle->addRow(QStringLiteral("periodLow"), QStringLiteral("周期低点"));
    m_cycle->addRow(QStringLiteral("periodHigh"), QStringLiteral("周期高点"));
    // By their labels, the "acc" rows are this period's targets and the "cycled" rows what has
    // been done towards them, first for buys and then for sells.
    m_cycle->addRow(QStringLiteral("accBuyAmount"), QStringLiteral("本周期目标买入"));
    m_cycle->addRow(QStringLiteral("cycledBuyAmount"), QStringLiteral("本周期已买入"));
    m_cycle->addRow(QStringLiteral("accSellQty"), QStringLiteral("本周期目标卖出"));
    m_cycle->addRow(QStringLiteral("cycledSellQty"), QStringLiteral("本周期已卖出"));
    column->addWidget(m_cycle);

    // The counts and the pending entry also come from one object, so both are filled together by
    // m_orders.show().
    column->addWidget(m_orders.counts);
    column->addWidget(m_orders.pendingEntry);

    m_params->setObjectName(QStringLiteral("paramCard"));
    // The choice is made once, at construction: m_isOkx is const, so the set of rows does not
    // change for the life of the view.
    if (m_isOkx)
        m_params->addRow(QStringLiteral("paramInstType"), QStringLiteral("产品类型"));
    // One row name with two labels, so setState() can write the market without asking for the
    // exchange.
    m_params->addRow(QStringLiteral("paramMarket"),
                     m_isOkx ? QStringLiteral("产品 ID") : QStringLiteral("交易对"));
    m_params->addRow(QStringLiteral("paramMinAmount"), QStringLiteral("最小投入/周期"));
    m_params->addRow(QStringLiteral("paramMaxAmount"), QStringLiteral("最大投入/周期"));
    m_params->addRow(QStringLiteral("paramMinOrderAmount"), QStringLiteral("最小下单金额"));
    m_params->addRow(QStringLiteral("paramMaxBuyPrice"), QStringLiteral("最大买入价"));
    m_params->addRow(QStringLiteral("paramMinSellPrice"), QStringLiteral("最小卖出价"));
    m_params->addRow(QStringLiteral("paramMinSellQty"), QStringLiteral("最小卖出量"));
    m_params->addRow(QStringLiteral("paramMaxSellQty"), QStringLiteral("最大卖出量"));
    m_params->addRow(QStringLiteral("paramMaxDip"), QStringLiteral("最大跌幅"));
    m_params->addRow(QStringLiteral("paramMaxRise"), QStringLiteral("最大涨幅"));
    m_params->addRow(QStringLiteral("paramFeeRatio"), QStringLiteral("手续费率"));
    m_params->addRow(QStringLiteral("paramProfitRatio"), QStringLiteral("止盈比例"));
    column->addWidget(m_params);

    // Not kept as a member because no figure is ever written to it; it only passes its tap on.
    auto *history = new EntryCard(IconGlyph::History, QStringLiteral("成交历史"), accent,
                                  [this]() { Q_EMIT historyClicked(); });
    history->setObjectName(QStringLiteral("historyEntry"));
    column->addWidget(history);
    // Takes up spare height, so that a tall window does not spread the cards apart.
    column->addStretch(1);
}

// Can be called again for every new state: it adds no rows and replaces the figures from the state
// given, remembering nothing of the one before.
void DcaDetailMain::setState(const DCADetailState &state)
{
    // Every figure below comes from this one conversion, so the cards cannot show values of
    // different states.
    const DcaDetailFigures f = DcaDetailFigures::of(state);
    m_controls->setPrice(f.price);
    m_controls->setRunning(f.running);

    m_profit.show(f.profit);
    showFigure(m_netBuy, QStringLiteral("netBuy"), f.netBuy);
    showFigure(m_netBuy, QStringLiteral("todayNetBuy"), f.todayNetBuy);
    showFigure(m_netBuy, QStringLiteral("todayBuy"), f.todayBuy);
    showFigure(m_netBuy, QStringLiteral("todaySell"), f.todaySell);

    // A new row needs three things: a figure in DcaDetailFigures, an addRow() in the constructor
    // and a line here with the same name and card.
    showFigure(m_cycle, QStringLiteral("period"), f.period);
    showFigure(m_cycle, QStringLiteral("buyBasePrice"), f.buyBasePrice);
    showFigure(m_cycle, QStringLiteral("sellBasePrice"), f.sellBasePrice);
    showFigure(m_cycle, QStringLiteral("periodLow"), f.periodLow);
    showFigure(m_cycle, QStringLiteral("periodHigh"), f.periodHigh);
    showFigure(m_cycle, QStringLiteral("accBuyAmount"), f.accBuyAmount);
    showFigure(m_cycle, QStringLiteral("cycledBuyAmount"), f.cycledBuyAmount);
    showFigure(m_cycle, QStringLiteral("accSellQty"), f.accSellQty);
    showFigure(m_cycle, QStringLiteral("cycledSellQty"), f.cycledSellQty);

    m_orders.show(f.orders);

    // Sent for both exchanges, although the row exists only when m_isOkx is set.
    showFigure(m_params, QStringLiteral("paramInstType"), f.instType);
    showFigure(m_params, QStringLiteral("paramMarket"), f.market);
    showFigure(m_params, QStringLiteral("paramMinAmount"), f.minAmount);
    showFigure(m_params, QStringLiteral("paramMaxAmount"), f.maxAmount);
    showFigure(m_params, QStringLiteral("paramMinOrderAmount"), f.minOrderAmount);
    showFigure(m_params, QStringLiteral("paramMaxBuyPrice"), f.maxBuyPrice);
    showFigure(m_params, QStringLiteral("paramMinSellPrice"), f.minSellPrice);
    showFigure(m_params, QStringLiteral("paramMinSellQty"), f.minSellQty);
    showFigure(m_params, QStringLiteral("paramMaxSellQty"), f.maxSellQty);
    showFigure(m_params, QStringLiteral("paramMaxDip"), f.maxDip);
    showFigure(m_params, QStringLiteral("paramMaxRise"), f.maxRise);
    showFigure(m_params, QStringLiteral("paramFeeRatio"), f.feeRatio);
    showFigure(m_params, QStringLiteral("paramProfitRatio"), f.profitRatio);
}
