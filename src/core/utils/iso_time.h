// Date-times in ISO 8601 as servers write them: the extended form ("2024-03-07T09:05:00Z") and
// the basic form without separators ("20240307T090500Z"), which mean the same time.
#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

// The date-time `text` names in either form, with its zone when it gives one and local time
// otherwise; none when it is not an ISO 8601 date-time.
[[nodiscard]] std::optional<QDateTime> readIsoDateTime(const QString &text);
