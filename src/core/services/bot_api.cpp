#include "core/services/bot_api.h"

#include "core/services/cf_api.h"
#include "core/utils/json_text.h"

namespace {

QCoro::Task<QJsonObject> signAndPost(ApiClient &client, QString url, QString keyId, JsonBody data)
{
    const QJsonObject signing = co_await CfApi(client).sign(std::move(keyId), std::move(data));
    // Any "error" key, even a null one, means the signing did not go through.
    if (signing.contains(QLatin1StringView("error")))
        co_return signing;
    const auto envelope = asMap(signing.value(QLatin1StringView("signed")));
    if (!envelope)
        co_return QJsonObject{{QStringLiteral("error"), QStringLiteral("Sign failed")}};
    co_return co_await client.request(QStringLiteral("POST"), std::move(url),
                                      JsonBody::fromObject(*envelope));
}

} // namespace

BotApi::BotApi(QString prefix, ApiClient &client)
    : m_prefix(std::move(prefix))
    , m_client(client)
{}

QCoro::Task<QJsonObject> BotApi::signedRequest(QString path, QString keyId, JsonBody data) const
{
    return signAndPost(m_client, m_prefix + path, std::move(keyId), std::move(data));
}

JsonBody BotApi::keyBody(const QString &strategyKey)
{
    return JsonBody().insert(QStringLiteral("key"), strategyKey);
}

JsonBody BotApi::keyConfigBody(const QString &strategyKey, const JsonBody &config)
{
    return JsonBody()
        .insert(QStringLiteral("key"), strategyKey)
        .insert(QStringLiteral("config"), config);
}

namespace {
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
    return signedRequest(QStringLiteral("/v1/grid/history"), std::move(keyId), std::move(body));
}

QCoro::Task<QJsonObject> BotApi::listDCA(QString keyId, QString exchangeApiKey) const
{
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
