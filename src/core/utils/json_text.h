// Reading JSON values the way every reply is read: as text, and as an object when it is one.
#pragma once

#include <QByteArrayView>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <optional>

// The text form of a value: a string as it is, a number as its digits, true and false as words;
// null, undefined, arrays and objects give "".
[[nodiscard]] QString jsonText(const QJsonValue &value);

// The text form of the member `key` of an object, told by the text the object arrived in,
// `objectText`: a number written there with a fraction or an exponent stays a real and keeps a
// fraction (35.0, 10.0), which the decoded value alone reads as a whole number (35). Without that
// text, or for any other value, jsonText.
[[nodiscard]] QString memberTextAsSent(const QJsonObject &object,
                                       std::optional<QByteArrayView> objectText,
                                       QLatin1StringView key);

// The value as a JSON object, or absent for anything else.
[[nodiscard]] std::optional<QJsonObject> asMap(const QJsonValue &value);

// True when the object holds the key with a value that is not null.
[[nodiscard]] bool hasValue(const QJsonObject &object, QLatin1StringView key);
