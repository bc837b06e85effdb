// Number <-> text conversions shared by the records, the JSON writer and the formatting helpers.
#pragma once

#include <QString>

#include <optional>

// The shortest decimal text that reads back as the same double. Whole numbers keep ".0"
// (65000.0), very small or very large values use exponent form (1e-7, 1e+21).
[[nodiscard]] QString shortestDecimal(double value);

// The shortest decimal text that reads back as the same double, never in exponent form: no
// ".0" on whole numbers (0.0000001, 65000, 1000000000000000000000). Empty for NaN and
// infinities.
[[nodiscard]] QString plainDecimal(double value);

// Fixed-point text with exactly `decimals` digits after the point (none when 0), rounded on
// the exact decimal value of the double; an exact tie rounds away from zero. A negative value
// keeps its minus sign even when it rounds to zero.
[[nodiscard]] QString fixedDecimal(double value, int decimals);

// A real: optional sign, digits with an optional point and exponent, surrounding white space.
// A text beyond the range of a double does not parse; one below it reads as 0.
[[nodiscard]] std::optional<double> parseReal(const QString &text);

// A whole number: optional sign and decimal digits, surrounding white space.
[[nodiscard]] std::optional<qint64> parseInteger(const QString &text);
