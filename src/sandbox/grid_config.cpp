// Checks of grid parameters. Every refusal names the offending key so the client can show the
// server's text as it is.
#include "grid_config.h"

#include <cmath>

namespace sandbox {

namespace {

// Below this a grid level lies within a price tick or two of the next one on most markets.
constexpr double kMinRatio = 0.0001;
// Exclusive limit: a ratio of exactly 0.5 is refused.
constexpr double kMaxRatio = 0.5;
constexpr double kMaxFeeRatio = 0.01;

// Returns nothing for a missing key, a value that is not a JSON number (the string "5" included)
// and a number that is not finite, so the caller has one case to refuse.
std::optional<double> number(const Json &config, const char *name)
{
    const auto it = config.find(name);
    if (it == config.end() || !it->is_number())
        return std::nullopt;
    const double value = it->get<double>();
    return std::isfinite(value) ? std::optional(value) : std::nullopt;
}

// Changes ASCII letters only, independent of the locale.
std::string upper(std::string text)
{
    for (char &c : text) {
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    }
    return text;
}

bool ratioInRange(double value)
{
    return value >= kMinRatio && value < kMaxRatio;
}

} // namespace

// Writes the same key names that parseGridConfig reads, so the two must change together. instType
// is written for OKX only.
Json GridConfig::toJson(Exchange exchange) const
{
    Json out = Json::object();
    if (exchange == Exchange::Binance) {
        out["symbol"] = market;
    } else {
        out["instId"] = market;
        out["instType"] = instType;
    }
    out["basePrice"] = basePrice;
    out["stepRatio"] = stepRatio;
    out["profitRatio"] = profitRatio;
    out["stepAmount"] = stepAmount;
    out["maxPrice"] = maxPrice;
    out["minPrice"] = minPrice;
    out["orderNum"] = orderNum;
    out["feeRatio"] = feeRatio;
    return out;
}

// Checks run in order and the first failure is returned as text: the market first, then the
// presence of each number, then their ranges. The variant holds a full config with its market data
// or that text, never a partly filled config.
std::variant<ParsedGridConfig, std::string> parseGridConfig(Exchange exchange, const Json &config,
                                                            const SimMarket &market)
{
    if (!config.is_object())
        return std::string("config must be an object");

    const bool okx = exchange == Exchange::Okx;
    const char *marketKey = okx ? "instId" : "symbol";
    const auto id = stringMember(config, marketKey);
    if (!id || id->empty())
        return std::string(marketKey) + " is required";
    const auto shape = parseMarketId(exchange, *id);
    if (!shape) {
        return okx ? "instId must be an OKX instrument such as BTC-USDT-SWAP or BTC-USDT"
                   : "symbol must be a Binance symbol such as BTCUSDT";
    }
    // A well-formed id may still name a market that the simulation does not have.
    const auto info = market.find(exchange, *id);
    if (!info)
        return std::string("unknown ") + marketKey + " " + *id;

    GridConfig out;
    out.market = *id;
    if (okx) {
        const std::string implied = shape->swap ? "SWAP" : "SPOT";
        const auto it = config.find("instType");
        // A missing or null instType is taken from the instrument id; one that is given must agree
        // with it.
        if (it == config.end() || it->is_null()) {
            out.instType = implied;
        } else {
            const auto given = stringMember(config, "instType");
            if (!given || (upper(*given) != "SWAP" && upper(*given) != "SPOT"))
                return std::string("instType must be SWAP or SPOT");
            // Stored in upper case, so "swap" is accepted as "SWAP" and then compared with the
            // implied type.
            out.instType = upper(*given);
            if (out.instType != implied)
                return "instType " + out.instType + " does not match instId " + *id;
        }
    }

    struct Field
    {
        const char *name;
        double *target;
    };
    // Each number is written straight into its field of out, so the range checks below can work on
    // the fields and name the key.
    for (const Field field :
         {Field{"basePrice", &out.basePrice}, Field{"stepRatio", &out.stepRatio},
          Field{"profitRatio", &out.profitRatio}, Field{"stepAmount", &out.stepAmount},
          Field{"maxPrice", &out.maxPrice}, Field{"minPrice", &out.minPrice},
          Field{"feeRatio", &out.feeRatio}}) {
        const auto value = number(config, field.name);
        if (!value)
            return std::string(field.name) + " must be a number";
        *field.target = *value;
    }
    const auto orderNum = number(config, "orderNum");
    // Checked while still a double, so the cast below is exact and in range: 10.0 passes as 10,
    // while 2.5 differs from its truncated 2 and is refused.
    if (!orderNum || *orderNum != std::trunc(*orderNum) || *orderNum < 1 ||
        *orderNum > kMaxOrderNum)
        return "orderNum must be a whole number from 1 to " + std::to_string(kMaxOrderNum);
    out.orderNum = static_cast<int>(*orderNum);

    // The three ratios are left out because they have ranges of their own below, and a fee of 0 is
    // allowed.
    for (const Field field :
         {Field{"basePrice", &out.basePrice}, Field{"maxPrice", &out.maxPrice},
          Field{"minPrice", &out.minPrice}, Field{"stepAmount", &out.stepAmount}}) {
        if (!(*field.target > 0))
            return std::string(field.name) + " must be above 0";
    }
    // Equal prices are refused, as they leave no range for a grid.
    if (!(out.minPrice < out.maxPrice))
        return std::string("minPrice must be below maxPrice");
    // Both ends count as inside: with 90 and 110 as limits, a base price of 110 passes.
    if (out.basePrice < out.minPrice || out.basePrice > out.maxPrice)
        return std::string("basePrice must lie between minPrice and maxPrice");
    if (!ratioInRange(out.stepRatio))
        return std::string("stepRatio must be at least 0.0001 and below 0.5");
    if (!ratioInRange(out.profitRatio))
        return std::string("profitRatio must be at least 0.0001 and below 0.5");
    if (!(out.feeRatio >= 0 && out.feeRatio < kMaxFeeRatio))
        return std::string("feeRatio must be at least 0 and below 0.01");

    // The market data found above travels with the config, so the caller need not look it up
    // again.
    return ParsedGridConfig{std::move(out), *info};
}

} // namespace sandbox
