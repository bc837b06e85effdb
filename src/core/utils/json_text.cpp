/*
 * Turns decoded JSON values into text and tests them for presence or type. A decoded double cannot
 * tell 35 from 35.0, so memberTextAsSent consults the raw text to choose the real form, and
 * otherwise falls back on jsonText.
 */
#include "core/utils/json_text.h"

#include "core/utils/json_member.h"
#include "core/utils/number_text.h"

#include <cmath>

QString jsonText(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::String:
        return value.toString();
    case QJsonValue::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Double: {
        const double d = value.toDouble();
        // Integers (as the server writes them) read back as their digits, without a fraction.
        // toInteger keeps all 64 bits of a large id that the double would round.
        if (std::isfinite(d) && d == std::trunc(d) && std::fabs(d) < 9.2233720368547758e18)
            return QString::number(value.toInteger());
        // Fractions land here, and so do whole numbers from 2^63 up, which a qint64 cannot hold:
        // 1e19 gives 10000000000000000000.0.
        return shortestDecimal(d);
    }
    default:
        return {};
    }
}

QString memberTextAsSent(const QJsonObject &object, std::optional<QByteArrayView> objectText,
                         QLatin1StringView key)
{
    const QJsonValue value = object.value(key);
    // Checking for a number first matters, because true, false and strings can also contain an
    // "e".
    if (value.isDouble() && objectText) {
        const auto raw = rawMemberText(*objectText, QString(key));
        if (raw && (raw->contains('.') || raw->contains('e') || raw->contains('E')))
            return shortestDecimal(value.toDouble());
    }
    return jsonText(value);
}

std::optional<QJsonObject> asMap(const QJsonValue &value)
{
    if (value.isObject())
        return value.toObject();
    return std::nullopt;
}

bool hasValue(const QJsonObject &object, QLatin1StringView key)
{
    // A missing key counts like null; 0, false and "" count as values.
    const auto it = object.constFind(key);
    return it != object.constEnd() && !it->isNull() && !it->isUndefined();
}
