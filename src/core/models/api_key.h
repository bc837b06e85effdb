// One exchange key as the account service lists it. Records live in memory only.
#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>

struct ApiKey
{
    QString id;
    QString name;
    QString exchange; // exactly "binance" or "okx"
    QString apiKey;
    QString apiKeyMasked; // the masked key, or the full key when the server gives no masked form
    QString secretKey;    // as the server returns it (normally masked or empty)

    [[nodiscard]] static ApiKey fromJson(const QJsonObject &json);
    // The JSON-object items of a key list, in order; other items are skipped.
    [[nodiscard]] static QList<ApiKey> listFromJson(const QJsonArray &items);

    [[nodiscard]] bool isOkx() const { return exchange == QLatin1String("okx"); }

    friend bool operator==(const ApiKey &, const ApiKey &) = default;
};
