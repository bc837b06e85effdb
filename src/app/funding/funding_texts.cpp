/*
 * Turns funding rates, intervals and times into short display texts, with a fixed text where a
 * value is unknown or zero.
 */
#include "app/funding/funding_texts.h"

#include "core/utils/number_text.h"

#include <QDateTime>

QString fundingRateText(double rate, const QString &pct)
{
    return (rate >= 0 ? QStringLiteral("+") : QString()) + pct + QLatin1Char('%');
}

QString fundingRateText(double rate)
{
    // The rate is a fraction: 0.0001 times 100 is 0.01, shown as "+0.0100%".
    return fundingRateText(rate, fixedDecimal(rate * 100, 4));
}

QString fmtInterval(std::optional<qint64> hours)
{
    if (!hours || *hours <= 0)
        return QStringLiteral("8h");
    return QString::number(*hours) + QLatin1Char('h');
}

QString fmtNextTime(std::optional<qint64> epochMs)
{
    if (!epochMs || *epochMs == 0)
        return QStringLiteral("--");
    return QDateTime::fromMSecsSinceEpoch(*epochMs).toLocalTime().toString(QStringLiteral("HH:mm"));
}

QString fmtFundingTime(qint64 epochMs)
{
    if (epochMs == 0)
        return QStringLiteral("--");
    return QDateTime::fromMSecsSinceEpoch(epochMs).toLocalTime().toString(
        QStringLiteral("MM/dd HH:mm"));
}
