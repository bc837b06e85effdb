// The client core against the real sandbox server: captcha, sign-in, keys, a signed bot request,
// refused envelopes, a restart with the kept session, and sign-out.
#include "support/client_fixture.h"
#include "support/sandbox_process.h"

#include "core/providers/auth_provider.h"
#include "core/providers/key_provider.h"
#include "core/services/bn_api.h"
#include "core/services/okx_api.h"
#include "core/utils/api_feedback.h"
#include "core/utils/json_text.h"

#include <QJsonArray>
#include <QRegularExpression>
#include <QTest>

namespace {

// The code as the window reads it: the first <text> element, without white space.
QString captchaCode(const QString &svg)
{
    // The lazy match stops at the first closing tag, and [\s\S] lets the text run over several
    // lines. Being static, the pattern is compiled only once.
    static const QRegularExpression text(QStringLiteral(R"(<text[^>]*>([\s\S]*?)</text>)"),
                                         QRegularExpression::CaseInsensitiveOption);
    // Without a match, captured(1) is empty and so is the code. White space inside the text goes
    // too: "A b 3" becomes "Ab3".
    return text.match(svg)
        .captured(1)
        .remove(QRegularExpression(QStringLiteral(R"(\s+)")))
        .trimmed();
}

// The two belong together: the code is the answer to the picture that came with this token.
struct Captcha
{
    QString token;
    QString code;
};

// Asks the server for a new captcha on every call. Members missing from the reply become empty
// strings, which signIn() notices by checking the code.
Captcha freshCaptcha(ApiClient &client)
{
    const QJsonObject reply = await(CfApi(client).getCaptcha());
    return {reply.value(QStringLiteral("token")).toString(),
            captchaCode(reply.value(QStringLiteral("svg")).toString())};
}

} // namespace

// All tests talk to one sandbox process, but each makes its own ClientFixture and signs in by
// itself, so they share what the server stores and not a client session.
class SandboxE2eTest final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this slot before the tests and runs none of them if it fails, so they can rely
    // on m_sandbox being started.
    void initTestCase();
    void signInNeedsTheRightCaptchaAndPassword();
    void keysAndSignedRequests();
    void refusedEnvelopes();
    void sessionSurvivesRestartUntilSignOut();

private:
    // Not a slot, so Qt Test does not run it as a test of its own.
    void signIn(ClientFixture &fx);

    std::unique_ptr<SandboxProcess> m_sandbox;
};

void SandboxE2eTest::initTestCase()
{
    SandboxProcess::Options options;
    // Makes signed envelopes expire after two seconds, which refusedEnvelopes() depends on. The
    // signed requests in the other tests have to be sent within that time as well.
    options.extraArguments = {QStringLiteral("--envelope-ttl"), QStringLiteral("2")};
    m_sandbox = std::make_unique<SandboxProcess>(options);
    QVERIFY2(m_sandbox->start(), qPrintable(m_sandbox->errorString()));
}

// The provider lives only inside this helper; the session it opens stays with fx.client, where the
// API objects made later use it.
void SandboxE2eTest::signIn(ClientFixture &fx)
{
    AuthProvider auth(*fx.client);
    const Captcha captcha = freshCaptcha(*fx.client);
    QVERIFY(!captcha.code.isEmpty());
    // login() gives an empty optional on success and the message for the user on failure.
    const auto error = await(
        auth.login(m_sandbox->demoUser(), m_sandbox->demoPassword(), captcha.token, captcha.code));
    QVERIFY2(!error, qPrintable(error.value_or(QString())));
}

void SandboxE2eTest::signInNeedsTheRightCaptchaAndPassword()
{
    ClientFixture fx(m_sandbox->baseUrl());
    AuthProvider auth(*fx.client);

    Captcha captcha = freshCaptcha(*fx.client);
    // Adding a character makes the code wrong whatever the captcha was, and the right password
    // shows that the captcha alone causes the refusal.
    QCOMPARE(await(auth.login(m_sandbox->demoUser(), m_sandbox->demoPassword(), captcha.token,
                              captcha.code + QStringLiteral("X"))),
             std::optional<QString>(QStringLiteral("验证码错误")));
    // A captcha is good for one attempt only, right or wrong.
    QCOMPARE(await(auth.login(m_sandbox->demoUser(), m_sandbox->demoPassword(), captcha.token,
                              captcha.code)),
             std::optional<QString>(QStringLiteral("验证码错误")));

    // A new captcha is needed because the last one is used up. With the right code, the message
    // can only be about the password.
    captcha = freshCaptcha(*fx.client);
    QCOMPARE(await(auth.login(m_sandbox->demoUser(), QStringLiteral("wrong password"),
                              captcha.token, captcha.code)),
             std::optional<QString>(QStringLiteral("用户名或密码错误")));
    QVERIFY(!auth.isLoggedIn());

    captcha = freshCaptcha(*fx.client);
    // The code is accepted in lower case, so letter case does not matter to the server.
    QCOMPARE(await(auth.login(m_sandbox->demoUser(), m_sandbox->demoPassword(), captcha.token,
                              captcha.code.toLower())),
             std::nullopt);
    QVERIFY(auth.isLoggedIn());
    QCOMPARE(auth.user()->username, m_sandbox->demoUser());
    QVERIFY(!auth.user()->uid.isEmpty());
}

void SandboxE2eTest::keysAndSignedRequests()
{
    ClientFixture fx(m_sandbox->baseUrl());
    signIn(fx);
    CfApi cf(*fx.client);

    // The arguments are the key, the exchange, the label, the passphrase and the secret. The
    // passphrase is empty for binance, which does not need one here.
    const QJsonObject bnAdded =
        await(cf.addKey(QStringLiteral("bn-api-key-123456"), QStringLiteral("binance"),
                        QStringLiteral("Main BN"), QString(), QStringLiteral("bn-secret-value")));
    QVERIFY2(bnAdded.contains(QStringLiteral("id")), qPrintable(apiErrorMessage(bnAdded)));
    const QJsonObject okxAdded = await(cf.addKey(
        QStringLiteral("okx-api-key-654321"), QStringLiteral("okx"), QStringLiteral("Main OKX"),
        QStringLiteral("pass-phrase"), QStringLiteral("okx-secret-value")));
    QVERIFY2(okxAdded.contains(QStringLiteral("id")), qPrintable(apiErrorMessage(okxAdded)));
    // The same call for okx without a passphrase must be refused.
    const QJsonObject noPassphrase = await(cf.addKey(QStringLiteral("k"), QStringLiteral("okx"),
                                                     QString(), QString(), QStringLiteral("s")));
    QVERIFY(!isApiSuccess(noPassphrase));

    // The list arrives as a bare array and not as an object with "data", so it is held as a
    // QJsonValue and its type is checked first.
    const QJsonValue list = await(cf.listKeys());
    QVERIFY(list.isArray());
    const QList<ApiKey> keys = ApiKey::listFromJson(list.toArray());
    // At least two and not exactly two, because the account on the shared sandbox may hold other
    // keys.
    QVERIFY(keys.size() >= 2);
    for (const ApiKey &k : keys) {
        // Both secrets added above end in "secret-value", so this one fragment shows whether
        // either of them comes back.
        QVERIFY(!k.secretKey.contains(QStringLiteral("secret-value")));
        QVERIFY(k.apiKeyMasked != k.apiKey);
    }

    // From here on the keys come from the provider as the server lists them, since the requests
    // below need the server's id along with the key.
    KeyProvider provider(*fx.client);
    await(provider.autoLoadKeys());
    QVERIFY(provider.bnKey() && provider.okxKey());

    const QJsonObject bnList =
        await(BnApi(*fx.client).listStrategies(provider.bnKey()->id, provider.bnKey()->apiKey));
    QVERIFY2(isApiSuccess(bnList), qPrintable(apiErrorMessage(bnList)));
    QVERIFY(bnList.value(QStringLiteral("data")).isArray());
    const QJsonObject okxList =
        await(OkxApi(*fx.client).listStrategies(provider.okxKey()->id, provider.okxKey()->apiKey));
    QVERIFY2(isApiSuccess(okxList), qPrintable(apiErrorMessage(okxList)));

    // A key of the other exchange is refused by the bot service.
    const QJsonObject crossed =
        await(BnApi(*fx.client).listStrategies(provider.okxKey()->id, provider.okxKey()->apiKey));
    // The refusal is read from statusCode in the reply object, not raised as an error.
    QCOMPARE(crossed.value(QStringLiteral("statusCode")).toInt(), 403);

    // Deleting a key removes it from the list.
    QVERIFY(isApiSuccess(await(cf.deleteKey(provider.okxKey()->id))));
    const QList<ApiKey> after = ApiKey::listFromJson(await(cf.listKeys()).toArray());
    // The provider is not reloaded after the deletion, so it still supplies the id that must be
    // gone from the new list.
    QVERIFY(std::none_of(after.begin(), after.end(),
                         [&](const ApiKey &k) { return k.id == provider.okxKey()->id; }));
}

void SandboxE2eTest::refusedEnvelopes()
{
    ClientFixture fx(m_sandbox->baseUrl());
    signIn(fx);
    CfApi cf(*fx.client);
    const QJsonObject added =
        await(cf.addKey(QStringLiteral("bn-key-for-envelopes"), QStringLiteral("binance"),
                        QStringLiteral("E"), QString(), QStringLiteral("s3cret")));
    const QString keyId = jsonText(added.value(QStringLiteral("id")));
    QVERIFY(!keyId.isEmpty());
    const QString path = QStringLiteral("/bnbot/v1/grid/list");
    // Must name the same key as the one added above, because it is signed under that key's id.
    const JsonBody data =
        JsonBody().insert(QStringLiteral("apiKey"), QStringLiteral("bn-key-for-envelopes"));

    // Each call signs anew, so a case does not start with an envelope that aged during the one
    // before. If signing is refused, the result is an empty object.
    auto signFresh = [&]() {
        return await(cf.sign(keyId, data)).value(QStringLiteral("signed")).toObject();
    };
    // Posts an envelope directly instead of through BnApi, which lets the test send changed, empty
    // or old ones.
    auto post = [&](const QJsonObject &envelope) {
        return await(
            fx.client->request(QStringLiteral("POST"), path, JsonBody::fromObject(envelope)));
    };

    // An untouched envelope must pass first. Otherwise the 401 replies below could come from a
    // wrong path or key and prove nothing.
    QVERIFY(isApiSuccess(post(signFresh())));

    QJsonObject tampered = signFresh();
    // An empty envelope is refused as well, so without this check the tampered case could pass for
    // the wrong reason.
    QVERIFY(!tampered.isEmpty());
    // Only the payload changes; the rest of the envelope still belongs to the original data, so
    // the two no longer fit together.
    tampered.insert(QStringLiteral("payload"), QStringLiteral(R"({"apiKey":"someone-else"})"));
    QCOMPARE(post(tampered).value(QStringLiteral("statusCode")).toInt(), 401);

    QCOMPARE(post(QJsonObject{}).value(QStringLiteral("statusCode")).toInt(), 401);

    // Signed before the wait and sent after it. At 3.2 seconds it is 1.2 seconds past its
    // lifetime, enough to allow for coarse timing.
    const QJsonObject expiring = signFresh();
    // Fixed: only time passing ages an envelope; the sandbox runs with a two-second lifetime.
    QTest::qWait(3200);
    QCOMPARE(post(expiring).value(QStringLiteral("statusCode")).toInt(), 401);
}

void SandboxE2eTest::sessionSurvivesRestartUntilSignOut()
{
    ClientFixture fx(m_sandbox->baseUrl());
    signIn(fx);

    fx.restart();
    // Made after the restart, so it knows nothing of the earlier sign-in; checkLogin() must find
    // the user from the kept session, without a password.
    AuthProvider auth(*fx.client);
    await(auth.checkLogin());
    QVERIFY(auth.isLoggedIn());
    QCOMPARE(auth.user()->username, m_sandbox->demoUser());

    QCOMPARE(await(auth.logout()), std::nullopt);
    QVERIFY(!auth.isLoggedIn());
    // A second provider has no memory of the sign-out, so its answer shows that the session itself
    // is gone and not just the state inside auth.
    AuthProvider after(*fx.client);
    await(after.checkLogin());
    QVERIFY(!after.isLoggedIn());
    // The key id does not matter: 401 means that the request was refused for lack of a session.
    const QJsonObject signing = await(CfApi(*fx.client).sign(QStringLiteral("1"), JsonBody()));
    QCOMPARE(signing.value(QStringLiteral("statusCode")).toInt(), 401);
}

QTEST_GUILESS_MAIN(SandboxE2eTest)
#include "sandbox_e2e_test.moc"
