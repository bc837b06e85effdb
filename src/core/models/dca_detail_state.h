// What the DCA detail screen shows of one strategy: the detail reply read member by member, each
// member the reply lacks (or sends in a form that does not convert) taken from the strategy the
// list handed over. Replaced as a whole on every load that succeeds.
#pragma once

#include "core/models/strategy.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QList>

#include <optional>

struct DCADetailState
{
    int status = 0;
    double currentAsk = 0;
    double currentBid = 0;
    std::optional<int> pricePrecision;
    double ctVal = 1; // the coins one contract stands for
    DCAConfig config;
    DCACycleState cycleState;
    ProfitReport profitReport;
    int buyLiveN = 0;
    int sellLiveN = 0;
    QList<OrderInfo> doneBuyOrders; // newest first
    QList<OrderInfo> doneSellOrders;

    // The detail reply's "data", falling back to `strategy` member by member.
    [[nodiscard]] static DCADetailState fromJson(const QJsonObject &data,
                                                 const DCAStrategy &strategy);
    // Everything from the list's strategy, while no detail has been loaded.
    [[nodiscard]] static DCADetailState fromStrategy(const DCAStrategy &strategy);

    // Whether an order id names a live order: not absent, not 0, not blank, not "0".
    [[nodiscard]] static bool hasLiveOrder(const QJsonValue &value);

    // The current price: the ask when above 0, else the bid.
    [[nodiscard]] double price() const { return currentAsk > 0 ? currentAsk : currentBid; }
    // The name of the market: instId, else symbol.
    [[nodiscard]] QString marketId() const { return config.marketId(); }
    // An order's amount in coins: contracts times their value, except on a spot market.
    [[nodiscard]] double displayAmount(const OrderInfo &order) const;
};
