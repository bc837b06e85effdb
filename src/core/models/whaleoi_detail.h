// The records of one Whale OI strategy's detail reply: its market bars, the LiqFade state, the
// positions, results and closed positions, and the values the detail screen derives from them.
// Numbers are read the forgiving way the screen shows them: a JSON number as it is, anything
// else (absent, null, a text, a boolean) as 0.
#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>

#include <optional>

namespace whaleoi {

// A JSON number as a double; 0 for every other value.
[[nodiscard]] double jsonNumber(const QJsonValue &value);

// A price with as many decimals as its size needs: 0 from 100 up, 2 from 1, 4 from 0.01, else 6
// (zero and negative prices included).
[[nodiscard]] QString fmtPriceBySize(double value);
// The decimals fmtPriceBySize gives `value`.
[[nodiscard]] int priceDecimals(double value);
// A large amount shortened by its size: 2.0B, 2.5M, 1.5K, or whole below 1,000 (999.6 → 1000).
[[nodiscard]] QString fmtLargeNum(double value);

} // namespace whaleoi

// One bar of market data, or the snapshot of the bar being collected now.
struct WhaleOIBar
{
    qint64 ts = 0; // milliseconds since 1970-01-01 UTC, the whole part of the number
    double close = 0;
    double oiQty = 0; // open interest as a quantity
    double cvdCum = 0;
    double fundingRate = 0; // a fraction
    double liqShortVal = 0;
    double liqLongVal = 0;
    std::optional<double> di1h; // present when the member is there and not null
    // Whether the members were there (and not null) at all, whatever their type.
    bool hasTs = false;
    bool hasOiQty = false;
    bool hasCvdCum = false;

    [[nodiscard]] static WhaleOIBar fromJson(const QJsonObject &json);

    friend bool operator==(const WhaleOIBar &, const WhaleOIBar &) = default;
};

// One evaluated bar of the LiqFade entry.
struct WhaleOIBarLog
{
    qint64 ts = 0;
    double netPct = 0;
    QString result; // "spike", "waiting", "triggered", "interrupted", "timeout" or anything else
};

struct WhaleOILiqFadeState
{
    QString phase = QStringLiteral("idle"); // as received; absent reads "idle"
    double peakLiq = 0;
    QString barsWaited = QStringLiteral("0"); // as received
    QList<WhaleOIBarLog> barLogs;             // in the order received
};

// A position or order of the strategy.
struct WhaleOIPosition
{
    QString side;
    double entryPrice = 0;
    double qty = 0;                // contracts
    QString status;                // "open" and "opening" are listed
    std::optional<qint64> orderId; // absent when the member is missing or null; 0 when unreadable
    std::optional<QDateTime> entryTime; // when it reads as an ISO 8601 date-time

    [[nodiscard]] static WhaleOIPosition fromJson(const QJsonObject &json);

    [[nodiscard]] bool isLong() const;   // "BUY" or "LONG"
    [[nodiscard]] bool isListed() const; // "open" or "opening"
    [[nodiscard]] bool canClose() const; // "open" with an order id
    // The floating result at `price`: 0 unless price, entry and size are all above 0.
    [[nodiscard]] double unrealisedPnl(double price) const;
};

// The strategy's results.
struct WhaleOIResults
{
    QString winCount = QStringLiteral("0"); // as received
    QString lossCount = QStringLiteral("0");
    double wins = 0; // the same as numbers
    double losses = 0;
    double totalTrades = 0;
    double totalPnl = 0;

    [[nodiscard]] static WhaleOIResults fromJson(const QJsonObject &json);

    // Shown only with a win or a loss.
    [[nodiscard]] bool isShown() const { return wins > 0 || losses > 0; }
    // wins / trades × 100 with one decimal, or "0" without trades.
    [[nodiscard]] QString winRateText() const;
};

// A closed position.
struct WhaleOIClosedPosition
{
    QString side;
    double qty = 0;
    QString result;
    double entryPrice = 0;
    double closePrice = 0;
    QString holdTime = QStringLiteral("-"); // the text form of what was sent
    double pnlUsdt = 0;

    [[nodiscard]] static WhaleOIClosedPosition fromJson(const QJsonObject &json);

    [[nodiscard]] bool isLong() const;
};

// The whole detail reply's data.
struct WhaleOIDetail
{
    QString symbol = QStringLiteral("-");
    bool running = false; // "status" as an integer is 1
    std::optional<WhaleOIBar> current;
    QList<WhaleOIBar> bars5m; // oldest first
    QList<WhaleOIBar> bars1m;
    double di1h = 0;
    double di30m = 0;
    bool liqFadeEnabled = false; // only the JSON value true
    WhaleOILiqFadeState liqFade;
    QList<WhaleOIPosition> positions; // every position sent, listed or not
    std::optional<WhaleOIResults> stats;
    QList<WhaleOIClosedPosition> history; // in the order sent; the sheet shows the last first

    [[nodiscard]] static WhaleOIDetail fromJson(const QJsonObject &data);

    // The price the floating results are taken at: the current close, else the last 5-minute
    // bar's, else 0.
    [[nodiscard]] double markPrice() const;
};

// Open-interest change over the last `minutes`, in percent.
[[nodiscard]] double calcOIChange(const QList<WhaleOIBar> &bars,
                                  const std::optional<WhaleOIBar> &current, int minutes);
// Cumulative-volume-delta change over the last `minutes`, in percent of the current open
// interest; 0 without a current snapshot.
[[nodiscard]] double calcCVDDelta(const QList<WhaleOIBar> &bars,
                                  const std::optional<WhaleOIBar> &current, int minutes);

// The values of the summary card.
struct WhaleOISummary
{
    double price = 0;
    double priceChangePct = 0;
    double oi = 0;
    double funding = 0;
    double oiChange24h = 0;
    double oiChange1h = 0;
    double oiChange5m = 0;
    double cvdChange24h = 0;
    double cvdChange1h = 0;
    double cvdChange5m = 0;

    // Nothing without a current snapshot and without 5-minute bars.
    [[nodiscard]] static std::optional<WhaleOISummary> of(const WhaleOIDetail &detail);
};
