#include "core/utils/number_text.h"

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

// ASCII white space only: a number surrounded by other spaces is not one the services send.
bool isAsciiSpace(QChar c)
{
    const char16_t u = c.unicode();
    return u == u' ' || (u >= u'\t' && u <= u'\r');
}

QStringView trimAscii(QStringView text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isAsciiSpace(text[begin]))
        ++begin;
    while (end > begin && isAsciiSpace(text[end - 1]))
        --end;
    return text.sliced(begin, end - begin);
}

// Moves past ASCII digits from `at`; returns how many there were.
qsizetype skipDigits(QStringView text, qsizetype &at)
{
    const qsizetype start = at;
    while (at < text.size() && text[at] >= u'0' && text[at] <= u'9')
        ++at;
    return at - start;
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
    // Appended piece by piece: "text" + std::string temporaries trip a false -Wrestrict in
    // GCC 12's optimised builds.
    if (k <= n && n <= 21) {
        out.append(digits).append(static_cast<size_t>(n - k), '0').append(".0");
    } else if (0 < n && n <= 21) {
        out.append(digits, 0, static_cast<size_t>(n))
            .append(".")
            .append(digits, static_cast<size_t>(n));
    } else if (-6 < n && n <= 0) {
        out.append("0.").append(static_cast<size_t>(-n), '0').append(digits);
    } else {
        out.append(digits, 0, 1);
        if (k > 1)
            out.append(".").append(digits, 1);
        out.append(n - 1 >= 0 ? "e+" : "e-").append(std::to_string(std::abs(n - 1)));
    }
    return QString::fromLatin1(out.data(), static_cast<qsizetype>(out.size()));
}

QString plainDecimal(double value)
{
    if (!std::isfinite(value))
        return {};
    if (value == 0)
        return QStringLiteral("0"); // no "-0"
    // Fixed form without a precision is the shortest text that reads back the same; the
    // largest double needs 309 digits before the point.
    std::array<char, 400> buf{};
    const auto res =
        std::to_chars(buf.data(), buf.data() + buf.size(), value, std::chars_format::fixed);
    return QString::fromLatin1(buf.data(), res.ptr - buf.data());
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
    // Checked by hand rather than with a regular expression: every number of every reply comes
    // through here, and this runs several times faster.
    const QStringView number = trimAscii(text);
    qsizetype i = 0;
    if (i < number.size() && (number[i] == u'+' || number[i] == u'-'))
        ++i;
    const qsizetype intDigits = skipDigits(number, i);
    qsizetype fracDigits = 0;
    if (i < number.size() && number[i] == u'.') {
        ++i;
        fracDigits = skipDigits(number, i);
    }
    if (intDigits == 0 && fracDigits == 0)
        return std::nullopt;
    if (i < number.size() && (number[i] == u'e' || number[i] == u'E')) {
        ++i;
        if (i < number.size() && (number[i] == u'+' || number[i] == u'-'))
            ++i;
        if (skipDigits(number, i) == 0)
            return std::nullopt;
    }
    if (i != number.size())
        return std::nullopt;
    // Qt reports out-of-range exponents as a failure but still gives the saturated value; the C
    // library's strtod would depend on the process locale's decimal point. A value too small
    // for a double reads as 0, which is what it means. One too large ("1e999") reads as no
    // number at all: an infinity is no amount, price or ratio, and JSON would carry it as null.
    const double value = number.toDouble();
    if (!std::isfinite(value))
        return std::nullopt;
    return value;
}

std::optional<qint64> parseInteger(const QString &text)
{
    QStringView number = trimAscii(text);
    qsizetype i = 0;
    if (i < number.size() && (number[i] == u'+' || number[i] == u'-'))
        ++i;
    if (skipDigits(number, i) == 0 || i != number.size())
        return std::nullopt;
    if (number.front() == u'+')
        number = number.sliced(1);
    bool ok = false;
    const qint64 v = number.toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    return v;
}
