#include "core/models/history_csv.h"

#include "core/utils/csv_writer.h"
#include "core/utils/number_text.h"

#include <QDateTime>

using namespace Qt::StringLiterals;

namespace {

// A time given in milliseconds since the epoch; records without one (0) leave the field empty.
QString epochTime(qint64 ms, const std::optional<QTimeZone> &zone)
{
    if (ms == 0)
        return {};
    return csvTime(zone ? QDateTime::fromMSecsSinceEpoch(ms, *zone)
                        : QDateTime::fromMSecsSinceEpoch(ms, Qt::LocalTime));
}

// A Whale OI time as sent: an ISO 8601 text moves into `zone`; a text that does not read as a
// time is kept as it came, anything else leaves the field empty.
QString sentTime(const QJsonValue &value, const std::optional<QTimeZone> &zone)
{
    if (!value.isString())
        return {};
    const QString text = value.toString();
    const QDateTime time = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!time.isValid())
        return text;
    return csvTime(zone ? time.toTimeZone(*zone) : time.toLocalTime());
}

// A figure kept in the text form it arrived in: "-" (absent) leaves the field empty, and an
// exponent form is written out as a plain decimal.
QString sentFigure(const QString &text)
{
    if (text == u"-")
        return {};
    if (text.contains(u'e', Qt::CaseInsensitive)) {
        if (const auto value = parseReal(text))
            return csvDecimal(*value);
    }
    return text;
}

} // namespace

QByteArray orderHistoryCsv(const QList<OrderInfo> &orders, const QList<double> &quantities,
                           const std::optional<QTimeZone> &zone)
{
    CsvWriter csv({u"时间"_s, u"方向"_s, u"价格"_s, u"数量"_s});
    for (qsizetype i = 0; i < orders.size(); ++i) {
        const OrderInfo &order = orders.at(i);
        csv.addRow({epochTime(order.epochMs(), zone), order.side == u"buy" ? u"买入"_s : u"卖出"_s,
                    csvDecimal(order.price()),
                    csvDecimal(i < quantities.size() ? quantities.at(i) : order.amount())});
    }
    return csv.bytes();
}

QByteArray whaleOITradesCsv(const QList<WhaleOITrade> &trades, const std::optional<QTimeZone> &zone)
{
    CsvWriter csv({u"合约"_s, u"方向"_s, u"盈亏 (USDT)"_s, u"开仓时间"_s, u"平仓时间"_s, u"持仓"_s,
                   u"开仓价"_s, u"平仓价"_s, u"开仓OI"_s, u"开仓CVD"_s, u"开仓资金费"_s,
                   u"平仓原因"_s});
    for (const WhaleOITrade &trade : trades) {
        csv.addRow({trade.symbol, trade.sideText(), csvDecimal(trade.pnlUsdt),
                    sentTime(trade.entryTime, zone), sentTime(trade.closeTime, zone),
                    trade.holdTime == u"-" ? QString() : trade.holdTime,
                    sentFigure(trade.entryPrice), sentFigure(trade.closePrice),
                    csvDecimal(trade.entryOI), csvDecimal(trade.entryCVD),
                    csvDecimal(trade.entryFunding), trade.resultWord()});
    }
    return csv.bytes();
}

QByteArray fundingHistoryCsv(const QList<FundingHistoryRecord> &records,
                             const std::optional<QTimeZone> &zone)
{
    CsvWriter csv({u"时间"_s, u"费率"_s});
    for (const FundingHistoryRecord &record : records)
        csv.addRow({epochTime(record.fundingTime, zone), csvDecimal(record.rate)});
    return csv.bytes();
}
