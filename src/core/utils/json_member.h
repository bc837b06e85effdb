// Finding one member of a JSON object in the text it arrived in, so that a value can be passed on
// byte for byte instead of being decoded and written again (which reorders members and rewrites
// numbers such as 65000.0).
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QStringView>

#include <optional>

// The exact text of the value of the member `key` of the object that `json` holds, without the
// white space around it; the last such member when the key repeats, as QJsonDocument reads it.
// Absent when `json` is not the text of one object or has no such member. The scan follows strings,
// escapes and nesting but does not check every rule of JSON: a caller that needs a valid value
// parses the result.
[[nodiscard]] std::optional<QByteArray> rawMemberText(QByteArrayView json, QStringView key);

// The exact texts of the items of the list that `json` holds, in order, each without the white
// space around it. Absent when `json` is not the text of one list. The scan is as loose as
// rawMemberText's.
[[nodiscard]] std::optional<QList<QByteArray>> rawItemTexts(QByteArrayView json);
