// The Binance bot service under "/bnbot": grid and DCA strategies, and the Whale OI endpoints
// that only this service has.
#pragma once

#include "core/services/bot_api.h"

class BnApi final : public BotApi
{
public:
    using ReplyTask = QCoro::Task<ApiClient::Reply>;

    explicit BnApi(ApiClient &client = ApiClient::shared())
        : BotApi(QStringLiteral("/bnbot"), client)
    {}

    // The operations Whale OI shares with the other strategy kinds.
    Task listWhaleOI(QString keyId, QString apiKey) const { return list(whale, keyId, apiKey); }
    Task createWhaleOI(QString keyId, JsonBody body) const { return create(whale, keyId, body); }
    Task getWhaleOIDetail(QString keyId, QString key) const { return detail(whale, keyId, key); }
    Task startWhaleOI(QString keyId, QString key) const { return start(whale, keyId, key); }

    // Whale OI's own: trading by strategy key ({"id": key}), and the service-wide reads and
    // settings. A "WithBody" read gives the reply with its body as it arrived, which tells a price
    // of 35.0 from 35.
    Task openWhaleOILong(QString keyId, QString key) const
    {
        return trade(u"open_long", keyId, key);
    }
    Task openWhaleOIShort(QString keyId, QString key) const
    {
        return trade(u"open_short", keyId, key);
    }
    Task closeWhaleOIPosition(QString keyId, QString strategyKey, qint64 orderId) const;
    Task getWhaleOITickers(QString keyId) const { return read(u"tickers", keyId); }
    ReplyTask getWhaleOITickersWithBody(QString keyId) const
    {
        return readWithBody(u"tickers", keyId);
    }
    Task getWhaleOISettings(QString keyId) const { return read(u"get_settings", keyId); }
    ReplyTask getWhaleOISettingsWithBody(QString keyId) const
    {
        return readWithBody(u"get_settings", keyId);
    }
    Task setWhaleOISettings(QString keyId, JsonBody settings) const;
    Task getWhaleOIStats(QString keyId) const { return read(u"stats", keyId); }
    ReplyTask getWhaleOIStatsWithBody(QString keyId) const { return readWithBody(u"stats", keyId); }
    Task getWhaleOIHistory(QString keyId) const { return read(u"history", keyId); }
    ReplyTask getWhaleOIHistoryWithBody(QString keyId) const
    {
        return readWithBody(u"history", keyId);
    }

private:
    static constexpr StrategyType whale = StrategyType::whaleoi;

    // "/v1/whaleoi/" + `name` with an empty body, as a decoded object or with its body.
    Task read(QStringView name, QString keyId) const;
    ReplyTask readWithBody(QStringView name, QString keyId) const;
    // "/v1/whaleoi/" + `name` with {"id": strategy key}.
    Task trade(QStringView name, QString keyId, const QString &strategyKey) const;
};
