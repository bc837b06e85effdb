/*
 * Turns numbers and date-times into display text that does not depend on the locale. fmtPrice
 * settles the number of decimals first, using normalizePrecision for a given precision and
 * inferPricePrecision when that yields none, then calls fmt. fmt leaves rounding to fixedDecimal
 * and only puts commas between the digits it gets back.
 */
#include "core/utils/fmt.h"

#include "core/utils/number_text.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int maxDecimals = 10;

QString twoDigits(int value)
{
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}

} // namespace

QString fmt(double value, int decimals)
{
    const QString fixed = fixedDecimal(value, decimals);
    if (!std::isfinite(value))
        return fixed; // "NaN" and "Infinity" are words, not digits to group

    const bool negative = fixed.startsWith(QLatin1Char('-'));
    const qsizetype point = fixed.indexOf(QLatin1Char('.'));
    const qsizetype intStart = negative ? 1 : 0;
    // Without decimals there is no point, and the whole part runs to the end of the text.
    const qsizetype intEnd = point < 0 ? fixed.size() : point;
    const qsizetype intLength = intEnd - intStart;

    QString out;
    out.reserve(fixed.size() + intLength / 3 + 1);
    if (negative)
        out += QLatin1Char('-');
    for (qsizetype i = 0; i < intLength; ++i) {
        // A comma precedes a digit when the digits left are a multiple of three: 1234567 gets one
        // at i = 1 (six left) and i = 4 (three left). The i > 0 test prevents ",123".
        if (i > 0 && (intLength - i) % 3 == 0)
            out += QLatin1Char(',');
        out += fixed.at(intStart + i);
    }
    if (point >= 0)
        out += QStringView(fixed).mid(point);
    return out;
}

QString fmtPrice(double value, std::optional<int> precision)
{
    const std::optional<int> decimals = normalizePrecision(precision);
    // Tests whether a precision exists, not its value, since 0 is a valid precision.
    return fmt(value, decimals ? *decimals : inferPricePrecision(value));
}

int inferPricePrecision(double value)
{
    const double magnitude = std::fabs(value);
    // Zero has no finite logarithm, so it is settled before the formula.
    if (magnitude == 0 || !std::isfinite(magnitude))
        return 2;
    // Deliberately ln(x) / ln 10 and not log10(x): the two can differ by an ulp at powers of ten,
    // which moves the floor and with it the number of decimals shown.
    const double m = std::floor(std::log(magnitude) / 2.302585092994046);
    // 0.05 gives m = -2 and 4 decimals; 65000 gives m = 4, and -2 is raised to 2.
    return static_cast<int>(std::clamp(2 - m, 2.0, static_cast<double>(maxDecimals)));
}

std::optional<int> normalizePrecision(std::optional<int> precision)
{
    if (!precision || *precision < 0)
        return std::nullopt;
    return std::min(*precision, maxDecimals);
}

QString fmtDate(const QDateTime &dateTime)
{
    if (!dateTime.isValid())
        return {};
    const QDate d = dateTime.date();
    const QTime t = dateTime.time();
    return QString::number(d.year()) + QLatin1Char('-') + twoDigits(d.month()) + QLatin1Char('-') +
           twoDigits(d.day()) + QLatin1Char(' ') + twoDigits(t.hour()) + QLatin1Char(':') +
           twoDigits(t.minute()) + QLatin1Char(':') + twoDigits(t.second());
}
