/*
 * Decodes grid and DCA strategy replies into records and writes their configs back as JSON bodies.
 * Each strategy's fromJson() first settles which nested objects to read, then passes them to
 * readHeader() for the members both kinds share, and finally fills in its own. Strategy reads
 * nested members of the wrong kind as absent, whereas DCAStrategy throws StrategyFormatError for
 * them. Order lists go through toOrderList(), which shares repeated texts between neighbouring
 * orders and returns the newest first. The Field values refer into the JSON objects, so those
 * objects are held in locals while they are read.
 */
#include "core/models/strategy.h"

#include "core/models/lenient_json.h"
#include "core/models/reply_limits.h"
#include "core/utils/number_text.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace {

using namespace Qt::StringLiterals;
using namespace lenient;

// Where the members shared by every kind of strategy come from.
struct HeaderSources
{
    // The members are references, so the sources must outlive this struct. Both callers build it
    // inside the call to readHeader(), which keeps nothing of it.
    const QJsonObject &top;
    const QJsonObject &detail; // `top` itself when the reply nests nothing
    const QJsonObject &market; // the config that may name the market
    // The last place to look for the price precision. Strategy passes its config here, DCAStrategy
    // an empty object, so a precision in a DCA config is not picked up.
    const QJsonObject &precisionConfig;
    const std::optional<QJsonObject> &stats;
    const std::optional<QJsonObject> &report;
};

// Fills the members common to both strategy kinds. The key and the status come from the top level
// alone; the prices and order counts prefer `detail` and fall back to the top. Where the reply
// nests nothing, both are the same object and the fallback changes nothing.
void readHeader(StrategyHeader &h, const HeaderSources &from)
{
    const QJsonObject &top = from.top;
    const QJsonObject &detail = from.detail;
    h.key = text(member(top, "key"_L1));
    // Presence decides here, not content: an empty "instId" at the top level ends the search and
    // leaves the id empty. The displayId() methods cover that case by asking the config.
    h.instId = text(firstOf({member(top, "instId"_L1), member(top, "symbol"_L1),
                             member(from.market, "instId"_L1), member(from.market, "symbol"_L1)}));
    h.status = toInt(member(top, "status"_L1));
    h.currentAsk = toDouble(fromEither(detail, top, "currentAsk"_L1));
    h.currentBid = toDouble(fromEither(detail, top, "currentBid"_L1));
    h.pricePrecision = toNullableInt(firstOf({fromEither(detail, top, "pricePrecision"_L1),
                                              member(from.precisionConfig, "pricePrecision"_L1)}));
    // An absent stats or report object is passed on as such and gives a default-constructed
    // record.
    h.tradeStats = StrategyStats::fromJson(from.stats);
    h.profitReport = ProfitReport::fromJson(from.report);
    h.buyLiveN = toInt(fromEither(detail, top, "buyLiveN"_L1));
    h.sellLiveN = toInt(fromEither(detail, top, "sellLiveN"_L1));
    h.doneBuyN = toInt(fromEither(detail, top, "doneBuyN"_L1));
    h.doneSellN = toInt(fromEither(detail, top, "doneSellN"_L1));
}

// The eight grid parameters after the market, in the order the bot services expect.
void insertGridParameters(JsonBody &body, const StrategyConfig &c)
{
    body.insertReal(u"basePrice"_s, c.basePrice)
        .insertReal(u"stepRatio"_s, c.stepRatio)
        .insertReal(u"profitRatio"_s, c.profitRatio)
        .insertReal(u"stepAmount"_s, c.stepAmount)
        .insertReal(u"maxPrice"_s, c.maxPrice)
        .insertReal(u"minPrice"_s, c.minPrice)
        .insert(u"orderNum"_s, c.orderNum)
        .insertReal(u"feeRatio"_s, c.feeRatio);
}

// Whether `text` lowered is `lower`, a text already lowered, without lowering it: true only for
// ASCII texts, whose case rules are plain.
bool lowersTo(const QString &text, const QString &lower)
{
    // Comparing sizes first also keeps the index into `lower` within range below.
    if (text.size() != lower.size())
        return false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        // A non-ASCII character only means no shortcut: the caller then falls back to toLower(),
        // so the stored side is the same either way.
        if (c >= 0x80)
            return false;
        // Moves A-Z up by 32 and leaves other characters alone: "BUY" folds to "buy" and matches
        // it, while "SELL" has already failed on its size.
        const char16_t folded = c >= u'A' && c <= u'Z' ? char16_t(c + (u'a' - u'A')) : c;
        if (folded != lower.at(i).unicode())
            return false;
    }
    return true;
}

// One order, its texts taken from `previous` where they are equal: the orders of a list repeat
// their side and size, and each text kept once is an allocation less to fill and to free.
void readOrder(OrderInfo &o, const QJsonObject &json, const OrderInfo *previous)
{
    // The text of the first key present, stored in `out`; false when none is.
    auto read = [&](std::initializer_list<QLatin1StringView> keys, QString OrderInfo::*out) {
        for (const QLatin1StringView key : keys) {
            // A null member counts as missing, so the search goes on to the next key. An empty
            // text is present and ends it.
            if (const Field field = member(json, key)) {
                QString value = text(field);
                o.*out =
                    previous && value == (*previous).*out ? (*previous).*out : std::move(value);
                return true;
            }
        }
        return false;
    };
    // The OKX name comes first in each list, then the Binance names. The average price falls
    // back to the order price and the filled size to the order size, so those two are read
    // once and shared.
    if (const Field side = member(json, "side"_L1)) {
        const QString value = text(side);
        o.side = previous && lowersTo(value, previous->side) ? previous->side : value.toLower();
    }
    // The order price must be read before the average price, and the size before the filled size,
    // because the fallbacks copy them. An order with just "price" 100 and "origQty" 2 ends up with
    // 100 in both price texts and 2 in both size texts.
    read({"px"_L1, "price"_L1}, &OrderInfo::px);
    if (!read({"avgPx"_L1, "avgPrice"_L1}, &OrderInfo::avgPx))
        o.avgPx = o.px;
    read({"sz"_L1, "origQty"_L1}, &OrderInfo::sz);
    if (!read({"accFillSz"_L1, "executedQty"_L1}, &OrderInfo::accFillSz))
        o.accFillSz = o.sz;
    read({"uTime"_L1, "updateTime"_L1}, &OrderInfo::uTime);
}

// The orders of a list, newest first. They are decoded in the order sent, straight into the
// list; the services send them oldest first, so the sort is nearly always a reversal in place.
QList<OrderInfo> toOrderList(const Field &field)
{
    if (!field || !field->isArray())
        return {};
    const QJsonArray items = reply_limits::firstItems(field->toArray(), reply_limits::kMaxOrders);
    QList<OrderInfo> out;
    out.reserve(items.size());
    // Sorted on the millisecond count rather than on the local date-time: it is a strict total
    // order whatever the service sent, and needs no time-zone work.
    bool ascending = true;  // strictly oldest first
    bool descending = true; // already newest first (equal times keep their order)
    qint64 lastTime = 0;
    for (const QJsonValueConstRef item : items) {
        if (!item.isObject())
            continue;
        // The last order kept, not the last item sent, so a skipped item does not interrupt the
        // comparison. The reserve() above covers every item, so push_back does not reallocate
        // under this pointer.
        const OrderInfo *previous = out.isEmpty() ? nullptr : &out.constLast();
        OrderInfo order;
        readOrder(order, item.toObject(), previous);
        const qint64 time = order.epochMs();
        if (previous) {
            // Ascending has to be strict because a reversal would swap orders of equal time. Times
            // 1, 1, 2 clear both flags and go to the stable sort, which gives 2, 1, 1 with the two
            // equal ones still in the order sent.
            ascending = ascending && lastTime < time;
            descending = descending && lastTime >= time;
        }
        lastTime = time;
        out.push_back(std::move(order));
    }
    if (descending)
        return out;
    if (ascending) {
        std::reverse(out.begin(), out.end());
        return out;
    }
    // Sorting pairs of time and index parses each time text once here instead of in every
    // comparison, and moves small pairs rather than whole orders.
    std::vector<std::pair<qint64, qsizetype>> places;
    places.reserve(static_cast<size_t>(out.size()));
    for (qsizetype i = 0; i < out.size(); ++i)
        places.emplace_back(out.at(i).epochMs(), i);
    std::stable_sort(places.begin(), places.end(),
                     [](const auto &a, const auto &b) { return a.first > b.first; });
    QList<OrderInfo> sorted;
    sorted.reserve(out.size());
    // Each index occurs once in `places`, so no order is moved from twice.
    for (const auto &place : places)
        sorted.push_back(std::move(out[place.second]));
    return sorted;
}

// The nested members of a DCA strategy are taken as they come: one of the wrong kind is a
// reply we do not understand, not a value to guess at.
std::optional<QJsonObject> requireObject(const Field &field, const char *name)
{
    if (!field)
        return std::nullopt;
    if (!field->isObject())
        throw StrategyFormatError(std::string("DCA strategy member \"") + name +
                                  "\" is not a JSON object");
    return field->toObject();
}

} // namespace

// Without a config object the result is a default-constructed one. A missing text or order count
// keeps the struct's initial value, while a missing or unreadable real becomes 0.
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

// Writes the same keys that fromJson() reads, so a new parameter has to be added in both places,
// through insertGridParameters() for the writing side.
JsonBody StrategyConfig::toJson() const
{
    JsonBody body;
    body.insert(u"symbol"_s, symbol).insert(u"instId"_s, instId).insert(u"instType"_s, instType);
    insertGridParameters(body, *this);
    return body;
}

// Names the market in the form of one exchange: `symbol` for Binance, `instId` with `instType` for
// OKX. The other exchange's members are left out, not sent empty.
JsonBody StrategyConfig::toJson(Exchange exchange) const
{
    JsonBody body;
    switch (exchange) {
    case Exchange::binance:
        body.insert(u"symbol"_s, symbol);
        break;
    case Exchange::okx:
        body.insert(u"instId"_s, instId).insert(u"instType"_s, instType);
        break;
    }
    insertGridParameters(body, *this);
    return body;
}

QString StrategyConfig::marketId() const
{
    return instId.isEmpty() ? symbol : instId;
}

// Figures that are missing or do not convert read as 0, so a report of zeros cannot be told from
// an absent one.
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
    OrderInfo o;
    readOrder(o, json, nullptr);
    return o;
}

// An order without a readable time gives the epoch itself, not an invalid date-time, because
// epochMs() turns it into 0.
QDateTime OrderInfo::time() const
{
    return QDateTime::fromMSecsSinceEpoch(epochMs(), Qt::LocalTime);
}

// Parses the text on each call. A missing or unreadable time gives 0, which puts the order after
// those with later times in a newest-first list.
qint64 OrderInfo::epochMs() const
{
    return parseInteger(uTime).value_or(0);
}

// readOrder() already copies the size when no filled size was sent, so the fallback here serves a
// filled size that is present but does not parse. A filled size that parses as 0 is returned as 0.
double OrderInfo::amount() const
{
    if (const auto filled = parseReal(accFillSz))
        return *filled;
    return parseReal(sz).value_or(0.0);
}

// Works like amount(): the average price wins whenever it parses, then the order price, then 0.
double OrderInfo::price() const
{
    if (const auto average = parseReal(avgPx))
        return *average;
    return parseReal(px).value_or(0.0);
}

// Reads both reply shapes, with the members under "detail" or at the top level. A "detail" that is
// not an object is treated as missing, and the whole record is then read from the top.
Strategy Strategy::fromJson(const QJsonObject &json)
{
    const std::optional<QJsonObject> nested = toMap(member(json, "detail"_L1));
    // Refers into `nested` or `json`, both of which last until the end of the function, as the
    // Field values taken from it require.
    const QJsonObject &detail = nested ? *nested : json;

    std::optional<QJsonObject> configJson = toMap(member(detail, "config"_L1));
    // Tried only for a nested reply; otherwise `detail` is `json` and the same member has just
    // been looked up.
    if (!configJson && nested)
        configJson = toMap(member(json, "config"_L1));
    const QJsonObject config = configJson.value_or(QJsonObject());

    std::optional<QJsonObject> statsJson;
    // Candidates run from the nested object to the top level, "tradeStats" before "stats" in each.
    // One that is not an object is passed over, so a "tradeStats" holding a number still lets
    // "stats" be used.
    for (const Field &candidate : {member(detail, "tradeStats"_L1), member(detail, "stats"_L1),
                                   member(json, "tradeStats"_L1), member(json, "stats"_L1)}) {
        if ((statsJson = toMap(candidate)))
            break;
    }
    std::optional<QJsonObject> reportJson = toMap(member(detail, "profitReport"_L1));
    if (!reportJson && nested)
        reportJson = toMap(member(json, "profitReport"_L1));

    Strategy s;
    readHeader(s, {json, detail, config, config, statsJson, reportJson});
    // The contract value falls back to 1, not 0, so amounts multiplied by it stay unchanged when
    // the reply gives none.
    s.ctVal = toDouble(fromEither(detail, json, "ctVal"_L1), 1);
    s.config = StrategyConfig::fromJson(configJson);
    // The order ids and finished orders are read from the top level even when the reply has a
    // "detail" object.
    s.buyLiveOrdIds = toStringList(member(json, "buyLiveOrdIds"_L1));
    s.sellLiveOrdIds = toStringList(member(json, "sellLiveOrdIds"_L1));
    s.doneBuyOrders = toOrderList(member(json, "doneBuyOrders"_L1));
    s.doneSellOrders = toOrderList(member(json, "doneSellOrders"_L1));
    return s;
}

QList<OrderInfo> ordersNewestFirst(const QJsonObject &object, QLatin1StringView key)
{
    return toOrderList(member(object, key));
}

// Covers a header id left empty by an empty text in the reply; the config then supplies its
// `instId`, or else its `symbol`.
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

// The keys match those read by fromJson(), so a config that is read and sent back keeps its
// members; a new one belongs in both methods.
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

// Gives a default-constructed state when the reply has no cycle state; within an object, figures
// that are missing or unreadable become 0.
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

// Throws StrategyFormatError when a nested member it reads is neither an object nor null, so a
// caller gets a whole record or none.
DCAStrategy DCAStrategy::fromJson(const QJsonObject &json)
{
    const std::optional<QJsonObject> nested = requireObject(member(json, "detail"_L1), "detail");
    const QJsonObject &detail = nested ? *nested : json;

    const std::optional<QJsonObject> configJson =
        requireObject(fromEither(detail, json, "config"_L1), "config");
    // Only the config inside detail names the market; a top-level config beside a "detail"
    // object does not.
    const QJsonObject marketConfig = toMap(member(detail, "config"_L1)).value_or(QJsonObject());

    const Field tradeStats = member(detail, "tradeStats"_L1);
    // The choice depends on presence alone: a "tradeStats" of the wrong kind throws instead of
    // giving way to "stats".
    const std::optional<QJsonObject> statsJson =
        tradeStats ? requireObject(tradeStats, "tradeStats")
                   : requireObject(member(detail, "stats"_L1), "stats");
    const std::optional<QJsonObject> reportJson =
        requireObject(member(detail, "profitReport"_L1), "profitReport");

    DCAStrategy s;
    readHeader(s, {json, detail, marketConfig, QJsonObject(), statsJson, reportJson});
    s.config = DCAConfig::fromJson(configJson);
    s.cycleState =
        DCACycleState::fromJson(requireObject(member(detail, "cycleState"_L1), "cycleState"));
    return s;
}

QString DCAStrategy::displayId() const
{
    return instId.isEmpty() ? config.marketId() : instId;
}
