// The sections every strategy detail screen shows alike: the buy, sell and profit cards of a
// profit report, and the order counts with the entry to the pending orders.
#pragma once

#include "core/presentation/strategy_figures.h"

#include <QColor>

#include <functional>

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

    void show(const ProfitFigures &figures) const;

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

    void show(const OrderCountFigures &figures) const;

    SummaryBar *const counts;
    EntryCard *const pendingEntry;

private:
    QLabel *m_note;
};
