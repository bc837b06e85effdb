// Checks of grid parameters. The client shows a refusal as it is under the create form, so every
// refusal names the form's field and speaks in the form's units (percents for the ratios).
#include "sandbox/bots/grid/grid_config.h"

#include "sandbox/common/refusals.h"

#include <cmath>

namespace sandbox {

namespace {

// Below this a grid level lies within a price tick or two of the next one on most markets.
constexpr double kMinRatio = 0.0001;
constexpr double kMaxRatio = 0.5;
constexpr double kMaxFeeRatio = 0.01;
// The form sends percents divided by 100, which leaves binary noise in the ratios (0.07 / 100 is
// 0.0007000000000000001), and a client that computes a price leaves it there too. The config is
// kept, run and reported at the decimals a user can mean: ratios to eight (a percent to six),
// prices and amounts to ten (the finest tick of any market).
constexpr int kRatioDecimals = 8;
constexpr int kPriceDecimals = 10;

std::optional<double> number(const Json &config, const char *name)
{
    const auto it = config.find(name);
    if (it == config.end() || !it->is_number())
        return std::nullopt;
    const double value = it->get<double>();
    return std::isfinite(value) ? std::optional(value) : std::nullopt;
}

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

std::variant<ParsedGridConfig, std::string> parseGridConfig(Exchange exchange, const Json &config,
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
    const auto info = market.find(exchange, *id);
    if (!info)
        return "暂不支持交易对 " + *id;

    GridConfig out;
    out.market = *id;
    if (okx) {
        const std::string implied = shape->swap ? "SWAP" : "SPOT";
        const auto it = config.find("instType");
        if (it == config.end() || it->is_null()) {
            out.instType = implied;
        } else {
            const auto given = stringMember(config, "instType");
            if (!given || (upper(*given) != "SWAP" && upper(*given) != "SPOT"))
                return std::string("类型只能是 SWAP 或 SPOT");
            out.instType = upper(*given);
            if (out.instType != implied)
                return "类型 " + out.instType + " 与交易对 " + *id + " 不符";
        }
    }

    struct Field
    {
        const char *name;
        const char *label; // the form's word for it
        double *target;
        int decimals = kPriceDecimals;
    };
    for (const Field field :
         {Field{"basePrice", "基准价", &out.basePrice},
          Field{"stepRatio", "网格步长", &out.stepRatio, kRatioDecimals},
          Field{"profitRatio", "止盈比例", &out.profitRatio, kRatioDecimals},
          Field{"stepAmount", "单格数量", &out.stepAmount},
          Field{"maxPrice", "最高价", &out.maxPrice}, Field{"minPrice", "最低价", &out.minPrice},
          Field{"feeRatio", "手续费", &out.feeRatio, kRatioDecimals}}) {
        const auto value = number(config, field.name);
        if (!value)
            return std::string(field.label) + "必须是数字";
        *field.target = roundTo(*value, field.decimals);
    }
    const auto orderNum = number(config, "orderNum");
    if (!orderNum || *orderNum != std::trunc(*orderNum) || *orderNum < 1 ||
        *orderNum > kMaxOrderNum)
        return "单边挂单数须为 1 到 " + std::to_string(kMaxOrderNum) + " 之间的整数";
    out.orderNum = static_cast<int>(*orderNum);

    for (const Field field :
         {Field{"basePrice", "基准价", &out.basePrice}, Field{"maxPrice", "最高价", &out.maxPrice},
          Field{"minPrice", "最低价", &out.minPrice},
          Field{"stepAmount", "单格数量", &out.stepAmount}}) {
        if (!(*field.target > 0))
            return std::string(field.label) + "必须大于 0";
    }
    if (!(out.minPrice < out.maxPrice))
        return std::string("最低价必须低于最高价");
    if (out.basePrice < out.minPrice || out.basePrice > out.maxPrice)
        return std::string("基准价须在最低价与最高价之间");
    const std::string ratioRange =
        "须在 " + percentText(kMinRatio) + " 到 " + percentText(kMaxRatio) + " 之间";
    if (!ratioInRange(out.stepRatio))
        return "网格步长" + ratioRange;
    if (!ratioInRange(out.profitRatio))
        return "止盈比例" + ratioRange;
    if (!(out.feeRatio >= 0 && out.feeRatio < kMaxFeeRatio))
        return "手续费须低于 " + percentText(kMaxFeeRatio) + "，且不能为负";

    return ParsedGridConfig{std::move(out), *info};
}

} // namespace sandbox
