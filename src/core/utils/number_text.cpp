#include "utils/number_text.h"

#include <QRegularExpression>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <string>

namespace {

QString nonFiniteText(double value)
{
    if (std::isnan(value))
        return QStringLiteral("NaN");
    return value < 0 ? QStringLiteral("-Infinity") : QStringLiteral("Infinity");
}

// Rounds the digit string of a non-negative fixed-point number (as "123.4567") up by one unit in
// its last place.
void incrementMagnitude(std::string &digits)
{
    for (auto i = digits.size(); i-- > 0;) {
        char &c = digits[i];
        if (c == '.')
            continue;
        if (c == '9') {
            c = '0';
            continue;
        }
        ++c;
        return;
    }
    digits.insert(digits.begin(), '1');
}

} // namespace

QString shortestDecimal(double value)
{
    if (!std::isfinite(value))
        return nonFiniteText(value);

    std::array<char, 64> buf{};
    const auto res = std::to_chars(buf.data(), buf.data() + buf.size(), std::fabs(value),
                                   std::chars_format::scientific);
    const std::string sci(buf.data(), res.ptr);
    const auto ePos = sci.find('e');
    std::string digits = sci.substr(0, ePos);
    digits.erase(std::remove(digits.begin(), digits.end(), '.'), digits.end());
    const int exponent = std::stoi(sci.substr(ePos + 1));
    const int k = static_cast<int>(digits.size());
    const int n = exponent + 1; // position of the decimal point relative to the digits

    std::string out = std::signbit(value) ? "-" : "";
    if (k <= n && n <= 21) {
        out += digits + std::string(static_cast<size_t>(n - k), '0') + ".0";
    } else if (0 < n && n <= 21) {
        out +=
            digits.substr(0, static_cast<size_t>(n)) + "." + digits.substr(static_cast<size_t>(n));
    } else if (-6 < n && n <= 0) {
        out += "0." + std::string(static_cast<size_t>(-n), '0') + digits;
    } else {
        out += digits.substr(0, 1);
        if (k > 1)
            out += "." + digits.substr(1);
        out += (n - 1 >= 0 ? "e+" : "e-") + std::to_string(std::abs(n - 1));
    }
    return QString::fromLatin1(out.data(), static_cast<qsizetype>(out.size()));
}

QString fixedDecimal(double value, int decimals)
{
    if (!std::isfinite(value))
        return nonFiniteText(value);
    decimals = std::clamp(decimals, 0, 20);
    const double magnitude = std::fabs(value);

    // The exact decimal expansion of a double has at most 1074 fractional digits; rounding it by
    // hand gives ties away from zero where to_chars would round them to even.
    std::string exact(1600, '\0');
    const auto res = std::to_chars(exact.data(), exact.data() + exact.size(), magnitude,
                                   std::chars_format::fixed, 1100);
    exact.resize(static_cast<size_t>(res.ptr - exact.data()));
    const auto point = exact.find('.');
    std::string out =
        exact.substr(0, point + (decimals > 0 ? 1 + static_cast<size_t>(decimals) : 0));
    if (exact[point + 1 + static_cast<size_t>(decimals)] >= '5')
        incrementMagnitude(out);

    if (std::signbit(value) && value != 0.0)
        out.insert(out.begin(), '-');
    return QString::fromLatin1(out.data(), static_cast<qsizetype>(out.size()));
}

std::optional<double> parseReal(const QString &text)
{
    static const QRegularExpression pattern(
        QStringLiteral(R"(^\s*[+-]?(\d+\.?\d*|\.\d+)([eE][+-]?\d+)?\s*$)"));
    if (!pattern.match(text).hasMatch())
        return std::nullopt;
    // Qt reports out-of-range exponents as a failure but still gives the saturated value (an
    // infinity or zero), which is what such a text means; the C library's strtod would depend
    // on the process locale's decimal point.
    return text.trimmed().toDouble();
}

std::optional<qint64> parseInteger(const QString &text)
{
    static const QRegularExpression pattern(QStringLiteral(R"(^\s*[+-]?\d+\s*$)"));
    if (!pattern.match(text).hasMatch())
        return std::nullopt;
    QString trimmed = text.trimmed();
    if (trimmed.startsWith(u'+'))
        trimmed.remove(0, 1);
    bool ok = false;
    const qint64 v = trimmed.toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    return v;
}
