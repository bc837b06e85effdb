/*
 * Reads current and past funding rows from JSON. Both records get their rate from rateOf and
 * derive the percent text from that parsed number, so the figure and its text agree.
 */
#include "core/models/funding_rate.h"

#include "core/utils/json_text.h"
#include "core/utils/number_text.h"

#include <QRegularExpression>

namespace {

// "fundingRate" read through its text; a missing key counts as "0", text that does not parse as 0.
double rateOf(const QJsonObject &json)
{
    const QJsonValue v = json.value(QLatin1StringView("fundingRate"));
    const QString text = v.isUndefined() ? QStringLiteral("0") : jsonText(v);
    return parseReal(text).value_or(0.0);
}

// Absent when the text does not parse. FundingRate keeps that absence, while FundingHistoryRecord
// turns it into 0, which the CSV export writes as an empty time.
std::optional<qint64> wholeOf(const QJsonObject &json, const char *key)
{
    return parseInteger(jsonText(json.value(QLatin1StringView(key))));
}

} // namespace

FundingRate FundingRate::fromJson(const QJsonObject &json, const QString &exchange)
{
    // Anchored at the end, so "BTC-USDT-SWAP" and "BTCUSDT" both give "BTC", and a name with
    // another ending stays whole.
    static const QRegularExpression suffix(QStringLiteral("(-USDT-SWAP|USDT)$"));
    FundingRate r;
    r.exchange = exchange;
    const QJsonValue id = hasValue(json, QLatin1StringView("instId"))
                              ? json.value(QLatin1StringView("instId"))
                              : json.value(QLatin1StringView("symbol"));
    r.instId = jsonText(id);
    // remove() edits the string it is called on, so it works on a copy and instId keeps its
    // suffix.
    r.symbol = QString(r.instId).remove(suffix);
    r.rate = rateOf(json);
    r.ratePct = fixedDecimal(r.rate * 100, 4);
    r.nextFundingTime = wholeOf(json, "nextFundingTime");
    r.fundingIntervalHours = wholeOf(json, "fundingIntervalHours");
    return r;
}

FundingHistoryRecord FundingHistoryRecord::fromJson(const QJsonObject &json)
{
    FundingHistoryRecord r;
    r.fundingTime = wholeOf(json, "fundingTime").value_or(0);
    r.rate = rateOf(json);
    r.ratePct = fixedDecimal(r.rate * 100, 4);
    return r;
}
