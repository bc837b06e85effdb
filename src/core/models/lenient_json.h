// The lenient readers of the strategy records: numbers may come as numbers or as texts, null
// counts as missing, and an odd value gives the fallback instead of a failure. They read members
// in place (a reference into the object) rather than through QJsonValue copies, because every
// record of every list reply passes through them.
#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QStringList>

#include <initializer_list>
#include <optional>

namespace lenient {

// A member of an object, or absent. It refers into the object, which must outlive it.
using Field = std::optional<QJsonValueConstRef>;

// The member under `key`, null read as missing: the services send null for "not set".
[[nodiscard]] Field member(const QJsonObject &object, QLatin1StringView key);

// The first of the members that is present.
[[nodiscard]] Field firstOf(std::initializer_list<Field> fields);

// The member of `detail`, else of `top`: the detail replies nest what the list replies keep at
// the top level. `detail` may be `top` itself.
[[nodiscard]] Field fromEither(const QJsonObject &detail, const QJsonObject &top,
                               QLatin1StringView key);

// The text form: a string as it is, a number as its digits, true and false as words; "" for
// anything else and for an absent member.
[[nodiscard]] QString text(const Field &field);
// The text form of the first present key, else the fallback.
[[nodiscard]] QString firstText(const QJsonObject &object,
                                std::initializer_list<QLatin1StringView> keys,
                                const QString &fallback);

// A number as it is; a text parsed as a real; anything else the fallback.
[[nodiscard]] double toDouble(const Field &field, double fallback = 0);
// An integer as it is, a real truncated toward zero, a text holding a whole number; absent for
// anything else and for values outside int.
[[nodiscard]] std::optional<int> toNullableInt(const Field &field);
[[nodiscard]] int toInt(const Field &field, int fallback = 0);

// A JSON object as it is; anything else, null included, absent.
[[nodiscard]] std::optional<QJsonObject> toMap(const Field &field);
// The items of a list as texts; anything else an empty list.
[[nodiscard]] QStringList toStringList(const Field &field);

} // namespace lenient
