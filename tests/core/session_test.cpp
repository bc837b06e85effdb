// The session state and the key selection against a scriptable loopback server.
#include "support/client_fixture.h"
#include "support/test_server.h"

#include "core/providers/auth_provider.h"
#include "core/providers/key_provider.h"
#include "core/services/cookie_store.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTest>

namespace {

const QString GET = QStringLiteral("GET");
const QString POST = QStringLiteral("POST");
const QString ME = QStringLiteral("/cfapi/me");
const QString LOGIN = QStringLiteral("/cfapi/login");
const QString LOGOUT = QStringLiteral("/cfapi/logout");
const QString KEYS = QStringLiteral("/cfapi/torvane/keys");

// QJsonDocument takes only an object or an array at the top level, so the text is wrapped in a
// list and its first element taken. That lets a row use any JSON value: [1] becomes [[1]] and
// comes back as the list [1]. Text that does not parse gives an undefined value, not a failure.
QJsonValue parse(const QByteArray &json)
{
    return QJsonDocument::fromJson("[" + json + "]").array().first();
}

} // namespace

// The tests that use the network declare server, fixture and provider in that order. Destruction
// runs backwards, so a provider goes before the client it was built on, and the client before the
// server it talks to.
class SessionTest final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test pairs a slot with the one of the same name plus _data and runs it once per row, so
    // the two must be renamed together.
    void checkLogin_data();
    void checkLogin();
    void login_data();
    void login();
    void loginSendsFieldsInOrder();
    void logoutClearsSessionAndCookies();
    void logoutFailureKeepsSession();
    void aDamagedCookieFileAsksForSignIn_data();
    void aDamagedCookieFileAsksForSignIn();
    void autoLoadKeys_data();
    void autoLoadKeys();
    void autoLoadKeysKeepsExistingSelection();
    void apiKeyShowsFullKeyWithoutMaskedForm();
};

void SessionTest::checkLogin_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<bool>("loggedIn");
    QTest::addColumn<QString>("uid");
    QTest::newRow("numeric uid") << 200 << QByteArray(R"({"uid":42,"username":"a"})") << true
                                 << QStringLiteral("42");
    // Status 200 alone does not make a session: a reply whose uid is null leaves the user signed
    // out.
    QTest::newRow("null uid") << 200 << QByteArray(R"({"uid":null})") << false << QString();
    QTest::newRow("not signed in")
        << 401 << QByteArray(R"({"error":"not signed in"})") << false << QString();
    // A list stands where the user object is expected; it has to read as signed out and not as an
    // error the caller must handle.
    QTest::newRow("unexpected list") << 200 << QByteArray("[1]") << false << QString();
}

void SessionTest::checkLogin()
{
    QFETCH(int, status);
    QFETCH(QByteArray, reply);
    QFETCH(bool, loggedIn);
    QFETCH(QString, uid);

    TestServer server;
    server.on(GET, ME, CannedReply::json(status, parse(reply)));
    ClientFixture fx(server.baseUrl());
    AuthProvider auth(*fx.client);
    // A new provider counts as loading before anything is asked, so a screen can tell "not known
    // yet" from "signed out".
    QVERIFY(auth.isLoading());
    QSignalSpy spy(&auth, &AuthProvider::changed);
    await(auth.checkLogin());
    // The same count holds for all four rows: a check that finds nobody signed in notifies as
    // often as one that finds a user.
    QCOMPARE(spy.count(), 2);
    QVERIFY(!auth.isLoading());
    QCOMPARE(auth.isLoggedIn(), loggedIn);
    QCOMPARE(auth.user().has_value(), loggedIn);
    // The user is an optional and is empty in the signed-out rows, so it may be read only behind
    // this test; the uid column is unused there.
    if (loggedIn)
        QCOMPARE(auth.user()->uid, uid);
}

void SessionTest::login_data()
{
    QTest::addColumn<int>("loginStatus");
    QTest::addColumn<QByteArray>("loginReply");
    QTest::addColumn<QByteArray>("meReply");    // empty: no reply scripted
    QTest::addColumn<QString>("expectedError"); // null: success
    QTest::addColumn<QString>("expectedName");

    QTest::newRow("user in reply") << 200 << QByteArray(R"({"uid":3,"username":"x"})")
                                   << QByteArray() << QString() << QStringLiteral("x");
    // The presence of a message decides, not the code: code 0 with msg "ok" still ends as the
    // error "ok".
    QTest::newRow("any msg is an error") << 200 << QByteArray(R"({"code":0,"msg":"ok"})")
                                         << QByteArray() << QStringLiteral("ok") << QString();
    // With no message to show, the failing code falls back to the general sign-in error text.
    QTest::newRow("failing code") << 200 << QByteArray(R"({"code":500})") << QByteArray()
                                  << QStringLiteral("登录失败") << QString();
    // Padding and capitals are both in the reply, so the known error has to be recognised after
    // trimming and without regard to case.
    QTest::newRow("bad captcha any case")
        << 400 << QByteArray(R"({"error":"  BAD CAPTCHA "})") << QByteArray()
        << QStringLiteral("验证码错误") << QString();
    QTest::newRow("bad credentials")
        << 401 << QByteArray(R"({"error":"bad credentials"})") << QByteArray()
        << QStringLiteral("用户名或密码错误") << QString();
    // A text that is not one of the known errors is passed on trimmed but with its capitals kept.
    QTest::newRow("other text trimmed")
        << 403 << QByteArray(R"({"error":" Account Locked "})") << QByteArray()
        << QStringLiteral("Account Locked") << QString();
    QTest::newRow("sign-in waits after wrong passwords")
        << 429 << QByteArray(R"({"error":"密码错误次数过多，请 4 秒后再试"})") << QByteArray()
        << QStringLiteral("密码错误次数过多，请 4 秒后再试") << QString();
    // An empty object holds neither a user nor an error, so the user has to come from a second
    // request to the me path.
    QTest::newRow("cookie only, user from me")
        << 200 << QByteArray("{}") << QByteArray(R"({"uid":7,"username":"u"})") << QString()
        << QStringLiteral("u");
    QTest::newRow("me detail") << 200 << QByteArray("{}") << QByteArray(R"({"detail":"d"})")
                               << QStringLiteral("d") << QString();
    QTest::newRow("me empty") << 200 << QByteArray("{}") << QByteArray("{}")
                              << QStringLiteral("登录失败") << QString();
}

void SessionTest::login()
{
    QFETCH(int, loginStatus);
    QFETCH(QByteArray, loginReply);
    QFETCH(QByteArray, meReply);
    QFETCH(QString, expectedError);
    QFETCH(QString, expectedName);

    TestServer server;
    server.on(POST, LOGIN, CannedReply::json(loginStatus, parse(loginReply)));
    // The raw bytes are tested, not the parsed value: the "me empty" row holds the two bytes {}
    // and so does get a scripted reply.
    if (!meReply.isEmpty())
        server.on(GET, ME, CannedReply::json(200, parse(meReply)));
    ClientFixture fx(server.baseUrl());
    AuthProvider auth(*fx.client);
    const auto error = await(auth.login(QStringLiteral("alice"), QStringLiteral("pw"),
                                        QStringLiteral("t"), QStringLiteral("c")));
    // Null stands for success, and so does an empty optional from login; value_or is needed in the
    // message because the optional has no text then.
    if (expectedError.isNull()) {
        QVERIFY2(!error, qPrintable(error.value_or(QString())));
        QVERIFY(auth.isLoggedIn());
        QCOMPARE(auth.user()->username, expectedName);
    } else {
        QCOMPARE(error.value_or(QString()), expectedError);
        QVERIFY(!auth.isLoggedIn());
    }
    // Pins when the second request is made: once for the three rows where the sign-in reply is {},
    // and not at all when that reply already holds a user or an error.
    QCOMPARE(server.requestsTo(ME).size(), meReply.isEmpty() ? 0 : 1);
}

void SessionTest::loginSendsFieldsInOrder()
{
    TestServer server;
    server.on(POST, LOGIN, CannedReply::json(200, QJsonObject{{QStringLiteral("uid"), 1}}));
    ClientFixture fx(server.baseUrl());
    AuthProvider auth(*fx.client);
    await(auth.login(QStringLiteral("alice"), QStringLiteral("p w"), QStringLiteral("tok"),
                     QStringLiteral("AB12")));
    // The raw bytes are compared, so order and spacing both count. A QJsonObject would write its
    // keys sorted, captcha_code first, and fail here. If nothing was sent, value(0) gives an empty
    // record and the comparison fails without reading out of range.
    QCOMPARE(
        server.requestsTo(LOGIN).value(0).body,
        QByteArray(
            R"({"username":"alice","password":"p w","captcha_token":"tok","captcha_code":"AB12"})"));
}

void SessionTest::logoutClearsSessionAndCookies()
{
    TestServer server;
    CannedReply signedIn =
        CannedReply::json(200, QJsonObject{{QStringLiteral("uid"), 1},
                                           {QStringLiteral("username"), QStringLiteral("a")}});
    signedIn.setCookies = {"sid=s1; Path=/; HttpOnly"};
    server.on(POST, LOGIN, signedIn);
    server.on(POST, LOGOUT, CannedReply::json(200, QJsonObject{{QStringLiteral("code"), 0}}));
    ClientFixture fx(server.baseUrl());
    AuthProvider auth(*fx.client);
    // Both login and logout return an optional error, so the negation means success.
    QVERIFY(!await(auth.login(QStringLiteral("a"), QStringLiteral("b"), {}, {})));
    // Makes sure the sign-in stored a cookie; otherwise the empty store at the end would prove
    // nothing about the logout.
    QVERIFY(!fx.client->cookieStore()->storedCookies().isEmpty());

    // Created after the sign-in, so that the count below holds the logout's notifications alone.
    QSignalSpy spy(&auth, &AuthProvider::changed);
    QVERIFY(!await(auth.logout()));
    QVERIFY(!auth.isLoggedIn());
    QVERIFY(!auth.user());
    QCOMPARE(spy.count(), 1);
    QVERIFY(fx.client->cookieStore()->storedCookies().isEmpty());
}

void SessionTest::logoutFailureKeepsSession()
{
    // Held by pointer so that the server can be destroyed in the middle of the test while the
    // client lives on.
    auto server = std::make_unique<TestServer>();
    CannedReply signedIn = CannedReply::json(200, QJsonObject{{QStringLiteral("uid"), 1}});
    signedIn.setCookies = {"sid=s1; Path=/"};
    server->on(POST, LOGIN, signedIn);
    ClientFixture fx(server->baseUrl());
    AuthProvider auth(*fx.client);
    QVERIFY(!await(auth.login(QStringLiteral("a"), QStringLiteral("b"), {}, {})));

    server.reset(); // the server goes away
    const auto error = await(auth.logout());
    QVERIFY(error.has_value());
    QVERIFY(!error->isEmpty());
    // A logout that did not reach the server must leave both halves of the session, the user and
    // the cookie, as they were.
    QVERIFY(auth.isLoggedIn());
    QCOMPARE(fx.client->cookieStore()->storedCookies().size(), 1);
}

void SessionTest::aDamagedCookieFileAsksForSignIn_data()
{
    QTest::addColumn<QByteArray>("content"); // null: a folder stands where the file was

    // The length is given because the bytes start with a zero, at which the constructor would
    // otherwise stop. It counts 3 escaped bytes, 7 letters and 2 braces, 12 in all, and must
    // follow any change to the text.
    QTest::newRow("garbage bytes") << QByteArray("\x00\xff\x13garbage{{", 12);
    // Empty but not null, which keeps this row apart from the folder row below.
    QTest::newRow("empty file") << QByteArray("");
    QTest::newRow("cookies not a list") << QByteArray(R"({"version":1,"cookies":{"sid":"s1"}})");
    QTest::newRow("a cookie without a name")
        << QByteArray(R"({"version":1,"cookies":[{"value":"czE=","path":"/"}]})");
    QTest::newRow("unreadable, a folder in its place") << QByteArray();
}

void SessionTest::aDamagedCookieFileAsksForSignIn()
{
    QFETCH(QByteArray, content);

    TestServer server;
    CannedReply signedIn = CannedReply::json(200, QJsonObject{{QStringLiteral("uid"), 1}});
    signedIn.setCookies = {"sid=s1; Path=/"};
    server.on(POST, LOGIN, signedIn);
    // The answer depends on the cookie sent with each request, so a client that still had the old
    // cookie after the restart would show up as signed in.
    server.on(GET, ME, [](const RecordedRequest &request) {
        return request.cookies().contains(QLatin1String("sid=s1"))
                   ? CannedReply::json(200, QJsonObject{{QStringLiteral("uid"), 1}})
                   : CannedReply::json(401, QJsonObject{{QStringLiteral("error"),
                                                         QStringLiteral("not signed in")}});
    });
    ClientFixture fx(server.baseUrl());
    {
        // The inner scope ends the provider before the client is reset below; it was built on a
        // reference to that client.
        AuthProvider auth(*fx.client);
        QVERIFY(!await(auth.login(QStringLiteral("a"), QStringLiteral("b"), {}, {})));
    }
    // Read now, because the store goes away with the client on the next line.
    const QString file = fx.client->cookieStore()->filePath();
    fx.client.reset(); // the first run ends

    // Between the two runs something else spoils the file.
    QVERIFY(QFile::remove(file));
    // Tests for null, not for empty: the empty-file row has to take the other branch and leave a
    // file of zero bytes.
    if (content.isNull()) {
        QVERIFY(QDir().mkpath(file));
    } else {
        // The file object closes at the end of this block, so the content is on disk before the
        // restart reads it.
        QFile spoilt(file);
        QVERIFY(spoilt.open(QIODevice::WriteOnly));
        QCOMPARE(spoilt.write(content), content.size());
    }

    fx.restart();
    QVERIFY(fx.client->cookieStore()->storedCookies().isEmpty());
    AuthProvider auth(*fx.client);
    await(auth.checkLogin());
    QVERIFY(!auth.isLoggedIn());
    // The check itself must still have been sent, only without a cookie; the 401 then comes from
    // the server and not from a short cut in the client.
    QVERIFY(server.requestsTo(ME).last().cookies().isEmpty());

    // Signing in again works as on a first start.
    QVERIFY(!await(auth.login(QStringLiteral("a"), QStringLiteral("b"), {}, {})));
    QVERIFY(auth.isLoggedIn());
}

void SessionTest::autoLoadKeys_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QString>("okxId"); // null: none
    QTest::addColumn<QString>("bnId");
    QTest::addColumn<int>("notifications");

    // Keys 1 and 3 are both okx, and the earlier one is taken. Numeric ids are compared as text.
    QTest::newRow("first of each")
        << 200
        << QByteArray(
               R"([{"id":1,"exchange":"okx"},{"id":2,"exchange":"binance"},{"id":3,"exchange":"okx"}])")
        << QStringLiteral("1") << QStringLiteral("2") << 1;
    // A list without a match still notifies once, unlike the two ignored replies at the end of the
    // table.
    QTest::newRow("capitals match nothing")
        << 200 << QByteArray(R"([{"id":1,"exchange":"OKX"}])") << QString() << QString() << 1;
    QTest::newRow("non-objects skipped")
        << 200 << QByteArray(R"([1,"x",null,{"id":"b9","exchange":"binance"}])") << QString()
        << QStringLiteral("b9") << 1;
    // The key inside would match, but the list is wrapped in an object, so nothing is selected and
    // nothing is notified.
    QTest::newRow("object reply ignored")
        << 200 << QByteArray(R"({"data":[{"id":1,"exchange":"okx"}]})") << QString() << QString()
        << 0;
    QTest::newRow("failure ignored")
        << 500 << QByteArray(R"({"error":"x"})") << QString() << QString() << 0;
}

void SessionTest::autoLoadKeys()
{
    QFETCH(int, status);
    QFETCH(QByteArray, reply);
    QFETCH(QString, okxId);
    QFETCH(QString, bnId);
    QFETCH(int, notifications);

    TestServer server;
    server.on(GET, KEYS, CannedReply::json(status, parse(reply)));
    ClientFixture fx(server.baseUrl());
    KeyProvider keys(*fx.client);
    QSignalSpy spy(&keys, &KeyProvider::changed);
    await(keys.autoLoadKeys());
    QCOMPARE(spy.count(), notifications);
    QCOMPARE(keys.okxKey() ? keys.okxKey()->id : QString(), okxId);
    QCOMPARE(keys.bnKey() ? keys.bnKey()->id : QString(), bnId);
}

void SessionTest::autoLoadKeysKeepsExistingSelection()
{
    TestServer server;
    server.on(GET, KEYS,
              CannedReply::json(
                  200, parse(R"([{"id":1,"exchange":"okx"},{"id":2,"exchange":"binance"}])")));
    ClientFixture fx(server.baseUrl());
    KeyProvider keys(*fx.client);
    // Id 99 is not in the scripted list, so the test shows that a selection is kept even when the
    // reply does not contain it.
    ApiKey gone;
    gone.id = QStringLiteral("99");
    gone.exchange = QStringLiteral("okx");
    keys.setOkxKey(gone);
    keys.setBnKey(std::nullopt);
    // Starts after both setters, so the final count of 2 is one notification for each of the two
    // loads.
    QSignalSpy spy(&keys, &KeyProvider::changed);
    await(keys.autoLoadKeys());
    QCOMPARE(keys.okxKey()->id, QStringLiteral("99"));
    QCOMPARE(keys.bnKey()->id, QStringLiteral("2"));
    await(keys.autoLoadKeys()); // nothing changes, but it still notifies
    QCOMPARE(spy.count(), 2);
}

void SessionTest::apiKeyShowsFullKeyWithoutMaskedForm()
{
    // A null masked form counts as missing, and the full key takes its place.
    const ApiKey plain =
        ApiKey::fromJson(parse(R"({"id":5,"api_key":"abcdef","apiKeyMasked":null})").toObject());
    QCOMPARE(plain.id, QStringLiteral("5"));
    QCOMPARE(plain.apiKeyMasked, QStringLiteral("abcdef"));
    const ApiKey masked =
        ApiKey::fromJson(parse(R"({"api_key":"abcdef","apiKeyMasked":"ab***ef"})").toObject());
    QCOMPARE(masked.apiKeyMasked, QStringLiteral("ab***ef"));
    QCOMPARE(masked.name, QString(""));
}

QTEST_GUILESS_MAIN(SessionTest)
#include "session_test.moc"
