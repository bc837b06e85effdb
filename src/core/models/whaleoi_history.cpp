/*
 * Turns the decoded data of the statistics and history replies into records, and those records
 * into display texts. isWhaleOIDataReply tells whether a reply carries data to read;
 * whaleOITradesOf and whaleOIStatsOf check the shape of that data and build records through the
 * fromJson readers. The text methods then format the stored numbers each time they are called. A
 * wrong shape or number kind is thrown as WhaleOIFormatError, while a missing member gets a zero,
 * an empty text or a dash. The raw text travels beside the decoded JSON because a decoded double
 * cannot tell 100.0 from 100.
 */
#include "core/models/whaleoi_history.h"

#include "core/models/reply_limits.h"
#include "core/utils/json_member.h"
#include "core/utils/json_text.h"
#include "core/utils/number_text.h"

#include <QJsonArray>

namespace {

// QJsonObject::value gives Undefined for a missing key, so a missing member and an explicit null
// are treated alike.
bool absent(const QJsonValue &value)
{
    return value.isNull() || value.isUndefined();
}

// A member that must be a number when present; absent gives 0.
double number(const QJsonObject &json, QLatin1StringView key)
{
    const QJsonValue value = json.value(key);
    if (absent(value))
        return 0;
    if (!value.isDouble())
        throw WhaleOIFormatError(QStringLiteral("%1 is not a number").arg(key).toStdString());
    return value.toDouble();
}

// The text form of a member, `fallback` when it is absent. A number written with a fraction or
// an exponent in `text`, the text the object arrived in, keeps a fraction (100.0).
QString textOr(const QJsonObject &json, QLatin1StringView key, const QString &fallback,
               std::optional<QByteArrayView> text)
{
    if (absent(json.value(key)))
        return fallback;
    return memberTextAsSent(json, text, key);
}

QString signedFixed(double value, int decimals)
{
    // The plus is decided from the unrounded value, so 0.001 at two decimals still gets one, while
    // exactly 0 does not.
    const QString digits = fixedDecimal(value, decimals);
    return value > 0 ? QLatin1Char('+') + digits : digits;
}

const QString kDash = QStringLiteral("-");

} // namespace

WhaleOIStats WhaleOIStats::fromJson(const QJsonObject &json, std::optional<QByteArrayView> text)
{
    WhaleOIStats s;
    s.profit = number(json, QLatin1StringView("profit"));
    (void)number(json, QLatin1StringView("totalTrades")); // checks its kind
    // textOr accepts other kinds than numbers, so the check above must come first. By now the
    // count is a number or absent, and absent reads "0".
    s.totalTrades = textOr(json, QLatin1StringView("totalTrades"), QStringLiteral("0"), text);
    s.winRate = number(json, QLatin1StringView("winRate"));
    s.grossProfit = number(json, QLatin1StringView("grossProfit"));
    s.fee = number(json, QLatin1StringView("fee"));
    return s;
}

QString WhaleOIStats::profitText() const
{
    return signedFixed(profit, 2);
}

bool WhaleOIStats::profitIsLoss() const
{
    return profit < 0;
}

QString WhaleOIStats::winRateText() const
{
    // The rate is already a percentage and is not scaled, unlike the fraction in fundingText.
    return fixedDecimal(winRate, 1) + QLatin1Char('%');
}

QString WhaleOIStats::grossProfitText() const
{
    return QLatin1Char('+') + fixedDecimal(grossProfit, 2);
}

QString WhaleOIStats::feeText() const
{
    return QLatin1Char('-') + fixedDecimal(fee, 2);
}

WhaleOITrade WhaleOITrade::fromJson(const QJsonObject &json, std::optional<QByteArrayView> text)
{
    WhaleOITrade t;
    const QJsonValue symbol = json.value(QLatin1StringView("symbol"));
    // An absent symbol passes and becomes an empty text below; a number or an object throws.
    if (!absent(symbol) && !symbol.isString())
        throw WhaleOIFormatError("symbol is not a text");
    t.symbol = symbol.toString();
    // toString gives an empty text for a missing or non-text side, so such a trade becomes a short
    // without an error. The comparison is case-sensitive.
    t.isLong = json.value(QLatin1StringView("side")).toString() == QLatin1String("BUY");
    t.result = jsonText(json.value(QLatin1StringView("result")));
    t.pnlUsdt = number(json, QLatin1StringView("pnlUsdt"));
    t.entryPrice = textOr(json, QLatin1StringView("entryPrice"), kDash, text);
    t.closePrice = textOr(json, QLatin1StringView("closePrice"), kDash, text);
    // The times stay undecoded, so an unreadable one cannot reject the trade; whaleOITimeText
    // interprets such values.
    t.entryTime = json.value(QLatin1StringView("entryTime"));
    t.closeTime = json.value(QLatin1StringView("closeTime"));
    t.holdTime = textOr(json, QLatin1StringView("holdTime"), kDash, text);
    // These three give 0 when absent, which oiText, cvdText and fundingText show as a dash.
    t.entryOI = number(json, QLatin1StringView("entryOI"));
    t.entryCVD = number(json, QLatin1StringView("entryCVD"));
    t.entryFunding = number(json, QLatin1StringView("entryFunding"));
    return t;
}

QString WhaleOITrade::sideText() const
{
    return isLong ? QStringLiteral("做多") : QStringLiteral("做空");
}

QString WhaleOITrade::resultWord() const
{
    if (result == QLatin1String("tp"))
        return QStringLiteral("止盈");
    if (result == QLatin1String("sl"))
        return QStringLiteral("止损");
    return QStringLiteral("未知");
}

QString WhaleOITrade::pnlText() const
{
    return signedFixed(pnlUsdt, 2);
}

bool WhaleOITrade::pnlIsLoss() const
{
    return pnlUsdt < 0;
}

QString WhaleOITrade::oiText() const
{
    // Scaled to millions: 12300000 / 1000000 gives "12.3M". Zero and negative values both give the
    // dash.
    return entryOI > 0 ? fixedDecimal(entryOI / 1000000.0, 1) + QLatin1Char('M') : kDash;
}

QString WhaleOITrade::cvdText() const
{
    // Only exact zero gives the dash; a negative value is shown, unlike in oiText.
    return entryCVD != 0 ? fixedDecimal(entryCVD, 1) : kDash;
}

QString WhaleOITrade::fundingText() const
{
    // The fraction becomes a percentage: 0.0001 * 100 = 0.01, shown as "0.0100%".
    return entryFunding != 0 ? fixedDecimal(entryFunding * 100, 4) + QLatin1Char('%') : kDash;
}

bool isWhaleOIDataReply(const QJsonObject &reply)
{
    const QJsonValue code = reply.value(QLatin1StringView("code"));
    // The kind is checked as well as the value, so a code sent as the text "200" does not count.
    return code.isDouble() && code.toDouble() == 200 &&
           !absent(reply.value(QLatin1StringView("data")));
}

QList<WhaleOITrade> whaleOITradesOf(const QJsonValue &data, std::optional<QByteArrayView> dataText)
{
    if (!data.isArray())
        throw WhaleOIFormatError("the history is not a list");
    const QJsonArray all = data.toArray();
    // The texts are used only when they are the texts of these very items.
    std::optional<QList<QByteArray>> itemTexts;
    if (dataText) {
        itemTexts = rawItemTexts(*dataText);
        // Texts and items are paired by index. With 3 texts for 2 items a trade could get another
        // trade's text, so all texts are dropped and the decoded values are used.
        if (itemTexts && itemTexts->size() != all.size())
            itemTexts.reset();
    }
    // The cap comes after the size comparison, which needs the full list. Index i still fits both
    // lists because the items are taken from the front.
    const QJsonArray items = reply_limits::firstItems(all, reply_limits::kMaxHistoryItems);
    QList<WhaleOITrade> trades;
    trades.reserve(items.size());
    for (qsizetype i = 0; i < items.size(); ++i) {
        const QJsonValue item = items.at(i);
        // One item of the wrong kind rejects the whole history; nothing is skipped.
        if (!item.isObject())
            throw WhaleOIFormatError("a trade is not an object");
        trades.append(WhaleOITrade::fromJson(
            item.toObject(),
            itemTexts ? std::optional<QByteArrayView>(itemTexts->at(i)) : std::nullopt));
    }
    return trades;
}

WhaleOIStats whaleOIStatsOf(const QJsonValue &data, std::optional<QByteArrayView> dataText)
{
    if (!data.isObject())
        throw WhaleOIFormatError("the statistics are not an object");
    return WhaleOIStats::fromJson(data.toObject(), dataText);
}

QString whaleOITimeText(const QJsonValue &value, const QDateTime &now)
{
    if (!value.isString())
        return kDash;
    const QString text = value.toString();
    QDateTime time = QDateTime::fromString(text, Qt::ISODateWithMs);
    // Index 10 is the character right after a ten-character yyyy-MM-dd date. The size test must
    // come before at(10), which requires an index inside the text.
    if (!time.isValid() && text.size() > 10 && text.at(10) == QLatin1Char(' ')) {
        // A blank between date and time, as many servers write it.
        QString withT = text;
        withT[10] = QLatin1Char('T');
        time = QDateTime::fromString(withT, Qt::ISODateWithMs);
    }
    // A time sent in UTC or with an offset is converted, so the hour shown can differ from the one
    // in the text.
    if (time.isValid())
        time = time.toLocalTime();
    // A time beyond what local time can hold counts as unreadable too.
    if (!time.isValid())
        time = now.toLocalTime();
    return time.toString(QStringLiteral("MM/dd HH:mm"));
}
