// The records of the Whale OI monitor: the gainers the tracker reports (tickers) and the user's
// Whale OI strategies as the list reply gives them, their readers, the order and the totals of
// the positions tab, and the body of a force-add request.
#pragma once

#include "core/models/strategy_reply.h"
#include "core/utils/json_body.h"

#include <QByteArrayView>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

// One gainer of the tickers reply.
struct WhaleOITicker
{
    QString symbol;
    double changePct = 0;
    QString lastPrice; // as received: a number in its text form, a text as it is
    double quoteVol = 0;
    bool active = false; // only the JSON value true: the tracker follows the symbol
    QString key;         // the strategy following it

    // `text`, when given, is the text the object arrived in: it tells a price sent as 35.0 from
    // one sent as 35.
    [[nodiscard]] static WhaleOITicker fromJson(const QJsonObject &json,
                                                std::optional<QByteArrayView> text = std::nullopt);

    // Whether a tap opens the strategy; otherwise it offers to force-add the symbol.
    [[nodiscard]] bool opensDetail() const { return active && !key.isEmpty(); }
};

// One Whale OI strategy of the list reply.
struct WhaleOIListItem
{
    QString key;
    std::optional<QString> symbol; // "detail"."config"."symbol", else "symbol"
    int status = 0;
    int openPositions = 0;
    int totalTrades = 0;
    double winRate = 0; // percent
    double totalPnl = 0;

    [[nodiscard]] static WhaleOIListItem fromJson(const QJsonObject &json);

    [[nodiscard]] bool isRunning() const { return status == 1; }
    // The symbol the positions tab sorts by: upper-cased, "" when absent.
    [[nodiscard]] QString sortSymbol() const { return symbol.value_or(QString()).toUpper(); }
    // Shown only while it has traded or holds a position.
    [[nodiscard]] bool isShown() const { return openPositions >= 1 || totalTrades >= 1; }
};

using WhaleOITickerReply = BotReply<QList<WhaleOITicker>>;
using WhaleOIListReply = BotReply<QList<WhaleOIListItem>>;

// The JSON-object items of a tickers reply's "data", in order. A reply that fails isApiSuccess,
// or whose "data" is not a list, gives apiErrorMessage(reply, fallback). `dataText`, when given,
// is the text "data" arrived in, from which each price is read as it was written.
[[nodiscard]] WhaleOITickerReply
whaleOITickersOf(const QJsonObject &reply, const QString &fallback,
                 std::optional<QByteArrayView> dataText = std::nullopt);
// The same for a Whale OI list reply.
[[nodiscard]] WhaleOIListReply whaleOIListOf(const QJsonObject &reply, const QString &fallback);

// Whether `a` comes before `b` on the positions tab: by upper-cased symbol, then by key.
[[nodiscard]] bool whaleOIPositionBefore(const WhaleOIListItem &a, const WhaleOIListItem &b);
// The strategies the positions tab shows, in its order.
[[nodiscard]] QList<WhaleOIListItem> whaleOIShownStrategies(const QList<WhaleOIListItem> &all);

// The totals above the positions tab, over every strategy, shown or not.
struct WhaleOITotals
{
    qint64 openPositions = 0;
    double pnl = 0;
};
[[nodiscard]] WhaleOITotals whaleOITotals(const QList<WhaleOIListItem> &all);

// The body of the request that adds `symbol` to the tracker. It carries the exchange secret:
// build it right before the request and let it go with the request.
[[nodiscard]] JsonBody whaleOIForceAddBody(const QString &exchangeApiKey,
                                           const QString &exchangeSecretKey, const QString &symbol);
