// The texts of the funding screens: rates with their sign, funding intervals and times.
#pragma once

#include <QString>

#include <optional>

// "+0.0100%", "+0.0000%", "-0.0300%": a plus for 0 and above, the minus comes with `pct`.
[[nodiscard]] QString fundingRateText(double rate, const QString &pct);
// The same for a rate that has no percentage text yet (averages, extremes).
[[nodiscard]] QString fundingRateText(double rate);

// Hours between fundings as "4h"; "8h", the usual period, when unknown or not above 0.
[[nodiscard]] QString fmtInterval(std::optional<qint64> hours);

// The next funding as local "08:00"; "--" when unknown or 0.
[[nodiscard]] QString fmtNextTime(std::optional<qint64> epochMs);

// A past funding as local "03/14 08:00"; "--" for 0.
[[nodiscard]] QString fmtFundingTime(qint64 epochMs);
