// Reading JSON values the way every reply is read: as text, and as an object when it is one.
#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <optional>

// The text form of a value: a string as it is, a number as its digits, true and false as words;
// null, undefined, arrays and objects give "".
[[nodiscard]] QString jsonText(const QJsonValue &value);

// The value as a JSON object, or absent for anything else.
[[nodiscard]] std::optional<QJsonObject> asMap(const QJsonValue &value);

// True when the object holds the key with a value that is not null.
[[nodiscard]] bool hasValue(const QJsonObject &object, QLatin1StringView key);
