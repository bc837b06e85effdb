// The sections every strategy detail screen shows alike: the buy, sell and profit cards read from
// a profit report, and the order counts with the entry to the pending orders.
#pragma once

#include "core/models/strategy.h"

#include <QColor>

#include <functional>
#include <optional>

class EntryCard;
class QLabel;
class StatCard;
class SummaryBar;

// "买入统计" and "卖出统计" (amount, average price, money of each side) and "收益统计" (position
// result, fees and the net profit), marked by an accent edge. The caller places the three cards.
class ProfitCards
{
public:
    explicit ProfitCards(const QColor &accent);

    void show(const ProfitReport &report, std::optional<int> pricePrecision) const;

    StatCard *const buy;
    StatCard *const sell;
    StatCard *const earnings;
};

// The bar of order counts ("待卖单", "待买单", "活动单", object name "orderCounts") and the entry
// card "待处理订单" ("pendingEntry", its note "pendingEntrySub") that opens the pending view.
class OrderSummary
{
public:
    OrderSummary(const QColor &accent, std::function<void()> openPending);

    // Filled buys wait to be sold, filled sells to be bought back; `live` orders are on the book.
    void show(qsizetype waitingToSell, qsizetype waitingToBuy, qsizetype live) const;

    SummaryBar *const counts;
    EntryCard *const pendingEntry;

private:
    QLabel *m_note;
};

// Money as the detail screens write it: "$" and two decimals.
[[nodiscard]] QString moneyText(double value);
// A fraction as a percentage with `decimals` decimals and no grouping: 0.025 gives "2.50%".
[[nodiscard]] QString percentText(double ratio, int decimals = 2);
