// Checks of DCA parameters. The client shows a refusal as it is under the create form, so every
// refusal names the form's field and speaks in the form's units (percents for the ratios).
#include "sandbox/bots/dca/dca_config.h"

#include "sandbox/common/refusals.h"

#include <cmath>
#include <optional>

namespace sandbox {

namespace {

constexpr double kMaxFeeRatio = 0.01;
// A rise of ten times the period's base is far past any period's move; so is a take-profit of
// that much over the average buying price.
constexpr double kMaxRiseRatio = 10;
constexpr double kMaxProfitRatio = 10;
// Ratios are kept at the decimals a user can mean (a percent to six), money, prices and amounts
// to ten, so the form's percent division leaves no binary noise behind.
constexpr int kRatioDecimals = 8;
constexpr int kValueDecimals = 10;

} // namespace

Json DcaConfig::toJson(Exchange exchange) const
{
    Json out = Json::object();
    writeConfigMarket(out, exchange, market, instType);
    out["period"] = period;
    out["minAmount"] = minAmount;
    out["maxAmount"] = maxAmount;
    out["maxDip"] = maxDip;
    out["minOrderAmount"] = minOrderAmount;
    out["maxBuyPrice"] = maxBuyPrice;
    out["minSellPrice"] = minSellPrice;
    out["minSellQty"] = minSellQty;
    out["maxSellQty"] = maxSellQty;
    out["maxRise"] = maxRise;
    out["feeRatio"] = feeRatio;
    out["profitRatio"] = profitRatio;
    return out;
}

std::variant<ParsedDcaConfig, std::string> parseDcaConfig(Exchange exchange, const Json &config,
                                                          const SimMarket &market)
{
    auto started = startConfig<DcaConfig>(exchange, config, market);
    if (!std::holds_alternative<ParsedDcaConfig>(started))
        return started;
    DcaConfig &out = std::get<ParsedDcaConfig>(started).config;

    const auto period = stringMember(config, "period");
    if (!period || (*period != "1d" && *period != "7d"))
        return std::string("周期只能是 1d 或 7d");
    out.period = *period;

    struct Field
    {
        const char *name;
        const char *label; // the form's word for it
        double *target;
        int decimals = kValueDecimals;
        // The most it takes; none for the ratios whose bound is checked below in their own
        // words.
        std::optional<double> maximum = kMaxConfigMoney;
        bool percent = false; // the form shows it as a percent
    };
    for (const Field field : {
             Field{"minAmount", "最小金额", &out.minAmount},
             Field{"maxAmount", "最大金额", &out.maxAmount},
             Field{"maxDip", "最大跌幅", &out.maxDip, kRatioDecimals, std::nullopt},
             Field{"minOrderAmount", "最小下单金额", &out.minOrderAmount},
             Field{"maxBuyPrice", "最大买入价", &out.maxBuyPrice, kValueDecimals, kMaxConfigPrice},
             Field{"minSellPrice", "最小卖出价", &out.minSellPrice, kValueDecimals,
                   kMaxConfigPrice},
             Field{"minSellQty", "最小卖量", &out.minSellQty, kValueDecimals, kMaxConfigQuantity},
             Field{"maxSellQty", "最大卖量", &out.maxSellQty, kValueDecimals, kMaxConfigQuantity},
             Field{"maxRise", "最大涨幅", &out.maxRise, kRatioDecimals, kMaxRiseRatio, true},
             Field{"feeRatio", "手续费", &out.feeRatio, kRatioDecimals, std::nullopt},
             Field{"profitRatio", "止盈比例", &out.profitRatio, kRatioDecimals, kMaxProfitRatio,
                   true},
         }) {
        const auto value = configNumber(config, field.name);
        if (!value)
            return std::string(field.label) + "必须是数字";
        const double rounded = roundTo(*value, field.decimals);
        if (rounded < 0)
            return std::string(field.label) + "不能为负";
        if (field.maximum && rounded > *field.maximum) {
            return field.percent ? refusal::aboveMaximum(field.label, percentText(*field.maximum))
                                 : refusal::aboveMaximum(field.label, *field.maximum);
        }
        *field.target = rounded;
    }

    if (!(out.maxAmount > 0))
        return std::string("最大金额必须大于 0");
    if (out.minAmount > out.maxAmount)
        return std::string("最小金额不能大于最大金额");
    if (out.minOrderAmount > out.maxAmount)
        return std::string("最小下单金额不能大于最大金额");
    if (!(out.maxBuyPrice > 0))
        return std::string("最大买入价必须大于 0");
    if (out.minSellQty > out.maxSellQty)
        return std::string("最小卖量不能大于最大卖量");
    if (!(out.maxDip < 1))
        return "最大跌幅须低于 " + percentText(1);
    if (!(out.feeRatio < kMaxFeeRatio))
        return "手续费须低于 " + percentText(kMaxFeeRatio);

    return started;
}

} // namespace sandbox
