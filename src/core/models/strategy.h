// Grid and DCA strategy records as the two bot services describe them. Grid records are read
// leniently and never fail; a DCA record fails only when a nested member has the wrong kind.
#pragma once

#include "core/models/strategy_kind.h"
#include "core/utils/json_body.h"

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <stdexcept>

// A reply whose nesting does not have the shape a record needs. List screens catch it and show
// its text.
class StrategyFormatError final : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// The parameters of a grid strategy.
struct StrategyConfig
{
    QString symbol;
    QString instId;
    QString instType = QStringLiteral("SWAP");
    double basePrice = 0;
    double stepRatio = 0;
    double profitRatio = 0;
    double stepAmount = 0;
    double maxPrice = 0;
    double minPrice = 0;
    int orderNum = 2;
    double feeRatio = 0;

    // No object: every field keeps its default.
    [[nodiscard]] static StrategyConfig fromJson(const std::optional<QJsonObject> &json);
    // The eleven parameters in the order the bot services expect, reals with a fraction.
    [[nodiscard]] JsonBody toJson() const;
    // The config as the bot service of `exchange` takes it when a strategy is created or
    // updated: Binance names the market by "symbol", OKX by "instId" and "instType"; then the
    // eight grid parameters in the order of toJson().
    [[nodiscard]] JsonBody toJson(Exchange exchange) const;
    // The exchange's name of the market: instId, else symbol.
    [[nodiscard]] QString marketId() const;
};

// What a strategy has bought, sold and earned so far.
struct ProfitReport
{
    double buyAmount = 0;
    double buyAvgPrice = 0;
    double buyMoney = 0;
    double sellAmount = 0;
    double sellAvgPrice = 0;
    double sellMoney = 0;
    double profit = 0;
    double positionLoss = 0;
    double fee = 0;
    double pendingBuyAmount = 0;
    double pendingSellAmount = 0;
    double todayBuyMoney = 0;
    double todaySellMoney = 0;

    [[nodiscard]] static ProfitReport fromJson(const std::optional<QJsonObject> &json);
};

struct StrategyStats
{
    double totalTradeMoney = 0;

    [[nodiscard]] static StrategyStats fromJson(const std::optional<QJsonObject> &json);
};

// One pending or filled order, under the OKX or the Binance field names. Every field is kept as
// the text the service sent; the getters read them as numbers.
struct OrderInfo
{
    QString side; // lower case; "" when the service gave none
    QString px = QStringLiteral("0");
    QString avgPx = QStringLiteral("0");
    QString sz = QStringLiteral("0");
    QString accFillSz = QStringLiteral("0");
    QString uTime = QStringLiteral("0"); // milliseconds since the epoch

    [[nodiscard]] static OrderInfo fromJson(const QJsonObject &json);

    // uTime as local time; the epoch when it is not a whole number.
    [[nodiscard]] QDateTime time() const;
    // uTime as a millisecond count; 0 when it is not a whole number.
    [[nodiscard]] qint64 epochMs() const;
    // The filled amount; the order size only when the filled amount is not a number.
    [[nodiscard]] double amount() const;
    // The average fill price, else the order price.
    [[nodiscard]] double price() const;
};
// Six implicitly shared strings: lists of orders may move them as bytes.
Q_DECLARE_TYPEINFO(OrderInfo, Q_RELOCATABLE_TYPE);

// The orders listed under `key`, newest first: its JSON-object items, none when it is not a list.
[[nodiscard]] QList<OrderInfo> ordersNewestFirst(const QJsonObject &object, QLatin1StringView key);

// What every kind of strategy record holds: its key and market, whether it runs, the market's
// prices, its order counts, and what it has traded and earned.
struct StrategyHeader
{
    QString key;
    QString instId;
    int status = 0; // 1 is running; anything else is paused
    double currentAsk = 0;
    double currentBid = 0;
    std::optional<int> pricePrecision;
    StrategyStats tradeStats;
    ProfitReport profitReport;
    int buyLiveN = 0;
    int sellLiveN = 0;
    int doneBuyN = 0;
    int doneSellN = 0;
};

// One grid strategy, from a list or a detail reply of either exchange.
struct Strategy : StrategyHeader
{
    double ctVal = 1;
    StrategyConfig config;
    QStringList buyLiveOrdIds;
    QStringList sellLiveOrdIds;
    QList<OrderInfo> doneBuyOrders; // newest first
    QList<OrderInfo> doneSellOrders;

    [[nodiscard]] static Strategy fromJson(const QJsonObject &json);

    // The market name shown on cards and sent as "symbol" in Binance history requests.
    [[nodiscard]] QString displayId() const;
};

// The parameters of a DCA strategy.
struct DCAConfig
{
    QString symbol;
    QString instId;
    QString instType = QStringLiteral("SWAP");
    QString period = QStringLiteral("1d");
    double minAmount = 0;
    double maxAmount = 0;
    double maxDip = 0;
    double minOrderAmount = 0;
    double maxBuyPrice = 0;
    double minSellPrice = 0;
    double minSellQty = 0;
    double maxSellQty = 0;
    double maxRise = 0;
    double feeRatio = 0;
    double profitRatio = 0;

    [[nodiscard]] static DCAConfig fromJson(const std::optional<QJsonObject> &json);
    // The fifteen parameters in the order the bot services expect, reals with a fraction.
    [[nodiscard]] JsonBody toJson() const;
    [[nodiscard]] QString marketId() const;
};

// The state of the current DCA period.
struct DCACycleState
{
    double buyBasePrice = 0;
    double sellBasePrice = 0;
    double periodLow = 0;
    double periodHigh = 0;
    double accBuyAmount = 0;
    double cycledBuyAmount = 0;
    double accSellQty = 0;
    double cycledSellQty = 0;

    [[nodiscard]] static DCACycleState fromJson(const std::optional<QJsonObject> &json);
};

struct DCAStrategy : StrategyHeader
{
    DCAConfig config;
    DCACycleState cycleState;

    // Throws StrategyFormatError when "detail", the config, "cycleState", the stats or
    // "profitReport" is present but not a JSON object.
    [[nodiscard]] static DCAStrategy fromJson(const QJsonObject &json);

    [[nodiscard]] QString displayId() const;
};
