/*
 * Turns JSON members into typed values, giving a fallback or an empty result where a value does
 * not fit. A caller picks a Field with member, firstOf or fromEither, which treat null as missing,
 * and hands it to one of the converters. The object must stay alive and unchanged until the
 * converter has run, since a Field only refers into it.
 */
#include "core/models/lenient_json.h"

#include "core/utils/json_text.h"
#include "core/utils/number_text.h"

#include <cmath>
#include <limits>

namespace lenient {

namespace {

std::optional<int> fitInt(double whole)
{
    // Written as a negated range test so that NaN fails it too; casting a value outside int would
    // be undefined behaviour.
    if (!(whole >= std::numeric_limits<int>::min() && whole <= std::numeric_limits<int>::max()))
        return std::nullopt;
    return static_cast<int>(whole);
}

} // namespace

Field member(const QJsonObject &object, QLatin1StringView key)
{
    const auto it = object.constFind(key);
    if (it == object.constEnd() || it->isNull())
        return std::nullopt;
    return *it;
}

Field firstOf(std::initializer_list<Field> fields)
{
    for (const Field &field : fields) {
        // Presence decides, not usability: a field that later fails to convert still hides those
        // after it.
        if (field)
            return field;
    }
    return std::nullopt;
}

Field fromEither(const QJsonObject &detail, const QJsonObject &top, QLatin1StringView key)
{
    if (Field field = member(detail, key))
        return field;
    // The same object has just been searched, so a second lookup could find nothing new.
    if (&detail == &top)
        return std::nullopt;
    return member(top, key);
}

QString text(const Field &field)
{
    if (!field)
        return {};
    if (field->isString())
        return field->toString();
    return jsonText(QJsonValue(*field));
}

QString firstText(const QJsonObject &object, std::initializer_list<QLatin1StringView> keys,
                  const QString &fallback)
{
    for (const QLatin1StringView key : keys) {
        // An empty text counts as present: {"symbol": ""} gives "", not the fallback.
        if (const Field field = member(object, key))
            return text(field);
    }
    return fallback;
}

double toDouble(const Field &field, double fallback)
{
    if (!field)
        return fallback;
    switch (field->type()) {
    case QJsonValue::Double:
        return field->toDouble();
    case QJsonValue::String:
        return parseReal(field->toString()).value_or(fallback);
    default:
        // true, false, lists and objects have no number in their text form.
        return fallback;
    }
}

std::optional<int> toNullableInt(const Field &field)
{
    if (!field)
        return std::nullopt;
    switch (field->type()) {
    case QJsonValue::Double: {
        const double d = field->toDouble();
        if (!std::isfinite(d))
            return std::nullopt;
        // 2.9 gives 2 and -2.9 gives -2.
        return fitInt(std::trunc(d));
    }
    case QJsonValue::String: {
        const auto parsed = parseInteger(field->toString());
        if (!parsed)
            return std::nullopt;
        // The conversion to double can round only values far outside int, which fitInt rejects
        // either way.
        return fitInt(static_cast<double>(*parsed));
    }
    default:
        return std::nullopt;
    }
}

int toInt(const Field &field, int fallback)
{
    return toNullableInt(field).value_or(fallback);
}

std::optional<QJsonObject> toMap(const Field &field)
{
    // JSON object keys are always text, so there is nothing to convert.
    if (!field || !field->isObject())
        return std::nullopt;
    return field->toObject();
}

QStringList toStringList(const Field &field)
{
    QStringList out;
    if (!field || !field->isArray())
        return out;
    const QJsonArray items = field->toArray();
    out.reserve(items.size());
    // Each item yields one entry, whatever its kind, so positions match the JSON list.
    for (const QJsonValueConstRef item : items)
        out << (item.isString() ? item.toString() : jsonText(QJsonValue(item)));
    return out;
}

} // namespace lenient
