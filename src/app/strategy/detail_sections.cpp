#include "app/strategy/detail_sections.h"

#include "app/strategy/detail_parts.h"
#include "app/strategy/figure_view.h"
#include "app/widgets/summary_bar.h"

#include <QLabel>

namespace {

// Amount, average price and money of one side.
StatCard *tradeCard(const QString &title, const QString &side)
{
    // `side` prefixes each name: "buy" gives "buyCard", "buyAmount", "buyAvgPrice" and "buyMoney".
    // ProfitCards::show spells these names out in full, and StatCard::set skips a name it does not
    // find, so a mismatch would leave a figure blank without an error.
    auto *card = new StatCard(title);
    card->setObjectName(side + QStringLiteral("Card"));
    card->addRow(side + QStringLiteral("Amount"), QStringLiteral("成交数量"));
    card->addRow(side + QStringLiteral("AvgPrice"), QStringLiteral("成交均价"));
    card->addRow(side + QStringLiteral("Money"), QStringLiteral("成交金额"));
    return card;
}

StatCard *earningsCard(const QColor &accent)
{
    auto *card = new StatCard(QStringLiteral("收益统计"), accent);
    card->setObjectName(QStringLiteral("earningsCard"));
    card->addRow(QStringLiteral("positionLoss"), QStringLiteral("持仓盈亏"));
    card->addRow(QStringLiteral("fee"), QStringLiteral("手续费"));
    // The rule above, the bold face and the larger role set the net result apart as the total. Its
    // colour is left open here because show() picks it by sign.
    card->addRow(QStringLiteral("profit"), QStringLiteral("净收益"),
                 StatRow::Options{.valueColor = std::nullopt,
                                  .bold = true,
                                  .topRule = true,
                                  .valueRole = TextRole::subtitle});
    return card;
}

} // namespace

ProfitCards::ProfitCards(const QColor &accent)
    : buy(tradeCard(QStringLiteral("买入统计"), QStringLiteral("buy")))
    , sell(tradeCard(QStringLiteral("卖出统计"), QStringLiteral("sell")))
    , earnings(earningsCard(accent))
{}

void ProfitCards::show(const ProfitFigures &f) const
{
    showFigure(buy, QStringLiteral("buyAmount"), f.buyAmount);
    showFigure(buy, QStringLiteral("buyAvgPrice"), f.buyAvgPrice);
    showFigure(buy, QStringLiteral("buyMoney"), f.buyMoney);
    showFigure(sell, QStringLiteral("sellAmount"), f.sellAmount);
    showFigure(sell, QStringLiteral("sellAvgPrice"), f.sellAvgPrice);
    showFigure(sell, QStringLiteral("sellMoney"), f.sellMoney);
    showFigure(earnings, QStringLiteral("positionLoss"), f.positionLoss);
    showFigure(earnings, QStringLiteral("fee"), f.fee);
    showFigure(earnings, QStringLiteral("profit"), f.profit);
}

OrderSummary::OrderSummary(const QColor &accent, std::function<void()> openPending)
    : counts(new SummaryBar({}, 12))
    , pendingEntry(new EntryCard(IconGlyph::Layers, QStringLiteral("待处理订单"), accent,
                                 std::move(openPending), true))
    , m_note(pendingEntry->note())
{
    counts->setObjectName(QStringLiteral("orderCounts"));
    pendingEntry->setObjectName(QStringLiteral("pendingEntry"));
    m_note->setObjectName(QStringLiteral("pendingEntrySub"));
}

void OrderSummary::show(const OrderCountFigures &f) const
{
    counts->setItems({
        summaryItem(QStringLiteral("待卖单"), f.waitingToSell),
        summaryItem(QStringLiteral("待买单"), f.waitingToBuy),
        summaryItem(QStringLiteral("活动单"), f.live),
    });
    m_note->setText(f.pendingNote);
}
