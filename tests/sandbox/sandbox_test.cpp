// The sandbox server seen from the wire: sign-in, sessions, keys, signed bot requests, funding
// data and its behaviour under bad or heavy input. Every request has a client time-out.
#include "support/sandbox_http.h"
#include "support/sandbox_process.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

// Checks the sandbox server over HTTP by comparing status codes, error texts, headers and JSON.
// initTestCase starts one process, signs in one client and stores an OKX and a Binance key, which
// many tests share. Tests that add keys to that account delete them again, because
// keysWithoutSecrets and deleteKey expect exactly two. Slots run in declaration order, and
// stateAndLogHygiene relies on it: it looks for log lines left by earlier requests. Tests that
// restart the server, change its options, make strategies or provoke the sign-in wait start
// processes of their own. A slot ending in _data supplies the rows for the slot it is named after.
class SandboxTest final : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void captchaPicture();
    void loginRefused_data();
    void loginRefused();
    void loginSession();
    void captchaIsSingleUse();
    void repeatedWrongPasswordsWait();

    void addKeyRefused_data();
    void addKeyRefused();
    void keysWithoutSecrets();
    void deleteKey();
    void keyTextsShownAsIs_data();
    void keyTextsShownAsIs();
    void keysCapped();
    void keysNeedSession_data();
    void keysNeedSession();

    void signRefused_data();
    void signRefused();
    void botRequests_data();
    void botRequests();
    void envelopeRefused_data();
    void envelopeRefused();
    void envelopeSurvivesReserialising();
    void envelopeExpires();
    void envelopeAcceptedOnce_data();
    void envelopeAcceptedOnce();
    void envelopeOfEarlierRunRefused();
    void otherUsersKeyRefused();

    void badInput_data();
    void badInput();
    void oversizedBody();
    void bodylessRequestsAnsweredAtOnce_data();
    void bodylessRequestsAnsweredAtOnce();

    void fundingRates_data();
    void fundingRates();
    void fundingCoinsLengthenTheLists();
    void fundingHistory_data();
    void fundingHistory();

    void concurrentClients();
    void stateAndLogHygiene();
    void demoPasswordKept();
    void commandLine_data();
    void commandLine();

private:
    // The server most tests talk to. It is declared before m_user, so even without cleanupTestCase
    // the client, which is built from it, is destroyed first.
    std::unique_ptr<SandboxProcess> m_sandbox;
    std::unique_ptr<Http> m_user; // signed in as the demo user
    // The ids the server gave the two shared keys. -1 means not stored yet; initTestCase accepts
    // only ids above 0, so the two cannot be confused.
    qint64 m_okxKey = -1;
    qint64 m_bnKey = -1;
};

// If a check fails here, Qt Test runs none of the test slots, so they may rely on a running
// server, a signed-in client and two valid key ids. The OKX key has to be added first:
// keysWithoutSecrets expects it at index 0 of the list and the Binance key at index 1.
void SandboxTest::initTestCase()
{
    m_sandbox = std::make_unique<SandboxProcess>();
    QVERIFY2(m_sandbox->start(), qPrintable(m_sandbox->errorString()));
    m_user = std::make_unique<Http>(*m_sandbox);
    QVERIFY(signIn(*m_user, m_sandbox->demoUser(), m_sandbox->demoPassword()));
    m_okxKey = addKey(*m_user, okxKey());
    m_bnKey = addKey(*m_user, binanceKey());
    QVERIFY(m_okxKey > 0);
    QVERIFY(m_bnKey > 0);
}

// The client goes before the server it is connected to. The result of stop() is a check in its own
// right: a server that does not shut down properly fails the run even when every slot passed.
void SandboxTest::cleanupTestCase()
{
    m_user.reset();
    if (m_sandbox)
        QVERIFY2(m_sandbox->stop(), "the sandbox did not stop cleanly on SIGTERM");
}

// Fetches twenty pictures and reads the code back from each with captchaCode, the same way the
// sign-in tests get theirs, so a change of the drawing shows up here first. No session is needed.
void SandboxTest::captchaPicture()
{
    Http http(*m_sandbox);
    QSet<QString> tokens;
    for (int i = 0; i < 20; ++i) {
        const HttpReply reply = http.get("/cfapi/captcha");
        QCOMPARE(reply.status, 200);
        QCOMPARE(reply.contentType, std::string("application/json"));
        const QString token = reply.object().value(QLatin1String("token")).toString();
        const QString svg = reply.object().value(QLatin1String("svg")).toString();
        QVERIFY(!token.isEmpty());
        tokens.insert(token);
        QVERIFY(svg.startsWith(QLatin1String("<svg")));
        QVERIFY(svg.endsWith(QLatin1String("</svg>")));
        QVERIFY(svg.contains(QLatin1String("<line")));
        const QString code = captchaCode(svg);
        // The alphabet leaves out B, I, L, O, S and Z as well as 0, 1, 2, 5 and 8. The anchors
        // make the whole code match, so a fifth character is allowed but a sixth, or a stray one
        // between letters, is not.
        QVERIFY2(QRegularExpression(QStringLiteral("^[ACDEFGHJKMNPQRTUVWXY34679]{4,5}$"))
                     .match(code)
                     .hasMatch(),
                 qPrintable(code));
    }
    // The set drops duplicates, so one token handed out twice would leave 19.
    QCOMPARE(tokens.size(), 20);
}

// Each row takes a sign-in that would succeed and spoils one part of it, so the refusal has a
// single cause. Captcha trouble gives 400 and credential trouble 401. A wrong password and an
// unknown user share one text, so the reply does not tell which user names exist.
void SandboxTest::loginRefused_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password"); // "*" stands for the right password
    QTest::addColumn<QString>("token");    // "*" a fresh token, "-" left out
    QTest::addColumn<QString>("code");     // "*" the right code
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("error");

    QTest::newRow("no token") << "demo"
                              << "*"
                              << "-"
                              << "*" << 400 << "bad captcha";
    QTest::newRow("unknown token") << "demo"
                                   << "*"
                                   << "00ff"
                                   << "*" << 400 << "bad captcha";
    // Z is not in the alphabet that captchaPicture checks, so this code cannot happen to be the
    // right one.
    QTest::newRow("wrong code") << "demo"
                                << "*"
                                << "*"
                                << "ZZZZZ" << 400 << "bad captcha";
    QTest::newRow("empty code") << "demo"
                                << "*"
                                << "*"
                                << "" << 400 << "bad captcha";
    QTest::newRow("wrong password") << "demo"
                                    << "nope"
                                    << "*"
                                    << "*" << 401 << "bad credentials";
    QTest::newRow("unknown user") << "nobody"
                                  << "*"
                                  << "*"
                                  << "*" << 401 << "bad credentials";
    QTest::newRow("user name case matters") << "DEMO"
                                            << "*"
                                            << "*"
                                            << "*" << 401 << "bad credentials";
}

// Replaces the "*" and "-" marks of the row with real values, signs in once with a client of its
// own and expects no session to come of it.
void SandboxTest::loginRefused()
{
    QFETCH(QString, user);
    QFETCH(QString, password);
    QFETCH(QString, token);
    QFETCH(QString, code);
    QFETCH(int, status);
    QFETCH(QString, error);

    Http http(*m_sandbox);
    // A captcha is fetched for every row, also where the token is replaced, so that the row
    // without a token still sends a real code and only the token is at fault.
    const auto [freshToken, rightCode] = freshCaptcha(http);
    QJsonObject body =
        loginBody(user, password == QLatin1String("*") ? m_sandbox->demoPassword() : password,
                  token == QLatin1String("*") ? freshToken : token,
                  code == QLatin1String("*") ? rightCode : code);
    // The member is taken out of the object instead of being sent empty, so the server meets a
    // request in which it does not exist at all.
    if (token == QLatin1String("-"))
        body.remove(QStringLiteral("captcha_token"));
    const HttpReply reply = http.post("/cfapi/login", body);
    QCOMPARE(reply.status, status);
    QCOMPARE(reply.error(), error);
    // A refusal must not hand out a cookie, whatever its status says.
    QVERIFY(sessionCookie(reply).empty());
}

// Follows one session from start to end: refused before sign-in, accepted with the cookie of the
// login reply, then refused again after logout. It uses its own client because logging out m_user
// would break the tests that follow.
void SandboxTest::loginSession()
{
    Http http(*m_sandbox);
    QCOMPARE(http.get("/cfapi/me").status, 401);
    QCOMPARE(http.get("/cfapi/me").error(), QStringLiteral("not signed in"));

    // The code is accepted in any letter case.
    const auto [token, code] = freshCaptcha(http);
    const HttpReply login =
        http.post("/cfapi/login", loginBody(m_sandbox->demoUser(), m_sandbox->demoPassword(), token,
                                            code.toLower()));
    QCOMPARE(login.status, 200);
    QCOMPARE(login.object().value(QLatin1String("username")).toString(), m_sandbox->demoUser());
    QVERIFY(login.object().value(QLatin1String("uid")).isDouble());

    std::string setCookie;
    for (const auto &[name, value] : login.headers) {
        if (name == "Set-Cookie")
            setCookie = value;
    }
    const QString cookie = QString::fromStdString(setCookie);
    QVERIFY2(cookie.contains(QLatin1String("; HttpOnly")), qPrintable(cookie));
    QVERIFY2(cookie.contains(QLatin1String("; SameSite=Strict")), qPrintable(cookie));
    // The closing semicolon is part of the check. It pins the path to the root: "; Path=/cfapi;"
    // would not match, and a cookie limited like that would not reach the /okxbot and /bnbot
    // routes.
    QVERIFY2(cookie.contains(QLatin1String("; Path=/;")), qPrintable(cookie));
    // 2592000 seconds are 30 days (30 * 86400). The lifetime is given twice, here as a duration
    // and below as an Expires date.
    QVERIFY2(cookie.contains(QLatin1String("; Max-Age=2592000")), qPrintable(cookie));
    QVERIFY2(QRegularExpression(QStringLiteral("; Expires=\\w{3}, \\d{2} \\w{3} \\d{4} "
                                               "\\d{2}:\\d{2}:\\d{2} GMT"))
                 .match(cookie)
                 .hasMatch(),
             qPrintable(cookie));

    http.setCookie(sessionCookie(login));
    const HttpReply me = http.get("/cfapi/me");
    QCOMPARE(me.status, 200);
    // The values are compared as QJsonValue, so the uid has to agree in type as well as in number.
    QCOMPARE(me.object().value(QLatin1String("uid")), login.object().value(QLatin1String("uid")));
    QCOMPARE(me.object().value(QLatin1String("username")).toString(), m_sandbox->demoUser());

    const HttpReply logout = http.post("/cfapi/logout", std::string());
    QCOMPARE(logout.status, 200);
    // With -1 as the fallback a missing or non-numeric code fails the check; the usual fallback of
    // 0 would look like success.
    QCOMPARE(logout.object().value(QLatin1String("code")).toInt(-1), 0);
    // Logout has two halves. This one checks that the reply tells the client to drop its cookie;
    // one Set-Cookie header with Max-Age=0 is enough. The last request of the test checks that the
    // server has forgotten the session too.
    bool expired = false;
    for (const auto &[name, value] : logout.headers)
        expired = expired || (name == "Set-Cookie" && value.find("Max-Age=0") != std::string::npos);
    QVERIFY(expired);
    // The old cookie no longer names a session, even if a client kept it.
    QCOMPARE(http.get("/cfapi/me").status, 401);
}

// Sends the same token and code twice, first with a wrong password and then with the right one.
// Only the captcha can be the reason for the second refusal.
void SandboxTest::captchaIsSingleUse()
{
    Http http(*m_sandbox);
    const auto [token, code] = freshCaptcha(http);
    // A failed attempt spends the token as well as a successful one.
    const HttpReply wrong = http.post(
        "/cfapi/login", loginBody(QStringLiteral("demo"), QStringLiteral("nope"), token, code));
    // 401 and not 400 shows that the captcha itself was accepted, so the token was really spent on
    // this attempt.
    QCOMPARE(wrong.status, 401);
    const HttpReply again = http.post(
        "/cfapi/login", loginBody(m_sandbox->demoUser(), m_sandbox->demoPassword(), token, code));
    QCOMPARE(again.status, 400);
    QCOMPARE(again.error(), QStringLiteral("bad captcha"));
}

// Guesses wrong passwords until the server answers 429 with a wait long enough to work in, then
// shows that the right password does not get through that wait either.
void SandboxTest::repeatedWrongPasswordsWait()
{
    // A sandbox of its own: the wait falls on the address every other test signs in from.
    SandboxProcess sandbox;
    QVERIFY2(sandbox.start(), qPrintable(sandbox.errorString()));
    Http http(sandbox);
    // Every attempt fetches a new captcha. Tokens are good for one try, so a reused one would give
    // 400 and hide the answer about the password.
    auto attempt = [&](const QString &password) {
        const auto [token, code] = freshCaptcha(http);
        return http.post("/cfapi/login", loginBody(sandbox.demoUser(), password, token, code));
    };

    // Wrong passwords are answered as such, until they come too fast: each wait after the
    // first few is longer than the one before, so a guess soon arrives within one. Guessing
    // goes on until a wait has more than a second left, time enough for one more try.
    auto secondsLeft = [](const HttpReply &reply) {
        const auto header = reply.headers.find("Retry-After");
        return header == reply.headers.end() ? 0 : std::stoi(header->second);
    };
    int wrong = 0;
    HttpReply refused;
    // The first pass starts from a reply without headers, which counts as 0 seconds left. A 429
    // with Retry-After 1 sleeps 1100 ms and guesses again; one with 2 or more ends the loop. The
    // limit of 16 keeps the test finite if the waits do not grow.
    for (int i = 0; i < 16 && secondsLeft(refused) < 2; ++i) {
        if (refused.status == 429)
            QTest::qSleep(secondsLeft(refused) * 1000 + 100);
        refused = attempt(QStringLiteral("guess-%1").arg(i));
        if (refused.status == 401)
            ++wrong;
        else
            QCOMPARE(refused.status, 429);
    }
    QCOMPARE(refused.status, 429);
    // Counts the guesses that were judged and answered 401, including those made after a short
    // wait had run out. A server that starts to refuse at the first mistake and lets few guesses
    // through fails here.
    QVERIFY2(wrong >= 5, qPrintable(QString::number(wrong)));
    const int seconds = secondsLeft(refused);
    QVERIFY(seconds >= 2);
    // The number in the text and the one in the Retry-After header must be the same, since a
    // person reads one and a program the other.
    QCOMPARE(refused.error(), QStringLiteral("密码错误次数过多，请 %1 秒后再试").arg(seconds));

    // While the wait lasts even the right password is turned away, before it is checked.
    const HttpReply right = attempt(sandbox.demoPassword());
    QCOMPARE(right.status, 429);
    QVERIFY(sessionCookie(right).empty());
}

// Rows for keys the server must not store, each with the text the user gets to see. All of them
// are answered with 400, which addKeyRefused checks.
void SandboxTest::addKeyRefused_data()
{
    QTest::addColumn<QJsonObject>("key");
    QTest::addColumn<QString>("error");

    // The key is taken by value, so each row changes its own copy of a valid key, and insert
    // replaces the member of that name. An empty QString therefore sends an empty text, not a
    // missing member.
    auto with = [](QJsonObject key, const char *name, const QJsonValue &value) {
        key.insert(QLatin1String(name), value);
        return key;
    };
    QTest::newRow("exchange in capitals")
        << with(okxKey(), "exchange", QStringLiteral("OKX")) << "exchange must be okx or binance";
    QTest::newRow("unknown exchange") << with(okxKey(), "exchange", QStringLiteral("kraken"))
                                      << "exchange must be okx or binance";
    QTest::newRow("no api key") << with(okxKey(), "api_key", QString())
                                << "api_key and secret_key are required";
    QTest::newRow("no secret") << with(binanceKey(), "secret_key", QString())
                               << "api_key and secret_key are required";
    // The number 12 must be refused, not turned into the text "12".
    QTest::newRow("secret not a string")
        << with(binanceKey(), "secret_key", 12) << "api_key and secret_key are required";
    QTest::newRow("okx without passphrase")
        << with(okxKey(), "passphrase", QString()) << "OKX passphrase is required";

    // What would break a line, vanish or reorder the text on the keys screen, and a name longer
    // than 100 characters (counted as characters, not bytes).
    const QString controls = QStringLiteral("名称不能包含控制字符或文字方向控制字符");
    const struct
    {
        const char *name;
        char16_t character;
    } hidden[] = {
        {"NUL", 0x0000},
        {"tab", 0x0009},
        {"line feed", 0x000A},
        {"carriage return", 0x000D},
        {"bell", 0x0007},
        {"delete", 0x007F},
        {"next line (C1)", 0x0085},
        {"left-to-right mark", 0x200E},
        {"right-to-left mark", 0x200F},
        {"left-to-right embedding", 0x202A},
        {"right-to-left override", 0x202E},
        {"left-to-right isolate", 0x2066},
        {"pop directional isolate", 0x2069},
    };
    // The character sits between "main" and "key", where trimming the ends of the name would not
    // remove it. Every entry gives the same error, so the text does not depend on which character
    // was found.
    for (const auto &c : hidden) {
        QTest::newRow(qPrintable(QStringLiteral("name with ") + QLatin1String(c.name)))
            << with(binanceKey(), "name",
                    QStringLiteral("main") + QChar(c.character) + QStringLiteral("key"))
            << controls;
    }
    QTest::newRow("api key with a right-to-left override")
        << with(binanceKey(), "api_key",
                QStringLiteral("bn-api-") + QChar(0x202E) + QStringLiteral("key-9876"))
        << "API Key 不能包含控制字符或文字方向控制字符";
    // 101 characters of three bytes each in UTF-8. Together with the accepted name of 100 such
    // characters in keyTextsShownAsIs this places the limit exactly between the two.
    QTest::newRow("name of 101 characters")
        << with(binanceKey(), "name", QString(101, QChar(0x4E2D))) << "名称不能超过 100 个字符";
}

// Posts through the shared account. There is nothing to delete afterwards, because a refused key
// must leave no trace; the next test counts the stored keys and would notice one.
void SandboxTest::addKeyRefused()
{
    QFETCH(QJsonObject, key);
    QFETCH(QString, error);
    const HttpReply reply = m_user->post("/cfapi/torvane/keys", key);
    QCOMPARE(reply.status, 400);
    QCOMPARE(reply.error(), error);
}

// Needs the list to hold just the two keys of initTestCase, in the order they were added. It then
// adds an unnamed key and deletes it again.
void SandboxTest::keysWithoutSecrets()
{
    const HttpReply reply = m_user->get("/cfapi/torvane/keys");
    QCOMPARE(reply.status, 200);
    QVERIFY(reply.json.isArray());
    const QJsonArray keys = reply.json.toArray();
    QCOMPARE(keys.size(), 2);

    const QJsonObject okx = keys.at(0).toObject();
    QCOMPARE(okx.value(QLatin1String("id")).toInteger(), m_okxKey);
    QCOMPARE(okx.value(QLatin1String("exchange")).toString(), QStringLiteral("okx"));
    QCOMPARE(okx.value(QLatin1String("name")).toString(), QStringLiteral("main"));
    QCOMPARE(okx.value(QLatin1String("api_key")).toString(),
             QStringLiteral("okx-api-key-0123456789"));
    // Four characters from each end with four stars between them, whatever the length:
    // "okx-api-key-0123456789" keeps "okx-" and "6789".
    QCOMPARE(okx.value(QLatin1String("apiKeyMasked")).toString(), QStringLiteral("okx-****6789"));
    // An empty text passes and so does a missing member, as both read as an empty string. The
    // passphrase, by contrast, must not appear as a member at all.
    QCOMPARE(okx.value(QLatin1String("secret_key")).toString(), QString());
    QVERIFY(!okx.contains(QLatin1String("passphrase")));
    QCOMPARE(keys.at(1).toObject().value(QLatin1String("exchange")).toString(),
             QStringLiteral("binance"));

    // The search runs over the whole list as text, so a secret is found under whatever member name
    // it might turn up.
    const QByteArray text = QJsonDocument(keys).toJson();
    QVERIFY(!text.contains("okx-secret-7c41d0e9aa"));
    QVERIFY(!text.contains("okx-pass-5f2b19"));
    QVERIFY(!text.contains("bn-secret-44e0a1c3b2"));

    // An empty name is made from the start of the api key, as the client would.
    QJsonObject unnamed = binanceKey();
    unnamed.insert(QStringLiteral("name"), QString());
    const HttpReply added = m_user->post("/cfapi/torvane/keys", unnamed);
    QCOMPARE(added.status, 200);
    // The first eight characters of the api key and three dots.
    QCOMPARE(added.object().value(QLatin1String("name")).toString(), QStringLiteral("bn-api-k..."));
    QCOMPARE(added.object().value(QLatin1String("secret_key")).toString(), QString());
    // Brings the list back to two keys, the number deleteKey counts on.
    QCOMPARE(m_user
                 ->del("/cfapi/torvane/keys/" +
                       std::to_string(added.object().value(QLatin1String("id")).toInteger()))
                 .status,
             200);
}

// Deleting is not silent about repeats: the first call gives 200 and the second, for the same id,
// 404. The count at the end shows that none of the odd ids below removed a shared key.
void SandboxTest::deleteKey()
{
    const qint64 id = addKey(*m_user, binanceKey());
    QVERIFY(id > 0);
    const std::string path = "/cfapi/torvane/keys/" + std::to_string(id);
    const HttpReply first = m_user->del(path);
    QCOMPARE(first.status, 200);
    QCOMPARE(first.object().value(QLatin1String("code")).toInt(-1), 0);
    const HttpReply second = m_user->del(path);
    QCOMPARE(second.status, 404);
    QCOMPARE(second.error(), QStringLiteral("key not found"));
    QCOMPARE(m_user->del("/cfapi/torvane/keys/abc").status, 404);
    // This decodes to "1 OR 1=1". It has to be refused as a whole and not read as id 1 because of
    // its leading digit.
    QCOMPARE(m_user->del("/cfapi/torvane/keys/1%20OR%201=1").status, 404);
    QCOMPARE(m_user->get("/cfapi/torvane/keys").json.toArray().size(), 2);
}

// Gives the name and api key as sent, then the stored name and the masked key as expected back.
// The stored name differs from the sent one only in the rows that leave it empty.
void SandboxTest::keyTextsShownAsIs_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("apiKey");
    QTest::addColumn<QString>("storedName");
    QTest::addColumn<QString>("masked");

    const QString zhong(QChar(0x4E2D));
    // 100 characters of three bytes each fit: the limit counts characters.
    QTest::newRow("name of 100 Chinese characters")
        << zhong.repeated(100) << "bn-api-key-9876543210" << zhong.repeated(100) << "bn-a****3210";
    QTest::newRow("name with spaces and emoji")
        << QStringLiteral("主账户 \U0001F600 2") << "bn-api-key-9876543210"
        << QStringLiteral("主账户 \U0001F600 2") << "bn-a****3210";
    // Masked and cut by characters, never inside one.
    QTest::newRow("Chinese api key")
        << "cn" << zhong.repeated(10) << "cn"
        << zhong.repeated(4) + QStringLiteral("****") + zhong.repeated(4);
    // Ten characters: the name made from them keeps eight and adds the dots, the mask shows the
    // first four and the last four and hides two.
    QTest::newRow("unnamed, Chinese api key")
        << "" << zhong.repeated(10) << zhong.repeated(8) + QStringLiteral("...")
        << zhong.repeated(4) + QStringLiteral("****") + zhong.repeated(4);
    // Each of these emoji takes two UTF-16 units in a QString and four bytes in UTF-8. Nine of
    // them are 18 units, so cutting after eight units would leave four emoji where eight are
    // expected, and an odd cut would split one in half.
    QTest::newRow("unnamed, api key of emoji")
        << "" << QStringLiteral("\U0001F511").repeated(9)
        << QStringLiteral("\U0001F511").repeated(8) + QStringLiteral("...")
        << QStringLiteral("\U0001F511").repeated(4) + QStringLiteral("****") +
               QStringLiteral("\U0001F511").repeated(4);
}

// Checks the reply to the add and the entry in the list against the same values, so text that is
// damaged only on its way through storage is noticed as well.
void SandboxTest::keyTextsShownAsIs()
{
    QFETCH(QString, name);
    QFETCH(QString, apiKey);
    QFETCH(QString, storedName);
    QFETCH(QString, masked);
    QJsonObject body = binanceKey();
    body.insert(QStringLiteral("name"), name);
    body.insert(QStringLiteral("api_key"), apiKey);
    const HttpReply added = m_user->post("/cfapi/torvane/keys", body);
    QCOMPARE(added.status, 200);
    const qint64 id = added.object().value(QLatin1String("id")).toInteger();
    const QJsonArray keys = m_user->get("/cfapi/torvane/keys").json.toArray();
    // The entry is found by its id, because the shared keys are in the same list.
    const auto listed = std::find_if(keys.begin(), keys.end(), [id](const QJsonValue &key) {
        return key.toObject().value(QLatin1String("id")).toInteger() == id;
    });
    QVERIFY(listed != keys.end());
    for (const QJsonObject &key : {added.object(), listed->toObject()}) {
        QCOMPARE(key.value(QLatin1String("name")).toString(), storedName);
        QCOMPARE(key.value(QLatin1String("api_key")).toString(), apiKey);
        QCOMPARE(key.value(QLatin1String("apiKeyMasked")).toString(), masked);
    }
    QCOMPARE(m_user->del("/cfapi/torvane/keys/" + std::to_string(id)).status, 200);
}

// Fills the account almost to the cap, lets several clients race for the last places, then checks
// refusal, replacement and clean-up. Every id that was stored is kept in added, so the account
// ends with as many keys as it had.
void SandboxTest::keysCapped()
{
    constexpr int kCap = 50;
    const QString full = QStringLiteral("API 密钥已达上限 50 个，请先删除不再使用的密钥");
    const int before = int(m_user->get("/cfapi/torvane/keys").json.toArray().size());
    std::vector<qint64> added;
    // Leaves eight places free. Starting from the two shared keys, i runs from 2 to 41 and adds
    // 40, which makes 42 of 50.
    for (int i = before; i < kCap - 8; ++i) {
        const qint64 id = addKey(*m_user, binanceKey());
        QVERIFY(id > 0);
        added.push_back(id);
    }
    // Adds that arrive together cannot pass the cap between them.
    std::mutex mutex;
    std::vector<std::thread> clients;
    // Four clients with four adds each send 16 requests for eight places, so more than enough
    // arrive to overshoot if the server counted and stored in separate steps. Each thread has its
    // own Http and borrows only the session cookie.
    for (int c = 0; c < 4; ++c) {
        clients.emplace_back([&] {
            Http http(*m_sandbox);
            http.setCookie(m_user->cookie());
            for (int i = 0; i < 4; ++i) {
                const HttpReply reply = http.post("/cfapi/torvane/keys", binanceKey());
                // The lock guards added, which all the threads write to. It is taken after the
                // request has returned; taken earlier it would make the adds queue up and there
                // would be no race to test.
                const std::lock_guard lock(mutex);
                if (reply.status == 200)
                    added.push_back(reply.object().value(QLatin1String("id")).toInteger());
            }
        });
    }
    // All threads must have finished before the keys are counted and before added is used again
    // without the lock.
    for (std::thread &client : clients)
        client.join();
    QCOMPARE(int(m_user->get("/cfapi/torvane/keys").json.toArray().size()), kCap);

    // The filling was done with Binance keys, yet an OKX key is refused too: the cap counts the
    // keys of both exchanges together.
    const HttpReply refused = m_user->post("/cfapi/torvane/keys", okxKey());
    QCOMPARE(refused.status, 409);
    QCOMPARE(refused.error(), full);
    // A deleted key makes room for one more.
    QCOMPARE(m_user->del("/cfapi/torvane/keys/" + std::to_string(added.back())).status, 200);
    // The new id takes the place of the deleted one. Otherwise the clean-up below would ask for a
    // key that is gone, get 404, and leave the new one behind.
    added.back() = addKey(*m_user, okxKey());
    QVERIFY(added.back() > 0);
    QCOMPARE(m_user->post("/cfapi/torvane/keys", okxKey()).error(), full);

    for (const qint64 id : added)
        QCOMPARE(m_user->del("/cfapi/torvane/keys/" + std::to_string(id)).status, 200);
    QCOMPARE(int(m_user->get("/cfapi/torvane/keys").json.toArray().size()), before);
}

// Covers requests with no cookie and with cookies that name no session. The expected language
// depends on the route, not on the kind of cookie.
void SandboxTest::keysNeedSession_data()
{
    QTest::addColumn<QString>("method");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("cookie");
    QTest::addColumn<QString>("error");

    // The key routes answer the English API keys screen; signing answers the strategy screens.
    const QString english = QStringLiteral("not signed in");
    const QString chinese = QStringLiteral("登录已失效，请重新登录");
    // Uses the real cookie name with a made-up value, so the server has to look the session up and
    // find nothing.
    const QString forged = QStringLiteral("torvane_session=") + QString(64, QLatin1Char('a'));
    QTest::newRow("list") << "GET"
                          << "/cfapi/torvane/keys"
                          << "" << english;
    QTest::newRow("add") << "POST"
                         << "/cfapi/torvane/keys"
                         << "" << english;
    QTest::newRow("delete") << "DELETE"
                            << "/cfapi/torvane/keys/1"
                            << "" << english;
    QTest::newRow("sign") << "POST"
                          << "/cfapi/torvane/sign"
                          << "" << chinese;
    QTest::newRow("list, forged cookie") << "GET"
                                         << "/cfapi/torvane/keys" << forged << english;
    QTest::newRow("sign, garbage cookie") << "POST"
                                          << "/cfapi/torvane/sign"
                                          << "torvane_session=x; other=y" << chinese;
}

// Sends each request with a new client and the cookie of the row, and expects 401 with the text of
// that route.
void SandboxTest::keysNeedSession()
{
    QFETCH(QString, method);
    QFETCH(QString, path);
    QFETCH(QString, cookie);
    QFETCH(QString, error);
    Http http(*m_sandbox);
    http.setCookie(cookie.toStdString());
    // Both POST routes get a complete key as body. That is valid for adding but holds neither
    // key_id nor data for signing, so the 401 there shows that the session is checked before the
    // body.
    const std::string body = method == QLatin1String("POST")
                                 ? QJsonDocument(okxKey()).toJson().toStdString()
                                 : std::string();
    const HttpReply reply = http.send(method.toStdString(), path.toStdString(), body);
    QCOMPARE(reply.status, 401);
    QCOMPARE(reply.error(), error);
}

// A malformed request gives 400, a key that cannot be used 403. The 403 rows carry an empty but
// valid data object, so only the key id is at fault; an unknown, a non-numeric and a missing id
// get the same text.
void SandboxTest::signRefused_data()
{
    QTest::addColumn<QString>("body");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("error");

    const char *unknownKey = "API 密钥不存在，请在 API 页面重新选择";
    QTest::newRow("data not an object")
        << R"({"key_id": "1", "data": [1]})" << 400 << "签名内容格式不正确";
    QTest::newRow("data missing") << R"({"key_id": "1"})" << 400 << "签名内容格式不正确";
    QTest::newRow("body not an object") << R"([{"key_id": "1"}])" << 400 << "请求格式不正确";
    QTest::newRow("unknown key") << R"({"key_id": "999999", "data": {}})" << 403 << unknownKey;
    QTest::newRow("key id not a number")
        << R"({"key_id": "1 OR 1", "data": {}})" << 403 << unknownKey;
    QTest::newRow("key id missing") << R"({"data": {}})" << 403 << unknownKey;
}

// Posts the text of the row as it stands, since some rows are not JSON objects and could not be
// sent as one. The shared client is signed in, so the session is not the cause of a refusal.
void SandboxTest::signRefused()
{
    QFETCH(QString, body);
    QFETCH(int, status);
    QFETCH(QString, error);
    const HttpReply reply = m_user->post("/cfapi/torvane/sign", body.toStdString());
    QCOMPARE(reply.status, status);
    QCOMPARE(reply.error(), error);
}

// The expected texts list members alphabetically at every level, because QJsonObject keeps them
// sorted and botRequests compares its compact output. A new row in another order would fail even
// with the right content. The rows also assume that the shared account has no strategies; tests
// that create some use a process of their own.
void SandboxTest::botRequests_data()
{
    QTest::addColumn<QString>("exchange");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QJsonObject>("data");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("expected"); // the reply as compact JSON

    const QJsonObject byKey{{QStringLiteral("key"), QStringLiteral("s-1")}};
    const QString emptyList = QStringLiteral(R"({"code":0,"data":[]})");
    const QString notFound = QStringLiteral(R"({"error":"策略不存在或已删除"})");

    // Two exchanges, two kinds of bot and five calls make 20 rows, named for example "okx grid
    // list". Both kinds and both exchanges have to answer these calls alike.
    for (const QString &exchange : {QStringLiteral("okx"), QStringLiteral("binance")}) {
        const QByteArray tag = exchange.toLatin1();
        for (const QString &kind : {QStringLiteral("grid"), QStringLiteral("dca")}) {
            const QByteArray k = tag + " " + kind.toLatin1() + " ";
            // The list is asked for with the api key of the exchange in question. It has to match
            // the key the envelope was signed for; a Whale OI row below shows the 403 that follows
            // when it does not.
            QTest::newRow(k + "list")
                << exchange << "/v1/" + kind + "/list"
                << apiKeyData(exchange == QLatin1String("okx") ? okxKey() : binanceKey()) << 200
                << emptyList;
            QTest::newRow(k + "detail")
                << exchange << "/v1/" + kind + "/detail" << byKey << 404 << notFound;
            QTest::newRow(k + "stop")
                << exchange << "/v1/" + kind + "/stop" << byKey << 404 << notFound;
            QTest::newRow(k + "start without key")
                << exchange << "/v1/" + kind + "/start" << QJsonObject() << 400
                << R"({"error":"缺少策略标识"})";
            QTest::newRow(k + "update without config")
                << exchange << "/v1/" + kind + "/update" << byKey << 400
                << R"({"error":"缺少策略参数"})";
        }
    }
    const QJsonObject bnHistory{{QStringLiteral("symbol"), QStringLiteral("BTCUSDT")},
                                {QStringLiteral("limit"), 50}};
    QTest::newRow("binance grid history") << "binance"
                                          << "/v1/grid/history" << bnHistory << 200 << emptyList;
    // The same data that Binance accepts: OKX names the instrument instId, so a request with
    // symbol counts as one without an instrument.
    QTest::newRow("okx grid history asks for instId")
        << "okx"
        << "/v1/grid/history" << bnHistory << 400 << R"({"error":"缺少交易对"})";
    // Whale OI: the calls whose replies do not move with the market. The statistics and the
    // history carry the code 200 as a number.
    QTest::newRow("whale oi list of another api key")
        << "binance"
        << "/v1/whaleoi/list" << apiKeyData() << 403 << R"({"error":"API Key 与所选密钥不符"})";
    QTest::newRow("whale oi settings")
        << "binance"
        << "/v1/whaleoi/get_settings" << QJsonObject() << 200
        << R"({"code":0,"data":{"liqFade":{"enabled":false,"fadeMultiplier":5,"maxArmedBars":30,)"
           R"("min24hVolume":100000000,"minConsecNetShort":4,"minLiqRatio":0.001,)"
           R"("orderAmount":10,"spikeMultiplier":10,"stopLossPct":20,"trailingCallback":10},)"
           R"("orderAmount":10,"stopLoss":2,"topN":30}})";
    QTest::newRow("whale oi stats")
        << "binance"
        << "/v1/whaleoi/stats" << QJsonObject() << 200
        << R"({"code":200,"data":{"fee":0,"grossProfit":0,"profit":0,"totalTrades":0,"winRate":0}})";
    QTest::newRow("whale oi history")
        << "binance"
        << "/v1/whaleoi/history" << QJsonObject() << 200 << R"({"code":200,"data":[]})";
    QTest::newRow("whale oi detail") << "binance"
                                     << "/v1/whaleoi/detail" << byKey << 404 << notFound;
    QTest::newRow("whale oi open without strategy")
        << "binance"
        << "/v1/whaleoi/open_long" << QJsonObject() << 400 << R"({"error":"缺少策略标识"})";
    // Here the strategy id is given, so the check moves on to the position number, the next thing
    // that is missing. The id need not exist for that.
    QTest::newRow("whale oi close without order")
        << "binance"
        << "/v1/whaleoi/close_position"
        << QJsonObject{{QStringLiteral("id"), QStringLiteral("s-1")}} << 400
        << R"({"error":"缺少仓位编号"})";
    // The path is a valid one for Binance. On OKX it gets the same answer as a path that does not
    // exist.
    QTest::newRow("no whale oi on okx")
        << "okx"
        << "/v1/whaleoi/list" << apiKeyData() << 404 << R"({"error":"服务器不支持这项操作"})";
    QTest::newRow("unknown path") << "binance"
                                  << "/v1/grid/explode" << byKey << 404
                                  << R"({"error":"服务器不支持这项操作"})";
}

// Makes the round trip the client makes: has the data signed, posts the envelope to the bot route
// of the exchange, and compares status, content type and the whole reply.
void SandboxTest::botRequests()
{
    QFETCH(QString, exchange);
    QFETCH(QString, path);
    QFETCH(QJsonObject, data);
    QFETCH(int, status);
    QFETCH(QString, expected);

    const bool okx = exchange == QLatin1String("okx");
    // The client sends the key id as text; a number is accepted as well.
    const QJsonValue keyId = okx ? QJsonValue(QString::number(m_okxKey)) : QJsonValue(m_bnKey);
    const QJsonObject envelope = sign(*m_user, keyId, data);
    QVERIFY(!envelope.isEmpty());
    // A number could change its spelling when the envelope is decoded and encoded again, for
    // example 1.0 to 1, so each member has to be text.
    for (auto it = envelope.begin(); it != envelope.end(); ++it)
        QVERIFY2(it->isString(), qPrintable(it.key())); // survives re-serialising untouched

    const std::string prefix = okx ? "/okxbot" : "/bnbot";
    const HttpReply reply = m_user->post(prefix + path.toStdString(), QJsonValue(envelope));
    QCOMPARE(reply.status, status);
    QCOMPARE(reply.contentType, std::string("application/json"));
    QCOMPARE(QString::fromUtf8(QJsonDocument(reply.object()).toJson(QJsonDocument::Compact)),
             expected);
}

// The errors come in layers. An envelope of the wrong shape and one whose content does not fit its
// signature both give 401 but different texts; an intact one used at the wrong exchange gives 403.
void SandboxTest::envelopeRefused_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("error");

    QTest::newRow("payload tampered") << "payload" << 401 << "请求签名无效";
    QTest::newRow("key id swapped") << "key_id" << 401 << "请求签名无效";
    QTest::newRow("expiry pushed back") << "expires" << 401 << "请求签名无效";
    QTest::newRow("signature missing") << "drop sig" << 401 << "签名请求格式不正确";
    QTest::newRow("member added") << "extra" << 401 << "签名请求格式不正确";
    QTest::newRow("number instead of text") << "number" << 401 << "签名请求格式不正确";
    QTest::newRow("not an object") << "array" << 401 << "签名请求格式不正确";
    QTest::newRow("no session") << "no cookie" << 401 << "登录已失效，请重新登录";
    QTest::newRow("other exchange") << "other exchange" << 403 << "所选 API 密钥不属于该交易所";
}

// Starts from a valid envelope for the OKX key and changes one thing as the row says: the
// envelope, the session or the path. Unchanged, the request would be an ordinary grid list call.
void SandboxTest::envelopeRefused()
{
    QFETCH(QString, change);
    QFETCH(int, status);
    QFETCH(QString, error);

    QJsonObject envelope = sign(*m_user, QString::number(m_okxKey), apiKeyData());
    QVERIFY(!envelope.isEmpty());
    std::string path = "/okxbot/v1/grid/list";
    QJsonValue body = envelope;
    Http anonymous(*m_sandbox);
    Http *http = m_user.get();

    // The replaced key id stays text so that the shape is right and only the signature can fail,
    // while the "number" row keeps the right id and changes just its type. "array" matches no
    // branch here and is handled below.
    if (change == QLatin1String("payload"))
        envelope.insert(QStringLiteral("payload"), QStringLiteral(R"({"apiKey":"other"})"));
    else if (change == QLatin1String("key_id"))
        envelope.insert(QStringLiteral("key_id"), QString::number(m_bnKey));
    else if (change == QLatin1String("expires"))
        envelope.insert(QStringLiteral("expires"), QStringLiteral("9999999999"));
    else if (change == QLatin1String("drop sig"))
        envelope.remove(QStringLiteral("sig"));
    else if (change == QLatin1String("extra"))
        envelope.insert(QStringLiteral("admin"), QStringLiteral("1"));
    else if (change == QLatin1String("number"))
        envelope.insert(QStringLiteral("key_id"), m_okxKey);
    else if (change == QLatin1String("no cookie"))
        http = &anonymous;
    else if (change == QLatin1String("other exchange"))
        path = "/bnbot/v1/grid/list";
    // The body is set only now because a QJsonValue keeps the object as it was when assigned; the
    // changes made to envelope above would not reach an earlier copy.
    body =
        change == QLatin1String("array") ? QJsonValue(QJsonArray{envelope}) : QJsonValue(envelope);

    const HttpReply reply = http->post(path, body);
    QCOMPARE(reply.status, status);
    QCOMPARE(reply.error(), error);
}

// Writes the envelope by hand in a different layout and expects it to be accepted, so the
// signature cannot depend on how the JSON text looks.
void SandboxTest::envelopeSurvivesReserialising()
{
    // The client decodes the envelope and encodes it again: spacing and member order change.
    const QJsonObject envelope = sign(*m_user, QString::number(m_okxKey), apiKeyData());
    // QJsonDocument takes only an array or an object at the top, so a single text is wrapped in an
    // array to get it quoted and escaped properly.
    auto jsonText = [](const QJsonValue &value) {
        const QByteArray wrapped = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
        return wrapped.mid(1, wrapped.size() - 2).toStdString(); // without the array brackets
    };
    std::string text = "{\n";
    const QStringList keys = envelope.keys();
    // keys() comes back sorted, so walking it backwards gives an order that QJsonDocument would
    // not write. The last member gets no comma.
    for (auto it = keys.crbegin(); it != keys.crend(); ++it) {
        text += "  " + jsonText(*it) + " : " + jsonText(envelope.value(*it));
        text += it + 1 == keys.crend() ? "\n" : ",\n";
    }
    text += "}";
    // Posted as text on purpose: handed over as a QJsonObject it would be encoded again and the
    // layout built above would be lost.
    const HttpReply reply = m_user->post("/okxbot/v1/grid/list", text);
    QCOMPARE(reply.status, 200);
}

// Runs a server whose envelopes live for one second. The first envelope is used at once to show
// that such a short life does work, so the later refusal is down to age alone.
void SandboxTest::envelopeExpires()
{
    SandboxProcess sandbox(SandboxProcess::Options{
        {}, QStringLiteral("demo"), {}, {QStringLiteral("--envelope-ttl"), QStringLiteral("1")}});
    QVERIFY2(sandbox.start(), qPrintable(sandbox.errorString()));
    Http http(sandbox);
    QVERIFY(signIn(http, sandbox.demoUser(), sandbox.demoPassword()));
    const qint64 key = addKey(http, binanceKey());
    QVERIFY(key > 0);

    const QJsonObject fresh = sign(http, key, apiKeyData(binanceKey()));
    QCOMPARE(http.post("/bnbot/v1/grid/list", QJsonValue(fresh)).status, 200);

    // A second envelope is needed because the first has been used and would be refused as a
    // repeat, with 409 instead of 401.
    const QJsonObject envelope = sign(http, key, apiKeyData(binanceKey()));
    // A lifetime of one second has certainly passed once the clock has moved on two seconds.
    QTest::qSleep(2200);
    const HttpReply reply = http.post("/bnbot/v1/grid/list", QJsonValue(envelope));
    QCOMPARE(reply.status, 401);
    QCOMPARE(reply.error(), QStringLiteral("请求已过期，请重试"));
}

// Two requests that make something and one that only reads. An envelope is used up by a read as
// well, so the expected answers to a repeat are the same.
void SandboxTest::envelopeAcceptedOnce_data()
{
    QTest::addColumn<QString>("path");

    QTest::newRow("grid create") << "/okxbot/v1/grid/create";
    QTest::newRow("whale oi open long") << "/bnbot/v1/whaleoi/open_long";
    QTest::newRow("grid list") << "/okxbot/v1/grid/list";
}

// Counts what exists, sends one envelope five times and counts again. It has its own server
// because it creates strategies, which would upset the empty lists that botRequests expects.
void SandboxTest::envelopeAcceptedOnce()
{
    QFETCH(QString, path);

    SandboxProcess sandbox;
    QVERIFY2(sandbox.start(), qPrintable(sandbox.errorString()));
    Http http(sandbox);
    QVERIFY(signIn(http, sandbox.demoUser(), sandbox.demoPassword()));
    const qint64 okx = addKey(http, okxKey());
    const qint64 binance = addKey(http, binanceKey());
    QVERIFY(okx > 0 && binance > 0);
    // Signs a new envelope for every call. This lets made() run more than once; with a fixed
    // envelope its second count would be answered with 409.
    const auto bot = [&](qint64 key, const std::string &to, const QJsonObject &data) {
        return http.post(to, QJsonValue(sign(http, QString::number(key), data)));
    };
    // The strategy is created for every row: opening a position needs one, and made() reads the
    // positions of this key whichever path is being tested.
    const HttpReply whale = bot(
        binance, "/bnbot/v1/whaleoi/create",
        QJsonObject{{QStringLiteral("apiKey"), binanceKey().value(QLatin1String("api_key"))},
                    {QStringLiteral("secretKey"), binanceKey().value(QLatin1String("secret_key"))},
                    {QStringLiteral("config"),
                     QJsonObject{{QStringLiteral("symbol"), QStringLiteral("ETHUSDT")}}}});
    QCOMPARE(whale.status, 200);
    const QString whaleKey = whale.object()
                                 .value(QLatin1String("data"))
                                 .toObject()
                                 .value(QLatin1String("key"))
                                 .toString();
    // What the requests made: grid strategies of the OKX key, and the Whale OI positions.
    const auto made = [&] {
        const QJsonArray grids = bot(okx, "/okxbot/v1/grid/list", apiKeyData())
                                     .object()
                                     .value(QLatin1String("data"))
                                     .toArray();
        const QJsonArray positions =
            bot(binance, "/bnbot/v1/whaleoi/detail", QJsonObject{{QStringLiteral("key"), whaleKey}})
                .object()
                .value(QLatin1String("data"))
                .toObject()
                .value(QLatin1String("positions"))
                .toArray();
        return grids.size() + positions.size();
    };

    QJsonObject data;
    qint64 key = okx;
    if (path.endsWith(QLatin1String("create"))) {
        // A complete grid configuration, so that the create call succeeds. The price range reaches
        // half the base price to each side: 65000 * 0.5 = 32500 and 65000 * 1.5 = 97500.
        data.insert(QStringLiteral("config"),
                    QJsonObject{{QStringLiteral("instId"), QStringLiteral("BTC-USDT")},
                                {QStringLiteral("instType"), QStringLiteral("SPOT")},
                                {QStringLiteral("basePrice"), 65000.0},
                                {QStringLiteral("stepRatio"), 0.0005},
                                {QStringLiteral("profitRatio"), 0.0005},
                                {QStringLiteral("stepAmount"), 0.001},
                                {QStringLiteral("maxPrice"), 97500.0},
                                {QStringLiteral("minPrice"), 32500.0},
                                {QStringLiteral("orderNum"), 2},
                                {QStringLiteral("feeRatio"), 0.0002}});
    } else if (path.endsWith(QLatin1String("open_long"))) {
        data.insert(QStringLiteral("id"), whaleKey);
        key = binance;
    } else {
        data = apiKeyData();
    }
    // Taken after the Whale OI strategy was created, so only what the tested path makes shows up
    // in the difference.
    const int before = made();
    const QJsonObject envelope = sign(http, QString::number(key), data);
    QCOMPARE(http.post(path.toStdString(), QJsonValue(envelope)).status, 200);
    // The same envelope again, however often: refused, and nothing more is made.
    for (int i = 0; i < 4; ++i) {
        const HttpReply again = http.post(path.toStdString(), QJsonValue(envelope));
        QCOMPARE(again.status, 409);
        QCOMPARE(again.error(), QStringLiteral("该请求已处理过，请勿重复提交"));
    }
    // Five posts of one envelope may add one thing at most, and none for the list. The count comes
    // before the last request of the test, which is accepted and makes another.
    QCOMPARE(made(), before + (path.endsWith(QLatin1String("list")) ? 0 : 1));
    // A new envelope for the same request goes through, as the client signs one per request.
    QCOMPARE(
        http.post(path.toStdString(), QJsonValue(sign(http, QString::number(key), data))).status,
        200);
}

// Signs two envelopes, uses one, restarts the same server object and tries both. The old client
// then signs a new one without signing in again, which shows that the session and the key do
// outlast the restart.
void SandboxTest::envelopeOfEarlierRunRefused()
{
    // The record of used envelopes lives in memory: an envelope from before a restart, used or
    // not, is not accepted after it.
    SandboxProcess sandbox;
    QVERIFY2(sandbox.start(), qPrintable(sandbox.errorString()));
    Http http(sandbox);
    QVERIFY(signIn(http, sandbox.demoUser(), sandbox.demoPassword()));
    const qint64 key = addKey(http, okxKey());
    QVERIFY(key > 0);
    const QJsonObject used = sign(http, QString::number(key), apiKeyData());
    const QJsonObject unused = sign(http, QString::number(key), apiKeyData());
    QCOMPARE(http.post("/okxbot/v1/grid/list", QJsonValue(used)).status, 200);

    QVERIFY(sandbox.stop());
    QVERIFY2(sandbox.start(), qPrintable(sandbox.errorString()));
    for (const QJsonObject &envelope : {used, unused}) {
        const HttpReply reply = http.post("/okxbot/v1/grid/list", QJsonValue(envelope));
        QCOMPARE(reply.status, 401);
        // The used envelope gets this text too, not the one about repeated requests: after a
        // restart the signature no longer holds, so its earlier use does not come into it.
        QCOMPARE(reply.error(), QStringLiteral("请求签名无效"));
    }
    const QJsonObject fresh = sign(http, QString::number(key), apiKeyData());
    QCOMPARE(http.post("/okxbot/v1/grid/list", QJsonValue(fresh)).status, 200);
}

// Two accounts share one state folder by running two servers after each other. The second user
// must not be able to sign with, use or delete the first one's key, while the first user's access
// goes on as before.
void SandboxTest::otherUsersKeyRefused()
{
    const QString password = QStringLiteral("first-user-password");
    SandboxProcess first(SandboxProcess::Options{{}, QStringLiteral("alice"), password, {}});
    QVERIFY2(first.start(), qPrintable(first.errorString()));
    Http alice(first);
    QVERIFY(signIn(alice, QStringLiteral("alice"), password));
    const qint64 aliceKey = addKey(alice, okxKey());
    QVERIFY(aliceKey > 0);
    // The first process has to be gone before another opens the same folder.
    QVERIFY(first.stop());

    // A second account on the same state: the folder survives, so do alice's key and session.
    SandboxProcess second(SandboxProcess::Options{first.stateDir(), QStringLiteral("bob"), {}, {}});
    QVERIFY2(second.start(), qPrintable(second.errorString()));
    Http bob(second);
    QVERIFY(signIn(bob, QStringLiteral("bob"), second.demoPassword()));
    Http aliceAgain(second);
    // The cookie comes from the earlier run; there is no new sign-in for this user on the second
    // server.
    aliceAgain.setCookie(alice.cookie());
    QCOMPARE(aliceAgain.get("/cfapi/me").object().value(QLatin1String("username")).toString(),
             QStringLiteral("alice"));
    QCOMPARE(aliceAgain.get("/cfapi/torvane/keys").json.toArray().size(), 1);
    QCOMPARE(bob.get("/cfapi/torvane/keys").json.toArray().size(), 0);

    const HttpReply signing = bob.post(
        "/cfapi/torvane/sign", QJsonObject{{QStringLiteral("key_id"), QString::number(aliceKey)},
                                           {QStringLiteral("data"), apiKeyData()}});
    // The same status and text as for an id that does not exist, so the reply does not reveal that
    // someone else has such a key. Deleting below likewise gives the plain 404.
    QCOMPARE(signing.status, 403);
    QCOMPARE(signing.error(), QStringLiteral("API 密钥不存在，请在 API 页面重新选择"));

    // An envelope alice got signed is worthless with bob's session.
    const QJsonObject envelope = sign(aliceAgain, QString::number(aliceKey), apiKeyData());
    QVERIFY(!envelope.isEmpty());
    const HttpReply reply = bob.post("/okxbot/v1/grid/list", QJsonValue(envelope));
    QCOMPARE(reply.status, 403);
    QCOMPARE(reply.error(), QStringLiteral("API 密钥不存在，请在 API 页面重新选择"));
    // The envelope still works for its owner after the refusal above. A refused try by another
    // user must not use it up, otherwise this would be 409.
    QCOMPARE(aliceAgain.post("/okxbot/v1/grid/list", QJsonValue(envelope)).status, 200);

    QCOMPARE(bob.del("/cfapi/torvane/keys/" + std::to_string(aliceKey)).status, 404);
    QCOMPARE(aliceAgain.get("/cfapi/torvane/keys").json.toArray().size(), 1);
}

// Requests that fail on form and not on content: broken JSON, wrong method, unknown or overlong
// path. The /cfapi routes answer in English, signing and the bot routes in Chinese, and that has
// to hold for errors found before a handler looks at the request.
void SandboxTest::badInput_data()
{
    QTest::addColumn<QString>("method");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("body");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("error");

    // The brackets balance, so this is well-formed JSON, an array nested 200 levels deep. It must
    // end in an ordinary 400.
    const QString deep = QString(200, QLatin1Char('[')) + QString(200, QLatin1Char(']'));
    QTest::newRow("login, broken JSON") << "POST"
                                        << "/cfapi/login"
                                        << "{\"username\":" << 400 << "invalid JSON";
    QTest::newRow("login, not an object") << "POST"
                                          << "/cfapi/login"
                                          << "[1,2]" << 400 << "request body must be a JSON object";
    QTest::newRow("add key, broken JSON") << "POST"
                                          << "/cfapi/torvane/keys"
                                          << "{'a':1}" << 400 << "invalid JSON";
    QTest::newRow("sign, broken JSON") << "POST"
                                       << "/cfapi/torvane/sign"
                                       << "nul" << 400 << "请求格式不正确";
    QTest::newRow("sign, nested too deep")
        << "POST"
        << "/cfapi/torvane/sign" << deep << 400 << "请求格式不正确";
    QTest::newRow("bot, broken JSON") << "POST"
                                      << "/bnbot/v1/grid/list"
                                      << "{" << 400 << "请求格式不正确";
    // No number beyond a double, and no NaN or infinity, gets past the parser.
    const char *nonFinite[][2] = {
        {"beyond a double", R"({"key_id": "1", "data": {"config": {"basePrice": 1e400}}})"},
        {"beyond a double, negative", R"({"key_id": "1", "data": {"amount": -2e308}})"},
        {"NaN", R"({"key_id": "1", "data": {"amount": NaN}})"},
        {"infinity", R"({"key_id": "1", "data": {"amount": Infinity}})"},
    };
    // The largest double is about 1.8e308, so 1e400 and -2e308 lie outside its range, and JSON has
    // no words for NaN or infinity. Were such a value let in, later calculations with prices and
    // amounts would have to cope with it.
    for (const auto &[name, body] : nonFinite) {
        QTest::newRow(qPrintable(QStringLiteral("sign, ") + QLatin1String(name)))
            << "POST"
            << "/cfapi/torvane/sign" << body << 400 << "请求格式不正确";
    }
    QTest::newRow("add key, beyond a double")
        << "POST"
        << "/cfapi/torvane/keys"
        << R"({"name": "a", "x": 1e999})" << 400 << "invalid JSON";
    QTest::newRow("login with GET") << "GET"
                                    << "/cfapi/login"
                                    << "" << 405 << "method not allowed";
    QTest::newRow("me with DELETE") << "DELETE"
                                    << "/cfapi/me"
                                    << "" << 405 << "method not allowed";
    QTest::newRow("keys with PUT") << "PUT"
                                   << "/cfapi/torvane/keys"
                                   << "{}" << 405 << "method not allowed";
    QTest::newRow("bot list with GET") << "GET"
                                       << "/okxbot/v1/grid/list"
                                       << "" << 405 << "服务器不支持这种请求方式";
    QTest::newRow("funding with POST") << "POST"
                                       << "/bnbot/v1/funding/rates"
                                       << "{}" << 405 << "服务器不支持这种请求方式";
    // 404 is for paths that lead nowhere. The rows before it use paths that exist with a method
    // they do not take, and get 405.
    QTest::newRow("unknown path") << "GET"
                                  << "/cfapi/nothing"
                                  << "" << 404 << "not found";
    QTest::newRow("path too long")
        << "GET"
        << "/" + QString(5000, QLatin1Char('a')) << "" << 414 << "path too long";
}

// Sends method, path and body exactly as given. The client is signed in, so a missing session
// cannot hide the error that is being tested.
void SandboxTest::badInput()
{
    QFETCH(QString, method);
    QFETCH(QString, path);
    QFETCH(QString, body);
    QFETCH(int, status);
    QFETCH(QString, error);
    const HttpReply reply =
        m_user->send(method.toStdString(), path.toStdString(), body.toStdString());
    QCOMPARE(reply.status, status);
    // Errors have to be JSON as well, also those for a wrong method or an overlong path, so a
    // client can read the error member of any refusal here.
    QCOMPARE(reply.contentType, std::string("application/json"));
    QCOMPARE(reply.error(), error);
}

// Tries the body limits from both sides: one body of more than 1 MiB that is turned away, and one
// just small enough for the sign-in to be read.
void SandboxTest::oversizedBody()
{
    std::string body = R"({"username":")" + std::string(1024 * 1024 + 16, 'x') + R"("})";
    const HttpReply reply = m_user->post("/cfapi/login", body);
    QCOMPARE(reply.status, 413);
    QCOMPARE(reply.error(), QStringLiteral("request body too large"));
    // Just under the sign-in's limit is still read and judged on its content.
    body = R"({"username":")" + std::string(16 * 1024 - 20, 'x') + R"("})";
    QCOMPARE(m_user->post("/cfapi/login", body).error(), QStringLiteral("bad captcha"));
}

// The raw requests carry no cookie. Logout answers 200 even so, and deleting stops at the session
// check with 401; either way the reply must come without waiting.
void SandboxTest::bodylessRequestsAnsweredAtOnce_data()
{
    QTest::addColumn<QByteArray>("requestLine");
    QTest::addColumn<QByteArray>("statusLine");
    QTest::newRow("logout") << QByteArray("POST /cfapi/logout") << QByteArray("HTTP/1.1 200");
    QTest::newRow("delete") << QByteArray("DELETE /cfapi/torvane/keys/9")
                            << QByteArray("HTTP/1.1 401");
}

// Speaks HTTP over a plain socket, because a client library may add Content-Length by itself and
// the case would go untested.
void SandboxTest::bodylessRequestsAnsweredAtOnce()
{
    // Without Content-Length or chunked encoding a request has no body, and the server must not
    // wait for one. The raw request leaves both headers out; the 3 s bound is below the
    // server's own read time-out, so a server that waits shows up as a failure here.
    QFETCH(QByteArray, requestLine);
    QFETCH(QByteArray, statusLine);
    QTcpSocket socket;
    socket.connectToHost(m_sandbox->host(), static_cast<quint16>(m_sandbox->port()));
    QVERIFY(socket.waitForConnected(5000));
    socket.write(requestLine + " HTTP/1.1\r\nHost: sandbox\r\nConnection: close\r\n\r\n");
    QVERIFY(socket.waitForBytesWritten(5000));
    QByteArray reply;
    // One deadline covers all reads. Each wait gets only the time that remains, so a reply that
    // trickles in cannot stretch the bound. Reading stops at the blank line after the headers; the
    // status line is all that is compared.
    QDeadlineTimer deadline(3000);
    while (!reply.contains("\r\n\r\n") && !deadline.hasExpired()) {
        socket.waitForReadyRead(static_cast<int>(deadline.remainingTime()));
        reply += socket.readAll();
    }
    QVERIFY2(reply.startsWith(statusLine), reply.constData());
}

// The same checks run for both exchanges; the flag selects the path, the member names and the
// formats that differ.
void SandboxTest::fundingRates_data()
{
    QTest::addColumn<bool>("okx");
    QTest::newRow("okx") << true;
    QTest::newRow("binance") << false;
}

// Checks the form of every row and then the list as a whole. OKX wraps its rows in an object,
// gives times as text and rates with six decimals; Binance sends a bare list with times as numbers
// and eight decimals.
void SandboxTest::fundingRates()
{
    QFETCH(bool, okx);
    Http http(*m_sandbox); // no session needed
    const HttpReply reply = http.get(okx ? "/okxbot/v1/funding/rates" : "/bnbot/v1/funding/rates");
    QCOMPARE(reply.status, 200);

    QJsonArray rows;
    if (okx) {
        QCOMPARE(reply.object().value(QLatin1String("code")).toString(), QStringLiteral("0"));
        rows = reply.object().value(QLatin1String("data")).toArray();
    } else {
        QVERIFY(reply.json.isArray()); // the Binance service answers with a bare list
        rows = reply.json.toArray();
    }
    QVERIFY2(rows.size() >= 300, qPrintable(QString::number(rows.size())));

    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    const QRegularExpression rateText(okx ? QStringLiteral("^-?\\d\\.\\d{6}$")
                                          : QStringLiteral("^-?\\d\\.\\d{8}$"));
    QSet<QString> ids;
    QSet<int> intervals;
    int positive = 0;
    int negative = 0;
    for (const QJsonValue &value : rows) {
        const QJsonObject row = value.toObject();
        const QString id = row.value(QLatin1String(okx ? "instId" : "symbol")).toString();
        QVERIFY2(id.endsWith(QLatin1String(okx ? "-USDT-SWAP" : "USDT")), qPrintable(id));
        ids.insert(id);
        const QString rate = row.value(QLatin1String("fundingRate")).toString();
        QVERIFY2(rateText.match(rate).hasMatch(), qPrintable(rate));
        // The comparison adds 1 or 0. A rate of exactly zero counts for neither side, so the two
        // sums need not add up to the number of rows.
        positive += rate.toDouble() > 0;
        negative += rate.toDouble() < 0;

        const int hours = row.value(QLatin1String("fundingIntervalHours")).toInt();
        QVERIFY(row.value(QLatin1String("fundingIntervalHours")).isDouble());
        QVERIFY2(hours == 1 || hours == 4 || hours == 8, qPrintable(id));
        intervals.insert(hours);

        const QJsonValue next = row.value(QLatin1String("nextFundingTime"));
        QVERIFY(okx ? next.isString() : next.isDouble());
        const qint64 nextMs = okx ? next.toString().toLongLong() : next.toInteger();
        // Funding times lie on whole multiples of the interval since the epoch. For 8 hours that
        // is 28,800,000 ms, so they fall at 00:00, 08:00 and 16:00 UTC.
        const qint64 intervalMs = qint64(hours) * 3600 * 1000;
        QCOMPARE(nextMs % intervalMs, 0);
        // The next funding is at most one interval ahead. The minute on either side allows for
        // time passing between the server's answer and the reading of now, for example when a
        // funding moment falls between them.
        QVERIFY(nextMs > now - 60'000 && nextMs <= now + intervalMs + 60'000);
    }
    // As many distinct ids as rows means that no instrument is listed twice.
    QCOMPARE(ids.size(), rows.size());
    // Each of the three intervals has to occur at least once, so a list in which every contract
    // had the same interval would fail.
    QCOMPARE(intervals, (QSet<int>{1, 4, 8}));
    QVERIFY(positive > rows.size() / 2);
    QVERIFY(negative > 0);
    QVERIFY(ids.contains(QLatin1String(okx ? "BTC-USDT-SWAP" : "BTCUSDT")));

    // The same instruments in the same order on every request.
    const HttpReply again = http.get(okx ? "/okxbot/v1/funding/rates" : "/bnbot/v1/funding/rates");
    const QJsonArray rowsAgain =
        okx ? again.object().value(QLatin1String("data")).toArray() : again.json.toArray();
    QCOMPARE(rowsAgain.size(), rows.size());
    // A list of the same length that ends with the same instrument stands for an unchanged order;
    // the rates are left out of the comparison.
    QCOMPARE(rowsAgain.last().toObject().value(QLatin1String(okx ? "instId" : "symbol")),
             rows.last().toObject().value(QLatin1String(okx ? "instId" : "symbol")));
}

// Compares the lists of the shared server with those of one started with the option. The expected
// sizes are given as differences from the default, and the ids are compared as sets.
void SandboxTest::fundingCoinsLengthenTheLists()
{
    // The default lists stay as they were; --funding-coins adds made-up contracts to both.
    auto rowIds = [](SandboxProcess &sandbox, bool okx) {
        Http http(sandbox);
        const HttpReply reply =
            http.get(okx ? "/okxbot/v1/funding/rates" : "/bnbot/v1/funding/rates");
        const QJsonArray rows =
            okx ? reply.object().value(QLatin1String("data")).toArray() : reply.json.toArray();
        QSet<QString> ids;
        for (const QJsonValue &row : rows)
            ids.insert(row.toObject().value(QLatin1String(okx ? "instId" : "symbol")).toString());
        // Gives both the number of rows and the set of ids. The set alone would hide a contract
        // listed twice, which the size checks below look for.
        return std::pair{rows.size(), ids};
    };
    const auto [okxDefault, okxDefaultIds] = rowIds(*m_sandbox, true);
    const auto [bnDefault, bnDefaultIds] = rowIds(*m_sandbox, false);

    SandboxProcess::Options options;
    options.extraArguments = {QStringLiteral("--funding-coins"), QStringLiteral("1210")};
    SandboxProcess many(options);
    QVERIFY2(many.start(), qPrintable(many.errorString()));
    const auto [okx, okxIds] = rowIds(many, true);
    const auto [bn, bnIds] = rowIds(many, false);
    // OKX lists 864 made-up contracts instead of 300, Binance 922 (from the 289th) instead of 320.
    QCOMPARE(okx, okxDefault + 564);
    QCOMPARE(bn, bnDefault + 602);
    QVERIFY2(okx + bn >= 2000, qPrintable(QString::number(okx + bn)));
    QCOMPARE(okxIds.size(), okx); // every contract listed once
    QCOMPARE(bnIds.size(), bn);
    // The real coins and the first made-up ones are the same contracts as by default.
    QVERIFY(okxIds.contains(okxDefaultIds));
    QVERIFY(bnIds.contains(QLatin1String("BTCUSDT")));
}

// An id that is not listed gives 404; a request without the parameter its exchange expects gives
// 400. Sending symbol to OKX is the second case, as the parameter there is instId.
void SandboxTest::fundingHistory_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("status");

    QTest::newRow("okx") << "/okxbot/v1/funding/history?instId=BTC-USDT-SWAP" << 200;
    // %2D is a hyphen, so this asks for ETH-USDT-SWAP. The 200 shows that the value is decoded
    // before the contract is looked up.
    QTest::newRow("okx, percent-encoded")
        << "/okxbot/v1/funding/history?instId=ETH%2DUSDT%2DSWAP" << 200;
    QTest::newRow("binance") << "/bnbot/v1/funding/history?symbol=BTCUSDT" << 200;
    QTest::newRow("binance, per-thousand coin")
        << "/bnbot/v1/funding/history?symbol=1000PEPEUSDT" << 200;
    QTest::newRow("okx id at binance") << "/bnbot/v1/funding/history?symbol=BTC-USDT-SWAP" << 404;
    QTest::newRow("unknown instrument") << "/okxbot/v1/funding/history?instId=NOPE%20X" << 404;
    QTest::newRow("missing parameter") << "/okxbot/v1/funding/history?symbol=BTCUSDT" << 400;
}

// Checks the error text of the refused rows and the form of the history for the others. Unlike the
// rates, the history comes wrapped in an object with the code "0" for both exchanges.
void SandboxTest::fundingHistory()
{
    QFETCH(QString, path);
    QFETCH(int, status);
    Http http(*m_sandbox);
    const HttpReply reply = http.get(path.toStdString());
    QCOMPARE(reply.status, status);
    if (status == 404)
        QCOMPARE(reply.error(), QStringLiteral("没有这个合约"));
    if (status == 400)
        QCOMPARE(reply.error(), QStringLiteral("缺少交易对"));
    if (status != 200)
        return;

    QCOMPARE(reply.object().value(QLatin1String("code")).toString(), QStringLiteral("0"));
    const QJsonArray rows = reply.object().value(QLatin1String("data")).toArray();
    QCOMPARE(rows.size(), 100);
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    QSet<qint64> times;
    for (const QJsonValue &value : rows) {
        const QJsonObject row = value.toObject();
        QVERIFY(row.value(QLatin1String("fundingTime")).isDouble());
        const qint64 time = row.value(QLatin1String("fundingTime")).toInteger();
        QVERIFY(time <= now);
        // Every funding falls on a whole hour. Together with the 100 distinct times this rules out
        // repeated rows and times made up from the current moment.
        QCOMPARE(time % 3'600'000, 0);
        times.insert(time);
        bool parsed = false;
        row.value(QLatin1String("fundingRate")).toString().toDouble(&parsed);
        QVERIFY(parsed);
    }
    QCOMPARE(times.size(), 100);
    // Consecutive fundings are one interval apart.
    const qint64 first = rows.first().toObject().value(QLatin1String("fundingTime")).toInteger();
    const qint64 second = rows.at(1).toObject().value(QLatin1String("fundingTime")).toInteger();
    // The absolute difference works whether the newest funding comes first or last.
    const qint64 step = qAbs(second - first);
    QVERIFY(step == 3'600'000 || step == 4 * 3'600'000 || step == 8 * 3'600'000);
}

// Lets 24 clients share one session and go through captcha, session check, signing and a bot
// request at the same time. The threads only count outcomes; the comparisons wait until all have
// joined, because a QCOMPARE inside a thread's function would leave just that function.
void SandboxTest::concurrentClients()
{
    constexpr int kClients = 24;
    constexpr int kRounds = 4;
    std::atomic<int> answered = 0;
    std::atomic<int> wrong = 0;
    std::vector<std::thread> clients;
    const std::string cookie = m_user->cookie();
    const std::string keyId = std::to_string(m_okxKey);
    // The list is asked for the signed key's own API key, as the client does.
    const std::string listData =
        QJsonDocument(apiKeyData(okxKey())).toJson(QJsonDocument::Compact).toStdString();
    for (int c = 0; c < kClients; ++c) {
        // c is captured by value because the loop moves on while the thread is starting. The rest
        // is captured by reference and stays valid, as the threads are joined before this method
        // ends. Each thread has its own httplib client.
        clients.emplace_back([&, c] {
            httplib::Client client(m_sandbox->host().toStdString(), m_sandbox->port());
            client.set_connection_timeout(std::chrono::seconds(10));
            client.set_read_timeout(std::chrono::seconds(60));
            const httplib::Headers headers{{"Cookie", cookie}};
            // Counts every request exactly once. It returns the body only for a 200 and an empty
            // text otherwise, so a failed signing leads to an empty envelope and the next request
            // is counted as wrong too.
            auto check = [&](const httplib::Result &result) {
                if (result && result->status == 200)
                    ++answered;
                else
                    ++wrong;
                return result && result->status == 200 ? result->body : std::string();
            };
            // A burst of new connections can see one reset before the server accepts it; like
            // any HTTP client, try such a request again. Every answer must still be a 200.
            auto send = [](const std::function<httplib::Result()> &request) {
                httplib::Result result = request();
                for (int attempt = 0; attempt < 3 && !result; ++attempt)
                    result = request();
                return result;
            };
            for (int r = 0; r < kRounds; ++r) {
                check(send([&] { return client.Get("/cfapi/captcha"); }));
                check(send([&] { return client.Get("/cfapi/me", headers); }));
                // The signing reply holds the envelope in its member "signed". It is decoded and
                // encoded again before use, as a real client would do, and each round signs a new
                // one because an envelope works once.
                const std::string signing = check(send([&] {
                    return client.Post("/cfapi/torvane/sign", headers,
                                       R"({"key_id":")" + keyId + R"(","data":)" + listData + "}",
                                       "application/json");
                }));
                const QJsonObject envelope =
                    QJsonDocument::fromJson(QByteArray::fromStdString(signing))
                        .object()
                        .value(QLatin1String("signed"))
                        .toObject();
                const std::string body = QJsonDocument(envelope).toJson().toStdString();
                check(send([&] {
                    return client.Post("/okxbot/v1/dca/list", headers, body, "application/json");
                }));
                // Only clients 0, 4, 8, 12, 16 and 20 ask for the history, and only in their first
                // round.
                if (r == 0 && c % 4 == 0)
                    check(send([&] {
                        return client.Get("/okxbot/v1/funding/history?instId=BTC-USDT-SWAP");
                    }));
            }
        });
    }
    for (std::thread &t : clients)
        t.join();
    QCOMPARE(wrong.load(), 0);
    // 24 clients * 4 rounds * 4 requests make 384, and the 6 history requests bring it to 390. The
    // exact sum also shows that no thread ended early.
    QCOMPARE(answered.load(), kClients * kRounds * 4 + kClients / 4);
}

// Looks at what the run has left on disk and in the log while the shared server is still up. It
// has to come after the tests that sign in and ask for the funding history, or the expected log
// lines would not be there.
void SandboxTest::stateAndLogHygiene()
{
    const QString dir = m_sandbox->stateDir();
    // Not one permission bit for the group or for others may be set on the folder, so other
    // accounts cannot even list it.
    QCOMPARE(QFileInfo(dir).permissions() &
                 (QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther |
                  QFile::WriteOther | QFile::ExeOther),
             QFile::Permissions());
    for (const char *name : {"storage.key", "envelope.key"}) {
        const QFileInfo key(dir + QLatin1Char('/') + QLatin1String(name));
        QCOMPARE(key.size(), 32);
        QCOMPARE(key.permissions() & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());
    }

    // Neither the database (with its journal) nor the log holds a secret in clear.
    const QByteArrayList secrets{"okx-secret-7c41d0e9aa", "okx-pass-5f2b19", "bn-secret-44e0a1c3b2",
                                 m_sandbox->demoPassword().toUtf8(),
                                 QByteArray::fromStdString(m_user->cookie()).mid(16)};
    QDirIterator files(dir, QDir::Files);
    int checked = 0;
    while (files.hasNext()) {
        QFile file(files.next());
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray content = file.readAll();
        for (const QByteArray &secret : secrets)
            QVERIFY2(!content.contains(secret), qPrintable(file.fileName() + " holds " + secret));
        ++checked;
    }
    // Without this the loop would pass on an empty or wrong folder, having looked at nothing.
    QVERIFY(checked >= 4);
    const QByteArray log = m_sandbox->log();
    // These two lines prove that the log was captured and records method, path and status. Only
    // then does the next check mean something: "payload" is a member of every envelope, so finding
    // it would show that request bodies are logged.
    QVERIFY(log.contains("POST /cfapi/login 200"));
    QVERIFY(log.contains("GET /okxbot/v1/funding/history?instId=BTC-USDT-SWAP 200"));
    QVERIFY(!log.contains("payload"));
}

// Starts the server several times on one state folder and follows the generated password through
// sign-out, restarts and a run with another password.
void SandboxTest::demoPasswordKept()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // A path inside the temporary folder that does not exist yet, so the first start has to create
    // it. QTemporaryDir removes everything when the test ends, and as it is declared first it
    // outlives the processes.
    const QString state = dir.path() + QStringLiteral("/state");
    const QString user = QStringLiteral("demo");
    auto canSignIn = [&](const SandboxProcess &sandbox, const QString &password) {
        Http http(sandbox);
        return signIn(http, user, password);
    };

    // The first start makes the password and keeps it, owner-only, for the starts to come.
    QString kept;
    {
        // The inner block ends the life of this process object before the next one starts on the
        // same folder.
        SandboxProcess first(SandboxProcess::Options{state, user, {}, {}});
        first.useStoredDemoPassword();
        QVERIFY2(first.start(), qPrintable(first.errorString()));
        kept = first.demoPassword();
        QCOMPARE(kept.size(), 20);
        // Qt reports the rights of the owner and those of the current user separately. When both
        // are the same person, a file readable and writable by its owner alone shows these four
        // flags and no others.
        QCOMPARE(QFileInfo(first.demoPasswordFile()).permissions(),
                 QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser);
        Http http(first);
        QVERIFY(signIn(http, user, kept));
        QCOMPARE(http.post("/cfapi/logout", std::string("{}")).status, 200);
        QVERIFY(first.stop());
    }
    // Returns an empty text on success and otherwise the reason. The Qt Test macros return without
    // a value and cannot be used in a function that returns a QString, so the caller compares the
    // result with an empty one.
    auto keptAgain = [&](const QString &why) {
        SandboxProcess again(SandboxProcess::Options{state, user, {}, {}});
        again.useStoredDemoPassword();
        if (!again.start())
            return why + QStringLiteral(": ") + again.errorString();
        if (again.demoPassword() != kept)
            return why + QStringLiteral(": the kept password changed");
        if (!canSignIn(again, kept))
            return why + QStringLiteral(": the kept password does not sign in");
        return QString();
    };
    // A user who signed out signs in again after a restart with the password printed before.
    QCOMPARE(keptAgain(QStringLiteral("second start")), QString());

    // A password given on the command line wins for its run, and is not kept.
    const QString given = QStringLiteral("given-on-the-command-line");
    {
        SandboxProcess withGiven(SandboxProcess::Options{state, user, given, {}});
        QVERIFY2(withGiven.start(), qPrintable(withGiven.errorString()));
        QVERIFY(canSignIn(withGiven, given));
        // During such a run only the given password is valid; the kept one is set aside, not
        // accepted as a second choice.
        QVERIFY(!canSignIn(withGiven, kept));
        QFile file(withGiven.demoPasswordFile());
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The file still holds the generated password and a line feed, so the given one was not
        // written over it. The restart after this block shows that the kept password then works
        // again.
        QCOMPARE(file.readAll(), kept.toUtf8() + '\n');
        QVERIFY(withGiven.stop());
    }
    QCOMPARE(keptAgain(QStringLiteral("start after a given password")), QString());
}

// Help ends with 0, a bad option or value with 2. Each expected text names the option or states
// the rule, so a user learns from the message what to correct.
void SandboxTest::commandLine_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("output"); // expected in stdout (code 0) or stderr

    QTest::newRow("help") << QStringList{QStringLiteral("--help")} << 0 << "--envelope-ttl";
    QTest::newRow("unknown option") << QStringList{QStringLiteral("--port"), QStringLiteral("1")}
                                    << 2 << "Usage: torvane-sandbox";
    QTest::newRow("missing value")
        << QStringList{QStringLiteral("--state")} << 2 << "--state needs a value";
    // The value is attached with an equals sign here, while other rows pass it as a separate
    // argument. The host has no port, which is what the message asks for.
    QTest::newRow("bad listen address")
        << QStringList{QStringLiteral("--listen=localhost")} << 2 << "--listen wants HOST:PORT";
    QTest::newRow("bad ttl") << QStringList{QStringLiteral("--envelope-ttl"), QStringLiteral("0")}
                             << 2 << "--envelope-ttl";
    QTest::newRow("help names the DCA day")
        << QStringList{QStringLiteral("--help")} << 0 << "--dca-day-seconds";
    QTest::newRow("bad DCA day") << QStringList{QStringLiteral("--dca-day-seconds"),
                                                QStringLiteral("0")}
                                 << 2 << "--dca-day-seconds wants whole seconds from 1 to 86400";
    QTest::newRow("help names the funding coins")
        << QStringList{QStringLiteral("--help")} << 0 << "--funding-coins";
    // 5001 is the first number above the allowed range, as 0 is the first one below it for the
    // length of the DCA day.
    QTest::newRow("bad funding coins")
        << QStringList{QStringLiteral("--funding-coins"), QStringLiteral("5001")} << 2
        << "--funding-coins wants a whole number from 0 to 5000";
    QTest::newRow("bad user name")
        << QStringList{QStringLiteral("--demo-user"), QStringLiteral("a b")} << 2 << "--demo-user";
}

// Runs the program directly, since SandboxProcess is for servers that stay up and these runs are
// meant to end by themselves. Each checks exit code and text.
void SandboxTest::commandLine()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, output);
    QProcess process;
    process.start(SandboxProcess::executable(), arguments);
    // If a bad value were accepted the server would keep running; the wait then ends after 20
    // seconds and the test fails instead of hanging.
    QVERIFY(process.waitForFinished(20000));
    // The exit code means something only if the process ended by itself, so a crash is ruled out
    // first.
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), exitCode);
    const QByteArray text =
        exitCode == 0 ? process.readAllStandardOutput() : process.readAllStandardError();
    QVERIFY2(text.contains(output.toUtf8()), text.constData());
}

// Provides main with a QCoreApplication, which is enough for processes and sockets and needs no
// display. The moc file has to be included after the class, because a Q_OBJECT class defined in a
// .cpp file gets its generated code that way.
QTEST_GUILESS_MAIN(SandboxTest)
#include "sandbox_test.moc"
