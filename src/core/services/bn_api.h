// The Binance bot service under "/bnbot": grid and DCA strategies, and the Whale OI endpoints
// that only this service has.
#pragma once

#include "core/services/bot_api.h"

class BnApi final : public BotApi
{
public:
    explicit BnApi(ApiClient &client = ApiClient::shared())
        : BotApi(QStringLiteral("/bnbot"), client)
    {}

    QCoro::Task<QJsonObject> listWhaleOI(QString keyId, QString exchangeApiKey) const;
    QCoro::Task<QJsonObject> getWhaleOITickers(QString keyId) const;
    // The same reply with its body as it arrived, which tells a price of 35.0 from 35.
    QCoro::Task<ApiClient::Reply> getWhaleOITickersWithBody(QString keyId) const;
    QCoro::Task<QJsonObject> createWhaleOI(QString keyId, JsonBody body) const;
    QCoro::Task<QJsonObject> getWhaleOIDetail(QString keyId, QString strategyKey) const;
    QCoro::Task<QJsonObject> startWhaleOI(QString keyId, QString strategyKey) const;
    QCoro::Task<QJsonObject> openWhaleOILong(QString keyId, QString strategyKey) const;
    QCoro::Task<QJsonObject> openWhaleOIShort(QString keyId, QString strategyKey) const;
    QCoro::Task<QJsonObject> closeWhaleOIPosition(QString keyId, QString strategyKey,
                                                  qint64 orderId) const;
    QCoro::Task<QJsonObject> getWhaleOISettings(QString keyId) const;
    // The same reply with its body as it arrived, which tells a saved 10.0 from 10.
    QCoro::Task<ApiClient::Reply> getWhaleOISettingsWithBody(QString keyId) const;
    QCoro::Task<QJsonObject> setWhaleOISettings(QString keyId, JsonBody settings) const;
    QCoro::Task<QJsonObject> getWhaleOIStats(QString keyId) const;
    QCoro::Task<QJsonObject> getWhaleOIHistory(QString keyId) const;
    // The same replies with their bodies as they arrived, which tell 100.0 from 100.
    QCoro::Task<ApiClient::Reply> getWhaleOIStatsWithBody(QString keyId) const;
    QCoro::Task<ApiClient::Reply> getWhaleOIHistoryWithBody(QString keyId) const;
};
