// The global Whale OI statistics of a key and its closed trades, as the history screen reads
// them, with the texts the screen shows for them. These two replies count as loaded only when
// their "code" is the number 200; the usual success rule does not apply to them.
#pragma once

#include <QByteArrayView>
#include <QDateTime>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>

#include <optional>
#include <stdexcept>

// A statistics or history reply whose data has the wrong shape: a number member that is not a
// number, a list that is not a list.
class WhaleOIFormatError final : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

struct WhaleOIStats
{
    double profit = 0;      // net result in USDT
    QString totalTrades;    // the count in its text form
    double winRate = 0;     // per cent, 0 to 100
    double grossProfit = 0; // before fees, USDT
    double fee = 0;         // estimated fees, USDT

    // Throws WhaleOIFormatError for a member that is present and not a number. With `text`,
    // the text the object arrived in, a whole count written with a fraction keeps it.
    [[nodiscard]] static WhaleOIStats fromJson(const QJsonObject &json,
                                               std::optional<QByteArrayView> text = {});

    [[nodiscard]] QString profitText() const;      // "+12.30", "-4.00", "0.00"
    [[nodiscard]] bool profitIsLoss() const;       // below 0
    [[nodiscard]] QString winRateText() const;     // "50.0%"
    [[nodiscard]] QString grossProfitText() const; // "+12.50"
    [[nodiscard]] QString feeText() const;         // "-0.20"
};

struct WhaleOITrade
{
    QString symbol;
    bool isLong = false; // "BUY"; every other side is a short
    QString result;      // "tp", "sl" or anything else
    double pnlUsdt = 0;
    QString entryPrice; // text forms, "-" when absent
    QString closePrice;
    QJsonValue entryTime; // as sent: a text in ISO 8601 form, or anything else
    QJsonValue closeTime;
    QString holdTime; // text form, "-" when absent
    double entryOI = 0;
    double entryCVD = 0;
    double entryFunding = 0; // a fraction

    // Throws WhaleOIFormatError for a number member that is not a number or a symbol that is
    // not a text. With `text`, the text the object arrived in, prices and the holding time
    // written with a fraction keep it (100.0).
    [[nodiscard]] static WhaleOITrade fromJson(const QJsonObject &json,
                                               std::optional<QByteArrayView> text = {});

    [[nodiscard]] QString sideText() const;    // "做多" or "做空"
    [[nodiscard]] QString resultWord() const;  // "止盈", "止损", "未知"
    [[nodiscard]] QString pnlText() const;     // "+1.25", "-0.40"
    [[nodiscard]] bool pnlIsLoss() const;      // below 0
    [[nodiscard]] QString oiText() const;      // "12.3M", or "-" when not above 0
    [[nodiscard]] QString cvdText() const;     // one decimal, or "-" at 0
    [[nodiscard]] QString fundingText() const; // "0.0100%", or "-" at 0
};

// True when a reply's "code" is the number 200 and it has a "data" that is not null.
[[nodiscard]] bool isWhaleOIDataReply(const QJsonObject &reply);

// The trades of a history reply's data, in the order sent. Throws WhaleOIFormatError when the
// data is not a list, or an item is not an object or has the wrong shape. `dataText` is the text
// the data arrived in, when known: the decoded value reads 100.0 as 100.
[[nodiscard]] QList<WhaleOITrade> whaleOITradesOf(const QJsonValue &data,
                                                  std::optional<QByteArrayView> dataText = {});
// The statistics of a statistics reply's data. Throws WhaleOIFormatError when the data is not an
// object or has the wrong shape.
[[nodiscard]] WhaleOIStats whaleOIStatsOf(const QJsonValue &data,
                                          std::optional<QByteArrayView> dataText = {});

// "MM/dd HH:mm" in local time of a date-time in ISO 8601 form; a text that does not read gives
// `now`; a value that is not a text gives "-".
[[nodiscard]] QString whaleOITimeText(const QJsonValue &value,
                                      const QDateTime &now = QDateTime::currentDateTime());
