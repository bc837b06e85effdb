// The Whale OI endpoints of the Binance bot service.
#include "core/services/bn_api.h"

namespace {

QString whaleOIPath(QStringView name)
{
    // The "/bnbot" prefix is added later by the signed request, so "tickers" becomes
    // "/v1/whaleoi/tickers" here and "/bnbot/v1/whaleoi/tickers" when posted.
    return QStringLiteral("/v1/whaleoi/").append(name);
}

// Whale OI's own endpoints take the strategy key as "id"; the operations shared in BotApi send it
// as "key".
JsonBody idBody(const QString &strategyKey)
{
    return JsonBody().insert(QStringLiteral("id"), strategyKey);
}

} // namespace

BotApi::Task BnApi::read(QStringView name, QString keyId) const
{
    return signedRequest(whaleOIPath(name), std::move(keyId), JsonBody());
}

BnApi::ReplyTask BnApi::readWithBody(QStringView name, QString keyId) const
{
    // If signing fails, the reply carries an "error" object and an empty body.
    return signedRequestWithBody(whaleOIPath(name), std::move(keyId), JsonBody());
}

BotApi::Task BnApi::trade(QStringView name, QString keyId, const QString &strategyKey) const
{
    // Path and body are built before the coroutine starts, so `name` and `strategyKey` need only
    // outlive this call.
    return signedRequest(whaleOIPath(name), std::move(keyId), idBody(strategyKey));
}

BotApi::Task BnApi::closeWhaleOIPosition(QString keyId, QString strategyKey, qint64 orderId) const
{
    return signedRequest(whaleOIPath(u"close_position"), std::move(keyId),
                         idBody(strategyKey).insert(QStringLiteral("orderId"), orderId));
}

BotApi::Task BnApi::setWhaleOISettings(QString keyId, JsonBody settings) const
{
    return signedRequest(whaleOIPath(u"settings"), std::move(keyId), std::move(settings));
}
