#include "core/services/bn_api.h"

namespace {
JsonBody idBody(const QString &strategyKey)
{
    return JsonBody().insert(QStringLiteral("id"), strategyKey);
}
} // namespace

QCoro::Task<QJsonObject> BnApi::listWhaleOI(QString keyId, QString exchangeApiKey) const
{
    return signedRequest(QStringLiteral("/v1/whaleoi/list"), std::move(keyId),
                         JsonBody().insert(QStringLiteral("apiKey"), exchangeApiKey));
}

QCoro::Task<QJsonObject> BnApi::getWhaleOITickers(QString keyId) const
{
    return signedRequest(QStringLiteral("/v1/whaleoi/tickers"), std::move(keyId), JsonBody());
}

QCoro::Task<ApiClient::Reply> BnApi::getWhaleOITickersWithBody(QString keyId) const
{
    return signedRequestWithBody(QStringLiteral("/v1/whaleoi/tickers"), std::move(keyId),
                                 JsonBody());
}

QCoro::Task<QJsonObject> BnApi::createWhaleOI(QString keyId, JsonBody body) const
{
    return signedRequest(QStringLiteral("/v1/whaleoi/create"), std::move(keyId), std::move(body));
}

QCoro::Task<QJsonObject> BnApi::getWhaleOIDetail(QString keyId, QString strategyKey) const
{
    return signedRequest(QStringLiteral("/v1/whaleoi/detail"), std::move(keyId),
                         keyBody(strategyKey));
}

QCoro::Task<QJsonObject> BnApi::startWhaleOI(QString keyId, QString strategyKey) const
{
    return signedRequest(QStringLiteral("/v1/whaleoi/start"), std::move(keyId),
                         keyBody(strategyKey));
}

QCoro::Task<QJsonObject> BnApi::openWhaleOILong(QString keyId, QString strategyKey) const
{
    return signedRequest(QStringLiteral("/v1/whaleoi/open_long"), std::move(keyId),
                         idBody(strategyKey));
}

QCoro::Task<QJsonObject> BnApi::openWhaleOIShort(QString keyId, QString strategyKey) const
{
    return signedRequest(QStringLiteral("/v1/whaleoi/open_short"), std::move(keyId),
                         idBody(strategyKey));
}

QCoro::Task<QJsonObject> BnApi::closeWhaleOIPosition(QString keyId, QString strategyKey,
                                                     qint64 orderId) const
{
    return signedRequest(QStringLiteral("/v1/whaleoi/close_position"), std::move(keyId),
                         idBody(strategyKey).insert(QStringLiteral("orderId"), orderId));
}

QCoro::Task<QJsonObject> BnApi::getWhaleOISettings(QString keyId) const
{
    return signedRequest(QStringLiteral("/v1/whaleoi/get_settings"), std::move(keyId), JsonBody());
}

QCoro::Task<ApiClient::Reply> BnApi::getWhaleOISettingsWithBody(QString keyId) const
{
    return signedRequestWithBody(QStringLiteral("/v1/whaleoi/get_settings"), std::move(keyId),
                                 JsonBody());
}

QCoro::Task<QJsonObject> BnApi::setWhaleOISettings(QString keyId, JsonBody settings) const
{
    return signedRequest(QStringLiteral("/v1/whaleoi/settings"), std::move(keyId),
                         std::move(settings));
}

QCoro::Task<QJsonObject> BnApi::getWhaleOIStats(QString keyId) const
{
    return signedRequest(QStringLiteral("/v1/whaleoi/stats"), std::move(keyId), JsonBody());
}

QCoro::Task<QJsonObject> BnApi::getWhaleOIHistory(QString keyId) const
{
    return signedRequest(QStringLiteral("/v1/whaleoi/history"), std::move(keyId), JsonBody());
}

QCoro::Task<ApiClient::Reply> BnApi::getWhaleOIStatsWithBody(QString keyId) const
{
    return signedRequestWithBody(QStringLiteral("/v1/whaleoi/stats"), std::move(keyId), JsonBody());
}

QCoro::Task<ApiClient::Reply> BnApi::getWhaleOIHistoryWithBody(QString keyId) const
{
    return signedRequestWithBody(QStringLiteral("/v1/whaleoi/history"), std::move(keyId),
                                 JsonBody());
}
