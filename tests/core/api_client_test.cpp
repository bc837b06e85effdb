// The HTTP client against a scriptable loopback server: reply normalisation, failures, the plain
// GET, size limits, time-outs and the persistent cookie store.
#include "support/client_fixture.h"
#include "support/test_server.h"

#include "core/services/api_client.h"
#include "core/services/cookie_store.h"
#include "core/services/http_failure.h"
#include "core/services/reply_decoding.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

namespace {

// Drives ApiClient over real loopback connections and checks both sides: the object or exception a
// caller gets, and the requests the server recorded. A test typically registers canned replies,
// builds a client on the server's address, awaits its requests and then compares. The servers are
// declared before the client, so they outlive it, and routes are set before the request that needs
// them. Table-driven tests come in pairs, where the _data slot fills the rows and its namesake
// runs once for each. The cookie tests restart the client midway, so what it knows afterwards has
// to come from the stored file.
const QString kAnyFailureText = QStringLiteral("<failure text>");

// Text that is not a JSON object yields an empty object, so a typo in an expected value shows up
// as a difference in keys, not as a parse error.
QJsonObject parseObject(const QByteArray &json)
{
    return QJsonDocument::fromJson(json).object();
}

// Compares a reply with an expected object in which kAnyFailureText stands for any non-empty
// "error" text.
void verifyReply(const QJsonObject &actual, const QJsonObject &expected)
{
    // Comparing the keys first catches fields that should not be there, such as a "statusCode" on
    // a 2xx reply. QJsonObject sorts its keys, so their order in the text plays no part. A failed
    // check returns from this helper alone, so callers should make it their last step.
    QCOMPARE(actual.keys(), expected.keys());
    for (const QString &key : expected.keys()) {
        // The wording of generated failure texts is left open here. toString() gives "" for
        // anything but a string, so a null or numeric "error" fails as well.
        if (expected.value(key) == QJsonValue(kAnyFailureText)) {
            QVERIFY2(!actual.value(key).toString().isEmpty(), qPrintable(key));
            continue;
        }
        QCOMPARE(actual.value(key), expected.value(key));
    }
}

} // namespace

// No fields are shared: each test builds its own server and client, so the tests can run alone or
// in another order.
class ApiClientTest final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test finds the rows of a test by name, so a slot and its _data partner have to be renamed
    // together.
    void normalisesReplies_data();
    void normalisesReplies();
    void sendsJsonHeaderAndOrderedBody();
    void unreachableServerIsAFailureWithoutStatus();
    void inactivityTimeoutIsAFailure();
    void oversizedReplyIsRefused_data();
    void oversizedReplyIsRefused();
    void largeReplyIsDecodedInFull();
    void deeplyNestedReplyIsRefused_data();
    void deeplyNestedReplyIsRefused();
    void redirectsStayOnTheServer_data();
    void redirectsStayOnTheServer();
    void plainGetReturnsBodyOrRaises();
    void requestBeforeInitRaises();
    void initRefusesPlainHttpOverANetwork_data();
    void initRefusesPlainHttpOverANetwork();
    void cookiesSurviveARestart();
    void clearCookiesForgetsEverything();
    void cookiesFromFailedRepliesAreKept();
    void expiredAndCorruptCookieFilesReadAsEmpty_data();
    void expiredAndCorruptCookieFilesReadAsEmpty();
    void cookieFilesAreOwnerOnly();
};

void ApiClientTest::normalisesReplies_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("contentType");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QByteArray>("expected");

    const QString json = QStringLiteral("application/json");
    // The marker is spliced into raw JSON below. It holds no quote or backslash, so it needs no
    // escaping there.
    const auto failure = kAnyFailureText.toUtf8();
    QTest::newRow("2xx object as it is")
        << 200 << json << QByteArray(R"({"a":1,"b":"x"})") << QByteArray(R"({"a":1,"b":"x"})");
    QTest::newRow("2xx list wrapped")
        << 200 << json << QByteArray("[1,2]") << QByteArray(R"({"data":[1,2]})");
    QTest::newRow("2xx text wrapped") << 200 << QStringLiteral("text/plain") << QByteArray("hello")
                                      << QByteArray(R"({"data":"hello"})");
    QTest::newRow("2xx number wrapped")
        << 200 << json << QByteArray("5") << QByteArray(R"({"data":5})");
    // An empty body is not treated as broken JSON: it becomes null, whereas the unparsable text of
    // the next row is kept as a string.
    QTest::newRow("2xx empty json is nothing")
        << 200 << json << QByteArray() << QByteArray(R"({"data":null})");
    QTest::newRow("2xx broken json kept as text")
        << 201 << json << QByteArray("{oops") << QByteArray(R"({"data":"{oops"})");
    QTest::newRow("500 with msg keeps msg") << 500 << json << QByteArray(R"({"msg":"x"})")
                                            << QByteArray(R"({"msg":"x","statusCode":500})");
    // A numeric "code" does not explain the failure to a user, so an "error" text is added beside
    // it. In the row above, "msg" already does that job and no "error" appears.
    QTest::newRow("500 with code gets error")
        << 500 << json << QByteArray(R"({"code":1})")
        << QByteArray(R"({"code":1,"error":")" + failure + R"(","statusCode":500})");
    QTest::newRow("502 html") << 502 << QStringLiteral("text/html")
                              << QByteArray("<html>bad gateway</html>")
                              << QByteArray(R"({"error":")" + failure + R"(","statusCode":502})");
    QTest::newRow("401 server error text kept")
        << 401 << json << QByteArray(R"({"error":"bad credentials"})")
        << QByteArray(R"({"error":"bad credentials","statusCode":401})");
    // With a "message" present the null "error" stays as it came. In the next row nothing else
    // explains the failure, so the null is replaced by a text.
    QTest::newRow("null error with message kept")
        << 400 << json << QByteArray(R"({"error":null,"message":"m"})")
        << QByteArray(R"({"error":null,"message":"m","statusCode":400})");
    QTest::newRow("null error replaced")
        << 400 << json << QByteArray(R"({"error":null})")
        << QByteArray(R"({"error":")" + failure + R"(","statusCode":400})");
    // On failure a list is not wrapped in "data" as it would be with a 2xx status: the result
    // holds the error text and the status alone.
    QTest::newRow("failure with list body")
        << 404 << json << QByteArray("[1]")
        << QByteArray(R"({"error":")" + failure + R"(","statusCode":404})");
}

void ApiClientTest::normalisesReplies()
{
    QFETCH(int, status);
    QFETCH(QString, contentType);
    QFETCH(QByteArray, body);
    QFETCH(QByteArray, expected);

    TestServer server;
    server.on(QStringLiteral("GET"), QStringLiteral("/x"),
              CannedReply::raw(status, body, contentType));
    ClientFixture fx(server.baseUrl());
    const QJsonObject reply =
        await(fx.client->request(QStringLiteral("GET"), QStringLiteral("/x")));
    verifyReply(reply, parseObject(expected));
}

void ApiClientTest::sendsJsonHeaderAndOrderedBody()
{
    TestServer server;
    server.on(QStringLiteral("POST"), QStringLiteral("/cfapi/x"),
              CannedReply::json(200, QJsonObject{}));
    server.on(QStringLiteral("GET"), QStringLiteral("/cfapi/y"),
              CannedReply::json(200, QJsonObject{}));
    ClientFixture fx(server.baseUrl());

    // The keys are out of alphabetical order on purpose, since a QJsonObject would send "alpha"
    // first. insertReal has to write 65000 as 65000.0, and "é" has to go out as UTF-8, not as an
    // escape. The byte comparison below covers all three.
    JsonBody body;
    body.insert(QStringLiteral("zeta"), 1)
        .insertReal(QStringLiteral("alpha"), 65000)
        .insert(QStringLiteral("mid"), QStringLiteral("é"));
    await(fx.client->request(QStringLiteral("POST"), QStringLiteral("/cfapi/x"), body));
    await(fx.client->request(QStringLiteral("GET"), QStringLiteral("/cfapi/y")));

    const auto posted = server.requestsTo(QStringLiteral("/cfapi/x"));
    QCOMPARE(posted.size(), 1);
    QCOMPARE(posted[0].header(QStringLiteral("Content-Type")), QStringLiteral("application/json"));
    QCOMPARE(posted[0].body, QByteArray(R"({"zeta":1,"alpha":65000.0,"mid":"é"})"));
    const auto got = server.requestsTo(QStringLiteral("/cfapi/y"));
    QCOMPARE(got.size(), 1);
    // The JSON content type is expected on a GET too, although it carries no body.
    QCOMPARE(got[0].header(QStringLiteral("Content-Type")), QStringLiteral("application/json"));
    QVERIFY(got[0].body.isEmpty());
}

void ApiClientTest::unreachableServerIsAFailureWithoutStatus()
{
    ClientFixture fx(QUrl(QStringLiteral("http://127.0.0.1:%1").arg(unusedLoopbackPort())));
    const QJsonObject reply =
        await(fx.client->request(QStringLiteral("GET"), QStringLiteral("/cfapi/me")));
    QVERIFY(!reply.value(QStringLiteral("error")).toString().isEmpty());
    // The missing "statusCode" is what tells a caller that no HTTP reply arrived, as opposed to a
    // reply with a failing status.
    QVERIFY(!reply.contains(QStringLiteral("statusCode")));
}

void ApiClientTest::inactivityTimeoutIsAFailure()
{
    TestServer server;
    CannedReply slow = CannedReply::json(200, QJsonObject{{QStringLiteral("late"), true}});
    // The reply comes after 1500 ms, five times the client's limit of 300 ms, so a slow machine
    // does not blur the result.
    slow.delayMs = 1500;
    server.on(QStringLiteral("GET"), QStringLiteral("/slow"), slow);
    // The client is set up by hand because this test needs its own time limit. The directory is
    // declared first, so it is removed after the client is gone.
    QTemporaryDir dir;
    ApiClient client;
    await(
        client.init(ApiClientConfig{server.baseUrl(), dir.path(), std::chrono::milliseconds(300)}));
    const QJsonObject reply = await(client.request(QStringLiteral("GET"), QStringLiteral("/slow")));
    QVERIFY(reply.contains(QStringLiteral("error")));
    QVERIFY(!reply.contains(QStringLiteral("late")));
}

// A server that answers every connection with an HTTP/1.0 JSON reply without a length, whose
// body goes on until the client goes away: only the count of what arrived can stop it.
class CloseDelimitedServer final : public QObject
{
public:
    CloseDelimitedServer()
    {
        // No port is given, so the system picks a free one and baseUrl() has to ask for it. A
        // failed check in a constructor records the failure and returns, leaving no connection
        // handler.
        QVERIFY(m_server.listen(QHostAddress::LocalHost));
        connect(&m_server, &QTcpServer::newConnection, this, [this]() {
            while (QTcpSocket *socket = m_server.nextPendingConnection()) {
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket]() {
                    socket->readAll();
                    // A request may arrive in several pieces, each raising readyRead. The mark on
                    // the socket keeps the header from being written again into the middle of the
                    // body.
                    if (socket->property("answered").toBool())
                        return;
                    socket->setProperty("answered", true);
                    // Without a Content-Length, an HTTP/1.0 body ends when the connection closes.
                    // The bracket opens a JSON list that is never closed.
                    socket->write("HTTP/1.0 200 OK\r\nContent-Type: application/json\r\n\r\n[");
                    feed(socket);
                });
                // Each time the network takes some bytes the buffer is topped up, which keeps the
                // body going without a timer.
                connect(socket, &QTcpSocket::bytesWritten, socket,
                        [this, socket]() { feed(socket); });
                // The socket is the context object of its handlers, so they are disconnected when
                // it is deleted. Without this line closed sockets would pile up until the server
                // itself goes.
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }

    [[nodiscard]] QUrl baseUrl() const
    {
        return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort()));
    }
    // The body bytes handed to the network so far.
    [[nodiscard]] qint64 sent() const { return m_sent; }

private:
    void feed(QTcpSocket *socket)
    {
        // "0," repeated 32 * 1024 times makes chunks of 65,536 bytes. The loop stops once four of
        // them, 262,144 bytes, are waiting; without that bound it would fill memory and never
        // return to the event loop that client and server share.
        static const QByteArray chunk = QByteArray("0,").repeated(32 * 1024);
        while (socket->state() == QAbstractSocket::ConnectedState &&
               socket->bytesToWrite() < 4 * chunk.size()) {
            socket->write(chunk);
            m_sent += chunk.size();
        }
    }

    QTcpServer m_server;
    qint64 m_sent = 0;
};

void ApiClientTest::oversizedReplyIsRefused_data()
{
    QTest::addColumn<QString>("framing");
    QTest::newRow("announced length") << QStringLiteral("length");
    QTest::newRow("chunks without end") << QStringLiteral("chunked");
    QTest::newRow("until the connection closes") << QStringLiteral("close");
}

void ApiClientTest::oversizedReplyIsRefused()
{
    QFETCH(QString, framing);
    TestServer server;
    // Created for every row but contacted in the "close" row alone. In the others sent() stays 0
    // and the bound on it below holds trivially.
    CloseDelimitedServer endless;
    const QByteArray head("[");
    if (framing == QLatin1String("length")) {
        // The body is 1024 bytes over the cap and its length is announced, so the client can
        // refuse it from the header.
        server.on(QStringLiteral("GET"), QStringLiteral("/big"),
                  CannedReply::raw(200, QByteArray(ApiClient::kMaxReplyBytes + 1024, 'a'),
                                   QStringLiteral("application/octet-stream")));
    } else {
        // An endless list sent in pieces of 8192 bytes: no total is announced, so the client has
        // to count. The "close" row registers this route too but sends its request to the other
        // server.
        server.on(QStringLiteral("GET"), QStringLiteral("/big"),
                  CannedReply::endless(200, head, QByteArray("0,").repeated(4096),
                                       QStringLiteral("application/json")));
    }
    ClientFixture fx(framing == QLatin1String("close") ? endless.baseUrl() : server.baseUrl());
    // The wait has its own limit of 20 seconds, since megabytes may have to pass before the cap is
    // reached.
    const QJsonObject reply =
        await(fx.client->request(QStringLiteral("GET"), QStringLiteral("/big")),
              std::chrono::seconds(20));
    // The exact text matters: a time-out or a dropped connection would also give an "error", but
    // would not show that the size check worked.
    QVERIFY2(reply.value(QStringLiteral("error")).toString() == reply_decoding::tooLargeText(),
             QJsonDocument(reply).toJson().left(300).constData());
    QVERIFY(!reply.contains(QStringLiteral("data")));
    // The reply was cut off near the cap, not read to some larger bound.
    QVERIFY2(endless.sent() < 2 * ApiClient::kMaxReplyBytes,
             qPrintable(QString::number(endless.sent())));
    // A few MiB is what the largest honest reply needs, far from tens of MiB.
    QVERIFY(ApiClient::kMaxReplyBytes <= 8LL * 1024 * 1024);
}

// A body below the cap but too large to parse within a frame is decoded on a worker thread, to
// the same value and with the same normalisation.
void ApiClientTest::largeReplyIsDecodedInFull()
{
    TestServer server;
    QJsonArray items;
    // The compact text comes to about 789,000 bytes. With the outer list it holds 40,001
    // containers, so lowering kMaxContainers below that would make this reply refused.
    for (int i = 0; i < 40'000; ++i)
        items.append(
            QJsonObject{{QStringLiteral("i"), i}, {QStringLiteral("s"), QStringLiteral("x")}});
    const QByteArray body = QJsonDocument(items).toJson(QJsonDocument::Compact);
    // These two checks keep the test honest when the constants change: a body under the threshold
    // would no longer reach the worker, and one over the cap would be refused.
    QVERIFY(body.size() > reply_decoding::kWorkerThreshold);
    QVERIFY(body.size() < ApiClient::kMaxReplyBytes);
    server.on(QStringLiteral("GET"), QStringLiteral("/list"),
              CannedReply::raw(200, body, QStringLiteral("application/json")));
    server.on(QStringLiteral("GET"), QStringLiteral("/fail"),
              CannedReply::raw(500, body, QStringLiteral("application/json")));
    ClientFixture fx(server.baseUrl());
    const ApiClient::Reply ok =
        await(fx.client->requestWithBody(QStringLiteral("GET"), QStringLiteral("/list")));
    QCOMPARE(ok.object.value(QStringLiteral("data")).toArray(), items);
    // The raw body has to come back byte for byte beside the decoded object, also when the
    // decoding happened on another thread.
    QCOMPARE(ok.body, body);
    const QJsonObject failed =
        await(fx.client->request(QStringLiteral("GET"), QStringLiteral("/fail")));
    QCOMPARE(failed.value(QStringLiteral("statusCode")).toInt(), 500);
    QVERIFY(!failed.value(QStringLiteral("error")).toString().isEmpty());
}

// A list of `count` - 1 copies of `piece`: with "[]", `count` lists in all.
QByteArray filledList(const QByteArray &piece, qsizetype count)
{
    QByteArray out("[");
    // Counting from 1 leaves room for the outer list. With "[]" and a count of 3 the loop adds two
    // pieces and gives "[[],[]]", three lists in all.
    for (qsizetype i = 1; i < count; ++i)
        out += (i > 1 ? "," : "") + piece;
    return out + ']';
}

// Qt's parser recurses and spends some hundred bytes on every list and object: a reply nested
// deeper, or holding more of them, than any honest one is refused before it parses, whatever its
// status and size. Brackets inside strings are text, not nesting.
void ApiClientTest::deeplyNestedReplyIsRefused_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("refused");
    QTest::addColumn<QString>("why");

    const QString deep = reply_decoding::tooDeepText();
    // nested(2) gives "[[]]": the depth equals the number of opening brackets.
    const auto nested = [](int depth) {
        return QByteArray(depth, '[') + QByteArray(depth, ']');
    };
    const int limit = reply_decoding::kMaxDepth;
    QTest::newRow("at the limit") << 200 << nested(limit) << false << QString();
    QTest::newRow("one deeper") << 200 << nested(limit + 1) << true << deep;
    QTest::newRow("objects one deeper")
        << 200 << QByteArray("{\"a\":").repeated(limit + 1) + "1" + QByteArray(limit + 1, '}')
        << true << deep;
    QTest::newRow("thousands deep") << 200 << nested(100'000) << true << deep;
    QTest::newRow("deep in a failure") << 500 << nested(limit + 1) << true << deep;
    // The nested part is just at the limit, and the enclosing list adds the one level too many. It
    // follows 400,000 bytes of flat items, so a check that looks at the start of a body alone
    // would miss it.
    QTest::newRow("deep behind a large flat part")
        << 200 << "[" + QByteArray("0,").repeated(200'000) + nested(limit) + "]" << true << deep;
    // This body is two levels deep, so the depth check lets it pass and the container count has to
    // refuse it. The next row holds one list fewer and is accepted.
    QTest::newRow("more lists than any reply")
        << 200 << filledList("[]", reply_decoding::kMaxContainers + 1) << true
        << reply_decoding::tooLargeText();
    QTest::newRow("as many lists as any reply may hold")
        << 200 << filledList("[]", reply_decoding::kMaxContainers) << false << QString();
    // After the brackets come an escaped quote and a brace. A scanner that took the escaped quote
    // for the end of the string would count that brace as nesting.
    QTest::newRow("brackets in a string")
        << 200 << "{\"t\":\"" + QByteArray(1000, '[') + "\\\"{\"}" << false << QString();
}

void ApiClientTest::deeplyNestedReplyIsRefused()
{
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(bool, refused);
    QFETCH(QString, why);
    TestServer server;
    server.on(QStringLiteral("GET"), QStringLiteral("/deep"),
              CannedReply::raw(status, body, QStringLiteral("application/json")));
    ClientFixture fx(server.baseUrl());
    const QJsonObject reply =
        await(fx.client->request(QStringLiteral("GET"), QStringLiteral("/deep")));
    if (refused) {
        // The whole object is compared, so a refused reply carries no "data" and does carry its
        // status, even when that status is 200.
        QJsonObject expected{{QStringLiteral("error"), why},
                             {QStringLiteral("statusCode"), status}};
        QCOMPARE(reply, expected);
    } else {
        QVERIFY2(!reply.contains(QStringLiteral("error")),
                 QJsonDocument(reply).toJson().left(300).constData());
        // The accepted lists arrive wrapped in "data", while the row with brackets in a string is
        // an object and keeps its own key "t".
        QVERIFY(reply.contains(QStringLiteral("data")) || reply.contains(QStringLiteral("t")));
    }
}

void ApiClientTest::redirectsStayOnTheServer_data()
{
    QTest::addColumn<QString>("method");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("target"); // "same", "other port" or "other name"
    QTest::addColumn<bool>("followed");

    const QString post = QStringLiteral("POST");
    const QString get = QStringLiteral("GET");
    QTest::newRow("307 to the same server is followed") << post << 307 << "same" << true;
    QTest::newRow("302 to the same server is followed") << get << 302 << "same" << true;
    QTest::newRow("307 to another port is refused") << post << 307 << "other port" << false;
    QTest::newRow("302 to another port is refused") << get << 302 << "other port" << false;
    QTest::newRow("307 to another name of the host is refused")
        << post << 307 << "other name" << false;
}

void ApiClientTest::redirectsStayOnTheServer()
{
    QFETCH(QString, method);
    QFETCH(int, status);
    QFETCH(QString, target);
    QFETCH(bool, followed);

    TestServer server;
    TestServer elsewhere;
    const QString moved = QStringLiteral("/moved");
    const CannedReply arrived = CannedReply::json(200, QJsonObject{{QStringLiteral("ok"), true}});
    // Both servers answer the target path, so a redirect followed by mistake would succeed and be
    // recorded instead of ending in a harmless 404.
    server.on(method, moved, arrived);
    elsewhere.on(method, moved, arrived);
    QString location = server.baseUrl().toString() + moved;
    if (target == QLatin1String("other port"))
        location = elsewhere.baseUrl().toString() + moved;
    else if (target == QLatin1String("other name"))
        location = QStringLiteral("http://localhost:%1%2").arg(server.port()).arg(moved);
    server.on(method, QStringLiteral("/cfapi/login"), CannedReply::redirect(status, location));
    ClientFixture fx(server.baseUrl());

    // A 307 repeats the method and body, so following one to another server would hand over the
    // password. The GET rows send no body.
    std::optional<JsonBody> body;
    if (method == QLatin1String("POST"))
        body = JsonBody().insert(QStringLiteral("password"), QStringLiteral("secret"));
    const QJsonObject reply =
        await(fx.client->request(method, QStringLiteral("/cfapi/login"), body));

    // Checked in every row. The "other name" target leads back to the first server, so that case
    // depends on the check of atMoved.
    QVERIFY(elsewhere.requests().isEmpty());
    const auto atMoved = server.requestsTo(moved);
    if (!followed) {
        QVERIFY2(!reply.value(QStringLiteral("error")).toString().isEmpty(),
                 QJsonDocument(reply).toJson().constData());
        QVERIFY(!reply.contains(QStringLiteral("ok")));
        QVERIFY(atMoved.isEmpty());
        return;
    }
    // The extra parentheses keep the commas inside the braces from being read as macro arguments.
    QCOMPARE(reply, (QJsonObject{{QStringLiteral("ok"), true}}));
    QCOMPARE(atMoved.size(), 1);
    QCOMPARE(atMoved[0].body, body ? body->toJson() : QByteArray());
}

void ApiClientTest::plainGetReturnsBodyOrRaises()
{
    TestServer server;
    server.on(QStringLiteral("GET"), QStringLiteral("/list"),
              CannedReply::json(200, QJsonArray{1, 2}));
    server.on(QStringLiteral("GET"), QStringLiteral("/denied"),
              CannedReply::json(403, QJsonObject{{QStringLiteral("msg"), QStringLiteral("no")}}));
    ClientFixture fx(server.baseUrl());

    // Unlike request(), getPlain() returns the list itself, without a "data" wrapper, and reports
    // failures by raising.
    QCOMPARE(await(fx.client->getPlain(QStringLiteral("/list"))), QJsonValue(QJsonArray{1, 2}));

    try {
        await(fx.client->getPlain(QStringLiteral("/denied")));
        QFAIL("a 403 must raise");
    } catch (const HttpFailure &failure) {
        QCOMPARE(failure.status(), 403);
        QCOMPARE(failure.body().toObject().value(QStringLiteral("msg")).toString(),
                 QStringLiteral("no"));
        QVERIFY(!failure.description().isEmpty());
    }

    ClientFixture down(QUrl(QStringLiteral("http://127.0.0.1:%1").arg(unusedLoopbackPort())));
    try {
        await(down.client->getPlain(QStringLiteral("/list")));
        QFAIL("an unreachable server must raise");
    } catch (const HttpFailure &failure) {
        // Status 0 together with hasReply() being false marks a request that got no answer, as
        // against the 403 above, whose body is kept.
        QCOMPARE(failure.status(), 0);
        QVERIFY(!failure.hasReply());
    }
}

void ApiClientTest::requestBeforeInitRaises()
{
    ApiClient client;
    // Using the client before init is a programming error, so it raises std::logic_error where a
    // failed request would return an "error" object.
    QVERIFY_THROWS_EXCEPTION(std::logic_error,
                             await(client.request(QStringLiteral("GET"), QStringLiteral("/"))));
}

void ApiClientTest::initRefusesPlainHttpOverANetwork_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("https anywhere") << QStringLiteral("https://api.example.com") << true;
    QTest::newRow("http loopback v4") << QStringLiteral("http://127.0.0.1:8640") << true;
    QTest::newRow("http localhost") << QStringLiteral("http://localhost:8640") << true;
    QTest::newRow("http loopback v6") << QStringLiteral("http://[::1]:8640") << true;
    QTest::newRow("http network host") << QStringLiteral("http://api.example.com") << false;
    // A private network address is refused like a public one: plain http is accepted for the
    // loopback addresses and localhost.
    QTest::newRow("http private address") << QStringLiteral("http://192.168.1.5:8640") << false;
    // A loopback host does not excuse the scheme, which has to be http or https.
    QTest::newRow("other scheme") << QStringLiteral("ftp://127.0.0.1") << false;
}

void ApiClientTest::initRefusesPlainHttpOverANetwork()
{
    QFETCH(QString, url);
    QFETCH(bool, accepted);
    QTemporaryDir dir;
    ApiClient client;
    bool threw = false;
    try {
        await(client.init(ApiClientConfig{QUrl(url), dir.path(), std::chrono::milliseconds(1000)}));
    } catch (const std::runtime_error &) {
        threw = true;
    }
    QCOMPARE(!threw, accepted);
    // A refused address must also leave the client uninitialised, so later requests cannot go out
    // through it.
    QCOMPARE(client.isInitialised(), accepted);
}

void ApiClientTest::cookiesSurviveARestart()
{
    TestServer server;
    CannedReply login = CannedReply::json(200, QJsonObject{{QStringLiteral("uid"), 1}});
    // "sid" has no lifetime, so a browser would normally drop it on exit; this store has to keep
    // it across a restart. "pref" covers the case of a cookie with a set lifetime.
    login.setCookies = {"sid=abc; Path=/; HttpOnly; SameSite=Strict",
                        "pref=dark; Path=/; Max-Age=3600"};
    server.on(QStringLiteral("POST"), QStringLiteral("/cfapi/login"), login);
    server.on(QStringLiteral("GET"), QStringLiteral("/cfapi/me"),
              CannedReply::json(200, QJsonObject{}));

    ClientFixture fx(server.baseUrl());
    await(fx.client->request(QStringLiteral("POST"), QStringLiteral("/cfapi/login"), JsonBody()));
    fx.restart();
    await(fx.client->request(QStringLiteral("GET"), QStringLiteral("/cfapi/me")));

    // value(0) gives an empty request when none arrived, so the checks below fail cleanly where an
    // index would run past the list.
    const QString sent = server.requestsTo(QStringLiteral("/cfapi/me")).value(0).cookies();
    QVERIFY2(sent.contains(QStringLiteral("sid=abc")), qPrintable(sent));
    QVERIFY2(sent.contains(QStringLiteral("pref=dark")), qPrintable(sent));
}

void ApiClientTest::clearCookiesForgetsEverything()
{
    TestServer server;
    CannedReply login = CannedReply::json(200, QJsonObject{});
    login.setCookies = {"sid=abc; Path=/; Max-Age=3600"};
    server.on(QStringLiteral("POST"), QStringLiteral("/cfapi/login"), login);
    server.on(QStringLiteral("GET"), QStringLiteral("/cfapi/me"),
              CannedReply::json(200, QJsonObject{}));

    ClientFixture fx(server.baseUrl());
    await(fx.client->request(QStringLiteral("POST"), QStringLiteral("/cfapi/login"), JsonBody()));
    await(fx.client->clearCookies());
    await(fx.client->request(QStringLiteral("GET"), QStringLiteral("/cfapi/me")));
    QVERIFY(server.requestsTo(QStringLiteral("/cfapi/me")).value(0).cookies().isEmpty());

    QFile file(fx.client->cookieStore()->filePath());
    QVERIFY(!file.exists() || (file.open(QIODevice::ReadOnly) && !file.readAll().contains("abc")));
    // The restart shows that the clearing reached the disk and not just the cookies held in
    // memory.
    fx.restart();
    QVERIFY(fx.client->cookieStore()->storedCookies().isEmpty());
}

void ApiClientTest::cookiesFromFailedRepliesAreKept()
{
    TestServer server;
    CannedReply denied =
        CannedReply::json(401, QJsonObject{{QStringLiteral("error"), QStringLiteral("no")}});
    // Path=/ makes the cookie valid for the second route as well, so a missing one there means the
    // 401 reply's cookie was dropped.
    denied.setCookies = {"trace=1; Path=/"};
    server.on(QStringLiteral("GET"), QStringLiteral("/a"), denied);
    server.on(QStringLiteral("GET"), QStringLiteral("/b"), CannedReply::json(200, QJsonObject{}));
    ClientFixture fx(server.baseUrl());
    await(fx.client->request(QStringLiteral("GET"), QStringLiteral("/a")));
    await(fx.client->request(QStringLiteral("GET"), QStringLiteral("/b")));
    QVERIFY(server.requestsTo(QStringLiteral("/b"))
                .value(0)
                .cookies()
                .contains(QStringLiteral("trace=1")));
}

void ApiClientTest::expiredAndCorruptCookieFilesReadAsEmpty_data()
{
    QTest::addColumn<QByteArray>("fileContents");
    QTest::newRow("expired cookie") << QByteArray(
        R"({"version":1,"cookies":[{"name":"c2lk","value":"b2xk","domain":"127.0.0.1","path":"/","expires":1000}]})");
    QTest::newRow("not json") << QByteArray("\x01\x02garbage{{{");
    // Well-formed JSON is not enough: a file of an unknown version is ignored as a whole. The next
    // row has the accepted version, so there the entries themselves are put to the test.
    QTest::newRow("wrong version") << QByteArray(R"({"version":99,"cookies":[]})");
    QTest::newRow("wrong shapes") << QByteArray(R"({"version":1,"cookies":[1,"x",{"name":5}]})");
}

void ApiClientTest::expiredAndCorruptCookieFilesReadAsEmpty()
{
    QFETCH(QByteArray, fileContents);
    TestServer server;
    server.on(QStringLiteral("GET"), QStringLiteral("/me"), CannedReply::json(200, QJsonObject{}));
    ClientFixture fx(server.baseUrl());
    {
        // The inner block closes the file, and so flushes it, before the restart reads it. Opening
        // for writing does not create directories, so the fixture must have made the cookie
        // directory by now.
        QFile file(fx.client->cookieStore()->filePath());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(fileContents);
    }
    fx.restart();
    QVERIFY(fx.client->cookieStore()->storedCookies().isEmpty());
    // A bad cookie file must not break the client either: requests still go out, just without
    // cookies.
    await(fx.client->request(QStringLiteral("GET"), QStringLiteral("/me")));
    QVERIFY(server.requestsTo(QStringLiteral("/me")).value(0).cookies().isEmpty());
}

void ApiClientTest::cookieFilesAreOwnerOnly()
{
    TestServer server;
    CannedReply login = CannedReply::json(200, QJsonObject{});
    login.setCookies = {"sid=abc; Path=/"};
    server.on(QStringLiteral("POST"), QStringLiteral("/login"), login);
    ClientFixture fx(server.baseUrl());
    await(fx.client->request(QStringLiteral("POST"), QStringLiteral("/login")));

    constexpr auto others = QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                            QFileDevice::ExeGroup | QFileDevice::ReadOther |
                            QFileDevice::WriteOther | QFileDevice::ExeOther;
    const QString path = fx.client->cookieStore()->filePath();
    // Nothing is waited for after the request, so the file has to be on disk by the time the reply
    // is handed to the caller.
    QVERIFY(QFile::exists(path));
    const auto filePerms = QFile::permissions(path);
    QVERIFY(filePerms.testFlags(QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    // The owner may read and write but not execute, and nobody else may do anything, which is mode
    // 0600 on Unix.
    QVERIFY(!(filePerms & (others | QFileDevice::ExeOwner)));
    // The directory is checked against the other users alone, because its owner needs the execute
    // bit to enter it.
    QVERIFY(!(QFileInfo(QFileInfo(path).absolutePath()).permissions() & others));
}

// The guiless main still provides the application object that the network classes and their event
// loop need, but no display, so the tests also run on a machine without one.
QTEST_GUILESS_MAIN(ApiClientTest)
#include "api_client_test.moc"
