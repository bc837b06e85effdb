/*
 * Builds the statistic cards and the pending-order section once, then rewrites their texts and
 * colours on each call of show(), so a reload creates no cards. ProfitCards and OrderSummary are
 * plain holders, not widgets: the caller places their public widgets in a layout, and show() may
 * be called only while those widgets live. Rows are reached by name, so the names used in the
 * builders and in show() must agree.
 */
#include "app/strategy/detail_sections.h"

#include "core/utils/fmt.h"
#include "core/utils/number_text.h"
#include "app/strategy/detail_parts.h"
#include "app/theme/app_theme.h"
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

QString moneyText(double value)
{
    return QStringLiteral("$") + fmt(value, 2);
}

QString percentText(double ratio, int decimals)
{
    return fixedDecimal(ratio * 100, decimals) + QLatin1Char('%');
}

ProfitCards::ProfitCards(const QColor &accent)
    : buy(tradeCard(QStringLiteral("买入统计"), QStringLiteral("buy")))
    , sell(tradeCard(QStringLiteral("卖出统计"), QStringLiteral("sell")))
    , earnings(earningsCard(accent))
{}

void ProfitCards::show(const ProfitReport &p, std::optional<int> precision) const
{
    const ColorRoles &c = AppTheme::dark().colors;
    // Only the two average prices follow the given precision; an empty one is passed on for
    // fmtPrice to handle. Amounts use 4 decimals and money 2.
    const auto priceText = [precision](double value) {
        return QStringLiteral("$") + fmtPrice(value, precision);
    };
    buy->set(QStringLiteral("buyAmount"), fmt(p.buyAmount, 4));
    buy->set(QStringLiteral("buyAvgPrice"), priceText(p.buyAvgPrice));
    buy->set(QStringLiteral("buyMoney"), moneyText(p.buyMoney));
    sell->set(QStringLiteral("sellAmount"), fmt(p.sellAmount, 4));
    sell->set(QStringLiteral("sellAvgPrice"), priceText(p.sellAvgPrice));
    sell->set(QStringLiteral("sellMoney"), moneyText(p.sellMoney));
    earnings->set(QStringLiteral("positionLoss"), moneyText(p.positionLoss),
                  signColour(p.positionLoss));
    // The report holds the fee as a cost, so the minus is written by hand and the colour does not
    // depend on the sign: a fee of 1.5 reads "-$1.50".
    earnings->set(QStringLiteral("fee"), QStringLiteral("-$") + fmt(p.fee, 2), c.loss);
    earnings->set(QStringLiteral("profit"), moneyText(p.profit), signColour(p.profit));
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

void OrderSummary::show(qsizetype waitingToSell, qsizetype waitingToBuy, qsizetype live) const
{
    const ColorRoles &c = AppTheme::dark().colors;
    counts->setItems({
        {QStringLiteral("待卖单"), QString::number(waitingToSell), c.profit},
        {QStringLiteral("待买单"), QString::number(waitingToBuy), c.loss},
        {QStringLiteral("活动单"), QString::number(live), std::nullopt},
    });
    // With 3 waiting to sell and 2 waiting to buy the note reads "待卖 3 / 待买 2". The live count
    // appears only in the bar.
    m_note->setText(QStringLiteral("待卖 %1 / 待买 %2").arg(waitingToSell).arg(waitingToBuy));
}
