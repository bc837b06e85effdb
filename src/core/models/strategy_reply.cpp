/*
 * Turns a bot service's JSON reply into a BotReply that holds either parsed records or the text to
 * show. The list readers share dataList, which checks success and shape and cuts the list to its
 * cap before an item is parsed; the detail and action readers make their own checks. Grid and
 * order lists pass over items that are not objects, while one misshapen DCA item turns the whole
 * reply into a failure.
 */
#include "core/models/strategy_reply.h"

#include "core/models/reply_limits.h"
#include "core/utils/json_text.h"

#include <QJsonArray>

namespace {

// The reply's "data" list, or absent when the reply failed or holds none.
std::optional<QJsonArray> dataList(const QJsonObject &reply)
{
    const auto data = reply.constFind(QLatin1String("data"));
    // The end test must stay ahead of isArray(), because the iterator may not be dereferenced when
    // "data" is missing.
    if (!isApiSuccess(reply) || data == reply.constEnd() || !data->isArray())
        return std::nullopt;
    return data->toArray();
}

// The items a list reader looks at, at most `cap`.
std::optional<QJsonArray> dataList(const QJsonObject &reply, qsizetype cap)
{
    std::optional<QJsonArray> items = dataList(reply);
    // An empty list stays present, so it becomes a successful reply without records; only an
    // absent one leads to a failure.
    if (items)
        *items = reply_limits::firstItems(*items, cap);
    return items;
}

} // namespace

StrategyListReply strategyListOf(const QJsonObject &reply, const QString &fallback)
{
    const std::optional<QJsonArray> items = dataList(reply, reply_limits::kMaxStrategies);
    if (!items)
        return StrategyListReply::failure(apiErrorMessage(reply, fallback));
    StrategyListReply out;
    out.records.reserve(items->size());
    for (const QJsonValueConstRef item : *items) {
        if (item.isObject())
            out.records.push_back(Strategy::fromJson(item.toObject()));
    }
    return out;
}

DCAListReply dcaListOf(const QJsonObject &reply, const QString &fallback, const DCAItemFilter &keep)
{
    const std::optional<QJsonArray> items = dataList(reply, reply_limits::kMaxStrategies);
    if (!items)
        return DCAListReply::failure(apiErrorMessage(reply, fallback));
    DCAListReply out;
    // The filter runs inside the try as well, so a throw from it also ends as a failure. Records
    // parsed before the throw are dropped with `out`.
    try {
        for (const QJsonValueConstRef item : *items) {
            if (!item.isObject())
                continue;
            const QJsonObject object = item.toObject();
            // An empty std::function tests false and must not be called, hence the check first.
            // Rejected items have already counted towards the cap.
            if (!keep || keep(object))
                out.records.push_back(DCAStrategy::fromJson(object));
        }
    } catch (...) {
        return DCAListReply::failure(exceptionMessage(std::current_exception(), fallback));
    }
    return out;
}

OrderListReply orderListOf(const QJsonObject &reply, const QString &fallback)
{
    const std::optional<QJsonArray> items = dataList(reply, reply_limits::kMaxOrders);
    if (!items)
        return OrderListReply::failure(apiErrorMessage(reply, fallback));
    OrderListReply out;
    out.records.reserve(items->size());
    for (const QJsonValueConstRef item : *items) {
        if (item.isObject())
            out.records.push_back(OrderInfo::fromJson(item.toObject()));
    }
    return out;
}

ActionReply actionOutcomeOf(const QJsonObject &reply, const QString &fallback)
{
    if (!isApiSuccess(reply))
        return ActionReply::failure(apiErrorMessage(reply, fallback));
    // `records` is set by hand because a default bool is false, while ok() looks only at `error`.
    return ActionReply{.records = true, .error = std::nullopt};
}

StrategyDetailReply strategyDetailOf(const QJsonObject &reply, const QString &fallback,
                                     const QString &strategyKey)
{
    const auto data = reply.constFind(QLatin1String("data"));
    if (!isApiSuccess(reply) || data == reply.constEnd() || !data->isObject())
        return StrategyDetailReply::failure(apiErrorMessage(reply, fallback));
    QJsonObject detail = data->toObject();
    // The key is filled in before parsing so that the record carries it from the start. Spaces
    // alone count as blank, and `detail` is a copy, so the caller's reply keeps its own value.
    if (jsonText(detail.value(QLatin1String("key"))).trimmed().isEmpty())
        detail.insert(QStringLiteral("key"), strategyKey);
    StrategyDetailReply out;
    out.records = Strategy::fromJson(detail);
    return out;
}
