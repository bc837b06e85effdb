// Turning a bot service's reply into records or the text to show: the success rule and error
// texts shared by every reader, what each reader keeps, and a load over the wire.
#include "support/client_fixture.h"
#include "support/test_server.h"

#include "core/models/strategy_reply.h"
#include "core/services/bn_api.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Handed to the readers as the text to show when a reply brings none of its own. A refusal with
// only a code has that code appended to it, so code 7 reads "加载失败 (7)".
const QString kFallback = u"加载失败"_s;

// Stops the whole run when a literal is malformed or not an object. Without the check a typo would
// decode as an empty object and could pass for a reply without data.
QJsonObject parse(const QByteArray &json)
{
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        qFatal("test JSON does not parse: %s", json.constData());
    return doc.object();
}

// What one reader made of a reply: the number of records, or the error text.
struct Outcome
{
    qsizetype count = 0;
    std::optional<QString> error;
};

// Reduces the differing list replies to one comparable type. It needs records to have a size, so
// the detail reply, whose records is a single record, does not fit.
template <typename Reply> Outcome outcomeOf(const Reply &reply)
{
    return {reply.records.size(), reply.error};
}

// The unreachable co_return is what makes this a coroutine. The throw is then kept in the task and
// surfaces when it is awaited; in a plain function it would leave the call before fetchReply got a
// task.
QCoro::Task<QJsonObject> failingRequest()
{
    throw std::runtime_error("Exception: connection reset");
    co_return QJsonObject();
}

} // namespace

// The rows settle how a reply is judged, the tests after them what a reader keeps from a good one,
// and the last test runs the same grid reader behind a real request.
class StrategyReplyTest final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void everyListReaderJudgesTheReply_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<int>("count"); // records when the reply succeeds
        QTest::addColumn<QString>("error");
        // The number, text and null are dropped without failing the list, so five items give two
        // records.
        QTest::newRow("code 0: the object items, in order")
            << R"({"code": 0, "data": [{"key": "a"}, 1, "x", null, {"key": "b"}]})"_ba << 2
            << QString();
        QTest::newRow("no code and no error is a success")
            << R"({"data": []})"_ba << 0 << QString();
        // The text "200" is a success code too, and an empty object still counts as a record.
        QTest::newRow("the code decides over an error text")
            << R"({"code": "200", "error": "ignored", "data": [{}]})"_ba << 1 << QString();
        // The message is trimmed, and the usable item beside it is not delivered.
        QTest::newRow("a refusal speaks through its message")
            << R"({"code": 1, "msg": " bad key ", "data": [{"key": "a"}]})"_ba << 0 << u"bad key"_s;
        QTest::newRow("a code without a text") << R"({"code": 7})"_ba << 0 << u"加载失败 (7)"_s;
        // Code 0 is not enough: data of another kind is an error, which keeps it distinct from an
        // empty list.
        QTest::newRow("a success whose data is not a list")
            << R"({"code": 0, "data": {"key": "a"}})"_ba << 0 << kFallback;
        QTest::newRow("a success without data") << R"({"code": 0})"_ba << 0 << kFallback;
        // Without a code, the error text marks the failure, and the status code does not appear in
        // the shown text.
        QTest::newRow("a failed request")
            << R"({"error": "Connection refused", "statusCode": 502})"_ba << 0
            << u"Connection refused"_s;
    }

    void everyListReaderJudgesTheReply()
    {
        QFETCH(QByteArray, reply);
        QFETCH(int, count);
        QFETCH(QString, error);
        const QJsonObject object = parse(reply);
        for (const Outcome &outcome :
             {outcomeOf(strategyListOf(object, kFallback)), outcomeOf(dcaListOf(object, kFallback)),
              outcomeOf(orderListOf(object, kFallback))}) {
            // A success holds no error at all; value_or maps that to the empty text the rows use
            // for success.
            QCOMPARE(outcome.error.value_or(QString()), error);
            QCOMPARE(outcome.count, error.isEmpty() ? count : 0);
        }
    }

    void gridListDecodesEachStrategy()
    {
        const StrategyListReply list = strategyListOf(parse(R"({"code": 0, "data": [
                {"key": "k1", "instId": "BTC-USDT-SWAP", "status": "1",
                 "doneBuyOrders": [{"px": "1", "uTime": "1"}, {"px": "2", "uTime": "2"}]},
                {"key": "k2", "detail": {"config": {"symbol": "ETHUSDT"}}}]})"_ba),
                                                      kFallback);
        QVERIFY(list.ok());
        QCOMPARE(list.records.size(), 2);
        QCOMPARE(list.records.at(0).key, u"k1"_s);
        QCOMPARE(list.records.at(0).status, 1);
        // The orders arrive oldest first and are sorted while decoding, so the one with time 2
        // leads.
        QCOMPARE(list.records.at(0).doneBuyOrders.first().px, u"2"_s);
        QCOMPARE(list.records.at(1).displayId(), u"ETHUSDT"_s);
    }

    void dcaListKeepsWhatTheFilterAcceptsAndFailsOnShape()
    {
        const QJsonObject reply = parse(R"({"code": 0, "data": [
            {"key": "d1", "strategyType": "dca"}, {"key": "g1"}, {"key": "d2", "strategyType": "DCA"}]})"_ba);
        // The filter sees the raw item before decoding. A missing strategyType reads as empty text
        // and is rejected, while "DCA" passes through the lowering.
        const DCAItemFilter dcaOnly = [](const QJsonObject &item) {
            return item.value(u"strategyType"_s).toString().toLower() == u"dca"_s;
        };
        const DCAListReply kept = dcaListOf(reply, kFallback, dcaOnly);
        QVERIFY(kept.ok());
        QCOMPARE(kept.records.size(), 2);
        QCOMPARE(kept.records.at(1).key, u"d2"_s);

        // One item of the wrong shape fails the whole list; an item filtered out is not read.
        const QJsonObject broken = parse(R"({"code": 0, "data": [
            {"key": "d1", "strategyType": "dca"}, {"key": "d2", "strategyType": "dca", "detail": "x"},
            {"key": "g1", "detail": 5}]})"_ba);
        const DCAListReply failed = dcaListOf(broken, kFallback, dcaOnly);
        QVERIFY(!failed.ok());
        QVERIFY(failed.records.isEmpty());
        QVERIFY2(failed.error->contains(u"\"detail\""_s), qPrintable(*failed.error));
    }

    // Times 1, 3, 2 stay in that order, unlike the order lists inside a strategy, which are sorted
    // newest first.
    void historyKeepsTheServerOrder()
    {
        const OrderListReply history =
            orderListOf(parse(R"({"data": [{"px": "1", "uTime": "1"}, {"px": "3", "uTime": "3"},
                               {"px": "2", "uTime": "2"}]})"_ba),
                        kFallback);
        QVERIFY(history.ok());
        QStringList prices;
        for (const OrderInfo &o : history.records)
            prices << o.px;
        QCOMPARE(prices, (QStringList{u"1"_s, u"3"_s, u"2"_s}));
    }

    // The caller's key, "asked", stands in when the record has none, is blank or is null; the
    // record's own key takes precedence.
    void detailFillsABlankKey_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("error");
        QTest::newRow("its own key") << R"({"data": {"key": "own"}})"_ba << u"own"_s << QString();
        QTest::newRow("no key") << R"({"data": {"instId": "X"}})"_ba << u"asked"_s << QString();
        QTest::newRow("a blank key") << R"({"data": {"key": "  "}})"_ba << u"asked"_s << QString();
        QTest::newRow("a null key") << R"({"data": {"key": null}})"_ba << u"asked"_s << QString();
        QTest::newRow("data that is not an object")
            << R"({"code": 0, "data": [{"key": "own"}]})"_ba << QString() << kFallback;
        QTest::newRow("a refusal")
            << R"({"code": 3, "message": "gone"})"_ba << QString() << u"gone"_s;
    }

    void detailFillsABlankKey()
    {
        QFETCH(QByteArray, reply);
        QFETCH(QString, key);
        QFETCH(QString, error);
        const StrategyDetailReply detail = strategyDetailOf(parse(reply), kFallback, u"asked"_s);
        QCOMPARE(detail.error.value_or(QString()), error);
        // On an error the record stays at its defaults, so even the requested key is not filled
        // in.
        QCOMPARE(detail.records.key, key);
    }

    void fetchReadsARealReplyOrTheFault()
    {
        TestServer server;
        ClientFixture fixture(server.baseUrl());
        server.on(u"POST"_s, u"/cfapi/torvane/sign"_s,
                  CannedReply::json(200, QJsonObject{{u"signed"_s, QJsonObject{{u"sig"_s, 1}}}}));
        server.on(u"POST"_s, u"/bnbot/v1/grid/list"_s,
                  CannedReply::json(200, parse(R"({"code": 0, "data": [
                      {"key": "b1", "symbol": "BTCUSDT"}, {"key": "b2", "symbol": "ETHUSDT"}]})"_ba)));
        const BnApi api(*fixture.client);

        const StrategyListReply list = await(
            fetchReply(api.listStrategies(u"key-1"_s, u"api-1"_s), kFallback, strategyListOf));
        QVERIFY(list.ok());
        QCOMPARE(list.records.size(), 2);
        QCOMPARE(list.records.at(1).displayId(), u"ETHUSDT"_s);

        // Registering the same route again takes over from the first reply, so the next request
        // meets the 503. Its body has no code, yet the msg text reaches the caller instead of the
        // fallback.
        server.on(u"POST"_s, u"/bnbot/v1/grid/list"_s,
                  CannedReply::json(503, QJsonObject{{u"msg"_s, u"维护中"_s}}));
        const StrategyListReply refused = await(
            fetchReply(api.listStrategies(u"key-1"_s, u"api-1"_s), kFallback, strategyListOf));
        QCOMPARE(refused.error, std::optional(u"维护中"_s));

        // The exception becomes an error reply rather than leaving await, and its "Exception: "
        // prefix is cut off.
        const StrategyListReply thrown =
            await(fetchReply(failingRequest(), kFallback, strategyListOf));
        QCOMPARE(thrown.error, std::optional(u"connection reset"_s));
        QVERIFY(thrown.records.isEmpty());
    }
};

// Supplies a main with a core application, whose event loop the network test needs, and no GUI.
// The moc include below is required because the Q_OBJECT class lives in a .cpp file.
QTEST_GUILESS_MAIN(StrategyReplyTest)
#include "strategy_reply_test.moc"
