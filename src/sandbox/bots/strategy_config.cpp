// Checks of the market of a strategy config. The client shows a refusal as it is under the
// create form, so every refusal speaks the form's words.
#include "sandbox/bots/strategy_config.h"

#include "sandbox/common/refusals.h"

#include <cmath>

namespace sandbox {

namespace {

// Changes ASCII letters alone, whatever the locale: 's' is 115, and 115 - 97 + 65 gives 83, 'S'.
// Other bytes pass through unchanged.
std::string upper(std::string text)
{
    for (char &c : text) {
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    }
    return text;
}

} // namespace

// The first check that fails decides the message: object, id, shape of the id, known market, then
// type. On Binance instType stays empty and one that was sent is ignored.
std::variant<ConfigMarket, std::string> parseConfigMarket(Exchange exchange, const Json &config,
                                                          const SimMarket &market)
{
    if (!config.is_object())
        return std::string(refusal::kConfigMissing);

    const bool okx = exchange == Exchange::Okx;
    const auto id = stringMember(config, okx ? "instId" : "symbol");
    if (!id || id->empty())
        return std::string("请填写交易对");
    const auto shape = parseMarketId(exchange, *id);
    if (!shape) {
        return okx ? "交易对格式不正确，请填写 BTC-USDT-SWAP 或 BTC-USDT 这样的 OKX 交易对"
                   : "交易对格式不正确，请填写 BTCUSDT 这样的币安交易对";
    }
    // Comes after the shape check, so a well-formed id that is not traded gets a different refusal
    // from a malformed one.
    const auto info = market.find(exchange, *id);
    if (!info)
        return "暂不支持交易对 " + *id;

    ConfigMarket out{*id, {}, *info};
    if (okx) {
        const std::string implied = shape->swap ? "SWAP" : "SPOT";
        const auto it = config.find("instType");
        // An explicit null counts as missing.
        if (it == config.end() || it->is_null()) {
            out.instType = implied;
        } else {
            const auto given = stringMember(config, "instType");
            // Case does not matter: "swap" is accepted and kept as "SWAP", then refused below if
            // the id has the spot shape.
            if (!given || (upper(*given) != "SWAP" && upper(*given) != "SPOT"))
                return std::string("类型只能是 SWAP 或 SPOT");
            out.instType = upper(*given);
            if (out.instType != implied)
                return "类型 " + out.instType + " 与交易对 " + *id + " 不符";
        }
    }
    return out;
}

void writeConfigMarket(Json &out, Exchange exchange, const std::string &id,
                       const std::string &instType)
{
    if (exchange == Exchange::Binance) {
        out["symbol"] = id;
    } else {
        out["instId"] = id;
        out["instType"] = instType;
    }
}

// A number sent as text, such as "1.5", counts as missing, as does a value that is not finite.
// Integers are accepted and converted; range checks are left to the caller.
std::optional<double> configNumber(const Json &config, const char *name)
{
    const auto it = config.find(name);
    if (it == config.end() || !it->is_number())
        return std::nullopt;
    const double value = it->get<double>();
    return std::isfinite(value) ? std::optional(value) : std::nullopt;
}

} // namespace sandbox
