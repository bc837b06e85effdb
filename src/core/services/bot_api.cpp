// The envelope procedure of the bot services and the endpoints the strategy kinds share.
#include "core/services/bot_api.h"

#include "core/services/cf_api.h"
#include "core/utils/json_member.h"
#include "core/utils/json_text.h"

#include <QJsonDocument>

#include <array>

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

namespace {

// The operations the strategy kinds share, as their paths name them.
enum class Operation { list, detail, create, update, start, stop, remove, history };

// The path segments of the strategy kinds, in the order of StrategyType, and of the operations,
// in the order of Operation.
constexpr std::array<QStringView, 3> kKindPaths = {u"grid", u"dca", u"whaleoi"};
constexpr std::array<QStringView, 8> kOperationPaths = {u"list",  u"detail", u"create", u"update",
                                                        u"start", u"stop",   u"delete", u"history"};

// "/v1/grid/list", "/v1/dca/stop", ...
QString endpointPath(StrategyType kind, Operation operation)
{
    return QStringLiteral("/v1/%1/%2")
        .arg(kKindPaths.at(static_cast<std::size_t>(kind)),
             kOperationPaths.at(static_cast<std::size_t>(operation)));
}

JsonBody keyBody(const QString &strategyKey)
{
    return JsonBody().insert(QStringLiteral("key"), strategyKey);
}

} // namespace

BotApi::Task BotApi::list(StrategyType kind, QString keyId, QString exchangeApiKey) const
{
    return signedRequest(endpointPath(kind, Operation::list), std::move(keyId),
                         JsonBody().insert(QStringLiteral("apiKey"), exchangeApiKey));
}

BotApi::Task BotApi::detail(StrategyType kind, QString keyId, QString strategyKey) const
{
    return signedRequest(endpointPath(kind, Operation::detail), std::move(keyId),
                         keyBody(strategyKey));
}

BotApi::Task BotApi::create(StrategyType kind, QString keyId, JsonBody body) const
{
    return signedRequest(endpointPath(kind, Operation::create), std::move(keyId), std::move(body));
}

BotApi::Task BotApi::update(StrategyType kind, QString keyId, QString strategyKey,
                            JsonBody config) const
{
    return signedRequest(endpointPath(kind, Operation::update), std::move(keyId),
                         keyBody(strategyKey).insert(QStringLiteral("config"), config));
}

BotApi::Task BotApi::start(StrategyType kind, QString keyId, QString strategyKey) const
{
    return signedRequest(endpointPath(kind, Operation::start), std::move(keyId),
                         keyBody(strategyKey));
}

BotApi::Task BotApi::stop(StrategyType kind, QString keyId, QString strategyKey) const
{
    return signedRequest(endpointPath(kind, Operation::stop), std::move(keyId),
                         keyBody(strategyKey));
}

BotApi::Task BotApi::remove(StrategyType kind, QString keyId, QString strategyKey) const
{
    return signedRequest(endpointPath(kind, Operation::remove), std::move(keyId),
                         keyBody(strategyKey));
}

BotApi::Task BotApi::history(StrategyType kind, QString keyId, JsonBody body) const
{
    return signedRequest(endpointPath(kind, Operation::history), std::move(keyId), std::move(body));
}
