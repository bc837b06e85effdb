// Funding-rate rows of both bot services: the current rate of a contract and its past fundings.
#pragma once

#include <QJsonObject>
#include <QString>

#include <optional>

struct FundingRate
{
    QString exchange; // "OKX" or "BN", given by the caller
    QString instId;   // "BTC-USDT-SWAP" or "BTCUSDT"
    QString symbol;   // the coin: instId without "-USDT-SWAP" or "USDT"
    double rate = 0;  // a fraction per funding period
    QString ratePct;  // rate x 100 with four decimals
    std::optional<qint64> nextFundingTime;
    std::optional<qint64> fundingIntervalHours;

    [[nodiscard]] static FundingRate fromJson(const QJsonObject &json, const QString &exchange);
};

struct FundingHistoryRecord
{
    qint64 fundingTime = 0; // ms since the epoch
    double rate = 0;
    QString ratePct;

    [[nodiscard]] static FundingHistoryRecord fromJson(const QJsonObject &json);
};
