// The signed requests of the two bot services. A request is first signed for an exchange key by
// the account service, then the envelope is posted unchanged to the bot service. The grid and DCA
// endpoints are the same on both exchanges; BnApi and OkxApi differ only in their prefix (and the
// Whale OI endpoints, which only the Binance service has).
#pragma once

#include "core/models/strategy_kind.h"
#include "core/services/api_client.h"

class BotApi
{
public:
    using Task = QCoro::Task<QJsonObject>;

    // The names the screens call them by, grid and DCA side by side.
    Task listStrategies(QString keyId, QString apiKey) const { return list(grid, keyId, apiKey); }
    Task listDCA(QString keyId, QString apiKey) const { return list(dca, keyId, apiKey); }
    Task getDetail(QString keyId, QString key) const { return detail(grid, keyId, key); }
    Task getDCADetail(QString keyId, QString key) const { return detail(dca, keyId, key); }
    Task createStrategy(QString keyId, JsonBody body) const { return create(grid, keyId, body); }
    Task createDCA(QString keyId, JsonBody body) const { return create(dca, keyId, body); }
    Task getHistory(QString keyId, JsonBody body) const { return history(grid, keyId, body); }
    Task getDCAHistory(QString keyId, JsonBody body) const { return history(dca, keyId, body); }
    Task updateStrategy(QString keyId, QString key, JsonBody config) const
    {
        return update(grid, keyId, key, config);
    }
    Task updateDCA(QString keyId, QString key, JsonBody config) const
    {
        return update(dca, keyId, key, config);
    }
    Task startStrategy(QString keyId, QString key) const { return start(grid, keyId, key); }
    Task startDCA(QString keyId, QString key) const { return start(dca, keyId, key); }
    Task stopStrategy(QString keyId, QString key) const { return stop(grid, keyId, key); }
    Task stopDCA(QString keyId, QString key) const { return stop(dca, keyId, key); }
    Task deleteStrategy(QString keyId, QString key) const { return remove(grid, keyId, key); }
    Task deleteDCA(QString keyId, QString key) const { return remove(dca, keyId, key); }

    [[nodiscard]] const QString &prefix() const { return m_prefix; }

protected:
    // The operations every strategy kind offers, at "/v1/<kind>/<operation>" with the body each
    // names: the exchange API key, the strategy key, the strategy key and a config, or as given.
    Task list(StrategyType kind, QString keyId, QString exchangeApiKey) const;
    Task detail(StrategyType kind, QString keyId, QString strategyKey) const;
    Task create(StrategyType kind, QString keyId, JsonBody body) const;
    Task update(StrategyType kind, QString keyId, QString strategyKey, JsonBody config) const;
    Task start(StrategyType kind, QString keyId, QString strategyKey) const;
    Task stop(StrategyType kind, QString keyId, QString strategyKey) const;
    Task remove(StrategyType kind, QString keyId, QString strategyKey) const;
    Task history(StrategyType kind, QString keyId, JsonBody body) const;

    static constexpr StrategyType grid = StrategyType::grid;
    static constexpr StrategyType dca = StrategyType::dca;

    BotApi(QString prefix, ApiClient &client);
    ~BotApi() = default;
    BotApi(const BotApi &) = default;
    BotApi &operator=(const BotApi &) = delete;

    // Signs `data` for `keyId` and posts the envelope to prefix + path. Never raises for HTTP or
    // network failures. Safe to outlive this object: it keeps nothing of it across awaits.
    Task signedRequest(QString path, QString keyId, JsonBody data) const;
    // As signedRequest, with the reply's body as it arrived.
    QCoro::Task<ApiClient::Reply> signedRequestWithBody(QString path, QString keyId,
                                                        JsonBody data) const;

private:
    QString m_prefix;
    ApiClient &m_client;
};
