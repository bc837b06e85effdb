// Decoding of grid and DCA strategy records from the shapes both bot services send.
#include "core/models/strategy.h"

#include <QJsonDocument>
#include <QTest>

#include <limits>

using namespace Qt::StringLiterals;

using Precision = std::optional<int>;
// Test columns store their values by metatype, so both types are declared to it. An empty
// Precision means that no precision is known, which is not the same as 0.
Q_DECLARE_METATYPE(Precision)
Q_DECLARE_METATYPE(Exchange)

namespace {

// Aborts on a bad literal instead of returning an empty object, which would decode to defaults and
// let some rows pass. It also guards JSON that a test joins from pieces.
QJsonObject parse(const QByteArray &json)
{
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        qFatal("test JSON does not parse: %s", json.constData());
    return doc.object();
}

} // namespace

// Grid records are decoded leniently: a member of the wrong kind is passed over or gets a default.
// DCA records share that leniency for scalars but throw when a nested object has the wrong kind.
// The tables pin down both rules, along with the order in which the sources are searched and the
// exact text written back.
class StrategyTest final : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test pairs a table with its test purely by the _data suffix. Renaming one slot alone
    // leaves the test without columns, and its fetches fail.
    void strategyFields_data();
    void strategyFields();
    void strategyCounts_data();
    void strategyCounts();
    void strategyConfig_data();
    void strategyConfig();
    void statsAndReportSources_data();
    void statsAndReportSources();
    void profitReportReadsEveryFigure();
    void orderLists();
    void orderListsNewestFirst_data();
    void orderListsNewestFirst();
    void liveOrderIds_data();
    void liveOrderIds();
    void orderInfo_data();
    void orderInfo();
    void orderTime();
    void strategyConfigToJson_data();
    void strategyConfigToJson();
    void strategyConfigWireFormat_data();
    void strategyConfigWireFormat();
    void dcaFields_data();
    void dcaFields();
    void dcaReadsEveryParameter();
    void dcaFailsOnWrongKind_data();
    void dcaFailsOnWrongKind();
    void dcaConfigToJson();
};

void StrategyTest::strategyFields_data()
{
    // Values are streamed in column order and must have the column's exact type, which is why a
    // double is written 0.0 and not 0.
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("instId");
    QTest::addColumn<QString>("displayId");
    QTest::addColumn<int>("status");
    QTest::addColumn<double>("currentAsk");
    QTest::addColumn<double>("currentBid");
    QTest::addColumn<Precision>("pricePrecision");
    QTest::addColumn<double>("ctVal");

    // A typed empty value is needed because streaming std::nullopt directly would not match the
    // column's type.
    const Precision none;
    // Shows the defaults as well: prices are 0, the precision is absent and ctVal is 1. The status
    // text "1" is read as a number.
    QTest::newRow("OKX list item")
        << R"({"key": "k1", "instId": "BTC-USDT-SWAP", "status": "1"})"_ba << u"k1"_s
        << u"BTC-USDT-SWAP"_s << u"BTC-USDT-SWAP"_s << 1 << 0.0 << 0.0 << none << 1.0;
    // The config's symbol fills instId itself, not just the displayed name.
    QTest::newRow("symbol from the config inside detail")
        << R"({"key": "k2", "detail": {"config": {"symbol": "ETHUSDT"}}})"_ba << u"k2"_s
        << u"ETHUSDT"_s << u"ETHUSDT"_s << 0 << 0.0 << 0.0 << none << 1.0;
    // A symbol at the top level beats the config's instId, so "X" is not used.
    QTest::newRow("top-level symbol")
        << R"({"symbol": "BNBUSDT", "config": {"instId": "X"}})"_ba << QString() << u"BNBUSDT"_s
        << u"BNBUSDT"_s << 0 << 0.0 << 0.0 << none << 1.0;
    QTest::newRow("null instId counts as missing")
        << R"({"instId": null, "symbol": "SOLUSDT"})"_ba << QString() << u"SOLUSDT"_s
        << u"SOLUSDT"_s << 0 << 0.0 << 0.0 << none << 1.0;
    // An empty text ends the search for instId, so that stays empty. displayId does not accept a
    // blank and goes on to the config's symbol.
    QTest::newRow("empty instId is present; the card falls back to the config")
        << R"({"instId": "", "config": {"symbol": "ADAUSDT"}})"_ba << QString() << QString()
        << u"ADAUSDT"_s << 0 << 0.0 << 0.0 << none << 1.0;
    // The value is beyond 2^53, where a double no longer holds every integer. Read through a
    // double it would come out as 1234567890123456768.
    QTest::newRow("large numeric key keeps every digit")
        << R"({"key": 1234567890123456789})"_ba << u"1234567890123456789"_s << QString()
        << QString() << 0 << 0.0 << 0.0 << none << 1.0;
    // Spaces, tabs and line breaks around a number are trimmed, and an exponent is accepted for a
    // real: "2e1" gives 20.
    QTest::newRow("text numbers with surrounding spaces")
        << R"({"currentAsk": " 1.5 ", "currentBid": "\t2e1\n", "pricePrecision": " 4 "})"_ba
        << QString() << QString() << QString() << 0 << 1.5 << 20.0 << Precision(4) << 1.0;
    // Integer members reject a text with a point, so "1.0" gives status 0 and "4.0" no precision.
    // An unreadable ctVal returns to 1, not to 0.
    QTest::newRow("texts that are not numbers")
        << R"({"currentAsk": "abc", "status": "1.0", "ctVal": "n/a", "pricePrecision": "4.0"})"_ba
        << QString() << QString() << QString() << 0 << 0.0 << 0.0 << none << 1.0;
    QTest::newRow("detail wins over the top level")
        << R"({"currentAsk": 1, "pricePrecision": 2, "ctVal": 5,
              "detail": {"currentAsk": 2, "pricePrecision": 3, "ctVal": 0.01}})"_ba
        << QString() << QString() << QString() << 0 << 2.0 << 0.0 << Precision(3) << 0.01;
    // Null is treated as absent member by member: the ask of 1 and the ctVal text "10" both come
    // from the top level.
    QTest::newRow("null in detail falls back to the top level")
        << R"({"currentAsk": 1, "ctVal": "10", "detail": {"currentAsk": null, "ctVal": null}})"_ba
        << QString() << QString() << QString() << 0 << 1.0 << 0.0 << none << 10.0;
    QTest::newRow("detail given as text is ignored")
        << R"({"currentBid": 3, "detail": "oops"})"_ba << QString() << QString() << QString() << 0
        << 0.0 << 3.0 << none << 1.0;
    // The list is not searched for an object, so the 9 inside it is not found and the top-level 4
    // is kept.
    QTest::newRow("detail given as a list is ignored")
        << R"({"currentBid": 4, "detail": [{"currentBid": 9}]})"_ba << QString() << QString()
        << QString() << 0 << 0.0 << 4.0 << none << 1.0;
    QTest::newRow("precision from the config last")
        << R"({"config": {"pricePrecision": 6}})"_ba << QString() << QString() << QString() << 0
        << 0.0 << 0.0 << Precision(6) << 1.0;
    // Unlike null, an unreadable value ends the search. The top-level 2 is not used, since detail
    // did name a precision.
    QTest::newRow("unreadable precision in detail is absent, not skipped")
        << R"({"pricePrecision": 2, "detail": {"pricePrecision": "x"}})"_ba << QString()
        << QString() << QString() << 0 << 0.0 << 0.0 << none << 1.0;
    // Rounding down would give -2; truncation gives -1.
    QTest::newRow("real status truncated toward zero")
        << R"({"status": -1.9})"_ba << QString() << QString() << QString() << -1 << 0.0 << 0.0
        << none << 1.0;
    // Converting a double outside the int range is undefined in C++, so the range has to be
    // checked before the conversion. The result here is the default 0.
    QTest::newRow("status out of integer range falls back")
        << R"({"status": 1e30})"_ba << QString() << QString() << QString() << 0 << 0.0 << 0.0
        << none << 1.0;
    // A boolean does not become 1; both members keep their default.
    QTest::newRow("true is not a number")
        << R"({"status": true, "currentAsk": true})"_ba << QString() << QString() << QString() << 0
        << 0.0 << 0.0 << none << 1.0;
}

// QTEST compares with the column of the given name, so just the input has to be fetched by hand.
void StrategyTest::strategyFields()
{
    QFETCH(QByteArray, json);
    const Strategy s = Strategy::fromJson(parse(json));
    QTEST(s.key, "key");
    QTEST(s.instId, "instId");
    QTEST(s.displayId(), "displayId");
    QTEST(s.status, "status");
    QTEST(s.currentAsk, "currentAsk");
    QTEST(s.currentBid, "currentBid");
    QTEST(s.pricePrecision, "pricePrecision");
    QTEST(s.ctVal, "ctVal");
}

void StrategyTest::strategyCounts_data()
{
    QTest::addColumn<QByteArray>("json");
    // The list built in strategyCounts must follow this same order, as the values carry no names.
    QTest::addColumn<QList<int>>("expected"); // buyLiveN, sellLiveN, doneBuyN, doneSellN
    QTest::newRow("none") << "{}"_ba << QList<int>{0, 0, 0, 0};
    // A whole real such as 1.0 and a padded text such as " 2 " both count as integers.
    QTest::newRow("top level, numbers and texts")
        << R"({"buyLiveN": 3, "sellLiveN": "4", "doneBuyN": 1.0, "doneSellN": " 2 "})"_ba
        << QList<int>{3, 4, 1, 2};
    // The choice is made for each counter separately: buyLiveN is 7 from detail, while sellLiveN
    // is null there and takes the top-level 4.
    QTest::newRow("detail first, null falls through")
        << R"({"buyLiveN": 3, "sellLiveN": 4, "detail": {"buyLiveN": 7, "sellLiveN": null}})"_ba
        << QList<int>{7, 4, 0, 0};
}

void StrategyTest::strategyCounts()
{
    QFETCH(QByteArray, json);
    QFETCH(QList<int>, expected);
    const Strategy s = Strategy::fromJson(parse(json));
    QCOMPARE((QList<int>{s.buyLiveN, s.sellLiveN, s.doneBuyN, s.doneSellN}), expected);
}

// The defaults, which differ from zero for two of these members, are instType "SWAP" and orderNum
// 2.
void StrategyTest::strategyConfig_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("instType");
    QTest::addColumn<double>("basePrice");
    QTest::addColumn<int>("orderNum");

    QTest::newRow("no config") << "{}"_ba << u"SWAP"_s << 0.0 << 2;
    QTest::newRow("null config") << R"({"config": null})"_ba << u"SWAP"_s << 0.0 << 2;
    // A JSON number is truncated, so 3.9 gives 3. The same digits as text, in the next row, are
    // not an integer and leave the default 2.
    QTest::newRow("real orderNum truncated")
        << R"({"config": {"orderNum": 3.9}})"_ba << u"SWAP"_s << 0.0 << 3;
    QTest::newRow("text orderNum with a point keeps the default")
        << R"({"config": {"orderNum": "3.9"}})"_ba << u"SWAP"_s << 0.0 << 2;
    QTest::newRow("text orderNum with spaces")
        << R"({"config": {"orderNum": " 5 "}})"_ba << u"SWAP"_s << 0.0 << 5;
    QTest::newRow("null members keep their defaults")
        << R"({"config": {"instType": null, "orderNum": null, "basePrice": null}})"_ba << u"SWAP"_s
        << 0.0 << 2;
    QTest::newRow("text base price")
        << R"({"config": {"instType": "SPOT", "basePrice": "65000.5"}})"_ba << u"SPOT"_s << 65000.5
        << 2;
    QTest::newRow("config in detail wins")
        << R"({"config": {"basePrice": 1}, "detail": {"config": {"basePrice": 2}}})"_ba << u"SWAP"_s
        << 2.0 << 2;
    // The wrong kind is skipped here, whereas a DCA record with such a config fails to decode.
    QTest::newRow("config in detail of the wrong kind falls back to the top level")
        << R"({"config": {"basePrice": 1}, "detail": {"config": "x"}})"_ba << u"SWAP"_s << 1.0 << 2;
}

void StrategyTest::strategyConfig()
{
    QFETCH(QByteArray, json);
    // Decoding the whole strategy, not the config alone, puts the choice between the two config
    // places under test as well.
    const StrategyConfig c = Strategy::fromJson(parse(json)).config;
    QTEST(c.instType, "instType");
    QTEST(c.basePrice, "basePrice");
    QTEST(c.orderNum, "orderNum");
}

// The statistics are looked for in detail's tradeStats, then detail's stats, then at the top
// level. The distinct amounts 1, 2 and 4 show which source was used.
void StrategyTest::statsAndReportSources_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<double>("totalTradeMoney");
    QTest::addColumn<double>("profit");

    QTest::newRow("none") << "{}"_ba << 0.0 << 0.0;
    QTest::newRow("detail tradeStats first")
        << R"({"tradeStats": {"totalTradeMoney": 4}, "detail": {"stats": {"totalTradeMoney": 2},
              "tradeStats": {"totalTradeMoney": 1}}})"_ba
        << 1.0 << 0.0;
    QTest::newRow("detail stats before top-level tradeStats")
        << R"({"tradeStats": {"totalTradeMoney": 4},
              "detail": {"stats": {"totalTradeMoney": 2}}})"_ba
        << 2.0 << 0.0;
    // An empty detail object does not block the search at the top level, and the text "8" is read
    // as a number.
    QTest::newRow("top-level stats last")
        << R"({"stats": {"totalTradeMoney": "8"}, "detail": {}})"_ba << 8.0 << 0.0;
    // Both members of detail exist but are not objects, so the search continues and finds 3 at the
    // top level.
    QTest::newRow("a stats member that is not an object is passed over")
        << R"({"stats": {"totalTradeMoney": 3}, "detail": {"tradeStats": 5, "stats": "x"}})"_ba
        << 3.0 << 0.0;
    // The loss of -2.5 also shows that the sign survives.
    QTest::newRow("report in detail wins")
        << R"({"profitReport": {"profit": 1}, "detail": {"profitReport": {"profit": -2.5}}})"_ba
        << 0.0 << -2.5;
    QTest::newRow("report in detail of the wrong kind falls back to the top level")
        << R"({"profitReport": {"profit": 1}, "detail": {"profitReport": []}})"_ba << 0.0 << 1.0;
}

void StrategyTest::statsAndReportSources()
{
    QFETCH(QByteArray, json);
    const Strategy s = Strategy::fromJson(parse(json));
    QTEST(s.tradeStats.totalTradeMoney, "totalTradeMoney");
    QTEST(s.profitReport.profit, "profit");
}

// Each member gets a different value, so two mixed-up names show as a mismatch. The -8 covers a
// negative figure and "13" one sent as text.
void StrategyTest::profitReportReadsEveryFigure()
{
    const ProfitReport r = ProfitReport::fromJson(parse(R"({
        "buyAmount": 1, "buyAvgPrice": 2, "buyMoney": 3, "sellAmount": 4, "sellAvgPrice": 5,
        "sellMoney": 6, "profit": 7, "positionLoss": -8, "fee": 9, "pendingBuyAmount": 10,
        "pendingSellAmount": 11, "todayBuyMoney": 12, "todaySellMoney": "13"})"_ba));
    const QList<double> got{
        r.buyAmount,         r.buyAvgPrice,   r.buyMoney,      r.sellAmount, r.sellAvgPrice,
        r.sellMoney,         r.profit,        r.positionLoss,  r.fee,        r.pendingBuyAmount,
        r.pendingSellAmount, r.todayBuyMoney, r.todaySellMoney};
    QCOMPARE(got, (QList<double>{1, 2, 3, 4, 5, 6, 7, -8, 9, 10, 11, 12, 13}));
    // A missing report decodes to zeros, so callers need no separate case for it.
    const ProfitReport none = ProfitReport::fromJson(std::nullopt);
    QCOMPARE(none.todaySellMoney, 0.0);
}

void StrategyTest::orderLists()
{
    // Of the seven entries only the three objects become orders, and the list inside the list is
    // not opened. Text and number times compare by value, so 3000 comes before "1000". An object
    // in place of the sell list gives an empty list.
    const Strategy s = Strategy::fromJson(parse(R"({
        "doneBuyOrders": ["text", 42, {"px": "1", "uTime": "1000"}, null,
                          {"px": "2", "uTime": 3000}, [{"px": "9"}], {"px": "3", "uTime": "x"}],
        "doneSellOrders": {"px": "1"},
        "detail": {"doneBuyOrders": [{"px": "99", "uTime": "9999"}]}})"_ba));
    // Order lists are read from the top level only.
    QCOMPARE(s.doneBuyOrders.size(), 3);
    QCOMPARE(s.doneBuyOrders.at(0).px, u"2"_s);
    QCOMPARE(s.doneBuyOrders.at(1).px, u"1"_s);
    QCOMPARE(s.doneBuyOrders.at(2).px, u"3"_s); // unreadable time sorts as the epoch
    QVERIFY(s.doneSellOrders.isEmpty());
}

void StrategyTest::orderListsNewestFirst_data()
{
    QTest::addColumn<QByteArray>("orders");
    // Each decoded order, in list order, as side/px/avgPx/sz/accFillSz.
    QTest::addColumn<QStringList>("expected");
    // These orders have no average price, so the third field repeats the price, and missing sizes
    // read as "0".
    QTest::newRow("sent oldest first")
        << R"([{"px": "1", "uTime": "1", "side": "buy"}, {"px": "2", "uTime": "2", "side": "buy"},
              {"px": "3", "uTime": "3", "side": "buy"}])"_ba
        << QStringList{u"buy/3/3/0/0"_s, u"buy/2/2/0/0"_s, u"buy/1/1/0/0"_s};
    // The alternative member names feed the same fields, and input that is already newest first
    // keeps its order.
    QTest::newRow("sent newest first")
        << R"([{"price": "3", "updateTime": 3}, {"price": "2", "updateTime": 2},
              {"price": "1", "updateTime": 1}])"_ba
        << QStringList{u"/3/3/0/0"_s, u"/2/2/0/0"_s, u"/1/1/0/0"_s};
    // Orders a and b share time 2 and must not change places.
    QTest::newRow("equal times keep the order sent, newest first")
        << R"([{"px": "a", "uTime": "2"}, {"px": "b", "uTime": "2"}, {"px": "c", "uTime": "1"}])"_ba
        << QStringList{u"/a/a/0/0"_s, u"/b/b/0/0"_s, u"/c/c/0/0"_s};
    // Reversing this input would give b, a, c. The expected a, b, c needs a sort that keeps equal
    // times in the order sent.
    QTest::newRow("equal times keep the order sent, oldest first")
        << R"([{"px": "c", "uTime": "1"}, {"px": "a", "uTime": "2"}, {"px": "b", "uTime": "2"}])"_ba
        << QStringList{u"/a/a/0/0"_s, u"/b/b/0/0"_s, u"/c/c/0/0"_s};
    // Lowering follows Unicode: full-width letters become lower case but stay full-width, so that
    // side remains different from "sell". An order without a side keeps an empty one and does not
    // take over its neighbour's.
    QTest::newRow("repeated sides in any case, each lowered")
        << R"([{"px": "1", "uTime": 1, "side": "BUY"}, {"px": "2", "uTime": 2, "side": "Buy"},
              {"px": "3", "uTime": 3, "side": "buy"}, {"px": "4", "uTime": 4, "side": "SELL"},
              {"px": "5", "uTime": 5, "side": "ＳＥＬＬ"}, {"px": "6", "uTime": 6}])"_ba
        << QStringList{u"/6/6/0/0"_s,    u"ｓｅｌｌ/5/5/0/0"_s, u"sell/4/4/0/0"_s,
                       u"buy/3/3/0/0"_s, u"buy/2/2/0/0"_s,      u"buy/1/1/0/0"_s};
    // The second order has no average price or filled size and uses its own 8 and 2. In the third,
    // the average "0" is present and is kept as text instead of being replaced by the price 9.
    QTest::newRow("a repeated size, then the fallbacks of each order")
        << R"([{"sz": "2", "accFillSz": "2", "avgPx": "7", "px": "7", "uTime": 1},
              {"sz": "2", "px": "8", "uTime": 2},
              {"origQty": "3", "executedQty": "2", "price": "9", "avgPrice": "0", "uTime": 3}])"_ba
        << QStringList{u"/9/0/3/2"_s, u"/8/8/2/2"_s, u"/7/7/2/2"_s};
}

void StrategyTest::orderListsNewestFirst()
{
    QFETCH(QByteArray, orders);
    QFETCH(QStringList, expected);
    // The row's array is joined into a complete object, so the lists are decoded and sorted along
    // the same path as in a full record.
    const Strategy s = Strategy::fromJson(parse(R"({"doneSellOrders": )"_ba + orders + "}"));
    QStringList got;
    for (const OrderInfo &o : s.doneSellOrders)
        got << QStringList{o.side, o.px, o.avgPx, o.sz, o.accFillSz}.join(u'/');
    // An empty side leaves a leading slash, as in "/3/3/0/0", so a missing field remains visible
    // in the comparison.
    QCOMPARE(got, expected);
}

void StrategyTest::liveOrderIds_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QStringList>("expected");
    // Null and the object become empty texts and are not dropped, so six entries stay six and
    // positions are preserved. A whole number is written without a fraction.
    QTest::newRow("text forms in order")
        << R"({"buyLiveOrdIds": ["a1", 12, 1.5, true, null, {}]})"_ba
        << QStringList{u"a1"_s, u"12"_s, u"1.5"_s, u"true"_s, QString(), QString()};
    // A comma-separated text is not split into ids.
    QTest::newRow("not a list") << R"({"buyLiveOrdIds": "a1,a2"})"_ba << QStringList();
    QTest::newRow("missing") << "{}"_ba << QStringList();
}

void StrategyTest::liveOrderIds()
{
    QFETCH(QByteArray, json);
    QFETCH(QStringList, expected);
    QCOMPARE(Strategy::fromJson(parse(json)).buyLiveOrdIds, expected);
}

// Besides the stored texts, the rows check two derived numbers: price() prefers the average price
// over the order price, and amount() prefers the filled amount over the size.
void StrategyTest::orderInfo_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QStringList>("texts"); // side, px, avgPx, sz, accFillSz, uTime
    QTest::addColumn<double>("price");
    QTest::addColumn<double>("amount");

    // No average price is sent, so avgPx takes the order price 100, while amount() uses the
    // executed 0.5 and not the ordered 2.
    QTest::newRow("Binance names")
        << R"({"price": "100", "origQty": "2", "executedQty": "0.5", "side": "BUY",
              "updateTime": 1700000000000})"_ba
        << QStringList{u"buy"_s, u"100"_s, u"100"_s, u"2"_s, u"0.5"_s, u"1700000000000"_s} << 100.0
        << 0.5;
    // Both names of each field are present with different values, so a wrong preference would
    // show: the price is 1.6 and the amount 1.
    QTest::newRow("OKX names win over Binance names")
        << R"({"px": "1.5", "price": "7", "avgPx": "1.6", "avgPrice": "8", "sz": "3",
              "origQty": "9", "accFillSz": "1", "executedQty": "9", "side": "sell",
              "uTime": "5", "updateTime": "6"})"_ba
        << QStringList{u"sell"_s, u"1.5"_s, u"1.6"_s, u"3"_s, u"1"_s, u"5"_s} << 1.6 << 1.0;
    // "0" is a readable amount. Falling back to the size here would report an unfilled order as 3
    // filled.
    QTest::newRow("filled amount 0 is not replaced by the size")
        << R"({"accFillSz": "0", "sz": "3"})"_ba
        << QStringList{QString(), u"0"_s, u"0"_s, u"3"_s, u"0"_s, u"0"_s} << 0.0 << 0.0;
    // The texts stay as sent, empty and "-". The fallback happens later, when price() finds no
    // number and takes 2 and amount() takes 3.
    QTest::newRow("unreadable filled amount and average price fall back")
        << R"({"accFillSz": "", "sz": "3", "avgPx": "-", "px": "2"})"_ba
        << QStringList{QString(), u"2"_s, u"-"_s, u"3"_s, QString(), u"0"_s} << 2.0 << 3.0;
    // A null filled amount lets executedQty supply the 7, even though no size is known.
    QTest::newRow("null counts as missing")
        << R"({"accFillSz": null, "executedQty": "7", "avgPx": null, "side": null})"_ba
        << QStringList{QString(), u"0"_s, u"0"_s, u"0"_s, u"7"_s, u"0"_s} << 0.0 << 7.0;
    QTest::newRow("average price falls back to the order price")
        << R"({"price": "5", "origQty": "4"})"_ba
        << QStringList{QString(), u"5"_s, u"5"_s, u"4"_s, u"4"_s, u"0"_s} << 5.0 << 4.0;
    // The time must come out in plain digits, without exponent or fraction, while 100.5 keeps its
    // fraction.
    QTest::newRow("numbers as numbers")
        << R"({"px": 100.5, "sz": 2, "uTime": 1700000000000.0})"_ba
        << QStringList{QString(), u"100.5"_s, u"100.5"_s, u"2"_s, u"2"_s, u"1700000000000"_s}
        << 100.5 << 2.0;
    // A missing field gives "0", but one that holds an object or list gives empty text, which the
    // average price and filled amount then inherit. A numeric side becomes the text "3".
    QTest::newRow("nothing readable")
        << R"({"px": {}, "sz": [1], "side": 3})"_ba
        << QStringList{u"3"_s, QString(), QString(), QString(), QString(), u"0"_s} << 0.0 << 0.0;
}

void StrategyTest::orderInfo()
{
    QFETCH(QByteArray, json);
    QFETCH(QStringList, texts);
    const OrderInfo o = OrderInfo::fromJson(parse(json));
    QCOMPARE((QStringList{o.side, o.px, o.avgPx, o.sz, o.accFillSz, o.uTime}), texts);
    QTEST(o.price(), "price");
    QTEST(o.amount(), "amount");
}

// The time text holds milliseconds since the epoch. The result is in local time, but the
// comparisons use the epoch value and so do not depend on the machine's time zone.
void StrategyTest::orderTime()
{
    OrderInfo o;
    o.uTime = u"1700000000123"_s;
    const QDateTime t = o.time();
    QCOMPARE(t.timeSpec(), Qt::LocalTime);
    QCOMPARE(t.toMSecsSinceEpoch(), 1700000000123);

    // As a real number this would be 1700000000000, but the time is read as an integer, so it
    // falls back to the epoch.
    o.uTime = u"17e11"_s; // not a whole number
    QCOMPARE(o.time().toMSecsSinceEpoch(), 0);

    // The lowest 64-bit value must pass unchanged. Its digits without the sign exceed the positive
    // range, so parsing them first and negating afterwards would overflow.
    o.uTime = u"-9223372036854775808"_s;
    QCOMPARE(o.time().toMSecsSinceEpoch(), std::numeric_limits<qint64>::min());
}

// The expected text is compared byte for byte. QJsonObject sorts its keys and QJsonDocument writes
// 65000.0 as 65000, so neither could produce the fixed key order and fractions required here.
void StrategyTest::strategyConfigToJson_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QByteArray>("expected");
    // Defaults are written out too, none is left out. Adjacent literals are joined by the
    // compiler, and the suffix on the last one applies to the whole.
    QTest::newRow("defaults")
        << "{}"_ba
        << R"({"symbol":"","instId":"","instType":"SWAP","basePrice":0.0,"stepRatio":0.0,)"
           R"("profitRatio":0.0,"stepAmount":0.0,"maxPrice":0.0,"minPrice":0.0,"orderNum":2,)"
           R"("feeRatio":0.0})"_ba;
    // The input lists its keys in reverse, which shows that the output order comes from toJson.
    // orderNum is an integer and stays 10, while 100 becomes 100.0. Numbers sent as text are
    // written as numbers.
    QTest::newRow("reals keep a fraction, keys keep their order")
        << R"({"feeRatio": "0.0005", "orderNum": 10, "minPrice": 60000, "maxPrice": 70000,
              "stepAmount": 100, "profitRatio": 0.004, "stepRatio": 0.002, "basePrice": "65000",
              "instType": "SWAP", "instId": "BTC-USDT-SWAP", "symbol": "BTCUSDT"})"_ba
        << R"({"symbol":"BTCUSDT","instId":"BTC-USDT-SWAP","instType":"SWAP","basePrice":65000.0,)"
           R"("stepRatio":0.002,"profitRatio":0.004,"stepAmount":100.0,"maxPrice":70000.0,)"
           R"("minPrice":60000.0,"orderNum":10,"feeRatio":0.0005})"_ba;
}

void StrategyTest::strategyConfigToJson()
{
    QFETCH(QByteArray, input);
    QFETCH(QByteArray, expected);
    const StrategyConfig config = StrategyConfig::fromJson(parse(input));
    // The body offers both forms used here: the exact text to send and an object that can be
    // decoded again.
    const JsonBody body = config.toJson();
    QCOMPARE(body.toJson(), expected);
    // What is sent reads back as the same parameters.
    const StrategyConfig back = StrategyConfig::fromJson(body.toObject());
    QCOMPARE(back.toJson().toJson(), expected);
}

// Both exchanges get the same config, so the rows differ just in how the market is named.
void StrategyTest::strategyConfigWireFormat_data()
{
    QTest::addColumn<Exchange>("exchange");
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QByteArray>("expected");
    const QByteArray config =
        R"({"symbol": "BTCUSDT", "instId": "BTC-USDT-SWAP", "instType": "SPOT",
            "basePrice": 65000, "stepRatio": 0.002, "profitRatio": "0.004", "stepAmount": 0.001,
            "maxPrice": 70000, "minPrice": 60000, "orderNum": 3, "feeRatio": 0.0002})"_ba;
    // instId and instType are left out, so the "SPOT" given in the input is not sent.
    QTest::newRow("Binance names the market by symbol")
        << Exchange::binance << config
        << R"({"symbol":"BTCUSDT","basePrice":65000.0,"stepRatio":0.002,"profitRatio":0.004,)"
           R"("stepAmount":0.001,"maxPrice":70000.0,"minPrice":60000.0,"orderNum":3,)"
           R"("feeRatio":0.0002})"_ba;
    // symbol is left out, and instId and instType lead the remaining parameters, which keep their
    // order.
    QTest::newRow("OKX names it by instId and instType")
        << Exchange::okx << config
        << R"({"instId":"BTC-USDT-SWAP","instType":"SPOT","basePrice":65000.0,"stepRatio":0.002,)"
           R"("profitRatio":0.004,"stepAmount":0.001,"maxPrice":70000.0,"minPrice":60000.0,)"
           R"("orderNum":3,"feeRatio":0.0002})"_ba;
    // A blank symbol is still written as an empty text, so the set of keys does not depend on the
    // values.
    QTest::newRow("Binance defaults")
        << Exchange::binance << "{}"_ba
        << R"({"symbol":"","basePrice":0.0,"stepRatio":0.0,"profitRatio":0.0,"stepAmount":0.0,)"
           R"("maxPrice":0.0,"minPrice":0.0,"orderNum":2,"feeRatio":0.0})"_ba;
    QTest::newRow("OKX defaults")
        << Exchange::okx << "{}"_ba
        << R"({"instId":"","instType":"SWAP","basePrice":0.0,"stepRatio":0.0,"profitRatio":0.0,)"
           R"("stepAmount":0.0,"maxPrice":0.0,"minPrice":0.0,"orderNum":2,"feeRatio":0.0})"_ba;
}

void StrategyTest::strategyConfigWireFormat()
{
    QFETCH(Exchange, exchange);
    QFETCH(QByteArray, input);
    QFETCH(QByteArray, expected);
    const StrategyConfig config = StrategyConfig::fromJson(parse(input));
    // Passing the exchange selects the reduced form; toJson without an argument writes symbol,
    // instId and instType together.
    QCOMPARE(config.toJson(exchange).toJson(), expected);
}

// A DCA record comes either flat or with its nested members inside detail. The rows show which of
// the two places each member is read from.
void StrategyTest::dcaFields_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("displayId");
    QTest::addColumn<double>("currentAsk");
    QTest::addColumn<double>("periodLow");
    QTest::addColumn<double>("totalTradeMoney");
    QTest::addColumn<double>("profit");
    QTest::addColumn<int>("buyLiveN");

    QTest::newRow("only a key") << R"({"key": "d1"})"_ba << QString() << 0.0 << 0.0 << 0.0 << 0.0
                                << 0;
    // A null detail is the same as none, so the ask, cycle state and report are read from the top
    // level.
    QTest::newRow("null detail: the top level is the detail")
        << R"({"detail": null, "currentAsk": 2, "cycleState": {"periodLow": "1.5"},
              "profitReport": {"profit": 3}, "buyLiveN": 4})"_ba
        << QString() << 2.0 << 1.5 << 0.0 << 3.0 << 4;
    // The blank instId is passed over for the displayed name.
    QTest::newRow("config with empty instId names the market by its symbol")
        << R"({"config": {"instId": "", "symbol": "BTCUSDT"}})"_ba << u"BTCUSDT"_s << 0.0 << 0.0
        << 0.0 << 0.0 << 0;
    QTest::newRow("stats when tradeStats is missing")
        << R"({"stats": {"totalTradeMoney": 12.5}})"_ba << QString() << 0.0 << 0.0 << 12.5 << 0.0
        << 0;
    // Null lets stats step in. A tradeStats of the wrong kind would fail instead.
    QTest::newRow("null tradeStats counts as missing")
        << R"({"tradeStats": null, "stats": {"totalTradeMoney": 1}})"_ba << QString() << 0.0 << 0.0
        << 1.0 << 0.0 << 0;
    // With detail present, its ask of 5 beats the top-level 1, and the nested 6, 7 and 8 are used
    // in place of the 9s. buyLiveN is absent from detail and stays 2.
    QTest::newRow("nested members come from detail")
        << R"({"instId": "ETH-USDT-SWAP", "currentAsk": 1, "buyLiveN": 2,
              "cycleState": {"periodLow": 9}, "profitReport": {"profit": 9},
              "detail": {"currentAsk": "5", "cycleState": {"periodLow": 6},
                         "tradeStats": {"totalTradeMoney": 7}, "profitReport": {"profit": 8}}})"_ba
        << u"ETH-USDT-SWAP"_s << 5.0 << 6.0 << 7.0 << 8.0 << 2;
    QTest::newRow("market from the config inside detail")
        << R"({"detail": {"config": {"symbol": "SOLUSDT"}}})"_ba << u"SOLUSDT"_s << 0.0 << 0.0
        << 0.0 << 0.0 << 0;
    // The config is an exception among the nested members: when detail has none, the one beside it
    // is still used.
    QTest::newRow("top-level config beside detail still gives the parameters")
        << R"({"config": {"instId": "DOGE-USDT-SWAP"}, "detail": {}})"_ba << u"DOGE-USDT-SWAP"_s
        << 0.0 << 0.0 << 0.0 << 0.0 << 0;
    // None of these wrong kinds throws, because an existing detail object, even an empty one,
    // takes the place of the top level for these members.
    QTest::newRow("members beside a detail object are not read as nested")
        << R"({"detail": {}, "profitReport": "x", "cycleState": 1, "stats": []})"_ba << QString()
        << 0.0 << 0.0 << 0.0 << 0.0 << 0;
    // Unreadable scalars become 0 without failing the record: "2.5" is not an integer text, and an
    // object is no status.
    QTest::newRow("scalars stay lenient")
        << R"({"currentAsk": "abc", "buyLiveN": "2.5", "status": {}})"_ba << QString() << 0.0 << 0.0
        << 0.0 << 0.0 << 0;
}

void StrategyTest::dcaFields()
{
    QFETCH(QByteArray, json);
    const DCAStrategy s = DCAStrategy::fromJson(parse(json));
    QTEST(s.displayId(), "displayId");
    QTEST(s.currentAsk, "currentAsk");
    QTEST(s.cycleState.periodLow, "periodLow");
    QTEST(s.tradeStats.totalTradeMoney, "totalTradeMoney");
    QTEST(s.profitReport.profit, "profit");
    QTEST(s.buyLiveN, "buyLiveN");
}

// Within each block the values differ, so a member read from the wrong name changes the compared
// list. The numeric key becomes the text "77", and instId is taken from the config because the top
// level has none.
void StrategyTest::dcaReadsEveryParameter()
{
    const DCAStrategy s = DCAStrategy::fromJson(parse(R"({
        "key": 77, "status": "1", "pricePrecision": "3", "doneSellN": 6,
        "config": {"symbol": "S", "instId": "I", "instType": "SPOT", "period": "4h",
                   "minAmount": 1, "maxAmount": 2, "maxDip": 3, "minOrderAmount": 4,
                   "maxBuyPrice": 5, "minSellPrice": 6, "minSellQty": 7, "maxSellQty": 8,
                   "maxRise": 9, "feeRatio": 10, "profitRatio": "11"},
        "cycleState": {"buyBasePrice": 1, "sellBasePrice": 2, "periodLow": 3, "periodHigh": 4,
                       "accBuyAmount": 5, "cycledBuyAmount": 6, "accSellQty": 7,
                       "cycledSellQty": 8}})"_ba));
    QCOMPARE(s.key, u"77"_s);
    QCOMPARE(s.status, 1);
    QCOMPARE(s.pricePrecision, Precision(3));
    QCOMPARE(s.doneSellN, 6);
    QCOMPARE(s.instId, u"I"_s);
    const DCAConfig &c = s.config;
    QCOMPARE((QStringList{c.symbol, c.instId, c.instType, c.period}),
             (QStringList{u"S"_s, u"I"_s, u"SPOT"_s, u"4h"_s}));
    QCOMPARE((QList<double>{c.minAmount, c.maxAmount, c.maxDip, c.minOrderAmount, c.maxBuyPrice,
                            c.minSellPrice, c.minSellQty, c.maxSellQty, c.maxRise, c.feeRatio,
                            c.profitRatio}),
             (QList<double>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}));
    const DCACycleState &cs = s.cycleState;
    QCOMPARE((QList<double>{cs.buyBasePrice, cs.sellBasePrice, cs.periodLow, cs.periodHigh,
                            cs.accBuyAmount, cs.cycledBuyAmount, cs.accSellQty, cs.cycledSellQty}),
             (QList<double>{1, 2, 3, 4, 5, 6, 7, 8}));

    // A record without a config still has usable texts, "1d" and "SWAP", and no precision rather
    // than a precision of 0.
    const DCAStrategy bare = DCAStrategy::fromJson(parse(R"({"key": "d1"})"_ba));
    QCOMPARE(bare.config.period, u"1d"_s);
    QCOMPARE(bare.config.instType, u"SWAP"_s);
    QCOMPARE(bare.pricePrecision, Precision());
}

// A nested member may be absent or null, but one of another kind ends the decoding, and the error
// has to name it.
void StrategyTest::dcaFailsOnWrongKind_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("member");
    QTest::newRow("detail as text") << R"({"detail": "x"})"_ba << u"detail"_s;
    QTest::newRow("detail as a list") << R"({"detail": []})"_ba << u"detail"_s;
    // Zero is not treated as missing; it fails like other non-objects.
    QTest::newRow("detail as a number") << R"({"detail": 0})"_ba << u"detail"_s;
    QTest::newRow("top-level config") << R"({"config": "BTCUSDT"})"_ba << u"config"_s;
    QTest::newRow("config inside detail") << R"({"detail": {"config": []}})"_ba << u"config"_s;
    QTest::newRow("cycleState") << R"({"cycleState": 1})"_ba << u"cycleState"_s;
    // The valid stats beside it do not rescue the record, since they stand in for a tradeStats
    // that is missing, not for one of the wrong kind.
    QTest::newRow("tradeStats") << R"({"tradeStats": "x", "stats": {}})"_ba << u"tradeStats"_s;
    QTest::newRow("stats when tradeStats is missing") << R"({"stats": false})"_ba << u"stats"_s;
    QTest::newRow("profitReport inside detail")
        << R"({"detail": {"profitReport": true}})"_ba << u"profitReport"_s;
}

void StrategyTest::dcaFailsOnWrongKind()
{
    QFETCH(QByteArray, json);
    QFETCH(QString, member);
    const QJsonObject object = parse(json);
    // Catching the base class first lets an unexpected runtime_error fail the type check below
    // with a clear result, instead of escaping from the test.
    try {
        (void)DCAStrategy::fromJson(object);
        // Reached when nothing was thrown, so a record that decodes cannot pass unnoticed.
        QFAIL("decoding should have failed");
    } catch (const std::runtime_error &e) {
        QVERIFY(dynamic_cast<const StrategyFormatError *>(&e) != nullptr);
        // The quotes make the whole name match: a message about "tradeStats" does not satisfy a
        // row that expects "stats".
        QVERIFY2(QString::fromUtf8(e.what()).contains(u'"' + member + u'"'), e.what());
    }
}

// The full text is checked once for the defaults; a changed config is then checked by fragments
// and by reading it back.
void StrategyTest::dcaConfigToJson()
{
    const QByteArray expected =
        R"({"symbol":"","instId":"","instType":"SWAP","period":"1d","minAmount":0.0,)"
        R"("maxAmount":0.0,"maxDip":0.0,"minOrderAmount":0.0,"maxBuyPrice":0.0,)"
        R"("minSellPrice":0.0,"minSellQty":0.0,"maxSellQty":0.0,"maxRise":0.0,"feeRatio":0.0,)"
        R"("profitRatio":0.0})"_ba;
    // A default config differs from zeros and empty texts in instType and period, which must agree
    // with what decoding a bare record gives.
    QCOMPARE(DCAConfig().toJson().toJson(), expected);

    DCAConfig c;
    c.symbol = u"BTCUSDT"_s;
    c.period = u"1w"_s;
    c.maxBuyPrice = 65000;
    c.maxDip = 0.05;
    const QByteArray json = c.toJson().toJson();
    // Fragments are enough here because the key order was compared above. They cover a changed
    // text, a whole number that keeps its ".0", and a fraction written as 0.05 without extra
    // digits.
    QVERIFY(json.contains(R"("period":"1w")"));
    QVERIFY(json.contains(R"("maxBuyPrice":65000.0)"));
    QVERIFY(json.contains(R"("maxDip":0.05)"));
    // Going through the object form shows that fromJson understands the names and kinds toJson
    // writes. Comparing the resulting texts covers the unchanged members too.
    const DCAConfig back = DCAConfig::fromJson(c.toJson().toObject());
    QCOMPARE(back.toJson().toJson(), json);
}

// Decoding needs no window system, so the tests run without a display.
QTEST_GUILESS_MAIN(StrategyTest)
#include "strategy_test.moc"
