// The Whale OI settings of one exchange key: how many top gainers the tracker follows, the
// one-click opens, and the LiqFade automatic short. Saved as the settings screen sends them and
// checked so that the simulation stays meaningful.
#pragma once

#include "sandbox/http/http_util.h"

#include <string>
#include <variant>

namespace sandbox {

struct LiqFadeSettings
{
    bool enabled = false;
    double orderAmount = 10;      // USDT per automatic short
    double stopLossPct = 20;      // percent above the entry that stops the short out
    double trailingCallback = 10; // percent the price may climb back from its low once in profit
    double minLiqRatio = 0.001;   // a spike's short liquidations as a share of open interest
    double spikeMultiplier = 10;  // arming: above this many times the mean of the last 10 bars
    double fadeMultiplier = 5;    // firing: below this many times that mean again
    int minConsecNetShort = 4;    // bars in a row with more shorts than longs liquidated
    int maxArmedBars = 30;        // longest wait while armed
    double min24hVolume = 100'000'000; // USDT of 24-hour turnover below which a symbol is skipped
};

struct WhaleOiSettings
{
    int topN = 30;
    double orderAmount = 10; // USDT per one-click open
    double stopLoss = 2.0;   // percent of the trailing stop on one-click opens
    LiqFadeSettings liqFade;

    // The settings object of the settings screen; amounts and ratios always as floating-point
    // numbers (10.0), counts as integers.
    [[nodiscard]] Json toJson() const;
};

// `body` applied over `current`: members left out keep their value, unknown members and values
// out of range are refused with the settings screen's words. `symbolCount` is the most the
// tracker can follow.
[[nodiscard]] std::variant<WhaleOiSettings, std::string>
parseWhaleOiSettings(const WhaleOiSettings &current, const Json &body, int symbolCount);

} // namespace sandbox
