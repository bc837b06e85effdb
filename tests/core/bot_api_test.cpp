// Signed bot-service requests: the envelope procedure, its failures and every endpoint's path and
// body, against a scriptable loopback server.
#include "support/client_fixture.h"
#include "support/test_server.h"

#include "core/services/bn_api.h"
#include "core/services/okx_api.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

#include <functional>

namespace {

// Both helpers and every test use these names, so the signing route they register and the one they
// look up in the request log can't drift apart.
const QString POST = QStringLiteral("POST");
const QString SIGN = QStringLiteral("/cfapi/torvane/sign");
// The payload member is a JSON text held as a string, not a nested object. signByEcho copies this
// object and replaces that one member, leaving key_id and sig as they are here.
const QJsonObject kEnvelope{{QStringLiteral("key_id"), QStringLiteral("k1")},
                            {QStringLiteral("payload"), QStringLiteral("{}")},
                            {QStringLiteral("sig"), QStringLiteral("abc")}};

// QJsonDocument takes only an object or an array at the top level, so the text is wrapped in
// brackets and the single element taken back out. That way one helper serves object and list
// replies: [{"key":"a"}] is parsed as [[{"key":"a"}]] and comes back as the inner list. Malformed
// text gives an undefined value, not an error.
QJsonValue parse(const QByteArray &json)
{
    return QJsonDocument::fromJson("[" + json + "]").array().first();
}

// Signs by echoing the data inside the envelope, so a test can see what was signed.
void signByEcho(TestServer &server)
{
    // The handler runs once per request and takes the envelope from the body it receives. For
    // {"key_id":"k","data":{"apiKey":"api"}} the payload becomes the string {"apiKey":"api"}. If
    // data is missing or not an object, toObject() gives an empty one and the payload is {}.
    server.on(POST, SIGN, TestServer::Handler([](const RecordedRequest &req) {
                  const QJsonObject body = QJsonDocument::fromJson(req.body).object();
                  QJsonObject envelope = kEnvelope;
                  // insert() replaces the payload already in the copy, so the envelope still has
                  // three members.
                  envelope.insert(
                      QStringLiteral("payload"),
                      QString::fromUtf8(QJsonDocument(body.value(QStringLiteral("data")).toObject())
                                            .toJson(QJsonDocument::Compact)));
                  return CannedReply::json(200, QJsonObject{{QStringLiteral("signed"), envelope}});
              }));
}

using Call = std::function<QCoro::Task<QJsonObject>(ApiClient &)>;

} // namespace

// Qt Test columns need types known to the meta-type system, and the call column of
// endpoints_data() holds a Call. The macro specialises a global Qt template, so it has to stay
// outside the anonymous namespace.
Q_DECLARE_METATYPE(Call)

class BotApiTest final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs each private slot as a test. A slot with the suffix _data isn't a test itself:
    // it runs first and fills the rows for the slot of the same name, so the two must be renamed
    // together.
    void envelopeIsForwardedUnchanged();
    void envelopeTextReachesTheBotByteForByte_data();
    void envelopeTextReachesTheBotByteForByte();
    void signingFailures_data();
    void signingFailures();
    void botRepliesReachTheCaller_data();
    void botRepliesReachTheCaller();
    void endpoints_data();
    void endpoints();
};

// Follows one call through both steps: the sign request carries the key id and the data, and the
// bot then receives the signed member alone, without the reply object around it.
void BotApiTest::envelopeIsForwardedUnchanged()
{
    TestServer server;
    server.on(POST, SIGN,
              CannedReply::json(200, QJsonObject{{QStringLiteral("signed"), kEnvelope}}));
    server.on(POST, QStringLiteral("/okxbot/v1/grid/stop"),
              CannedReply::json(200, QJsonObject{{QStringLiteral("code"), 0}}));
    ClientFixture fx(server.baseUrl());

    const QJsonObject reply =
        await(OkxApi(*fx.client).stopStrategy(QStringLiteral("k1"), QStringLiteral("s1")));
    QCOMPARE(reply, (QJsonObject{{QStringLiteral("code"), 0}}));
    // The bytes are compared, not parsed objects, because member order matters here. QJsonObject
    // keeps its keys sorted and would write data before key_id. With value(0), a sign request that
    // never came shows up as an empty body in a failed comparison, not as a bad index.
    QCOMPARE(server.requestsTo(SIGN).value(0).body,
             QByteArray(R"({"key_id":"k1","data":{"key":"s1"}})"));
    const auto bot = server.requestsTo(QStringLiteral("/okxbot/v1/grid/stop"));
    // QCOMPARE leaves the test when it fails, which is what makes bot[0] valid on the next line.
    QCOMPARE(bot.size(), 1);
    QCOMPARE(QJsonDocument::fromJson(bot[0].body).object(), kEnvelope);
}

// signReply is the raw text from the signing service, and envelope is the exact slice of it that
// the bot must get. The rows hold text that would change if the client parsed the envelope and
// wrote it out again.
void BotApiTest::envelopeTextReachesTheBotByteForByte_data()
{
    QTest::addColumn<QByteArray>("signReply");
    QTest::addColumn<QByteArray>("envelope");

    // Parsing and rewriting with QJsonDocument would sort a and n before z and turn 65000.0 into
    // 65000 and 1.50 into 1.5.
    QTest::newRow("member order and number forms")
        << QByteArray(R"({"signed":{"z":"1","a":65000.0,"n":[1.50,2]}})")
        << QByteArray(R"({"z":"1","a":65000.0,"n":[1.50,2]})");
    // The slice runs from the opening brace of the envelope to its matching closing brace. Line
    // breaks and indentation between them are kept, and the space before the colon after the key
    // must not hide the member.
    QTest::newRow("pretty-printed reply")
        << QByteArray("{\n  \"code\": 0,\n  \"signed\" : {\n    \"b\": 1e3,\n    \"a\": -0.0\n  "
                      "}\n}\n")
        << QByteArray("{\n    \"b\": 1e3,\n    \"a\": -0.0\n  }");
    QTest::newRow("brackets, quotes and escapes inside strings")
        << QByteArray(
               R"({"note":"}{\"signed\":[","signed":{"p":"{\"apiKey\":\"k\"}","s":"a\\","t":"\u00e9"},"after":[{"signed":1}]})")
        << QByteArray(R"({"p":"{\"apiKey\":\"k\"}","s":"a\\","t":"\u00e9"})");
    // Only a member of the outermost object counts, even though the nested one comes first in the
    // text.
    QTest::newRow("a nested signed member is not the envelope")
        << QByteArray(R"({"data":{"signed":{"x":1}},"signed":{"y":2.0}})")
        << QByteArray(R"({"y":2.0})");
    QTest::newRow("escaped key") << QByteArray(R"({"sig\u006eed":{"k":"v"}})")
                                 << QByteArray(R"({"k":"v"})");
    // Qt's parser keeps the last of two equal keys, so the text slice must come from that one too:
    // {"b":2.50}, not {"a":1}.
    QTest::newRow("repeated key: the last one, as decoded")
        << QByteArray(R"({"signed":{"a":1},"signed":{"b":2.50}})") << QByteArray(R"({"b":2.50})");
    // These characters take several bytes each in UTF-8, so a slice measured in characters would
    // cut at the wrong place.
    QTest::newRow("text beyond ASCII") << QByteArray(R"({"signed":{"名":"中文","e":[]}})")
                                       << QByteArray(R"({"名":"中文","e":[]})");
}

void BotApiTest::envelopeTextReachesTheBotByteForByte()
{
    QFETCH(QByteArray, signReply);
    QFETCH(QByteArray, envelope);

    TestServer server;
    // The reply is sent as raw text because a QJsonValue would already have lost the spacing,
    // member order and number forms under test.
    server.on(POST, SIGN, CannedReply::raw(200, signReply, QStringLiteral("application/json")));
    const QString path = QStringLiteral("/bnbot/v1/grid/start");
    server.on(POST, path, CannedReply::json(200, QJsonObject{{QStringLiteral("code"), 0}}));
    ClientFixture fx(server.baseUrl());

    QCOMPARE(await(BnApi(*fx.client).startStrategy(QStringLiteral("k1"), QStringLiteral("s1"))),
             (QJsonObject{{QStringLiteral("code"), 0}}));
    const auto bot = server.requestsTo(path);
    QCOMPARE(bot.size(), 1);
    // Compared as bytes. Comparing parsed objects would pass even if the envelope had been
    // rewritten on the way.
    QCOMPARE(bot[0].body, envelope);
}

// Each row gives the signing service's status and reply, and the object the caller must get in
// place of a bot reply.
void BotApiTest::signingFailures_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("signReply");
    QTest::addColumn<QByteArray>("expected");

    // The presence of an error member decides, not its value: even with a null error and a usable
    // signed object, the reply goes back to the caller whole and nothing is sent to the bot.
    QTest::newRow("null error returned as it is")
        << 200 << QByteArray(R"({"error":null,"signed":{"a":"b"}})")
        << QByteArray(R"({"error":null,"signed":{"a":"b"}})");
    // A 200 reply without an error member still fails unless signed is an object. This row and the
    // next two cover text, null and a missing member, all ending in the same fixed message.
    QTest::newRow("signed is text")
        << 200 << QByteArray(R"({"signed":"text"})") << QByteArray(R"({"error":"Sign failed"})");
    QTest::newRow("signed is null")
        << 200 << QByteArray(R"({"signed":null})") << QByteArray(R"({"error":"Sign failed"})");
    QTest::newRow("no signed") << 200 << QByteArray("{}")
                               << QByteArray(R"({"error":"Sign failed"})");
    // The service's msg text doesn't reach the caller, and no statusCode is added, unlike in the
    // 401 row below, where the reply has an error member of its own.
    QTest::newRow("403 with only msg")
        << 403 << QByteArray(R"({"msg":"denied"})") << QByteArray(R"({"error":"Sign failed"})");
    QTest::newRow("401 error passed on")
        << 401 << QByteArray(R"({"error":"not signed in"})")
        << QByteArray(R"({"error":"not signed in","statusCode":401})");
}

void BotApiTest::signingFailures()
{
    QFETCH(int, status);
    QFETCH(QByteArray, signReply);
    QFETCH(QByteArray, expected);

    TestServer server;
    server.on(POST, SIGN, CannedReply::json(status, parse(signReply)));
    // The bot endpoint is ready to answer with success, so a client that carried on after failed
    // signing would return something other than the expected error.
    server.on(POST, QStringLiteral("/bnbot/v1/grid/list"), CannedReply::json(200, QJsonArray{}));
    ClientFixture fx(server.baseUrl());
    const QJsonObject reply =
        await(BnApi(*fx.client).listStrategies(QStringLiteral("k"), QStringLiteral("api")));
    QCOMPARE(reply, QJsonDocument::fromJson(expected).object());
    QVERIFY(server.requestsTo(QStringLiteral("/bnbot/v1/grid/list")).isEmpty());
}

void BotApiTest::botRepliesReachTheCaller_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("botReply");
    QTest::addColumn<QByteArray>("expected");
    // The calls return a QJsonObject, so a bare list from the bot has to be placed under data.
    QTest::newRow("list wrapped") << 200 << QByteArray(R"([{"key":"a"}])")
                                  << QByteArray(R"({"data":[{"key":"a"}]})");
    // The bot's own error text is kept and the HTTP status is added beside it as a number.
    QTest::newRow("error object with status")
        << 404 << QByteArray(R"({"error":"strategy not found"})")
        << QByteArray(R"({"error":"strategy not found","statusCode":404})");
}

void BotApiTest::botRepliesReachTheCaller()
{
    QFETCH(int, status);
    QFETCH(QByteArray, botReply);
    QFETCH(QByteArray, expected);
    TestServer server;
    // Signing has to succeed first, or the call would end before the bot's reply is ever read.
    signByEcho(server);
    server.on(POST, QStringLiteral("/bnbot/v1/dca/list"),
              CannedReply::json(status, parse(botReply)));
    ClientFixture fx(server.baseUrl());
    QCOMPARE(await(BnApi(*fx.client).listDCA(QStringLiteral("k"), QStringLiteral("api"))),
             QJsonDocument::fromJson(expected).object());
}

// One row per endpoint: the call to make, the bot path it must reach and the exact data it must
// send for signing.
void BotApiTest::endpoints_data()
{
    QTest::addColumn<Call>("call");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QByteArray>("data");

    const QString k = QStringLiteral("key-id");
    const QString s = QStringLiteral("strat-1");
    const QString a = QStringLiteral("exchange-api-key");
    // insertReal keeps the number real, so 65000 is written as 65000.0, while the plain insert of
    // 50 below stays 50. Members are written in the order they are inserted, so symbol comes
    // before basePrice.
    const JsonBody config = JsonBody()
                                .insert(QStringLiteral("symbol"), QStringLiteral("BTCUSDT"))
                                .insertReal(QStringLiteral("basePrice"), 65000);
    // Create calls send this body as it stands. Update calls take the bare config instead and
    // build the body themselves, with key first and config nested after it, so both forms appear
    // in the rows below.
    const JsonBody given = JsonBody().insert(QStringLiteral("config"), config);
    const JsonBody history = JsonBody()
                                 .insert(QStringLiteral("instId"), QStringLiteral("BTC-USDT-SWAP"))
                                 .insert(QStringLiteral("limit"), 50);

    struct Row
    {
        const char *name;
        Call call;
        const char *path;
        const char *data;
    };
    // The lambdas capture by value because they run later, in endpoints(), when the locals here
    // are gone. The client is a parameter since each row gets a fresh one. Each grid and DCA
    // action is listed for just one of the two exchanges. Among the whale calls, opening and
    // closing positions name the strategy id where detail and start use key, and calls without
    // arguments still send {}.
    const QList<Row> rows = {
        {"okx grid list", [=](ApiClient &c) { return OkxApi(c).listStrategies(k, a); },
         "/okxbot/v1/grid/list", R"({"apiKey":"exchange-api-key"})"},
        {"bn grid detail", [=](ApiClient &c) { return BnApi(c).getDetail(k, s); },
         "/bnbot/v1/grid/detail", R"({"key":"strat-1"})"},
        {"okx grid create", [=](ApiClient &c) { return OkxApi(c).createStrategy(k, given); },
         "/okxbot/v1/grid/create", R"({"config":{"symbol":"BTCUSDT","basePrice":65000.0}})"},
        {"bn grid update", [=](ApiClient &c) { return BnApi(c).updateStrategy(k, s, config); },
         "/bnbot/v1/grid/update",
         R"({"key":"strat-1","config":{"symbol":"BTCUSDT","basePrice":65000.0}})"},
        {"okx grid start", [=](ApiClient &c) { return OkxApi(c).startStrategy(k, s); },
         "/okxbot/v1/grid/start", R"({"key":"strat-1"})"},
        {"bn grid stop", [=](ApiClient &c) { return BnApi(c).stopStrategy(k, s); },
         "/bnbot/v1/grid/stop", R"({"key":"strat-1"})"},
        {"okx grid delete", [=](ApiClient &c) { return OkxApi(c).deleteStrategy(k, s); },
         "/okxbot/v1/grid/delete", R"({"key":"strat-1"})"},
        {"okx grid history", [=](ApiClient &c) { return OkxApi(c).getHistory(k, history); },
         "/okxbot/v1/grid/history", R"({"instId":"BTC-USDT-SWAP","limit":50})"},
        {"bn dca list", [=](ApiClient &c) { return BnApi(c).listDCA(k, a); }, "/bnbot/v1/dca/list",
         R"({"apiKey":"exchange-api-key"})"},
        {"okx dca detail", [=](ApiClient &c) { return OkxApi(c).getDCADetail(k, s); },
         "/okxbot/v1/dca/detail", R"({"key":"strat-1"})"},
        {"bn dca create", [=](ApiClient &c) { return BnApi(c).createDCA(k, given); },
         "/bnbot/v1/dca/create", R"({"config":{"symbol":"BTCUSDT","basePrice":65000.0}})"},
        {"okx dca update", [=](ApiClient &c) { return OkxApi(c).updateDCA(k, s, config); },
         "/okxbot/v1/dca/update",
         R"({"key":"strat-1","config":{"symbol":"BTCUSDT","basePrice":65000.0}})"},
        {"bn dca start", [=](ApiClient &c) { return BnApi(c).startDCA(k, s); },
         "/bnbot/v1/dca/start", R"({"key":"strat-1"})"},
        {"okx dca stop", [=](ApiClient &c) { return OkxApi(c).stopDCA(k, s); },
         "/okxbot/v1/dca/stop", R"({"key":"strat-1"})"},
        {"bn dca delete", [=](ApiClient &c) { return BnApi(c).deleteDCA(k, s); },
         "/bnbot/v1/dca/delete", R"({"key":"strat-1"})"},
        {"bn dca history", [=](ApiClient &c) { return BnApi(c).getDCAHistory(k, history); },
         "/bnbot/v1/dca/history", R"({"instId":"BTC-USDT-SWAP","limit":50})"},
        {"whale list", [=](ApiClient &c) { return BnApi(c).listWhaleOI(k, a); },
         "/bnbot/v1/whaleoi/list", R"({"apiKey":"exchange-api-key"})"},
        {"whale tickers", [=](ApiClient &c) { return BnApi(c).getWhaleOITickers(k); },
         "/bnbot/v1/whaleoi/tickers", "{}"},
        {"whale create", [=](ApiClient &c) { return BnApi(c).createWhaleOI(k, given); },
         "/bnbot/v1/whaleoi/create", R"({"config":{"symbol":"BTCUSDT","basePrice":65000.0}})"},
        {"whale detail", [=](ApiClient &c) { return BnApi(c).getWhaleOIDetail(k, s); },
         "/bnbot/v1/whaleoi/detail", R"({"key":"strat-1"})"},
        {"whale start", [=](ApiClient &c) { return BnApi(c).startWhaleOI(k, s); },
         "/bnbot/v1/whaleoi/start", R"({"key":"strat-1"})"},
        {"whale open long", [=](ApiClient &c) { return BnApi(c).openWhaleOILong(k, s); },
         "/bnbot/v1/whaleoi/open_long", R"({"id":"strat-1"})"},
        {"whale open short", [=](ApiClient &c) { return BnApi(c).openWhaleOIShort(k, s); },
         "/bnbot/v1/whaleoi/open_short", R"({"id":"strat-1"})"},
        {"whale close", [=](ApiClient &c) { return BnApi(c).closeWhaleOIPosition(k, s, 12); },
         "/bnbot/v1/whaleoi/close_position", R"({"id":"strat-1","orderId":12})"},
        {"whale get settings", [=](ApiClient &c) { return BnApi(c).getWhaleOISettings(k); },
         "/bnbot/v1/whaleoi/get_settings", "{}"},
        {"whale set settings", [=](ApiClient &c) { return BnApi(c).setWhaleOISettings(k, given); },
         "/bnbot/v1/whaleoi/settings", R"({"config":{"symbol":"BTCUSDT","basePrice":65000.0}})"},
        {"whale stats", [=](ApiClient &c) { return BnApi(c).getWhaleOIStats(k); },
         "/bnbot/v1/whaleoi/stats", "{}"},
        {"whale history", [=](ApiClient &c) { return BnApi(c).getWhaleOIHistory(k); },
         "/bnbot/v1/whaleoi/history", "{}"},
    };
    // Values must be streamed in the order the columns were added: call, path, data.
    for (const Row &r : rows)
        QTest::newRow(r.name) << r.call << QString::fromLatin1(r.path) << QByteArray(r.data);
}

void BotApiTest::endpoints()
{
    QFETCH(Call, call);
    QFETCH(QString, path);
    QFETCH(QByteArray, data);

    TestServer server;
    // The same envelope comes back whatever was sent, so the check on the data reads the recorded
    // sign request, not the reply.
    server.on(POST, SIGN, TestServer::Handler([](const RecordedRequest &) {
                  return CannedReply::json(200, QJsonObject{{QStringLiteral("signed"), kEnvelope}});
              }));
    server.on(POST, path, CannedReply::json(200, QJsonObject{{QStringLiteral("code"), 0}}));
    ClientFixture fx(server.baseUrl());

    QCOMPARE(await(call(*fx.client)), (QJsonObject{{QStringLiteral("code"), 0}}));
    // The signed data is exactly the endpoint's body, members in order, integers as integers.
    QCOMPARE(server.requestsTo(SIGN).value(0).body,
             QByteArray(R"({"key_id":"key-id","data":)") + data + '}');
    // The path comes from the row, so a call that went to another endpoint, or was sent twice,
    // fails here.
    QCOMPARE(server.requestsTo(path).size(), 1);
}

// Starts a QCoreApplication without any GUI, so the tests run with no display. The class is
// declared in a .cpp file, so its moc output has to be included after it.
QTEST_GUILESS_MAIN(BotApiTest)
#include "bot_api_test.moc"
