// Sign-in, key and envelope helpers over plain HTTP.
#include "support/sandbox_http.h"

#include <QRegularExpression>

// Turns the sandbox's replies into what a test needs for its next request. Signing in is a chain:
// fetch a captcha, read its code out of the SVG, post both with the credentials, then cut the
// session cookie from the reply and store it in the Http object. The key and envelope helpers send
// whatever cookie that object holds, so a test has to pass the same one along to stay in its
// session.
QString captchaCode(const QString &svg)
{
    static const QRegularExpression text(QStringLiteral("<text[^>]*>([\\s\\S]*?)</text>"),
                                         QRegularExpression::CaseInsensitiveOption);
    // The lazy capture stops at the first closing tag and may span line breaks; whitespace is then
    // dropped, so "<text x='1'> A b 3 </text>" gives "Ab3".
    const auto match = text.match(svg);
    return match.hasMatch() ? match.captured(1).remove(QRegularExpression(QStringLiteral("\\s+")))
                            : QString();
}

QJsonObject loginBody(const QString &user, const QString &password, const QString &token,
                      const QString &code)
{
    return QJsonObject{{QStringLiteral("username"), user},
                       {QStringLiteral("password"), password},
                       {QStringLiteral("captcha_token"), token},
                       {QStringLiteral("captcha_code"), code}};
}

std::pair<QString, QString> freshCaptcha(Http &http)
{
    const HttpReply reply = http.get("/cfapi/captcha");
    const QJsonObject o = reply.object();
    // A failed request leaves the JSON without these fields, so both strings come back empty.
    return {o.value(QLatin1String("token")).toString(),
            captchaCode(o.value(QLatin1String("svg")).toString())};
}

std::string sessionCookie(const HttpReply &reply)
{
    for (const auto &[name, value] : reply.headers) {
        // Cuts off the attributes: "torvane_session=ab; Path=/" becomes "torvane_session=ab".
        // Without a semicolon the whole value is kept.
        if (name == "Set-Cookie" && value.starts_with("torvane_session="))
            return value.substr(0, value.find(';'));
    }
    return {};
}

bool signIn(Http &http, const QString &user, const QString &password)
{
    const auto [token, code] = freshCaptcha(http);
    const HttpReply reply = http.post("/cfapi/login", loginBody(user, password, token, code));
    if (reply.status != 200)
        return false;
    // A 200 reply without a session cookie clears the stored one and counts as a failure; a
    // refused login leaves it untouched.
    http.setCookie(sessionCookie(reply));
    return !http.cookie().empty();
}

QJsonObject okxKey(const QString &secret)
{
    return QJsonObject{{QStringLiteral("name"), QStringLiteral("main")},
                       {QStringLiteral("exchange"), QStringLiteral("okx")},
                       {QStringLiteral("api_key"), QStringLiteral("okx-api-key-0123456789")},
                       {QStringLiteral("secret_key"), secret},
                       {QStringLiteral("passphrase"), QStringLiteral("okx-pass-5f2b19")}};
}

QJsonObject binanceKey()
{
    return QJsonObject{{QStringLiteral("name"), QStringLiteral("bn")},
                       {QStringLiteral("exchange"), QStringLiteral("binance")},
                       {QStringLiteral("api_key"), QStringLiteral("bn-api-key-9876543210")},
                       {QStringLiteral("secret_key"), QStringLiteral("bn-secret-44e0a1c3b2")},
                       {QStringLiteral("passphrase"), QString()}};
}

qint64 addKey(Http &http, const QJsonObject &key)
{
    const HttpReply reply = http.post("/cfapi/torvane/keys", key);
    if (reply.status != 200)
        return -1;
    // A 200 reply whose id is absent or not an integer also gives -1.
    return reply.object().value(QLatin1String("id")).toInteger(-1);
}

QJsonObject sign(Http &http, const QJsonValue &keyId, const QJsonObject &data)
{
    const HttpReply reply =
        http.post("/cfapi/torvane/sign",
                  QJsonObject{{QStringLiteral("key_id"), keyId}, {QStringLiteral("data"), data}});
    // The status is not looked at: a reply with no object under "signed" yields the empty one.
    return reply.object().value(QLatin1String("signed")).toObject();
}

QJsonObject apiKeyData(const QJsonObject &key)
{
    return QJsonObject{{QStringLiteral("apiKey"), key.value(QLatin1String("api_key"))}};
}
