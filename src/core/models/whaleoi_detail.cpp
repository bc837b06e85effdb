/*
 * Parses the detail reply member by member and derives the summary figures from the result.
 * WhaleOIDetail::fromJson is the entry point; a missing or mistyped member leaves a default or
 * zero there and does not stop the rest. Lists are capped, and the bars and the history keep their
 * newest end. The presence flags set on a bar let the change calculations tell a missing member
 * from a real zero. WhaleOISummary::of combines the snapshot with the bars and relies on the bars
 * being oldest first.
 */
#include "core/models/whaleoi_detail.h"

#include "core/models/reply_limits.h"
#include "core/utils/iso_time.h"
#include "core/utils/json_text.h"

#include <QJsonArray>

#include <cmath>

namespace whaleoi {

double jsonNumber(const QJsonValue &value)
{
    return value.isDouble() ? value.toDouble() : 0.0;
}

int priceDecimals(double value)
{
    // The limits are tested from the largest down, on the value before rounding: 99.999 takes two
    // decimals and prints as "100.00", and 0.5 prints as "0.5000".
    if (value >= 100)
        return 0;
    if (value >= 1)
        return 2;
    if (value >= 0.01)
        return 4;
    return 6;
}

QString fmtPriceBySize(double value)
{
    return QString::number(value, 'f', priceDecimals(value));
}

QString fmtLargeNum(double value)
{
    // The magnitude picks the unit and the signed value is divided, so -2,500,000 gives "-2.5M".
    // The unit is fixed before rounding: 999,960 gives "1000.0K".
    const double size = std::fabs(value);
    if (size >= 1e9)
        return QString::number(value / 1e9, 'f', 1) + QLatin1Char('B');
    if (size >= 1e6)
        return QString::number(value / 1e6, 'f', 1) + QLatin1Char('M');
    if (size >= 1e3)
        return QString::number(value / 1e3, 'f', 1) + QLatin1Char('K');
    return QString::number(value, 'f', 0);
}

} // namespace whaleoi

namespace {

using whaleoi::jsonNumber;

bool present(const QJsonValue &value)
{
    return !value.isUndefined() && !value.isNull();
}

// Milliseconds as a whole number; values no clock can hold read 0.
qint64 wholeMillis(double value)
{
    // Converting a double outside the qint64 range is undefined, so the bound sits just under
    // 2^63, about 9.22e18. Within it the cast drops the fraction: 1.9 becomes 1.
    if (!std::isfinite(value) || std::fabs(value) >= 9.2e18)
        return 0;
    return static_cast<qint64>(value);
}

QString textOr(const QJsonValue &value, const QString &fallback)
{
    // A number is not turned into text here; it gives the fallback just as a missing member does.
    return value.isString() ? value.toString() : fallback;
}

// A strict number: absent reads 0; another type is not expected and reads 0 as well.
double strictNumber(const QJsonValue &value)
{
    return jsonNumber(value);
}

bool isLongSide(const QString &side)
{
    // The match is exact and case-sensitive. Every other text, the empty one included, is treated
    // as the short side by unrealisedPnl().
    return side == QLatin1String("BUY") || side == QLatin1String("LONG");
}

// The object items of a list, at most `cap` of them: the first, or for a series that comes oldest
// first the last.
enum class Keep { first, last };
template <typename Record>
QList<Record> objectsOf(const QJsonValue &value, qsizetype cap, Keep keep = Keep::first)
{
    QList<Record> records;
    if (!value.isArray())
        return records;
    // The cap is applied to the raw items, before non-objects are dropped, so the result may hold
    // fewer than `cap` records even when the list was longer. Both ends keep the order sent.
    const QJsonArray items = keep == Keep::first ? reply_limits::firstItems(value.toArray(), cap)
                                                 : reply_limits::lastItems(value.toArray(), cap);
    records.reserve(items.size());
    for (const QJsonValue &item : items) {
        if (item.isObject())
            records.append(Record::fromJson(item.toObject()));
    }
    return records;
}

WhaleOIBarLog barLogOf(const QJsonObject &json)
{
    WhaleOIBarLog log;
    log.ts = wholeMillis(jsonNumber(json.value(QLatin1String("ts"))));
    log.netPct = jsonNumber(json.value(QLatin1String("netPct")));
    log.result = textOr(json.value(QLatin1String("result")), QString());
    return log;
}

WhaleOILiqFadeState liqFadeStateOf(const QJsonObject &json)
{
    WhaleOILiqFadeState state;
    // The field's own default is passed as the fallback, so "idle" is written in one place only.
    state.phase = textOr(json.value(QLatin1String("phase")), state.phase);
    state.peakLiq = jsonNumber(json.value(QLatin1String("peakLiq")));
    const QJsonValue waited = json.value(QLatin1String("barsWaited"));
    // Null and absent both leave the default "0"; any other value is kept in its text form.
    if (present(waited))
        state.barsWaited = jsonText(waited);
    const QJsonValue logs = json.value(QLatin1String("barLogs"));
    if (logs.isArray()) {
        for (const QJsonValue &item :
             reply_limits::firstItems(logs.toArray(), reply_limits::kMaxBarLogs)) {
            if (item.isObject())
                state.barLogs.append(barLogOf(item.toObject()));
        }
    }
    return state;
}

std::optional<QDateTime> dateTimeOf(const QJsonValue &value)
{
    if (!value.isString())
        return std::nullopt;
    return readIsoDateTime(value.toString());
}

} // namespace

WhaleOIBar WhaleOIBar::fromJson(const QJsonObject &json)
{
    WhaleOIBar bar;
    const QJsonValue ts = json.value(QLatin1String("ts"));
    const QJsonValue oiQty = json.value(QLatin1String("oiQty"));
    const QJsonValue cvdCum = json.value(QLatin1String("cvdCum"));
    const QJsonValue di1h = json.value(QLatin1String("di1h"));
    // The flags record presence, not type: a "ts" sent as text sets hasTs while ts reads 0.
    bar.hasTs = present(ts);
    bar.hasOiQty = present(oiQty);
    bar.hasCvdCum = present(cvdCum);
    bar.ts = wholeMillis(jsonNumber(ts));
    bar.close = jsonNumber(json.value(QLatin1String("close")));
    bar.oiQty = jsonNumber(oiQty);
    bar.cvdCum = jsonNumber(cvdCum);
    bar.fundingRate = jsonNumber(json.value(QLatin1String("fundingRate")));
    bar.liqShortVal = jsonNumber(json.value(QLatin1String("liqShortVal")));
    bar.liqLongVal = jsonNumber(json.value(QLatin1String("liqLongVal")));
    // The optional stays empty only for a missing or null member; a present one that is not a
    // number holds 0.
    if (present(di1h))
        bar.di1h = jsonNumber(di1h);
    return bar;
}

WhaleOIPosition WhaleOIPosition::fromJson(const QJsonObject &json)
{
    WhaleOIPosition position;
    position.side = textOr(json.value(QLatin1String("side")), QString());
    position.entryPrice = strictNumber(json.value(QLatin1String("entryPrice")));
    position.qty = strictNumber(json.value(QLatin1String("qty")));
    position.status = textOr(json.value(QLatin1String("status")), QString());
    const QJsonValue orderId = json.value(QLatin1String("orderId"));
    if (present(orderId)) {
        bool ok = false;
        // Reading through text lets one path serve an id sent as a number or as a string. A failed
        // conversion stores 0, which still counts as present.
        const qint64 id = jsonText(orderId).toLongLong(&ok);
        position.orderId = ok ? id : 0;
    }
    position.entryTime = dateTimeOf(json.value(QLatin1String("entryTime")));
    return position;
}

bool WhaleOIPosition::isLong() const
{
    return isLongSide(side);
}

bool WhaleOIPosition::isListed() const
{
    return status == QLatin1String("open") || status == QLatin1String("opening");
}

bool WhaleOIPosition::canClose() const
{
    // An "opening" position is listed but cannot be closed yet.
    return status == QLatin1String("open") && orderId.has_value();
}

double WhaleOIPosition::unrealisedPnl(double price) const
{
    // The negated form also rejects NaN, for which every comparison is false. With entry 100,
    // price 110 and qty 2, a long gives 20 and a short gives -20.
    if (!(price > 0 && entryPrice > 0 && qty > 0))
        return 0;
    return isLong() ? (price - entryPrice) * qty : (entryPrice - price) * qty;
}

WhaleOIResults WhaleOIResults::fromJson(const QJsonObject &json)
{
    WhaleOIResults results;
    const QJsonValue wins = json.value(QLatin1String("winCount"));
    const QJsonValue losses = json.value(QLatin1String("lossCount"));
    if (present(wins))
        results.winCount = jsonText(wins);
    if (present(losses))
        results.lossCount = jsonText(losses);
    // Text and number are kept side by side: a count sent as a string keeps its text for display
    // but reads 0 here, and isShown() and winRateText() use the number.
    results.wins = jsonNumber(wins);
    results.losses = jsonNumber(losses);
    results.totalTrades = jsonNumber(json.value(QLatin1String("totalTrades")));
    results.totalPnl = jsonNumber(json.value(QLatin1String("totalPnl")));
    return results;
}

QString WhaleOIResults::winRateText() const
{
    // Guards the division below. 7 wins in 12 trades give "58.3".
    if (!(totalTrades > 0))
        return QStringLiteral("0");
    return QString::number(wins / totalTrades * 100, 'f', 1);
}

WhaleOIClosedPosition WhaleOIClosedPosition::fromJson(const QJsonObject &json)
{
    WhaleOIClosedPosition closed;
    closed.side = textOr(json.value(QLatin1String("side")), QString());
    closed.qty = strictNumber(json.value(QLatin1String("qty")));
    closed.result = textOr(json.value(QLatin1String("result")), QString());
    closed.entryPrice = strictNumber(json.value(QLatin1String("entryPrice")));
    closed.closePrice = strictNumber(json.value(QLatin1String("closePrice")));
    const QJsonValue holdTime = json.value(QLatin1String("holdTime"));
    if (present(holdTime))
        closed.holdTime = jsonText(holdTime);
    closed.pnlUsdt = strictNumber(json.value(QLatin1String("pnlUsdt")));
    return closed;
}

bool WhaleOIClosedPosition::isLong() const
{
    return isLongSide(side);
}

WhaleOIDetail WhaleOIDetail::fromJson(const QJsonObject &data)
{
    WhaleOIDetail detail;
    if (const std::optional<QJsonObject> config = asMap(data.value(QLatin1String("config"))))
        detail.symbol = textOr(config->value(QLatin1String("symbol")), detail.symbol);
    // Only the whole part is compared, so 1.9 counts as running, while the text "1" reads 0 and
    // does not.
    detail.running = wholeMillis(jsonNumber(data.value(QLatin1String("status")))) == 1;
    if (const std::optional<QJsonObject> current = asMap(data.value(QLatin1String("current"))))
        detail.current = WhaleOIBar::fromJson(*current);
    // Keeping the last items matters for a series sent oldest first: the latest bars are the ones
    // the change windows end on.
    detail.bars5m = objectsOf<WhaleOIBar>(data.value(QLatin1String("bars5m")),
                                          reply_limits::kMaxBars, Keep::last);
    detail.bars1m = objectsOf<WhaleOIBar>(data.value(QLatin1String("bars1m")),
                                          reply_limits::kMaxBars, Keep::last);
    detail.di1h = jsonNumber(data.value(QLatin1String("currentDi1h")));
    detail.di30m = jsonNumber(data.value(QLatin1String("currentDi30m")));
    // Compared as a JSON value, so neither 1 nor the text "true" enables it.
    if (const std::optional<QJsonObject> config = asMap(data.value(QLatin1String("liqFadeConfig"))))
        detail.liqFadeEnabled = config->value(QLatin1String("enabled")) == QJsonValue(true);
    if (const std::optional<QJsonObject> state = asMap(data.value(QLatin1String("liqFadeState"))))
        detail.liqFade = liqFadeStateOf(*state);
    detail.positions = objectsOf<WhaleOIPosition>(data.value(QLatin1String("positions")),
                                                  reply_limits::kMaxPositions);
    if (const std::optional<QJsonObject> stats = asMap(data.value(QLatin1String("stats"))))
        detail.stats = WhaleOIResults::fromJson(*stats);
    // Oldest first, as the sheet that lists the last first expects: the newest are kept.
    detail.history = objectsOf<WhaleOIClosedPosition>(data.value(QLatin1String("history")),
                                                      reply_limits::kMaxHistoryItems, Keep::last);
    return detail;
}

double WhaleOIDetail::markPrice() const
{
    // A snapshot wins even when its close is 0; the bars are consulted only when there is no
    // snapshot.
    if (current)
        return current->close;
    return bars5m.isEmpty() ? 0.0 : bars5m.constLast().close;
}

namespace {

// The time a change window ends: the snapshot's time when it has one, else the last bar's.
qint64 windowEnd(const QList<WhaleOIBar> &bars, const std::optional<WhaleOIBar> &current)
{
    if (current && current->hasTs)
        return current->ts;
    // Needs a non-empty list; both callers return before this point when there are no bars.
    return bars.constLast().ts;
}

} // namespace

double calcOIChange(const QList<WhaleOIBar> &bars, const std::optional<WhaleOIBar> &current,
                    int minutes)
{
    if (bars.isEmpty())
        return 0;
    // `minutes` is widened before the multiplication, which would overflow a 32-bit int above
    // 35,791 minutes. With an end of 900,000 ms and 5 minutes, the window starts at 600,000 ms.
    const qint64 since = windowEnd(bars, current) - qint64(minutes) * 60'000;
    const WhaleOIBar *base = nullptr;
    for (const WhaleOIBar &bar : bars) {
        // The base is the oldest bar inside the window with a positive quantity, since it becomes
        // the divisor. The loop depends on the bars being oldest first.
        if (bar.ts >= since && bar.oiQty > 0) {
            base = &bar;
            break;
        }
    }
    // Without a usable bar in the window, the oldest positive one of the whole list serves, so the
    // change may then span more than `minutes`.
    if (!base) {
        for (const WhaleOIBar &bar : bars) {
            if (bar.oiQty > 0) {
                base = &bar;
                break;
            }
        }
    }
    if (!base)
        return 0;
    // The snapshot's quantity is preferred; when it is missing or not positive, the search runs
    // backwards to the newest bar that has one.
    double latest = current ? current->oiQty : 0.0;
    if (!(latest > 0)) {
        for (auto it = bars.crbegin(); it != bars.crend(); ++it) {
            if (it->oiQty > 0) {
                latest = it->oiQty;
                break;
            }
        }
    }
    if (!(latest > 0))
        return 0;
    // From a base of 200 to a latest of 210 the result is 5.
    return (latest - base->oiQty) / base->oiQty * 100;
}

double calcCVDDelta(const QList<WhaleOIBar> &bars, const std::optional<WhaleOIBar> &current,
                    int minutes)
{
    if (bars.isEmpty())
        return 0;
    const qint64 since = windowEnd(bars, current) - qint64(minutes) * 60'000;
    const WhaleOIBar *base = nullptr;
    for (const WhaleOIBar &bar : bars) {
        // Presence is tested rather than a positive value, because a cumulative delta may rightly
        // be zero or negative. Unlike calcOIChange, there is no fallback to bars before the
        // window.
        if (bar.ts >= since && bar.hasCvdCum) {
            base = &bar;
            break;
        }
    }
    if (!base)
        return 0;
    const double latest = current && current->hasCvdCum ? current->cvdCum : bars.constLast().cvdCum;
    // The divisor comes from the snapshot alone, so without its quantity the result is 0 even when
    // the bars hold one.
    const double divisor = current && current->hasOiQty ? current->oiQty : 0.0;
    if (!(divisor > 0))
        return 0;
    // A rise from 1,000 to 1,500 against an open interest of 20,000 gives 2.5.
    return (latest - base->cvdCum) / divisor * 100;
}

std::optional<WhaleOISummary> WhaleOISummary::of(const WhaleOIDetail &detail)
{
    const std::optional<WhaleOIBar> &current = detail.current;
    // Points into `detail`, which the caller keeps alive for the whole call, so no bar is copied.
    const WhaleOIBar *latest =
        current ? &*current : (detail.bars5m.isEmpty() ? nullptr : &detail.bars5m.constLast());
    if (!latest)
        return std::nullopt;

    WhaleOISummary summary;
    summary.price = latest->close;
    summary.oi = latest->oiQty;
    summary.funding = latest->fundingRate;
    // The price change is measured from the oldest 5-minute bar kept, so its span follows the
    // length of the list and is not fixed at a day. A first close of 50 and a price of 52 give 4.
    if (!detail.bars5m.isEmpty() && detail.bars5m.constFirst().close > 0) {
        const double first = detail.bars5m.constFirst().close;
        summary.priceChangePct = (summary.price - first) / first * 100;
    }
    // The short windows prefer the finer 1-minute bars and fall back to the 5-minute ones. Both
    // operands are const lists, so the reference binds without a copy.
    const QList<WhaleOIBar> &shortBars = detail.bars1m.isEmpty() ? detail.bars5m : detail.bars1m;
    // 1,440 minutes are 24 hours; the day figures use the 5-minute bars even when 1-minute bars
    // exist.
    summary.oiChange24h = calcOIChange(detail.bars5m, current, 1440);
    summary.oiChange1h = calcOIChange(shortBars, current, 60);
    summary.oiChange5m = calcOIChange(shortBars, current, 5);
    summary.cvdChange24h = calcCVDDelta(detail.bars5m, current, 1440);
    summary.cvdChange1h = calcCVDDelta(shortBars, current, 60);
    summary.cvdChange5m = calcCVDDelta(shortBars, current, 5);
    return summary;
}
