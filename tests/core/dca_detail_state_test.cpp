// The record of the DCA detail screen: which members of a detail reply it takes and where it
// falls back to the strategy the list handed over, the live-order rule, contracts turned into
// coins, and the pending orders newest first.
#include "core/models/dca_detail_state.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>
#include <QVariant>

#include <utility>

using namespace Qt::StringLiterals;

namespace {

// Malformed JSON, or a top level that is not an object, ends the run through qFatal. Without that
// check a typing slip in a test would give an empty object, which looks just like a reply with
// every member missing, and the fallback rows would pass for the wrong reason.
QJsonObject parse(const QByteArray &json)
{
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        qFatal("test JSON does not parse: %s", json.constData());
    return doc.object();
}

// The strategy as the list gave it: every member set, so a fallback shows where it came from.
const QByteArray kListed = R"({
    "key": "d-1", "status": 1, "currentAsk": 100.5, "currentBid": 100.25, "pricePrecision": 3,
    "buyLiveN": 2, "sellLiveN": 3,
    "config": {"instId": "BTC-USDT-SWAP", "period": "7d", "minAmount": 10, "maxAmount": 50,
               "maxDip": 0.05, "feeRatio": 0.0002},
    "cycleState": {"buyBasePrice": 65000, "periodLow": 64000, "accSellQty": 0.002},
    "profitReport": {"buyMoney": 120, "fee": 0.5, "todaySellMoney": 7}})"_ba;

// Builds a fresh strategy on each call, so a test may change its copy, as
// precisionMissingEverywhere and displayAmount do, without touching what other tests compare with.
DCAStrategy listed()
{
    return DCAStrategy::fromJson(parse(kListed));
}

// An Undefined value gives {}, while Null goes in as a real JSON null. The data tables rely on
// this difference to tell a missing member from a null one.
QJsonObject withMember(const QString &key, const QJsonValue &value)
{
    QJsonObject out;
    if (!value.isUndefined())
        out.insert(key, value);
    return out;
}

// Each nested member written out whole, so two of them compare field by field.
QByteArray figures(const DCAConfig &c)
{
    // The config goes through its own serializer, so the comparison covers exactly the fields that
    // DCAConfig::toJson writes.
    return c.toJson().toJson();
}

// Fields are compared by position, without names. One that is not listed here takes no part in the
// comparison, so a field added to DCACycleState has to be added here too before a difference in it
// can fail a test.
QByteArray figures(const DCACycleState &s)
{
    return QJsonDocument(QJsonArray{s.buyBasePrice, s.sellBasePrice, s.periodLow, s.periodHigh,
                                    s.accBuyAmount, s.cycledBuyAmount, s.accSellQty,
                                    s.cycledSellQty})
        .toJson(QJsonDocument::Compact);
}

// Works like the cycle state version: a field of ProfitReport counts only if it stands in this
// array.
QByteArray figures(const ProfitReport &p)
{
    return QJsonDocument(QJsonArray{p.buyAmount, p.buyAvgPrice, p.buyMoney, p.sellAmount,
                                    p.sellAvgPrice, p.sellMoney, p.profit, p.positionLoss, p.fee,
                                    p.pendingBuyAmount, p.pendingSellAmount, p.todayBuyMoney,
                                    p.todaySellMoney})
        .toJson(QJsonDocument::Compact);
}

// The nested member `name` of a record: DCADetailState, DCAStrategy or a decoded object.
template <typename Record> QByteArray memberFigures(const Record &r, const QString &name)
{
    // Overload resolution picks the figures() that fits the member's type, and Record needs no
    // more than members called config, cycleState and profitReport. Any name other than the first
    // two ends at profitReport, so a misspelt name in a table would compare that member instead of
    // failing.
    if (name == u"config"_s)
        return figures(r.config);
    if (name == u"cycleState"_s)
        return figures(r.cycleState);
    return figures(r.profitReport);
}

// Carries the same member names as DCADetailState and DCAStrategy so that memberFigures accepts it
// too. nestedMembers decodes one object into all three members and then reads only the one its row
// names.
struct Decoded
{
    DCAConfig config;
    DCACycleState cycleState;
    ProfitReport profitReport;
};

// A scalar member of the record, as the table names it; none for an absent precision.
QVariant scalar(const DCADetailState &d, const QString &name)
{
    // Status and precision come back as int and the others as double, which is how the expected
    // column of scalarMembers_data writes them. Any name not tested here reads the precision.
    if (name == u"status"_s)
        return d.status;
    if (name == u"currentAsk"_s)
        return d.currentAsk;
    if (name == u"currentBid"_s)
        return d.currentBid;
    if (name == u"ctVal"_s)
        return d.ctVal;
    // An absent precision becomes an invalid QVariant, which differs from QVariant(0). A precision
    // that got lost therefore cannot pass for a given 0.
    return d.pricePrecision ? QVariant(*d.pricePrecision) : QVariant();
}

// Returns the price texts in list order, so one comparison checks the order of the orders and
// their number together.
QStringList prices(const QList<OrderInfo> &orders)
{
    QStringList out;
    for (const OrderInfo &o : orders)
        out << o.px;
    return out;
}

} // namespace

// Qt Test runs a slot once for each row that the slot of the same name plus _data has filled in,
// and once if there is no such slot. The names and types in QFETCH must match those given to
// addColumn, or the test aborts when it runs.
class DcaDetailStateTest final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // A nested member that is missing, null or not an object keeps the list's; an object
    // replaces it whole, even when it leaves fields out.
    void nestedMembers_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QJsonValue>("value");
        QTest::addColumn<bool>("fromReply");
        // Six rows for each of the three members. Only the empty object counts as given: {}
        // replaces the list's figures with those of an object without fields, while the text "{}"
        // is not an object and keeps them.
        for (const QString &name : {u"config"_s, u"cycleState"_s, u"profitReport"_s}) {
            // Returns a pointer because a lambda with a deduced return type would return QTestData
            // by value, and that class cannot be copied. Callers dereference it to stream the
            // columns in.
            const auto row = [&name](const char *what) {
                return &QTest::addRow("%s %s", qPrintable(name), what);
            };
            *row("missing") << name << QJsonValue(QJsonValue::Undefined) << false;
            *row("null") << name << QJsonValue(QJsonValue::Null) << false;
            *row("as text") << name << QJsonValue(u"{}"_s) << false;
            *row("as a number") << name << QJsonValue(1) << false;
            *row("as a list") << name << QJsonValue(QJsonArray{QJsonObject{}}) << false;
            *row("as an empty object") << name << QJsonValue(QJsonObject{}) << true;
        }
        // The list has minAmount 10 and maxAmount 50; this object gives minAmount as the text "5"
        // and no maxAmount. The expected config is the one decoded from this object alone, so a
        // merge that let the 50 through would fail.
        QTest::addRow("config given")
            << u"config"_s
            << QJsonValue(parse(R"({"symbol": "ETHUSDT", "period": "1d", "minAmount": "5",
                                   "profitRatio": 0.01})"_ba))
            << true;
        // Leaves out buyBasePrice, which the list sets to 65000. That figure must not survive in
        // the record.
        QTest::addRow("cycleState given")
            << u"cycleState"_s
            << QJsonValue(parse(R"({"sellBasePrice": "70000", "cycledSellQty": 0.5})"_ba)) << true;
        // The list's buyMoney 120 and fee 0.5 are left out here and must be gone from the result.
        QTest::addRow("profitReport given")
            << u"profitReport"_s
            << QJsonValue(parse(R"({"profit": -2, "todayBuyMoney": "9.5"})"_ba)) << true;
    }

    void nestedMembers()
    {
        QFETCH(QString, name);
        QFETCH(QJsonValue, value);
        QFETCH(bool, fromReply);
        const DCAStrategy strategy = listed();
        // The reply holds the member under test and nothing else, or nothing at all for an
        // Undefined value.
        const DCADetailState d = DCADetailState::fromJson(withMember(name, value), strategy);
        if (fromReply) {
            const QJsonObject object = value.toObject();
            // The expected figures come from the same decoders as the model's own types, so this
            // test shows which source was taken, not how single fields are decoded; odd field
            // values belong in the tests of those types.
            const Decoded decoded{DCAConfig::fromJson(object), DCACycleState::fromJson(object),
                                  ProfitReport::fromJson(object)};
            QCOMPARE(memberFigures(d, name), memberFigures(decoded, name));
            // Keeps the check above from being empty. If the decoded object happened to equal the
            // list's member, a record that wrongly fell back would pass as well; a new row must
            // therefore differ from kListed.
            QVERIFY(memberFigures(d, name) != memberFigures(strategy, name));
        } else {
            QCOMPARE(memberFigures(d, name), memberFigures(strategy, name));
        }
    }

    void scalarMembers_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QVariant>("expected");
        // The name serves twice: as the start of the row's label and as the key that scalar()
        // looks up. It therefore has to be one of the five names known there.
        const auto row = [](const char *name, const char *what, const QByteArray &reply,
                            const QVariant &expected) {
            QTest::addRow("%s %s", name, what) << reply << QString::fromLatin1(name) << expected;
        };
        row("status", "missing: the list's", "{}", 1);
        row("status", "null: the list's", R"({"status": null})", 1);
        row("status", "not a number: the list's", R"({"status": "running"})", 1);
        // Status text has to be a plain whole number: "2.0" falls back to the list's 1, while "2"
        // below is taken as 2.
        row("status", "with a decimal point as text: the list's", R"({"status": "2.0"})", 1);
        row("status", "a list: the list's", R"({"status": [2]})", 1);
        // A 0 is a given value and not a missing one. A fallback that tested for a value other
        // than 0 would give the list's 1 here.
        row("status", "0 stops", R"({"status": 0})", 0);
        row("status", "as text", R"({"status": "2"})", 2);
        row("currentAsk", "missing: the list's", "{}", 100.5);
        row("currentAsk", "not a number: the list's", R"({"currentAsk": "n/a"})", 100.5);
        row("currentAsk", "as text", R"({"currentAsk": "250.5"})", 250.5);
        // The record keeps the 0 as it came. It is price() that passes over an ask of 0 and turns
        // to the bid, as derivedValues shows.
        row("currentAsk", "0 is a value", R"({"currentAsk": 0})", 0.0);
        row("currentBid", "null: the list's", R"({"currentBid": null})", 100.25);
        row("currentBid", "given", R"({"currentBid": 99})", 99.0);
        row("pricePrecision", "missing: the list's", "{}", 3);
        row("pricePrecision", "null: the list's", R"({"pricePrecision": null})", 3);
        row("pricePrecision", "not a number: the list's", R"({"pricePrecision": "two"})", 3);
        row("pricePrecision", "an object: the list's", R"({"pricePrecision": {}})", 3);
        row("pricePrecision", "as text", R"({"pricePrecision": "5"})", 5);
        // The optional holds 0, which is not the same as holding nothing, so the list's 3 must not
        // replace it.
        row("pricePrecision", "0 is a value", R"({"pricePrecision": 0})", 0);
        // Unlike the members above, ctVal falls back to 1 and not to the list. As a factor, 1
        // leaves an amount unchanged, so a reply without a readable ctVal shows raw amounts.
        row("ctVal", "missing: 1", "{}", 1.0);
        row("ctVal", "null: 1", R"({"ctVal": null})", 1.0);
        row("ctVal", "not a number: 1", R"({"ctVal": "abc"})", 1.0);
        row("ctVal", "as text", R"({"ctVal": "0.01"})", 0.01);
        row("ctVal", "as a number", R"({"ctVal": 0.01})", 0.01);
    }

    void scalarMembers()
    {
        QFETCH(QByteArray, reply);
        QFETCH(QString, name);
        QFETCH(QVariant, expected);
        QCOMPARE(scalar(DCADetailState::fromJson(parse(reply), listed()), name), expected);
    }

    // With no precision in the reply or in the list, the record holds nullopt and makes up no
    // default, whichever of the two factories built it. The screen can then tell "unknown" from a
    // precision of 0.
    void precisionMissingEverywhere()
    {
        DCAStrategy strategy = listed();
        strategy.pricePrecision.reset();
        QCOMPARE(DCADetailState::fromJson({}, strategy).pricePrecision, std::nullopt);
        QCOMPARE(DCADetailState::fromStrategy(strategy).pricePrecision, std::nullopt);
    }

    // The list gives 2 live buys and 3 live sells; each side is read on its own.
    void liveCounts_data()
    {
        // The rows fix an order of three sources. A readable count wins, even 0; failing that, an
        // order id that hasLiveOrder accepts counts as 1; failing that, the list's count stays.
        // For example, count "many" with id "123" gives 1, and "many" without an id gives the
        // list's 2 or 3.
        QTest::addColumn<QString>("side");
        QTest::addColumn<QJsonValue>("count");
        QTest::addColumn<QJsonValue>("orderId");
        QTest::addColumn<int>("expected");
        // Undefined leaves the key out of the reply, while null sends the key with a null value.
        // Both count as not given, and both paths are tried.
        const QJsonValue absent(QJsonValue::Undefined);
        const QJsonValue null(QJsonValue::Null);
        // The list counts 2 and 3 differ from each other and from the 0, 1, 4 and 5 that the rows
        // expect otherwise, so a result tells which source it came from, and mixed-up sides would
        // show.
        for (const std::pair<QString, int> &sideCount :
             {std::pair(u"buy"_s, 2), std::pair(u"sell"_s, 3)}) {
            const QString &side = sideCount.first;
            const int listCount = sideCount.second;
            const auto row = [&side](const char *what) {
                return &QTest::addRow("%s: %s", qPrintable(side), what);
            };
            *row("count wins over an order id")
                << side << QJsonValue(5) << QJsonValue(u"123"_s) << 5;
            *row("count 0 wins over an order id")
                << side << QJsonValue(0) << QJsonValue(u"123"_s) << 0;
            *row("count as text") << side << QJsonValue(u"4"_s) << absent << 4;
            *row("null count, order id") << side << null << QJsonValue(u"123"_s) << 1;
            *row("unreadable count, order id")
                << side << QJsonValue(u"many"_s) << QJsonValue(u"123"_s) << 1;
            *row("unreadable count, no order id")
                << side << QJsonValue(u"many"_s) << absent << listCount;
            *row("order id 123") << side << absent << QJsonValue(u"123"_s) << 1;
            *row("order id abc") << side << absent << QJsonValue(u"abc"_s) << 1;
            *row("numeric order id") << side << absent << QJsonValue(987654) << 1;
            *row("order id \"0\"") << side << absent << QJsonValue(u"0"_s) << listCount;
            *row("empty order id") << side << absent << QJsonValue(u""_s) << listCount;
            *row("blank order id") << side << absent << QJsonValue(u" "_s) << listCount;
            *row("order id 0") << side << absent << QJsonValue(0) << listCount;
            *row("null order id") << side << absent << null << listCount;
            *row("neither") << side << absent << absent << listCount;
        }
    }

    void liveCounts()
    {
        QFETCH(QString, side);
        QFETCH(QJsonValue, count);
        QFETCH(QJsonValue, orderId);
        QFETCH(int, expected);
        // The side's name is the start of both keys: "buy" gives buyLiveN and buyLiveOrdId. The
        // reply holds only this side's members, which is what lets the last check expect the
        // list's count for the other one.
        QJsonObject reply = withMember(side + u"LiveN"_s, count);
        if (!orderId.isUndefined())
            reply.insert(side + u"LiveOrdId"_s, orderId);
        const DCADetailState d = DCADetailState::fromJson(reply, listed());
        const bool buy = side == u"buy"_s;
        QCOMPARE(buy ? d.buyLiveN : d.sellLiveN, expected);
        // The other side is left to the list.
        QCOMPARE(buy ? d.sellLiveN : d.buyLiveN, buy ? 3 : 2);
    }

    void hasLiveOrder_data()
    {
        // A number counts by its whole part: 1.5 is cut to 1 and is live, 0.9 and -0.5 are cut to
        // 0 and are not. The sign does not matter, so -2 is live.
        QTest::addColumn<QJsonValue>("value");
        QTest::addColumn<bool>("live");
        QTest::newRow("absent") << QJsonValue(QJsonValue::Undefined) << false;
        QTest::newRow("null") << QJsonValue(QJsonValue::Null) << false;
        QTest::newRow("0") << QJsonValue(0) << false;
        QTest::newRow("0.9 has no whole part") << QJsonValue(0.9) << false;
        QTest::newRow("-0.5 has no whole part") << QJsonValue(-0.5) << false;
        QTest::newRow("1") << QJsonValue(1) << true;
        QTest::newRow("-2") << QJsonValue(-2) << true;
        QTest::newRow("1.5") << QJsonValue(1.5) << true;
        // Text follows another rule than numbers. It is live unless it is blank or "0", and it
        // need not be numeric: "abc" is an order id like any other.
        QTest::newRow("\"0\"") << QJsonValue(u"0"_s) << false;
        QTest::newRow("empty") << QJsonValue(u""_s) << false;
        QTest::newRow("blank") << QJsonValue(u" \t"_s) << false;
        QTest::newRow("\"123\"") << QJsonValue(u"123"_s) << true;
        QTest::newRow("\"abc\"") << QJsonValue(u"abc"_s) << true;
        QTest::newRow("padded id") << QJsonValue(u" 7 "_s) << true;
        // Ids are compared as text, not by their numeric value. Reading them as numbers would turn
        // "00" and "0.0" into 0 and lose a live order.
        QTest::newRow("\"00\" is not \"0\"") << QJsonValue(u"00"_s) << true;
        QTest::newRow("\"0.0\" is not \"0\"") << QJsonValue(u"0.0"_s) << true;
    }

    void hasLiveOrder()
    {
        QFETCH(QJsonValue, value);
        QFETCH(bool, live);
        QCOMPARE(DCADetailState::hasLiveOrder(value), live);
    }

    // An order of amount 5 in coins: contracts count ctVal coins each, except on a spot market.
    void displayAmount_data()
    {
        // In the first rows the list says SWAP and the reply's config decides, since it replaces
        // the list's whole. The type from the list counts only in the last two rows, where the
        // reply has no config.
        QTest::addColumn<QString>("listType");
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<double>("amount");
        // 5 contracts of 0.01 coins each make 5 * 0.01 = 0.05.
        QTest::newRow("SWAP with ctVal 0.01")
            << u"SWAP"_s << R"({"ctVal": 0.01, "config": {"instType": "SWAP"}})"_ba << 0.05;
        QTest::newRow("ctVal as text")
            << u"SWAP"_s << R"({"ctVal": "0.1", "config": {"instType": "SWAP"}})"_ba << 0.5;
        QTest::newRow("SPOT keeps the raw amount")
            << u"SWAP"_s << R"({"ctVal": 0.01, "config": {"instType": "SPOT"}})"_ba << 5.0;
        QTest::newRow("only SPOT in capitals is spot")
            << u"SWAP"_s << R"({"ctVal": 0.01, "config": {"instType": "spot"}})"_ba << 0.05;
        // Here the 5 comes from the factor and not from the spot rule: ctVal falls back to 1, and
        // 5 * 1 = 5.
        QTest::newRow("no ctVal keeps the raw amount")
            << u"SWAP"_s << R"({"config": {"instType": "SWAP"}})"_ba << 5.0;
        // The reply's ctVal of 0.01 is read but has no effect, because the type taken over from
        // the list is SPOT.
        QTest::newRow("no config: the list's SPOT") << u"SPOT"_s << R"({"ctVal": 0.01})"_ba << 5.0;
        QTest::newRow("no config: the list's SWAP") << u"SWAP"_s << R"({"ctVal": 0.01})"_ba << 0.05;
    }

    void displayAmount()
    {
        QFETCH(QString, listType);
        QFETCH(QByteArray, reply);
        QFETCH(double, amount);
        DCAStrategy strategy = listed();
        // kListed has no instType, so each row sets its own before the reply is read.
        strategy.config.instType = listType;
        const OrderInfo order = OrderInfo::fromJson(parse(R"({"accFillSz": "5", "px": "100"})"));
        // For two doubles QCOMPARE allows a tiny relative difference, so the rounding error of a
        // product such as 5 * 0.01 does not matter.
        QCOMPARE(DCADetailState::fromJson(parse(reply), strategy).displayAmount(order), amount);
    }

    void fromStrategyTakesEverythingFromTheList()
    {
        const DCAStrategy strategy = listed();
        const DCADetailState d = DCADetailState::fromStrategy(strategy);
        QCOMPARE(d.status, 1);
        // The list's ask of 100.5 is above 0, so price() returns it and not the bid.
        QCOMPARE(d.price(), 100.5);
        QCOMPARE(d.currentBid, 100.25);
        QCOMPARE(d.pricePrecision, std::optional(3));
        QCOMPARE(d.ctVal, 1.0);
        QCOMPARE(d.marketId(), u"BTC-USDT-SWAP"_s);
        for (const QString &name : {u"config"_s, u"cycleState"_s, u"profitReport"_s})
            QCOMPARE(memberFigures(d, name), memberFigures(strategy, name));
        QCOMPARE(d.buyLiveN, 2);
        QCOMPARE(d.sellLiveN, 3);
        // The list brings no orders along, so both sides are empty until a detail reply supplies
        // them.
        QVERIFY(d.doneBuyOrders.isEmpty());
        QVERIFY(d.doneSellOrders.isEmpty());
        const OrderInfo order = OrderInfo::fromJson(parse(R"({"accFillSz": "5"})"));
        // With ctVal at 1 the amount passes through unchanged.
        QCOMPARE(d.displayAmount(order), 5.0);
    }

    void pendingOrdersNewestFirst()
    {
        // The buy times arrive as 1000, 3000, 2000, so neither keeping the order nor reversing it
        // gives the expected 3, 2, 1; only sorting by time does. Times may be text or numbers
        // within one list, and the entries "x", 7 and null are dropped.
        const DCADetailState d = DCADetailState::fromJson(
            parse(R"({"doneBuyOrders": [{"px": "1", "uTime": "1000"}, "x", 7, null,
                                        {"px": "3", "uTime": 3000}, {"px": "2", "uTime": "2000"}],
                      "doneSellOrders": [{"price": "8", "updateTime": 8},
                                         {"price": "9", "updateTime": 9}]})"),
            listed());
        QCOMPARE(prices(d.doneBuyOrders), (QStringList{u"3"_s, u"2"_s, u"1"_s}));
        // The sell orders use the keys price and updateTime instead of px and uTime. Both
        // spellings have to end up in px and in the time that sorts the list.
        QCOMPARE(prices(d.doneSellOrders), (QStringList{u"9"_s, u"8"_s}));
        // An object is not taken as a list of one order, and the text "[]" is not parsed. Either
        // way the side ends up empty and the rest of the record is still built.
        const DCADetailState odd = DCADetailState::fromJson(
            parse(R"({"doneBuyOrders": {"px": "1"}, "doneSellOrders": "[]"})"), listed());
        QVERIFY(odd.doneBuyOrders.isEmpty());
        QVERIFY(odd.doneSellOrders.isEmpty());
    }

    void derivedValues_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<double>("price");
        QTest::addColumn<QString>("market");
        QTest::newRow("the ask when above 0")
            << R"({"currentAsk": 3, "currentBid": 2})"_ba << 3.0 << u"BTC-USDT-SWAP"_s;
        QTest::newRow("the bid when the ask is 0")
            << R"({"currentAsk": 0, "currentBid": 2})"_ba << 2.0 << u"BTC-USDT-SWAP"_s;
        // The bid is the last resort and is returned as it is, even at 0; the negative ask never
        // comes out as a price.
        QTest::newRow("the bid when the ask is below 0")
            << R"({"currentAsk": -1, "currentBid": 0})"_ba << 0.0 << u"BTC-USDT-SWAP"_s;
        // The reply gives neither ask nor bid, so the price is the list's 100.5. Its config
        // replaces the list's, so the empty instId is the one that counts, and the symbol stands
        // in for it.
        QTest::newRow("the symbol when instId is empty")
            << R"({"config": {"instId": "", "symbol": "ETHUSDT"}})"_ba << 100.5 << u"ETHUSDT"_s;
    }

    void derivedValues()
    {
        // Only the reply is fetched here. QTEST looks up the expected value itself, in the column
        // it is given by name.
        QFETCH(QByteArray, reply);
        const DCADetailState d = DCADetailState::fromJson(parse(reply), listed());
        QTEST(d.price(), "price");
        QTEST(d.marketId(), "market");
    }
};

QTEST_GUILESS_MAIN(DcaDetailStateTest)
#include "dca_detail_state_test.moc"
