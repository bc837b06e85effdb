/*
 * Creates every card and row of the view once and later only replaces their values. The
 * constructor gives each row a key, and setState writes to the rows by the same keys, so a key has
 * to be changed in both places. Apart from the two net buys and the count of live orders, the
 * figures are taken from the state and only formatted. Clicks leave the view as signals, and the
 * owner of the view decides what they open.
 */
#include "app/dca/dca_detail_main.h"

#include "core/utils/fmt.h"
#include "app/dca/dca_card.h"
#include "app/strategy/detail_parts.h"
#include "app/theme/app_theme.h"
#include "app/widgets/summary_bar.h"

#include <QScrollArea>
#include <QVBoxLayout>

// m_profit and m_orders are held by value and each bundle several cards, which the body places one
// by one. The callback given to m_orders only captures `this` and emits when the entry is clicked.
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
    QVBoxLayout *column = nullptr;
    // Hands back the column inside the scroll area through its second argument. The pointer is
    // null before this call, so no card can be added earlier.
    outer->addWidget(detailScrollColumn(QStringLiteral("detailMain"), &column));

    column->addWidget(m_controls);
    column->addWidget(m_profit.buy);
    column->addWidget(m_profit.sell);

    m_netBuy->setObjectName(QStringLiteral("netBuyCard"));
    // The first text is the key that setState uses, the second the label on screen. Rows are added
    // in the order they are meant to be read.
    m_netBuy->addRow(QStringLiteral("netBuy"), QStringLiteral("净买入"));
    m_netBuy->addRow(QStringLiteral("todayNetBuy"), QStringLiteral("今日净买入"));
    m_netBuy->addRow(QStringLiteral("todayBuy"), QStringLiteral("今日买入"));
    m_netBuy->addRow(QStringLiteral("todaySell"), QStringLiteral("今日卖出"));
    column->addWidget(m_netBuy);
    // Placed apart from the buy and sell cards of the same bundle, so that the net buy figures
    // come between them and the earnings.
    column->addWidget(m_profit.earnings);

    m_cycle->setObjectName(QStringLiteral("cycleCard"));
    m_cycle->addRow(QStringLiteral("period"), QStringLiteral("周期"));
    m_cycle->addRow(QStringLiteral("buyBasePrice"), QStringLiteral("买基准"));
    m_cycle->addRow(QStringLiteral("sellBasePrice"), QStringLiteral("卖基准"));
    m_cycle->addRow(QStringLiteral("periodLow"), QStringLiteral("周期低点"));
    m_cycle->addRow(QStringLiteral("periodHigh"), QStringLiteral("周期高点"));
    // The four rows from here pair a target with what has been done: buying is counted in money,
    // selling in quantity, and setState formats them accordingly.
    m_cycle->addRow(QStringLiteral("accBuyAmount"), QStringLiteral("本周期目标买入"));
    m_cycle->addRow(QStringLiteral("cycledBuyAmount"), QStringLiteral("本周期已买入"));
    m_cycle->addRow(QStringLiteral("accSellQty"), QStringLiteral("本周期目标卖出"));
    m_cycle->addRow(QStringLiteral("cycledSellQty"), QStringLiteral("本周期已卖出"));
    column->addWidget(m_cycle);

    column->addWidget(m_orders.counts);
    column->addWidget(m_orders.pendingEntry);

    m_params->setObjectName(QStringLiteral("paramCard"));
    // m_isOkx is const, so the set of rows is settled here; setState changes values but adds or
    // removes no row.
    if (m_isOkx)
        m_params->addRow(QStringLiteral("paramInstType"), QStringLiteral("产品类型"));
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

    auto *history = new EntryCard(IconGlyph::History, QStringLiteral("成交历史"), accent,
                                  [this]() { Q_EMIT historyClicked(); });
    history->setObjectName(QStringLiteral("historyEntry"));
    column->addWidget(history);
    // Takes up the spare height, so the cards stay at the top when they don't fill the view.
    column->addStretch(1);
}

// Writes every figure anew and compares nothing with the previous state, so it can be called with
// any state at any time after construction.
void DcaDetailMain::setState(const DCADetailState &state)
{
    const ProfitReport &p = state.profitReport;
    const DCACycleState &cycle = state.cycleState;
    const DCAConfig &cfg = state.config;
    // Formats any number, 0 included, at the state's precision. It is used directly for the price
    // limits in the parameters, while marks go through markText, which shows "--" for 0.
    const auto priceText = [&state](double value) {
        return QStringLiteral("$") + fmtPrice(value, state.pricePrecision);
    };
    // The period's marks are unknown until the bot has seen a price in it.
    const auto markText = [&priceText](double value) {
        return value > 0 ? priceText(value) : QStringLiteral("--");
    };

    const double price = state.price();
    // A price that is not above 0 counts as not yet received and shows the loading text in place
    // of "$" and a number.
    m_controls->setPrice(price > 0 ? priceText(price) : QStringLiteral("加载中..."));
    // Status 1 means running and any other value means stopped, the same rule as
    // DcaCard::isRunning().
    m_controls->setRunning(state.status == 1);

    m_profit.show(p, state.pricePrecision);
    // Both differences go negative when more was sold than bought. Bought 500 and sold 620 gives
    // -120 in the profit colour; bought 40 and sold nothing today gives 40 in the accent colour,
    // as on the card.
    const double netBuy = p.buyMoney - p.sellMoney;
    const double todayNetBuy = p.todayBuyMoney - p.todaySellMoney;
    m_netBuy->set(QStringLiteral("netBuy"), moneyText(netBuy), dcaNetBuyColour(netBuy));
    m_netBuy->set(QStringLiteral("todayNetBuy"), moneyText(todayNetBuy),
                  dcaNetBuyColour(todayNetBuy));
    // These two are plain sums without a direction, so no colour is passed.
    m_netBuy->set(QStringLiteral("todayBuy"), moneyText(p.todayBuyMoney));
    m_netBuy->set(QStringLiteral("todaySell"), moneyText(p.todaySellMoney));

    m_cycle->set(QStringLiteral("period"), cfg.period);
    m_cycle->set(QStringLiteral("buyBasePrice"), markText(cycle.buyBasePrice));
    m_cycle->set(QStringLiteral("sellBasePrice"), markText(cycle.sellBasePrice));
    m_cycle->set(QStringLiteral("periodLow"), markText(cycle.periodLow));
    m_cycle->set(QStringLiteral("periodHigh"), markText(cycle.periodHigh));
    // Buy progress is money and sell progress a quantity of the traded asset, hence moneyText for
    // this pair and fmt with 4 decimals for the next.
    m_cycle->set(QStringLiteral("accBuyAmount"), moneyText(cycle.accBuyAmount));
    m_cycle->set(QStringLiteral("cycledBuyAmount"), moneyText(cycle.cycledBuyAmount));
    m_cycle->set(QStringLiteral("accSellQty"), fmt(cycle.accSellQty, 4));
    m_cycle->set(QStringLiteral("cycledSellQty"), fmt(cycle.cycledSellQty, 4));

    // The first operand is widened before the addition, so the sum is made in qsizetype, the type
    // of the list sizes beside it. With list sizes 3 and 2 and live counts 4 and 1, the call gets
    // 3, 2 and 5.
    m_orders.show(state.doneBuyOrders.size(), state.doneSellOrders.size(),
                  qsizetype(state.buyLiveN) + state.sellLiveN);

    m_params->set(QStringLiteral("paramInstType"), cfg.instType);
    // The market comes from the state's marketId(), not from a config member, so one row serves
    // instId and symbol alike.
    m_params->set(QStringLiteral("paramMarket"), state.marketId());
    m_params->set(QStringLiteral("paramMinAmount"), moneyText(cfg.minAmount));
    m_params->set(QStringLiteral("paramMaxAmount"), moneyText(cfg.maxAmount));
    m_params->set(QStringLiteral("paramMinOrderAmount"), moneyText(cfg.minOrderAmount));
    m_params->set(QStringLiteral("paramMaxBuyPrice"), priceText(cfg.maxBuyPrice));
    m_params->set(QStringLiteral("paramMinSellPrice"), priceText(cfg.minSellPrice));
    m_params->set(QStringLiteral("paramMinSellQty"), fmt(cfg.minSellQty, 4));
    m_params->set(QStringLiteral("paramMaxSellQty"), fmt(cfg.maxSellQty, 4));
    m_params->set(QStringLiteral("paramMaxDip"), percentText(cfg.maxDip));
    m_params->set(QStringLiteral("paramMaxRise"), percentText(cfg.maxRise));
    // Passes 4 where the other percentages use the default, in line with the four decimals the
    // form gives this field.
    m_params->set(QStringLiteral("paramFeeRatio"), percentText(cfg.feeRatio, 4));
    m_params->set(QStringLiteral("paramProfitRatio"), percentText(cfg.profitRatio));
}
