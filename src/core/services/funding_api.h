// Funding rates of both bot services: plain unsigned GETs.
#pragma once

#include "core/models/funding_rate.h"
#include "core/services/api_client.h"

#include <QList>
#include <QString>

#include <optional>

// One load of the current rates: the rows of both services, and why the load failed when neither
// service answered with a list of rates.
struct FundingRatesReply
{
    QList<FundingRate> rows;
    std::optional<QString> error;
};

class FundingApi final
{
public:
    explicit FundingApi(ApiClient &client = ApiClient::shared())
        : m_client(client)
    {}

    // The current rates, OKX rows first, then Binance. Both services are asked at once; a service
    // that fails simply contributes no rows. Only when both fail does the load fail: the server is
    // then most likely unreachable, and an empty list would read as "no contracts at all".
    QCoro::Task<FundingRatesReply> getRates() const;

    // The past fundings of one contract: `exchange` is "OKX" or anything else for Binance.
    QCoro::Task<QList<FundingHistoryRecord>> getHistory(QString exchange, QString instId) const;

    // The path of a history request, the id percent-encoded as a query value.
    [[nodiscard]] static QString historyPath(const QString &exchange, const QString &instId);

private:
    ApiClient &m_client;
};
