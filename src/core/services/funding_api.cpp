#include "core/services/funding_api.h"

#include "core/models/reply_limits.h"
#include "core/utils/api_feedback.h"

#include <QJsonArray>
#include <QUrl>

namespace {

// A request that fails outside ApiClient's own failure objects counts as an empty reply.
QCoro::Task<QJsonObject> getOrEmpty(ApiClient &client, QString path)
{
    try {
        co_return co_await client.request(QStringLiteral("GET"), std::move(path));
    } catch (const std::exception &) {
        co_return QJsonObject();
    }
}

// False when the reply holds no list of rates.
bool appendRates(QList<FundingRate> &out, const QJsonObject &reply, const QString &label)
{
    const QJsonValue data = reply.value(QLatin1StringView("data"));
    if (!data.isArray())
        return false;
    for (const QJsonValue &item :
         reply_limits::firstItems(data.toArray(), reply_limits::kMaxFundingRows)) {
        if (item.isObject())
            out << FundingRate::fromJson(item.toObject(), label);
    }
    return true;
}

} // namespace

QCoro::Task<FundingRatesReply> FundingApi::getRates() const
{
    ApiClient &client = m_client;
    // Tasks start eagerly: both requests are under way before the first await.
    auto okx = getOrEmpty(client, QStringLiteral("/okxbot/v1/funding/rates"));
    auto bn = getOrEmpty(client, QStringLiteral("/bnbot/v1/funding/rates"));
    const QJsonObject okxReply = co_await okx;
    const QJsonObject bnReply = co_await bn;

    FundingRatesReply out;
    const bool okxListed = appendRates(out.rows, okxReply, QStringLiteral("OKX"));
    const bool bnListed = appendRates(out.rows, bnReply, QStringLiteral("BN"));
    if (!okxListed && !bnListed) {
        // The first failure that speaks for itself; a reply without an error of its own (an
        // empty one, or one of the wrong shape) leaves the general text.
        const bool okxSays = okxReply.contains(QLatin1StringView("error"));
        out.error = apiErrorMessage(okxSays ? okxReply : bnReply);
    }
    co_return out;
}

QString FundingApi::historyPath(const QString &exchange, const QString &instId)
{
    const QString value = QString::fromLatin1(QUrl::toPercentEncoding(instId));
    if (exchange == QLatin1String("OKX"))
        return QStringLiteral("/okxbot/v1/funding/history?instId=") + value;
    return QStringLiteral("/bnbot/v1/funding/history?symbol=") + value;
}

QCoro::Task<QList<FundingHistoryRecord>> FundingApi::getHistory(QString exchange,
                                                                QString instId) const
{
    const QJsonObject reply =
        co_await m_client.request(QStringLiteral("GET"), historyPath(exchange, instId));
    QList<FundingHistoryRecord> out;
    const QJsonValue data = reply.value(QLatin1StringView("data"));
    if (data.isArray()) {
        for (const QJsonValue &item :
             reply_limits::firstItems(data.toArray(), reply_limits::kMaxFundingRows)) {
            if (item.isObject())
                out << FundingHistoryRecord::fromJson(item.toObject());
        }
    }
    co_return out;
}
