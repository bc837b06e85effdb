/*
 * Lays a detail reply over the strategy known from the list. fromJson starts with the copy
 * fromStrategy makes and overwrites what the reply supplies in a usable form. The contract value
 * and the done orders are not copied from the list, so without them in the reply they are 1 and
 * empty.
 */
#include "core/models/dca_detail_state.h"

#include "core/models/lenient_json.h"
#include "core/utils/json_text.h"

#include <cmath>

namespace {

using namespace Qt::StringLiterals;
using namespace lenient;

// A live count from the reply; else 1 when the reply names a live order; else the list's count.
int liveCount(const QJsonObject &data, QLatin1StringView countKey, QLatin1StringView idKey,
              int fallback)
{
    // A count of 0 is still a count: it wins even when the reply also names a live order.
    if (const std::optional<int> count = toNullableInt(member(data, countKey)))
        return *count;
    return DCADetailState::hasLiveOrder(data.value(idKey)) ? 1 : fallback;
}

} // namespace

DCADetailState DCADetailState::fromStrategy(const DCAStrategy &strategy)
{
    DCADetailState d;
    d.status = strategy.status;
    d.currentAsk = strategy.currentAsk;
    d.currentBid = strategy.currentBid;
    d.pricePrecision = strategy.pricePrecision;
    d.config = strategy.config;
    d.cycleState = strategy.cycleState;
    d.profitReport = strategy.profitReport;
    d.buyLiveN = strategy.buyLiveN;
    d.sellLiveN = strategy.sellLiveN;
    return d;
}

DCADetailState DCADetailState::fromJson(const QJsonObject &data, const DCAStrategy &strategy)
{
    // The list's values stand wherever the reply says nothing usable.
    DCADetailState d = fromStrategy(strategy);
    d.status = toInt(member(data, "status"_L1), strategy.status);
    d.currentAsk = toDouble(member(data, "currentAsk"_L1), strategy.currentAsk);
    d.currentBid = toDouble(member(data, "currentBid"_L1), strategy.currentBid);
    if (const std::optional<int> precision = toNullableInt(member(data, "pricePrecision"_L1)))
        d.pricePrecision = precision;
    d.ctVal = toDouble(member(data, "ctVal"_L1), 1);
    // A nested object replaces the list's one whole. A config holding only "period" leaves its
    // other members at the defaults of DCAConfig::fromJson, not at the list's values. One of the
    // wrong kind is ignored here, while DCAStrategy::fromJson throws on it.
    if (const std::optional<QJsonObject> config = toMap(member(data, "config"_L1)))
        d.config = DCAConfig::fromJson(config);
    if (const std::optional<QJsonObject> cycle = toMap(member(data, "cycleState"_L1)))
        d.cycleState = DCACycleState::fromJson(cycle);
    if (const std::optional<QJsonObject> report = toMap(member(data, "profitReport"_L1)))
        d.profitReport = ProfitReport::fromJson(report);
    d.buyLiveN = liveCount(data, "buyLiveN"_L1, "buyLiveOrdId"_L1, strategy.buyLiveN);
    d.sellLiveN = liveCount(data, "sellLiveN"_L1, "sellLiveOrdId"_L1, strategy.sellLiveN);
    d.doneBuyOrders = ordersNewestFirst(data, "doneBuyOrders"_L1);
    d.doneSellOrders = ordersNewestFirst(data, "doneSellOrders"_L1);
    return d;
}

bool DCADetailState::hasLiveOrder(const QJsonValue &value)
{
    if (value.isUndefined() || value.isNull())
        return false;
    // Truncated first, so 0.4 counts as 0 and names no order.
    if (value.isDouble())
        return std::trunc(value.toDouble()) != 0;
    const QString text = jsonText(value).trimmed();
    return !text.isEmpty() && text != u"0"_s;
}

double DCADetailState::displayAmount(const OrderInfo &order) const
{
    // With ctVal 0.01 an order of 3 shows as 0.03, but as 3 on a spot market. Any instType other
    // than exactly "SPOT", an empty one included, is multiplied.
    return config.instType == u"SPOT"_s ? order.amount() : order.amount() * ctVal;
}
