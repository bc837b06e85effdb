// Shared pieces of the funding screen tests: canned rate and history replies in each service's
// own shape, and reading colours and bars off a painted widget.
#pragma once

#include "support/test_server.h"
#include "support/window.h"

#include <QImage>
#include <QJsonArray>
#include <QJsonObject>
#include <QVBoxLayout>

#include <ctime>
#include <optional>

inline const QString kOkxRates = QStringLiteral("/okxbot/v1/funding/rates");
inline const QString kBnRates = QStringLiteral("/bnbot/v1/funding/rates");
inline const QString kOkxHistory = QStringLiteral("/okxbot/v1/funding/history");
inline const QString kBnHistory = QStringLiteral("/bnbot/v1/funding/history");

struct RateSpec
{
    QString id;
    QJsonValue rate; // text or number, or undefined for a missing key
    std::optional<qint64> next = std::nullopt;
    std::optional<qint64> interval = std::nullopt;
};
Q_DECLARE_METATYPE(RateSpec)
Q_DECLARE_METATYPE(CannedReply)

inline QJsonObject rateItem(const QString &idKey, const RateSpec &spec)
{
    QJsonObject item{{idKey, spec.id}};
    if (!spec.rate.isUndefined())
        item.insert(QStringLiteral("fundingRate"), spec.rate);
    if (spec.next)
        item.insert(QStringLiteral("nextFundingTime"), QString::number(*spec.next));
    if (spec.interval)
        item.insert(QStringLiteral("fundingIntervalHours"), *spec.interval);
    return item;
}

// OKX wraps its rows in {"code", "data"}; Binance answers with a bare list.
inline CannedReply okxRates(const QList<RateSpec> &rows, int delayMs = 0)
{
    QJsonArray data;
    for (const RateSpec &row : rows)
        data.append(rateItem(QStringLiteral("instId"), row));
    CannedReply reply =
        CannedReply::json(200, QJsonObject{{QStringLiteral("code"), QStringLiteral("0")},
                                           {QStringLiteral("data"), data}});
    reply.delayMs = delayMs;
    return reply;
}

inline CannedReply bnRates(const QList<RateSpec> &rows, int delayMs = 0)
{
    QJsonArray data;
    for (const RateSpec &row : rows)
        data.append(rateItem(QStringLiteral("symbol"), row));
    CannedReply reply = CannedReply::json(200, data);
    reply.delayMs = delayMs;
    return reply;
}

inline CannedReply historyReply(const QList<std::pair<qint64, QString>> &records, int delayMs = 0)
{
    QJsonArray data;
    for (const auto &[time, rate] : records) {
        data.append(QJsonObject{{QStringLiteral("fundingTime"), QString::number(time)},
                                {QStringLiteral("fundingRate"), rate}});
    }
    CannedReply reply =
        CannedReply::json(200, QJsonObject{{QStringLiteral("code"), QStringLiteral("0")},
                                           {QStringLiteral("data"), data}});
    reply.delayMs = delayMs;
    return reply;
}

// Local time eight hours ahead of UTC, without depending on the zone database.
inline void useChinaTime()
{
    qputenv("TZ", "CST-8");
    ::tzset();
}

// Whether any pixel of `area` in `image` has exactly `colour` (glyph cores of bold text do).
inline bool hasColour(const QImage &image, const QRect &area, const QColor &colour)
{
    const QRect box = area.intersected(image.rect());
    for (int y = box.top(); y <= box.bottom(); ++y) {
        for (int x = box.left(); x <= box.right(); ++x) {
            if (image.pixelColor(x, y).rgb() == colour.rgb())
                return true;
        }
    }
    return false;
}
