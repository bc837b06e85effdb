/*
 * Maps account operations onto HTTP requests under "/cfapi/". Each method chooses a verb and a
 * path, packs its arguments, if it has any to send, into a JsonBody or the path, and returns the
 * client's task directly instead of awaiting it. Nothing is kept between calls except the
 * reference to the ApiClient, which therefore has to outlive this object. The two signing calls
 * share one body builder and differ only in the form of reply they ask for.
 */
#include "core/services/cf_api.h"

#include <QUrl>

QCoro::Task<QJsonObject> CfApi::me()
{
    return m_client.request(QStringLiteral("GET"), QStringLiteral("/cfapi/me"));
}

QCoro::Task<QJsonObject> CfApi::login(QString username, QString password, QString captchaToken,
                                      QString captchaCode)
{
    JsonBody body;
    body.insert(QStringLiteral("username"), username)
        .insert(QStringLiteral("password"), password)
        .insert(QStringLiteral("captcha_token"), captchaToken)
        .insert(QStringLiteral("captcha_code"), captchaCode);
    return m_client.request(QStringLiteral("POST"), QStringLiteral("/cfapi/login"),
                            std::move(body));
}

QCoro::Task<QJsonObject> CfApi::logout()
{
    return m_client.request(QStringLiteral("POST"), QStringLiteral("/cfapi/logout"));
}

QCoro::Task<QJsonObject> CfApi::getCaptcha()
{
    return m_client.request(QStringLiteral("GET"), QStringLiteral("/cfapi/captcha"));
}

QCoro::Task<QJsonValue> CfApi::listKeys()
{
    return m_client.getPlain(QStringLiteral("/cfapi/torvane/keys"));
}

QCoro::Task<QJsonObject> CfApi::addKey(QString apiKey, QString exchange, QString name,
                                       QString passphrase, QString secretKey)
{
    // All five parameters are QStrings and their order differs from the order of the members
    // below, so swapped arguments still compile; match them by name when changing either list.
    JsonBody body;
    body.insert(QStringLiteral("name"), name)
        .insert(QStringLiteral("exchange"), exchange)
        .insert(QStringLiteral("api_key"), apiKey)
        .insert(QStringLiteral("secret_key"), secretKey)
        .insert(QStringLiteral("passphrase"), passphrase);
    return m_client.request(QStringLiteral("POST"), QStringLiteral("/cfapi/torvane/keys"),
                            std::move(body));
}

QCoro::Task<QJsonObject> CfApi::deleteKey(QString id)
{
    // The id is the server's own, but it is still encoded so that it can only ever name one key.
    const QString segment = QString::fromLatin1(QUrl::toPercentEncoding(id));
    return m_client.request(QStringLiteral("DELETE"),
                            QStringLiteral("/cfapi/torvane/keys/") + segment);
}

namespace {
// The payload is nested under "data" instead of being merged with the key id, so a payload member
// that is itself called "key_id" cannot replace the one that selects the key.
JsonBody signBody(const QString &keyId, const JsonBody &data)
{
    return JsonBody().insert(QStringLiteral("key_id"), keyId).insert(QStringLiteral("data"), data);
}
} // namespace

QCoro::Task<QJsonObject> CfApi::sign(QString keyId, JsonBody data)
{
    return m_client.request(QStringLiteral("POST"), QStringLiteral("/cfapi/torvane/sign"),
                            signBody(keyId, data));
}

QCoro::Task<ApiClient::Reply> CfApi::signWithText(QString keyId, JsonBody data)
{
    return m_client.requestWithBody(QStringLiteral("POST"), QStringLiteral("/cfapi/torvane/sign"),
                                    signBody(keyId, data));
}
