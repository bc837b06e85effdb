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

bool ratioInRange(double value)
{
    return value >= kMinRatio && value < kMaxRatio;
}

} // namespace

Json GridConfig::toJson(Exchange exchange) const
{
    Json out = Json::object();
    writeConfigMarket(out, exchange, market, instType);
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
    auto started = startConfig<GridConfig>(exchange, config, market);
    if (!std::holds_alternative<ParsedGridConfig>(started))
        return started;
    GridConfig &out = std::get<ParsedGridConfig>(started).config;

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
        const auto value = configNumber(config, field.name);
        if (!value)
            return std::string(field.label) + "必须是数字";
        *field.target = roundTo(*value, field.decimals);
    }
    const auto orderNum = configNumber(config, "orderNum");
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
    struct Bound
    {
        const char *label;
        double value;
        double maximum;
    };
    for (const Bound bound : {Bound{"基准价", out.basePrice, kMaxConfigPrice},
                              Bound{"最高价", out.maxPrice, kMaxConfigPrice},
                              Bound{"最低价", out.minPrice, kMaxConfigPrice},
                              Bound{"单格数量", out.stepAmount, kMaxConfigQuantity}}) {
        if (bound.value > bound.maximum)
            return refusal::aboveMaximum(bound.label, bound.maximum);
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

    return started;
}

} // namespace sandbox
