// A made-up perpetual-futures market whose funding rates move over time. Everything follows
// from a seed and the clock, so two runs show the same instruments and the same history.
#pragma once

#include "sandbox/common/exchange.h"
#include "sandbox/http/http_util.h"
#include "sandbox/http/router.h"

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace sandbox {

class FundingMarket final
{
public:
    static constexpr int kHistoryLength = 100;

    static constexpr std::size_t kDefaultMadeUpCoins = 420;

    // `madeUpCoins` invented contracts besides the real coins: OKX lists the first five sevenths
    // of them, Binance all but the first five twenty-firsts, so the two lists overlap partly.
    explicit FundingMarket(std::uint64_t seed, std::size_t madeUpCoins = kDefaultMadeUpCoins);

    // The current rates in each service's own shape: OKX wraps its rows in {"code","data"} and
    // writes times as text, Binance answers with a bare list and integer times.
    [[nodiscard]] Json rates(Exchange exchange, std::int64_t nowMs) const;
    // The last settled fundings of one instrument, newest first on OKX and oldest first on
    // Binance, as the two exchanges do; nothing for an unknown instrument.
    [[nodiscard]] std::optional<Json> history(Exchange exchange, const std::string &id,
                                              std::int64_t nowMs) const;

    // GET /okxbot/v1/funding/{rates,history} and /bnbot/v1/funding/{rates,history}.
    void addRoutes(Router &router) const;

private:
    struct Instrument
    {
        std::string id; // "BTC-USDT-SWAP" or "BTCUSDT"
        int intervalHours = 8;
        std::uint64_t seed = 0;
        double bias = 0;           // long-run level, in millionths
        double swing = 0;          // size of the slow waves, in millionths
        double noise = 0;          // size of the period-to-period jitter, in millionths
        double waveLength[2] = {}; // in funding periods
        double phase[2] = {};
    };
    struct Side
    {
        std::vector<Instrument> instruments;
        std::unordered_map<std::string, std::size_t> byId;
    };

    [[nodiscard]] const Side &side(Exchange exchange) const;
    // The rate settled at funding number `period` of the instrument, in millionths.
    [[nodiscard]] static std::int64_t settledRate(const Instrument &instrument,
                                                  std::int64_t period);
    [[nodiscard]] static std::string rateText(Exchange exchange, std::int64_t micros);

    Side m_okx;
    Side m_binance;
};

} // namespace sandbox
