// The texts of amounts, prices and times on the grid and DCA screens.
#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

// Fixed decimals (0 to 10) with "," between thousands: 1234567.891 with 2 gives 1,234,567.89.
// Ties round away from zero; a negative value keeps its sign when it rounds to zero (-0.00).
[[nodiscard]] QString fmt(double value, int decimals);

// A price with the market's precision, or with as many decimals as its size calls for.
[[nodiscard]] QString fmtPrice(double value, std::optional<int> precision);

// 2 decimals from 1 upwards, one more for each power of ten below, at most 10.
[[nodiscard]] int inferPricePrecision(double value);

// A usable precision: absent or negative gives none, above 10 gives 10.
[[nodiscard]] std::optional<int> normalizePrecision(std::optional<int> precision);

// "2024-03-05 07:08:09" in the date-time's own time zone; "" for an invalid date-time.
[[nodiscard]] QString fmtDate(const QDateTime &dateTime);
