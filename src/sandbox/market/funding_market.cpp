// Deterministic instruments and funding rates for both bot services.
#include "sandbox/market/funding_market.h"

#include "sandbox/common/clock.h"
#include "sandbox/common/refusals.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <set>
#include <string_view>

namespace sandbox {

namespace {

// Coins that trade as perpetuals on real exchanges, so the lists look familiar.
constexpr std::string_view kRealCoins[] = {
    "BTC",    "ETH",   "SOL",   "XRP",    "DOGE",  "ADA",  "AVAX", "LINK",  "DOT",  "TRX",
    "LTC",    "BCH",   "UNI",   "ATOM",   "XLM",   "ETC",  "FIL",  "APT",   "ARB",  "OP",
    "NEAR",   "INJ",   "SUI",   "SEI",    "TIA",   "AAVE", "MKR",  "CRV",   "LDO",  "SNX",
    "COMP",   "SUSHI", "YFI",   "1INCH",  "DYDX",  "GMX",  "RUNE", "KAVA",  "ALGO", "EGLD",
    "FTM",    "SAND",  "MANA",  "AXS",    "GALA",  "APE",  "IMX",  "ENS",   "CHZ",  "FLOW",
    "THETA",  "ICP",   "HBAR",  "VET",    "QNT",   "GRT",  "STX",  "MINA",  "ZIL",  "ONE",
    "KSM",    "NEO",   "ZEC",   "DASH",   "EOS",   "IOTA", "XTZ",  "BAT",   "ZRX",  "ENJ",
    "ANKR",   "SKL",   "STORJ", "CELO",   "ROSE",  "AR",   "BLUR", "PEPE",  "SHIB", "WIF",
    "BONK",   "FLOKI", "ORDI",  "JUP",    "PYTH",  "WLD",  "TON",  "NOT",   "ENA",  "ETHFI",
    "STRK",   "MANTA", "ALT",   "PENDLE", "JTO",   "RNDR", "FET",  "TAO",   "CFX",  "MASK",
    "SSV",    "LPT",   "RPL",   "GMT",    "MAGIC", "ID",   "ARKM", "CYBER", "BOME", "MEME",
    "PEOPLE", "LUNC",  "USTC",  "JASMY",  "CKB",   "KAS",  "ONDO", "W",     "ZK",   "ZRO",
    "BLAST"};

// Meme coins with tiny unit prices trade per thousand on the Binance service.
constexpr std::string_view kPerThousand[] = {"PEPE", "SHIB", "BONK", "FLOKI", "LUNC"};
// A base listed here gets an 8-hour interval and fixed bias, swing and noise. Its wave lengths,
// phases and jitter still come from the seed.
constexpr std::string_view kMajors[] = {"BTC", "ETH", "SOL", "XRP", "DOGE", "BNB"};

constexpr std::int64_t kHourMs = 3'600'000;
constexpr std::int64_t kRateLimit = 3000; // ±0.3 % per funding, in millionths

std::uint64_t mix(std::uint64_t x)
{
    // splitmix64 finaliser: a cheap, well-spread hash of 64-bit values.
    x += 0x9e3779b97f4a7c15ULL;
    x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ULL;
    x = (x ^ (x >> 27)) * 0x94d049bb133111ebULL;
    return x ^ (x >> 31);
}

std::uint64_t hashText(std::string_view text)
{
    std::uint64_t h = 0xcbf29ce484222325ULL; // FNV-1a
    for (const char c : text) {
        h ^= static_cast<unsigned char>(c);
        h *= 0x100000001b3ULL;
    }
    return h;
}

// Uniform in [0, 1).
double unit(std::uint64_t h)
{
    // Keeps the top 53 bits, as many as a double holds exactly, and scales them by 2^-53. The
    // largest result is 1 - 2^-53, so 1.0 itself never comes out.
    return static_cast<double>(h >> 11) * 0x1.0p-53;
}

// Pronounceable made-up tickers such as "ZORAX" or "KEVO".
std::vector<std::string> madeUpCoins(std::uint64_t seed, std::size_t count)
{
    static constexpr std::string_view consonants = "BCDFGKLMNPRSTVXZ";
    static constexpr std::string_view vowels = "AEIOUY";
    const std::set<std::string_view> real(std::begin(kRealCoins), std::end(kRealCoins));
    std::set<std::string> seen;
    std::vector<std::string> out;
    std::uint64_t state = seed;
    while (out.size() < count) {
        state = mix(state);
        const int syllables = 2 + static_cast<int>(state % 2);
        std::string name;
        // One hash supplies the whole name, read like digits: the remainder by the table size
        // picks a letter and the division removes that digit. With 16 consonants and 6 vowels,
        // bits = 100 gives 100 % 16 = 4, a "G", then 100 / 16 = 6 and 6 % 6 = 0, an "A".
        std::uint64_t bits = mix(state ^ 0x5eed);
        for (int i = 0; i < syllables; ++i) {
            name += consonants[bits % consonants.size()];
            bits /= consonants.size();
            name += vowels[bits % vowels.size()];
            bits /= vowels.size();
        }
        if (bits % 3 == 0)
            name += consonants[(bits / 3) % consonants.size()];
        // A real coin or a repeat is dropped and the next state tried, so the result holds exactly
        // `count` distinct names in the order drawn. A count beyond the number of names these
        // syllables can form would keep the loop running forever.
        if (real.contains(name) || !seen.insert(name).second)
            continue;
        out.push_back(std::move(name));
    }
    return out;
}

// `decimals` must be at least 6, since the padding length below is converted to an unsigned size.
// For micros = -150 and 8 decimals, the fraction "150" is filled to "000150", then gets two more
// zeros, and the text is "-0.00015000".
std::string formatMicros(std::int64_t micros, int decimals)
{
    // Whole millionths, so the text is exact: no "-0.000000" and no binary rounding noise.
    const bool negative = micros < 0;
    const std::int64_t magnitude = negative ? -micros : micros;
    std::string fraction = std::to_string(magnitude % 1'000'000);
    fraction.insert(0, 6 - fraction.size(), '0');
    fraction.append(static_cast<std::size_t>(decimals - 6), '0');
    return (negative ? "-" : "") + std::to_string(magnitude / 1'000'000) + "." + fraction;
}

} // namespace

// Builds both lists once; the methods below only read them. An instrument's parameters depend on
// the market seed and its own id, not on its place in the list, so adding or removing a real coin
// leaves the rates of the others as they were. The same coin has a different id on each service,
// and with it a separate rate curve.
FundingMarket::FundingMarket(std::uint64_t seed, std::size_t madeUpCount)
{
    const std::vector<std::string> invented = madeUpCoins(seed, madeUpCount);

    auto addInstrument = [seed](Side &side, std::string base, Exchange exchange) {
        const bool major =
            std::find(std::begin(kMajors), std::end(kMajors), base) != std::end(kMajors);
        std::string id;
        if (exchange == Exchange::Okx) {
            id = base + "-USDT-SWAP";
        } else {
            const bool perThousand = std::find(std::begin(kPerThousand), std::end(kPerThousand),
                                               base) != std::end(kPerThousand);
            id = (perThousand ? "1000" : "") + base + "USDT";
        }
        Instrument in;
        in.seed = mix(seed ^ hashText(id));
        const std::uint64_t h = in.seed;
        const auto pick = h % 20;
        // For coins outside kMajors, pick runs from 0 to 19: 0 means hourly funding, 1 to 5 every
        // 4 hours, and the other 14 values every 8 hours.
        in.intervalHours = major ? 8 : pick == 0 ? 1 : pick <= 5 ? 4 : 8;
        // Most contracts pay longs' funding to shorts (positive), a few run persistently negative.
        const double lean = unit(mix(h + 1));
        // A lean below 0.15 puts the bias between -150 and 0, any other between 20 and 200
        // millionths. Each parameter hashes h with its own offset; sharing an offset would tie two
        // of them together. The h + 2 appears twice only because just one of the two branches
        // runs.
        in.bias = major ? 100 : lean < 0.15 ? -150 * unit(mix(h + 2)) : 20 + 180 * unit(mix(h + 2));
        // The root shrinks swing and noise for shorter intervals: the factor is 1 at 8 hours,
        // about 0.71 at 4 and about 0.35 at 1.
        in.swing = (major ? 60 : 80 + 400 * unit(mix(h + 3))) * std::sqrt(in.intervalHours / 8.0);
        in.noise = (major ? 15 : 20 + 120 * unit(mix(h + 4))) * std::sqrt(in.intervalHours / 8.0);
        in.waveLength[0] = 12 + 60 * unit(mix(h + 5));
        in.waveLength[1] = 3 + 9 * unit(mix(h + 6));
        in.phase[0] = 2 * std::numbers::pi * unit(mix(h + 7));
        in.phase[1] = 2 * std::numbers::pi * unit(mix(h + 8));
        in.id = std::move(id);
        // The size before push_back is the index the instrument is about to get, and its id must
        // be read before the move empties it. Indexes stay valid when the vector grows, where
        // pointers into it would not.
        side.byId.emplace(in.id, side.instruments.size());
        side.instruments.push_back(std::move(in));
    };

    for (const std::string_view coin : kRealCoins) {
        const std::string base(coin);
        addInstrument(m_binance, base, Exchange::Binance);
        // Not every coin is listed on both exchanges.
        if (mix(seed ^ hashText(base)) % 8 != 0)
            addInstrument(m_okx, base, Exchange::Okx);
    }
    // The invented coins overlap partly: some trade on both services, some on one only.
    const std::size_t okxEnd = invented.size() * 5 / 7;
    // With the default 420 names, okxEnd is 300 and binanceStart is 100: names 0 to 99 go to OKX
    // only, 100 to 299 to both, and 300 to 419 to Binance only.
    const std::size_t binanceStart = invented.size() * 5 / 21;
    for (std::size_t i = 0; i < invented.size(); ++i) {
        if (i < okxEnd)
            addInstrument(m_okx, invented[i], Exchange::Okx);
        if (i >= binanceStart)
            addInstrument(m_binance, invented[i], Exchange::Binance);
    }
}

const FundingMarket::Side &FundingMarket::side(Exchange exchange) const
{
    return exchange == Exchange::Okx ? m_okx : m_binance;
}

// Computes the rate afresh from the instrument and the period number, with nothing stored, so
// rates and history agree on any period they share. The weights 0.7 and 0.3 add up to 1, which
// keeps the waves within plus or minus swing; the jitter stays within plus or minus noise. The
// clamp bounds the sum.
std::int64_t FundingMarket::settledRate(const Instrument &in, std::int64_t period)
{
    const double t = static_cast<double>(period);
    const double waves =
        in.swing * (0.7 * std::sin(2 * std::numbers::pi * t / in.waveLength[0] + in.phase[0]) +
                    0.3 * std::sin(2 * std::numbers::pi * t / in.waveLength[1] + in.phase[1]));
    const double jitter =
        in.noise * (2 * unit(mix(in.seed ^ static_cast<std::uint64_t>(period))) - 1);
    const auto micros = static_cast<std::int64_t>(std::llround(in.bias + waves + jitter));
    return std::clamp(micros, -kRateLimit, kRateLimit);
}

std::string FundingMarket::rateText(Exchange exchange, std::int64_t micros)
{
    return formatMicros(micros, exchange == Exchange::Okx ? 6 : 8);
}

Json FundingMarket::rates(Exchange exchange, std::int64_t nowMs) const
{
    Json rows = Json::array();
    for (const Instrument &in : side(exchange).instruments) {
        const std::int64_t intervalMs = in.intervalHours * kHourMs;
        const std::int64_t next = nowMs / intervalMs + 1; // number of the coming funding
        // The predicted rate drifts from the last settled value towards the coming one.
        const double elapsed =
            static_cast<double>(nowMs - (next - 1) * intervalMs) / static_cast<double>(intervalMs);
        // A straight-line blend: halfway between settled rates of 100 and 200 it gives 150. At the
        // moment of a funding, elapsed is 0 and the prediction equals the rate that history lists
        // as its latest.
        const auto predicted = static_cast<std::int64_t>(
            std::llround((1 - elapsed) * static_cast<double>(settledRate(in, next - 1)) +
                         elapsed * static_cast<double>(settledRate(in, next))));
        const std::int64_t nextTime = next * intervalMs;
        if (exchange == Exchange::Okx) {
            rows.push_back(Json{{"instId", in.id},
                                {"fundingRate", rateText(exchange, predicted)},
                                {"nextFundingTime", std::to_string(nextTime)},
                                {"fundingIntervalHours", in.intervalHours}});
        } else {
            rows.push_back(Json{{"symbol", in.id},
                                {"fundingRate", rateText(exchange, predicted)},
                                {"nextFundingTime", nextTime},
                                {"fundingIntervalHours", in.intervalHours}});
        }
    }
    if (exchange == Exchange::Okx)
        return Json{{"code", "0"}, {"data", std::move(rows)}};
    return rows;
}

std::optional<Json> FundingMarket::history(Exchange exchange, const std::string &id,
                                           std::int64_t nowMs) const
{
    const Side &s = side(exchange);
    const auto found = s.byId.find(id);
    if (found == s.byId.end())
        return std::nullopt;
    const Instrument &in = s.instruments[found->second];
    const std::int64_t intervalMs = in.intervalHours * kHourMs;
    const std::int64_t last = nowMs / intervalMs; // the latest funding that has happened
    const char *idKey = exchange == Exchange::Okx ? "instId" : "symbol";
    Json rows = Json::array();
    for (int i = 0; i < kHistoryLength; ++i) {
        // Both branches cover the same 100 periods in opposite order. With last = 500, OKX runs
        // from 500 down to 401 and Binance from 401 up to 500.
        const std::int64_t period =
            exchange == Exchange::Okx ? last - i : last - kHistoryLength + 1 + i;
        rows.push_back(Json{{idKey, in.id},
                            {"fundingTime", period * intervalMs},
                            {"fundingRate", rateText(exchange, settledRate(in, period))}});
    }
    return Json{{"code", "0"}, {"data", std::move(rows)}};
}

void FundingMarket::addRoutes(Router &router) const
{
    for (const Exchange exchange : {Exchange::Okx, Exchange::Binance}) {
        const std::string prefix(servicePrefix(exchange));
        // The handlers keep a plain pointer to this market, so it must outlive the router and stay
        // where it is. The exchange is captured by value because the loop variable is gone by the
        // time a request arrives.
        router.add("GET", prefix + "/v1/funding/rates", [this, exchange](const auto &, auto) {
            return ok(rates(exchange, unixNowMs()));
        });
        const std::string param = exchange == Exchange::Okx ? "instId" : "symbol";
        router.add("GET", prefix + "/v1/funding/history",
                   [this, exchange, param](const HttpRequest &req, auto) {
                       if (!req.has_param(param.c_str()))
                           return error(400, refusal::kMarketMissing);
                       auto rows =
                           history(exchange, req.get_param_value(param.c_str()), unixNowMs());
                       if (!rows)
                           return error(404, refusal::kUnknownInstrument);
                       return ok(std::move(*rows));
                   });
    }
}

} // namespace sandbox
