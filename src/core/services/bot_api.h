// The signed requests of the two bot services. A request is first signed for an exchange key by
// the account service, then the envelope is posted unchanged to the bot service. The grid and DCA
// endpoints are the same on both exchanges; BnApi and OkxApi differ only in their prefix (and the
// Whale OI endpoints, which only the Binance service has).
#pragma once

#include "core/services/api_client.h"

class BotApi
{
public:
    // Grid strategies.
    QCoro::Task<QJsonObject> listStrategies(QString keyId, QString exchangeApiKey) const;
    QCoro::Task<QJsonObject> getDetail(QString keyId, QString strategyKey) const;
    QCoro::Task<QJsonObject> createStrategy(QString keyId, JsonBody body) const;
    QCoro::Task<QJsonObject> updateStrategy(QString keyId, QString strategyKey,
                                            JsonBody config) const;
    QCoro::Task<QJsonObject> startStrategy(QString keyId, QString strategyKey) const;
    QCoro::Task<QJsonObject> stopStrategy(QString keyId, QString strategyKey) const;
    QCoro::Task<QJsonObject> deleteStrategy(QString keyId, QString strategyKey) const;
    QCoro::Task<QJsonObject> getHistory(QString keyId, JsonBody body) const;

    // DCA strategies.
    QCoro::Task<QJsonObject> listDCA(QString keyId, QString exchangeApiKey) const;
    QCoro::Task<QJsonObject> getDCADetail(QString keyId, QString strategyKey) const;
    QCoro::Task<QJsonObject> createDCA(QString keyId, JsonBody body) const;
    QCoro::Task<QJsonObject> updateDCA(QString keyId, QString strategyKey, JsonBody config) const;
    QCoro::Task<QJsonObject> startDCA(QString keyId, QString strategyKey) const;
    QCoro::Task<QJsonObject> stopDCA(QString keyId, QString strategyKey) const;
    QCoro::Task<QJsonObject> deleteDCA(QString keyId, QString strategyKey) const;
    QCoro::Task<QJsonObject> getDCAHistory(QString keyId, JsonBody body) const;

    [[nodiscard]] const QString &prefix() const { return m_prefix; }

protected:
    BotApi(QString prefix, ApiClient &client);
    ~BotApi() = default;
    BotApi(const BotApi &) = default;
    BotApi &operator=(const BotApi &) = delete;

    // Signs `data` for `keyId` and posts the envelope to prefix + path. Never raises for HTTP or
    // network failures. Safe to outlive this object: it keeps nothing of it across awaits.
    QCoro::Task<QJsonObject> signedRequest(QString path, QString keyId, JsonBody data) const;
    // As signedRequest, with the reply's body as it arrived.
    QCoro::Task<ApiClient::Reply> signedRequestWithBody(QString path, QString keyId,
                                                        JsonBody data) const;

    // {"key": strategy key} and {"key": strategy key, "config": config}.
    [[nodiscard]] static JsonBody keyBody(const QString &strategyKey);
    [[nodiscard]] static JsonBody keyConfigBody(const QString &strategyKey, const JsonBody &config);

private:
    QString m_prefix;
    ApiClient &m_client;
};
