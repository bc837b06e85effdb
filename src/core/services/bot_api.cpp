/*
 * Implements the sign-then-post exchange shared by the bot services, and the grid and DCA
 * endpoints built on it. An endpoint method only picks a path and a body; signedRequest or
 * signedRequestWithBody adds the prefix and calls signAndPost, which has the body signed through
 * CfApi, extracts the "signed" envelope as raw text and posts that text with the same client. If
 * signing yields no usable envelope, nothing is posted and the caller gets an object with an
 * "error" key instead of a bot service reply.
 */
#include "core/services/bot_api.h"

#include "core/services/cf_api.h"
#include "core/utils/json_member.h"
#include "core/utils/json_text.h"

#include <QJsonDocument>

namespace {

// The text of the "signed" envelope exactly as the account service wrote it: a bot service may
// check its signature over that very text, so decoding and writing it again (which reorders members
// and rewrites 65000.0 as 65000) would spoil it. Absent unless it reads back as the envelope that
// was judged.
std::optional<QByteArray> envelopeText(const QByteArray &reply, const QJsonObject &envelope)
{
    // The parsed object has already lost the original spelling of numbers and the member order, so
    // the text has to be cut from the raw reply body.
    std::optional<QByteArray> text = rawMemberText(reply, u"signed");
    if (!text)
        return std::nullopt;
    // Parsing the cut-out text again proves that it is the same envelope. If "signed" occurred
    // twice, for instance, the text found and the member the parser kept could differ, and the
    // comparison would reject it.
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(*text, &error);
    // The isObject test is needed because object() on an array document returns an empty object,
    // which would compare equal to an empty envelope.
    if (error.error != QJsonParseError::NoError || !doc.isObject() || doc.object() != envelope)
        return std::nullopt;
    return text;
}

// The bot service's reply with its body; a signing failure comes without a body.
QCoro::Task<ApiClient::Reply> signAndPost(ApiClient &client, QString url, QString keyId,
                                          JsonBody data)
{
    // One result stands for both local failures: no envelope in the reply, or an envelope whose
    // raw text can't be confirmed.
    const QJsonObject signFailed{{QStringLiteral("error"), QStringLiteral("Sign failed")}};
    // Both halves of this reply are used: the object to judge success, the body to recover the
    // envelope's exact text. The temporary CfApi lives until the awaited call finishes, but the
    // client is held by reference and must outlive the whole task.
    const ApiClient::Reply signing =
        co_await CfApi(client).signWithText(std::move(keyId), std::move(data));
    // Any "error" key, even a null one, means the signing did not go through.
    if (signing.object.contains(QLatin1StringView("error")))
        co_return ApiClient::Reply{signing.object, {}};
    // A reply without an "error" key isn't enough; "signed" must also be present as a map,
    // otherwise the request stops here.
    const auto envelope = asMap(signing.object.value(QLatin1StringView("signed")));
    if (!envelope)
        co_return ApiClient::Reply{signFailed, {}};
    std::optional<QByteArray> text = envelopeText(signing.body, *envelope);
    if (!text)
        co_return ApiClient::Reply{signFailed, {}};
    // The text is sent as it stands, without passing through QJsonObject again, which keeps a
    // value such as 65000.0 in the form that was signed.
    co_return co_await client.requestJsonTextWithBody(QStringLiteral("POST"), std::move(url),
                                                      std::move(*text));
}

} // namespace

BotApi::BotApi(QString prefix, ApiClient &client)
    : m_prefix(std::move(prefix))
    , m_client(client)
{}

QCoro::Task<QJsonObject> BotApi::signedRequest(QString path, QString keyId, JsonBody data) const
{
    // The prefix and path are joined before the first suspension, and after it only the local
    // reply is touched, so the task doesn't depend on this object staying alive.
    ApiClient::Reply reply =
        co_await signAndPost(m_client, m_prefix + path, std::move(keyId), std::move(data));
    // A member of a local isn't moved implicitly on return, so the explicit move avoids a copy.
    co_return std::move(reply.object);
}

QCoro::Task<ApiClient::Reply> BotApi::signedRequestWithBody(QString path, QString keyId,
                                                            JsonBody data) const
{
    // Not a coroutine itself: it builds the full path at once and passes on the task of
    // signAndPost.
    return signAndPost(m_client, m_prefix + path, std::move(keyId), std::move(data));
}

JsonBody BotApi::keyBody(const QString &strategyKey)
{
    return JsonBody().insert(QStringLiteral("key"), strategyKey);
}

JsonBody BotApi::keyConfigBody(const QString &strategyKey, const JsonBody &config)
{
    // The config stays nested rather than merged, so strategy "s1" gives
    // {"key":"s1","config":{...}} and config members can't collide with "key".
    return JsonBody()
        .insert(QStringLiteral("key"), strategyKey)
        .insert(QStringLiteral("config"), config);
}

namespace {
// Body of the two list calls; the exchange key is part of the signed data, separate from the keyId
// that chooses the signing key.
JsonBody apiKeyBody(const QString &exchangeApiKey)
{
    return JsonBody().insert(QStringLiteral("apiKey"), exchangeApiKey);
}
} // namespace

QCoro::Task<QJsonObject> BotApi::listStrategies(QString keyId, QString exchangeApiKey) const
{
    return signedRequest(QStringLiteral("/v1/grid/list"), std::move(keyId),
                         apiKeyBody(exchangeApiKey));
}

QCoro::Task<QJsonObject> BotApi::getDetail(QString keyId, QString strategyKey) const
{
    return signedRequest(QStringLiteral("/v1/grid/detail"), std::move(keyId), keyBody(strategyKey));
}

QCoro::Task<QJsonObject> BotApi::createStrategy(QString keyId, JsonBody body) const
{
    // Creation sends the caller's body unwrapped, unlike updateStrategy, which puts the settings
    // under "config" beside the strategy key.
    return signedRequest(QStringLiteral("/v1/grid/create"), std::move(keyId), std::move(body));
}

QCoro::Task<QJsonObject> BotApi::updateStrategy(QString keyId, QString strategyKey,
                                                JsonBody config) const
{
    return signedRequest(QStringLiteral("/v1/grid/update"), std::move(keyId),
                         keyConfigBody(strategyKey, config));
}

QCoro::Task<QJsonObject> BotApi::startStrategy(QString keyId, QString strategyKey) const
{
    return signedRequest(QStringLiteral("/v1/grid/start"), std::move(keyId), keyBody(strategyKey));
}

QCoro::Task<QJsonObject> BotApi::stopStrategy(QString keyId, QString strategyKey) const
{
    return signedRequest(QStringLiteral("/v1/grid/stop"), std::move(keyId), keyBody(strategyKey));
}

QCoro::Task<QJsonObject> BotApi::deleteStrategy(QString keyId, QString strategyKey) const
{
    return signedRequest(QStringLiteral("/v1/grid/delete"), std::move(keyId), keyBody(strategyKey));
}

QCoro::Task<QJsonObject> BotApi::getHistory(QString keyId, JsonBody body) const
{
    // The caller supplies the whole body, including whatever identifies the strategy; nothing is
    // added here.
    return signedRequest(QStringLiteral("/v1/grid/history"), std::move(keyId), std::move(body));
}

QCoro::Task<QJsonObject> BotApi::listDCA(QString keyId, QString exchangeApiKey) const
{
    // The DCA methods mirror the grid ones with the same body shapes and differ only in the
    // "/v1/dca" path, so a change to a shared body helper affects both families.
    return signedRequest(QStringLiteral("/v1/dca/list"), std::move(keyId),
                         apiKeyBody(exchangeApiKey));
}

QCoro::Task<QJsonObject> BotApi::getDCADetail(QString keyId, QString strategyKey) const
{
    return signedRequest(QStringLiteral("/v1/dca/detail"), std::move(keyId), keyBody(strategyKey));
}

QCoro::Task<QJsonObject> BotApi::createDCA(QString keyId, JsonBody body) const
{
    return signedRequest(QStringLiteral("/v1/dca/create"), std::move(keyId), std::move(body));
}

QCoro::Task<QJsonObject> BotApi::updateDCA(QString keyId, QString strategyKey,
                                           JsonBody config) const
{
    return signedRequest(QStringLiteral("/v1/dca/update"), std::move(keyId),
                         keyConfigBody(strategyKey, config));
}

QCoro::Task<QJsonObject> BotApi::startDCA(QString keyId, QString strategyKey) const
{
    return signedRequest(QStringLiteral("/v1/dca/start"), std::move(keyId), keyBody(strategyKey));
}

QCoro::Task<QJsonObject> BotApi::stopDCA(QString keyId, QString strategyKey) const
{
    return signedRequest(QStringLiteral("/v1/dca/stop"), std::move(keyId), keyBody(strategyKey));
}

QCoro::Task<QJsonObject> BotApi::deleteDCA(QString keyId, QString strategyKey) const
{
    return signedRequest(QStringLiteral("/v1/dca/delete"), std::move(keyId), keyBody(strategyKey));
}

QCoro::Task<QJsonObject> BotApi::getDCAHistory(QString keyId, JsonBody body) const
{
    return signedRequest(QStringLiteral("/v1/dca/history"), std::move(keyId), std::move(body));
}
