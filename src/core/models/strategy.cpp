#include "core/models/strategy.h"

#include "core/utils/json_text.h"
#include "core/utils/number_text.h"

#include <QJsonArray>

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <limits>
#include <utility>
#include <vector>

namespace {

using namespace Qt::StringLiterals;

// A member, with null read as missing: the services send null for "not set".
QJsonValue member(const QJsonObject &object, QLatin1StringView key)
{
    const auto it = object.constFind(key);
    if (it == object.constEnd() || it->isNull())
        return QJsonValue(QJsonValue::Undefined);
    return *it;
}

// The first of the values that is present.
QJsonValue firstPresent(std::initializer_list<QJsonValue> values)
{
    for (const QJsonValue &v : values) {
        if (!v.isUndefined())
            return v;
    }
    return QJsonValue(QJsonValue::Undefined);
}

std::optional<int> fitInt(double whole)
{
    if (!(whole >= std::numeric_limits<int>::min() && whole <= std::numeric_limits<int>::max()))
        return std::nullopt;
    return static_cast<int>(whole);
}

double toDouble(const QJsonValue &value, double fallback = 0)
{
    if (value.isNull() || value.isUndefined())
        return fallback;
    if (value.isDouble())
        return value.toDouble();
    return parseReal(jsonText(value)).value_or(fallback);
}

std::optional<int> toNullableInt(const QJsonValue &value)
{
    if (value.isNull() || value.isUndefined())
        return std::nullopt;
    if (value.isDouble()) {
        const double d = value.toDouble();
        if (!std::isfinite(d))
            return std::nullopt;
        return fitInt(std::trunc(d));
    }
    const auto parsed = parseInteger(jsonText(value));
    if (!parsed)
        return std::nullopt;
    return fitInt(static_cast<double>(*parsed));
}

int toInt(const QJsonValue &value, int fallback = 0)
{
    return toNullableInt(value).value_or(fallback);
}

std::optional<QJsonObject> toMap(const QJsonValue &value)
{
    // JSON object keys are always text, so there is nothing to convert.
    return asMap(value);
}

QStringList toStringList(const QJsonValue &value)
{
    QStringList out;
    if (!value.isArray())
        return out;
    const QJsonArray items = value.toArray();
    out.reserve(items.size());
    for (const QJsonValue &item : items)
        out << jsonText(item);
    return out;
}

qint64 epochMs(const OrderInfo &order)
{
    return parseInteger(order.uTime).value_or(0);
}

QList<OrderInfo> toOrderList(const QJsonValue &value)
{
    if (!value.isArray())
        return {};
    const QJsonArray items = value.toArray();
    QList<OrderInfo> decoded;
    decoded.reserve(items.size());
    for (const QJsonValue &item : items) {
        if (item.isObject())
            decoded.push_back(OrderInfo::fromJson(item.toObject()));
    }
    // Sorted on the millisecond count rather than on the local date-time: it is a strict total
    // order whatever the service sent, and needs no time-zone work. The orders themselves stay
    // put; only their places are sorted.
    std::vector<std::pair<qint64, qsizetype>> places;
    places.reserve(static_cast<size_t>(decoded.size()));
    for (qsizetype i = 0; i < decoded.size(); ++i)
        places.emplace_back(epochMs(decoded[i]), i);
    std::stable_sort(places.begin(), places.end(),
                     [](const auto &a, const auto &b) { return a.first > b.first; });
    QList<OrderInfo> out;
    out.reserve(decoded.size());
    for (const auto &place : places)
        out.push_back(std::move(decoded[place.second]));
    return out;
}

// The text form of the first present key, else the fallback.
QString firstText(const QJsonObject &json, std::initializer_list<QLatin1StringView> keys,
                  const QString &fallback)
{
    for (const QLatin1StringView key : keys) {
        const QJsonValue v = member(json, key);
        if (!v.isUndefined())
            return jsonText(v);
    }
    return fallback;
}

// The nested members of a DCA strategy are taken as they come: one of the wrong kind is a
// reply we do not understand, not a value to guess at.
std::optional<QJsonObject> requireObject(const QJsonValue &value, const char *name)
{
    if (value.isUndefined())
        return std::nullopt;
    if (!value.isObject())
        throw StrategyFormatError(std::string("DCA strategy member \"") + name +
                                  "\" is not a JSON object");
    return value.toObject();
}

} // namespace

StrategyConfig StrategyConfig::fromJson(const std::optional<QJsonObject> &json)
{
    StrategyConfig c;
    if (!json)
        return c;
    const QJsonObject &o = *json;
    c.symbol = firstText(o, {"symbol"_L1}, c.symbol);
    c.instId = firstText(o, {"instId"_L1}, c.instId);
    c.instType = firstText(o, {"instType"_L1}, c.instType);
    c.basePrice = toDouble(member(o, "basePrice"_L1));
    c.stepRatio = toDouble(member(o, "stepRatio"_L1));
    c.profitRatio = toDouble(member(o, "profitRatio"_L1));
    c.stepAmount = toDouble(member(o, "stepAmount"_L1));
    c.maxPrice = toDouble(member(o, "maxPrice"_L1));
    c.minPrice = toDouble(member(o, "minPrice"_L1));
    c.orderNum = toInt(member(o, "orderNum"_L1), c.orderNum);
    c.feeRatio = toDouble(member(o, "feeRatio"_L1));
    return c;
}

JsonBody StrategyConfig::toJson() const
{
    JsonBody body;
    body.insert(u"symbol"_s, symbol)
        .insert(u"instId"_s, instId)
        .insert(u"instType"_s, instType)
        .insertReal(u"basePrice"_s, basePrice)
        .insertReal(u"stepRatio"_s, stepRatio)
        .insertReal(u"profitRatio"_s, profitRatio)
        .insertReal(u"stepAmount"_s, stepAmount)
        .insertReal(u"maxPrice"_s, maxPrice)
        .insertReal(u"minPrice"_s, minPrice)
        .insert(u"orderNum"_s, orderNum)
        .insertReal(u"feeRatio"_s, feeRatio);
    return body;
}

QString StrategyConfig::marketId() const
{
    return instId.isEmpty() ? symbol : instId;
}

ProfitReport ProfitReport::fromJson(const std::optional<QJsonObject> &json)
{
    ProfitReport r;
    if (!json)
        return r;
    const QJsonObject &o = *json;
    r.buyAmount = toDouble(member(o, "buyAmount"_L1));
    r.buyAvgPrice = toDouble(member(o, "buyAvgPrice"_L1));
    r.buyMoney = toDouble(member(o, "buyMoney"_L1));
    r.sellAmount = toDouble(member(o, "sellAmount"_L1));
    r.sellAvgPrice = toDouble(member(o, "sellAvgPrice"_L1));
    r.sellMoney = toDouble(member(o, "sellMoney"_L1));
    r.profit = toDouble(member(o, "profit"_L1));
    r.positionLoss = toDouble(member(o, "positionLoss"_L1));
    r.fee = toDouble(member(o, "fee"_L1));
    r.pendingBuyAmount = toDouble(member(o, "pendingBuyAmount"_L1));
    r.pendingSellAmount = toDouble(member(o, "pendingSellAmount"_L1));
    r.todayBuyMoney = toDouble(member(o, "todayBuyMoney"_L1));
    r.todaySellMoney = toDouble(member(o, "todaySellMoney"_L1));
    return r;
}

StrategyStats StrategyStats::fromJson(const std::optional<QJsonObject> &json)
{
    StrategyStats s;
    if (json)
        s.totalTradeMoney = toDouble(member(*json, "totalTradeMoney"_L1));
    return s;
}

OrderInfo OrderInfo::fromJson(const QJsonObject &json)
{
    // The OKX name comes first in each list, then the Binance names.
    OrderInfo o;
    o.side = firstText(json, {"side"_L1}, QString()).toLower();
    o.px = firstText(json, {"px"_L1, "price"_L1}, o.px);
    o.avgPx = firstText(json, {"avgPx"_L1, "avgPrice"_L1, "px"_L1, "price"_L1}, o.avgPx);
    o.sz = firstText(json, {"sz"_L1, "origQty"_L1}, o.sz);
    o.accFillSz =
        firstText(json, {"accFillSz"_L1, "executedQty"_L1, "sz"_L1, "origQty"_L1}, o.accFillSz);
    o.uTime = firstText(json, {"uTime"_L1, "updateTime"_L1}, o.uTime);
    return o;
}

QDateTime OrderInfo::time() const
{
    return QDateTime::fromMSecsSinceEpoch(epochMs(*this), Qt::LocalTime);
}

double OrderInfo::amount() const
{
    if (const auto filled = parseReal(accFillSz))
        return *filled;
    return parseReal(sz).value_or(0.0);
}

double OrderInfo::price() const
{
    if (const auto average = parseReal(avgPx))
        return *average;
    return parseReal(px).value_or(0.0);
}

Strategy Strategy::fromJson(const QJsonObject &json)
{
    const std::optional<QJsonObject> nested = toMap(json.value("detail"_L1));
    const QJsonObject &detail = nested ? *nested : json;
    auto fromEither = [&](QLatin1StringView key) {
        return firstPresent({member(detail, key), member(json, key)});
    };

    std::optional<QJsonObject> configJson = toMap(detail.value("config"_L1));
    if (!configJson)
        configJson = toMap(json.value("config"_L1));
    const QJsonObject config = configJson.value_or(QJsonObject());

    std::optional<QJsonObject> statsJson;
    for (const QJsonValue &candidate : {detail.value("tradeStats"_L1), detail.value("stats"_L1),
                                        json.value("tradeStats"_L1), json.value("stats"_L1)}) {
        if ((statsJson = toMap(candidate)))
            break;
    }

    std::optional<QJsonObject> reportJson = toMap(detail.value("profitReport"_L1));
    if (!reportJson)
        reportJson = toMap(json.value("profitReport"_L1));

    Strategy s;
    s.key = jsonText(member(json, "key"_L1));
    s.instId = jsonText(firstPresent({member(json, "instId"_L1), member(json, "symbol"_L1),
                                      member(config, "instId"_L1), member(config, "symbol"_L1)}));
    s.status = toInt(member(json, "status"_L1));
    s.currentAsk = toDouble(fromEither("currentAsk"_L1));
    s.currentBid = toDouble(fromEither("currentBid"_L1));
    s.pricePrecision = toNullableInt(
        firstPresent({member(detail, "pricePrecision"_L1), member(json, "pricePrecision"_L1),
                      member(config, "pricePrecision"_L1)}));
    s.ctVal = toDouble(fromEither("ctVal"_L1), 1);
    s.config = StrategyConfig::fromJson(configJson);
    s.tradeStats = StrategyStats::fromJson(statsJson);
    s.profitReport = ProfitReport::fromJson(reportJson);
    s.buyLiveN = toInt(fromEither("buyLiveN"_L1));
    s.sellLiveN = toInt(fromEither("sellLiveN"_L1));
    s.doneBuyN = toInt(fromEither("doneBuyN"_L1));
    s.doneSellN = toInt(fromEither("doneSellN"_L1));
    s.buyLiveOrdIds = toStringList(json.value("buyLiveOrdIds"_L1));
    s.sellLiveOrdIds = toStringList(json.value("sellLiveOrdIds"_L1));
    s.doneBuyOrders = toOrderList(json.value("doneBuyOrders"_L1));
    s.doneSellOrders = toOrderList(json.value("doneSellOrders"_L1));
    return s;
}

QString Strategy::displayId() const
{
    return instId.isEmpty() ? config.marketId() : instId;
}

DCAConfig DCAConfig::fromJson(const std::optional<QJsonObject> &json)
{
    DCAConfig c;
    if (!json)
        return c;
    const QJsonObject &o = *json;
    c.symbol = firstText(o, {"symbol"_L1}, c.symbol);
    c.instId = firstText(o, {"instId"_L1}, c.instId);
    c.instType = firstText(o, {"instType"_L1}, c.instType);
    c.period = firstText(o, {"period"_L1}, c.period);
    c.minAmount = toDouble(member(o, "minAmount"_L1));
    c.maxAmount = toDouble(member(o, "maxAmount"_L1));
    c.maxDip = toDouble(member(o, "maxDip"_L1));
    c.minOrderAmount = toDouble(member(o, "minOrderAmount"_L1));
    c.maxBuyPrice = toDouble(member(o, "maxBuyPrice"_L1));
    c.minSellPrice = toDouble(member(o, "minSellPrice"_L1));
    c.minSellQty = toDouble(member(o, "minSellQty"_L1));
    c.maxSellQty = toDouble(member(o, "maxSellQty"_L1));
    c.maxRise = toDouble(member(o, "maxRise"_L1));
    c.feeRatio = toDouble(member(o, "feeRatio"_L1));
    c.profitRatio = toDouble(member(o, "profitRatio"_L1));
    return c;
}

JsonBody DCAConfig::toJson() const
{
    JsonBody body;
    body.insert(u"symbol"_s, symbol)
        .insert(u"instId"_s, instId)
        .insert(u"instType"_s, instType)
        .insert(u"period"_s, period)
        .insertReal(u"minAmount"_s, minAmount)
        .insertReal(u"maxAmount"_s, maxAmount)
        .insertReal(u"maxDip"_s, maxDip)
        .insertReal(u"minOrderAmount"_s, minOrderAmount)
        .insertReal(u"maxBuyPrice"_s, maxBuyPrice)
        .insertReal(u"minSellPrice"_s, minSellPrice)
        .insertReal(u"minSellQty"_s, minSellQty)
        .insertReal(u"maxSellQty"_s, maxSellQty)
        .insertReal(u"maxRise"_s, maxRise)
        .insertReal(u"feeRatio"_s, feeRatio)
        .insertReal(u"profitRatio"_s, profitRatio);
    return body;
}

QString DCAConfig::marketId() const
{
    return instId.isEmpty() ? symbol : instId;
}

DCACycleState DCACycleState::fromJson(const std::optional<QJsonObject> &json)
{
    DCACycleState c;
    if (!json)
        return c;
    const QJsonObject &o = *json;
    c.buyBasePrice = toDouble(member(o, "buyBasePrice"_L1));
    c.sellBasePrice = toDouble(member(o, "sellBasePrice"_L1));
    c.periodLow = toDouble(member(o, "periodLow"_L1));
    c.periodHigh = toDouble(member(o, "periodHigh"_L1));
    c.accBuyAmount = toDouble(member(o, "accBuyAmount"_L1));
    c.cycledBuyAmount = toDouble(member(o, "cycledBuyAmount"_L1));
    c.accSellQty = toDouble(member(o, "accSellQty"_L1));
    c.cycledSellQty = toDouble(member(o, "cycledSellQty"_L1));
    return c;
}

DCAStrategy DCAStrategy::fromJson(const QJsonObject &json)
{
    const std::optional<QJsonObject> nested = requireObject(member(json, "detail"_L1), "detail");
    const QJsonObject &detail = nested ? *nested : json;
    auto fromEither = [&](QLatin1StringView key) {
        return firstPresent({member(detail, key), member(json, key)});
    };

    const std::optional<QJsonObject> configJson = requireObject(
        firstPresent({member(detail, "config"_L1), member(json, "config"_L1)}), "config");
    // Only the config inside detail names the market; a top-level config beside a "detail"
    // object does not.
    const QJsonObject marketConfig = asMap(member(detail, "config"_L1)).value_or(QJsonObject());

    const bool hasTradeStats = !member(detail, "tradeStats"_L1).isUndefined();
    const std::optional<QJsonObject> statsJson =
        hasTradeStats ? requireObject(member(detail, "tradeStats"_L1), "tradeStats")
                      : requireObject(member(detail, "stats"_L1), "stats");

    DCAStrategy s;
    s.key = jsonText(member(json, "key"_L1));
    s.instId = jsonText(
        firstPresent({member(json, "instId"_L1), member(json, "symbol"_L1),
                      member(marketConfig, "instId"_L1), member(marketConfig, "symbol"_L1)}));
    s.status = toInt(member(json, "status"_L1));
    s.currentAsk = toDouble(fromEither("currentAsk"_L1));
    s.currentBid = toDouble(fromEither("currentBid"_L1));
    s.pricePrecision = toNullableInt(fromEither("pricePrecision"_L1));
    s.config = DCAConfig::fromJson(configJson);
    s.cycleState =
        DCACycleState::fromJson(requireObject(member(detail, "cycleState"_L1), "cycleState"));
    s.tradeStats = StrategyStats::fromJson(statsJson);
    s.profitReport =
        ProfitReport::fromJson(requireObject(member(detail, "profitReport"_L1), "profitReport"));
    s.buyLiveN = toInt(fromEither("buyLiveN"_L1));
    s.sellLiveN = toInt(fromEither("sellLiveN"_L1));
    s.doneBuyN = toInt(fromEither("doneBuyN"_L1));
    s.doneSellN = toInt(fromEither("doneSellN"_L1));
    return s;
}

QString DCAStrategy::displayId() const
{
    return instId.isEmpty() ? config.marketId() : instId;
}
