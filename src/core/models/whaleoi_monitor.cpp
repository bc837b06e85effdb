/*
 * Reads the ticker and strategy list replies into records through one shared template, then
 * filters, sorts and sums the strategies. Reading is forgiving: most members go through the
 * lenient helpers, and list items that are not objects are dropped instead of failing the reply.
 * An unsuccessful reply, or one whose data is not a list, comes back as a failure carrying a
 * message. whaleOIShownStrategies and whaleOITotals both work from the list they are given, but
 * only the first leaves out hidden strategies.
 */
#include "core/models/whaleoi_monitor.h"

#include "core/models/lenient_json.h"
#include "core/models/reply_limits.h"
#include "core/utils/json_member.h"
#include "core/utils/json_text.h"

#include <QJsonArray>

#include <algorithm>
#include <iterator>

namespace {

// The first `cap` items of a reply's "data" list, each read by `read` from the item and, when
// `dataText` is the text of that very list, from the item's own text.
template <typename Record, typename Read>
BotReply<QList<Record>> listOf(const QJsonObject &reply, const QString &fallback, qsizetype cap,
                               std::optional<QByteArrayView> dataText, Read read)
{
    const QJsonValue data = reply.value(QLatin1String("data"));
    // Success alone is not enough: a successful reply whose data is an object or missing also ends
    // here as a failure.
    if (!isApiSuccess(reply) || !data.isArray())
        return BotReply<QList<Record>>::failure(apiErrorMessage(reply, fallback));
    const QJsonArray all = data.toArray();
    std::optional<QList<QByteArray>> itemTexts;
    if (dataText) {
        itemTexts = rawItemTexts(*dataText);
        // The item texts are matched by position, so a differing count makes them all unusable and
        // the items are read from the decoded values alone.
        if (itemTexts && itemTexts->size() != all.size())
            itemTexts.reset();
    }
    const QJsonArray items = reply_limits::firstItems(all, cap);
    BotReply<QList<Record>> out;
    out.records.reserve(items.size());
    for (qsizetype i = 0; i < items.size(); ++i) {
        const QJsonValue item = items.at(i);
        // A skipped item does not shift the pairing, because i indexes both lists: in [a, 5, b]
        // the 5 is dropped and b is still read with text 2. The result can therefore be shorter
        // than the reserved size.
        if (item.isObject())
            out.records << read(item.toObject(),
                                itemTexts ? std::optional<QByteArrayView>(itemTexts->at(i))
                                          : std::nullopt);
    }
    return out;
}

} // namespace

WhaleOITicker WhaleOITicker::fromJson(const QJsonObject &json,
                                      std::optional<QByteArrayView> itemText)
{
    using namespace lenient;
    WhaleOITicker t;
    t.symbol = text(member(json, QLatin1StringView("symbol")));
    t.changePct = toDouble(member(json, QLatin1StringView("changePct")));
    t.lastPrice = memberTextAsSent(json, itemText, QLatin1StringView("lastPrice"));
    t.quoteVol = toDouble(member(json, QLatin1StringView("quoteVol")));
    // Read strictly, unlike the members around it: 1 or "true" leaves the ticker inactive, and
    // opensDetail then returns false.
    const QJsonValue active = json.value(QLatin1String("active"));
    t.active = active.isBool() && active.toBool();
    t.key = text(member(json, QLatin1StringView("key")));
    return t;
}

WhaleOIListItem WhaleOIListItem::fromJson(const QJsonObject &json)
{
    using namespace lenient;
    WhaleOIListItem s;
    s.key = text(member(json, QLatin1StringView("key")));
    s.status = toInt(member(json, QLatin1StringView("status")));
    // A missing detail or config becomes an empty object, so the lookups below need no branches of
    // their own.
    const QJsonObject detail =
        toMap(member(json, QLatin1StringView("detail"))).value_or(QJsonObject());
    const QJsonObject config =
        toMap(member(detail, QLatin1StringView("config"))).value_or(QJsonObject());
    // The configured symbol wins over the item's own. When neither is found the symbol stays
    // unset, which sortSymbol turns into "", placing the strategy ahead of those with a symbol.
    if (const Field symbol = firstOf({member(config, QLatin1StringView("symbol")),
                                      member(json, QLatin1StringView("symbol"))}))
        s.symbol = text(symbol);
    s.openPositions = toInt(member(detail, QLatin1StringView("openPositions")));
    s.totalTrades = toInt(member(detail, QLatin1StringView("totalTrades")));
    s.winRate = toDouble(member(detail, QLatin1StringView("winRate")));
    s.totalPnl = toDouble(member(detail, QLatin1StringView("totalPnl")));
    return s;
}

WhaleOITickerReply whaleOITickersOf(const QJsonObject &reply, const QString &fallback,
                                    std::optional<QByteArrayView> dataText)
{
    // A default argument does not carry over to a function pointer, so listOf has to pass both
    // arguments, with nullopt when there is no text.
    return listOf<WhaleOITicker>(reply, fallback, reply_limits::kMaxTickers, dataText,
                                 &WhaleOITicker::fromJson);
}

WhaleOIListReply whaleOIListOf(const QJsonObject &reply, const QString &fallback)
{
    // No field of this record keeps a number in its sent form, so no texts are passed. The lambda
    // adapts the one-argument reader to the two arguments listOf supplies.
    return listOf<WhaleOIListItem>(reply, fallback, reply_limits::kMaxStrategies, std::nullopt,
                                   [](const QJsonObject &item, std::optional<QByteArrayView>) {
                                       return WhaleOIListItem::fromJson(item);
                                   });
}

bool whaleOIPositionBefore(const WhaleOIListItem &a, const WhaleOIListItem &b)
{
    // Both symbols are already upper-cased, so "btcusdt" and "BTCUSDT" tie here and the key
    // decides.
    const int bySymbol = QString::compare(a.sortSymbol(), b.sortSymbol(), Qt::CaseSensitive);
    if (bySymbol != 0)
        return bySymbol < 0;
    // Equal keys give false, as the strict ordering required by std::stable_sort demands.
    return QString::compare(a.key, b.key, Qt::CaseSensitive) < 0;
}

QList<WhaleOIListItem> whaleOIShownStrategies(const QList<WhaleOIListItem> &all)
{
    QList<WhaleOIListItem> shown;
    std::copy_if(all.cbegin(), all.cend(), std::back_inserter(shown),
                 [](const WhaleOIListItem &s) { return s.isShown(); });
    // Strategies equal in both symbol and key keep the order of the input list.
    std::stable_sort(shown.begin(), shown.end(), whaleOIPositionBefore);
    return shown;
}

WhaleOITotals whaleOITotals(const QList<WhaleOIListItem> &all)
{
    WhaleOITotals totals;
    // Strategies that isShown would hide are summed too, so the totals can differ from a sum over
    // the visible rows. The int counts are added up in 64 bits.
    for (const WhaleOIListItem &s : all) {
        totals.openPositions += s.openPositions;
        totals.pnl += s.totalPnl;
    }
    return totals;
}

JsonBody whaleOIForceAddBody(const QString &exchangeApiKey, const QString &exchangeSecretKey,
                             const QString &symbol)
{
    // The symbol goes into a nested config object, not beside the two keys.
    return JsonBody()
        .insert(QStringLiteral("apiKey"), exchangeApiKey)
        .insert(QStringLiteral("secretKey"), exchangeSecretKey)
        .insert(QStringLiteral("config"), JsonBody().insert(QStringLiteral("symbol"), symbol));
}
