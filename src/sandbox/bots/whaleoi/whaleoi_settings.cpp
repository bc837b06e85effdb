// Checks of the Whale OI settings. A refusal is shown under the settings screen as it is, so it
// names the screen's field.
#include "sandbox/bots/whaleoi/whaleoi_settings.h"

#include "sandbox/common/refusals.h"

#include <cmath>
#include <functional>
#include <optional>

namespace sandbox {

namespace {

constexpr int kMaxCount = 1'000'000; // bars and windows; far beyond any meaningful wait
// No open moves more than a billion USDT, no symbol turns over more than a trillion in a day, and
// a spike or a fade is measured in at most a thousand times the mean: below these the positions
// and the checks on them stay finite numbers.
constexpr double kMaxAmount = 1e9;
constexpr double kMaxMultiplier = 1000;
constexpr double kMaxVolume = 1e12;
constexpr double kMaxLiqRatio = 1; // liquidations of one bar against the open interest

// Strings, booleans and null give no number, so an amount sent as "10" in quotes is refused.
std::optional<double> finiteNumber(const Json &value)
{
    if (!value.is_number())
        return std::nullopt;
    const double number = value.get<double>();
    // NaN has to be stopped here: it compares false with everything, so a test such as "below 0"
    // would let it through.
    return std::isfinite(number) ? std::optional(number) : std::nullopt;
}

// A whole number, also when written as 30.0.
std::optional<long long> wholeNumber(const Json &value)
{
    // Integers are taken directly, without a detour through double.
    if (value.is_number_integer())
        return value.get<long long>();
    const auto number = finiteNumber(value);
    // 30.0 passes because cutting its fraction changes nothing; 30.5 becomes 30 and is refused.
    // The 1e15 limit keeps the cast below within the range of long long.
    if (!number || std::trunc(*number) != *number || std::abs(*number) > 1e15)
        return std::nullopt;
    return static_cast<long long>(*number);
}

// One member of the settings object: how to read it into the settings being built.
struct Member
{
    const char *name;
    // Returns nothing when the value was accepted and stored, otherwise the words of the refusal.
    std::function<std::optional<std::string>(const Json &)> apply;
};

// An amount that must be above 0 and at most `maximum`.
Member positive(const char *name, const char *label, double &target, double maximum)
{
    return {name, [label, &target, maximum](const Json &value) -> std::optional<std::string> {
                const auto number = finiteNumber(value);
                if (!number)
                    return std::string(label) + "必须是数字";
                if (!(*number > 0))
                    return std::string(label) + "必须大于 0";
                if (*number > maximum)
                    return refusal::aboveMaximum(label, maximum);
                target = *number;
                return std::nullopt;
            }};
}

// A ratio or amount that may be 0, at most `maximum`.
Member notNegative(const char *name, const char *label, double &target, double maximum)
{
    return {name, [label, &target, maximum](const Json &value) -> std::optional<std::string> {
                const auto number = finiteNumber(value);
                if (!number)
                    return std::string(label) + "必须是数字";
                if (*number < 0)
                    return std::string(label) + "不能为负";
                if (*number > maximum)
                    return refusal::aboveMaximum(label, maximum);
                target = *number;
                return std::nullopt;
            }};
}

// A percent strictly between 0 and 100.
Member percent(const char *name, const char *label, double &target)
{
    return {name, [label, &target](const Json &value) -> std::optional<std::string> {
                const auto number = finiteNumber(value);
                if (!number)
                    return std::string(label) + "必须是数字";
                // Both ends are excluded: at 0 a stop would sit on the price it is measured from,
                // and at 100 a long's stop would sit at price 0, which exitReached never accepts
                // as a price.
                if (!(*number > 0 && *number < 100))
                    return std::string(label) + "须大于 0 且小于 100";
                target = *number;
                return std::nullopt;
            }};
}

// A whole number from low to high, both included. The bounds are copied into the function, unlike
// the target.
Member count(const char *name, const char *label, int &target, long long low, long long high)
{
    return {name, [label, &target, low, high](const Json &value) -> std::optional<std::string> {
                const auto number = wholeNumber(value);
                if (!number)
                    return std::string(label) + "必须是整数";
                // Compared as long long before the cast to int, so 5000000000 is refused here
                // instead of wrapping into some smaller number.
                if (*number < low || *number > high) {
                    return std::string(label) + "须在 " + std::to_string(low) + " 到 " +
                           std::to_string(high) + " 之间";
                }
                target = static_cast<int>(*number);
                return std::nullopt;
            }};
}

// Applies the members present in the object and stops at the first refusal; an empty object
// changes nothing. Members handled before a refusal have already been written, so the targets must
// belong to a copy that can be thrown away. The prefix serves only to name an unknown member in
// full, as in "liqFade.foo".
std::optional<std::string> applyMembers(const Json &object, const std::vector<Member> &members,
                                        const std::string &prefix)
{
    for (const auto &[name, value] : object.items()) {
        bool known = false;
        for (const Member &member : members) {
            if (name != member.name)
                continue;
            known = true;
            if (auto why = member.apply(value))
                return why;
        }
        if (!known)
            return "未知的设置项 " + prefix + name;
    }
    return std::nullopt;
}

} // namespace

// The names must match the tables in parseWhaleOiSettings, or settings written here and sent back
// would be refused as unknown.
Json WhaleOiSettings::toJson() const
{
    // nlohmann writes a double with a decimal point even when it is whole: 10.0, 1.0e8.
    return Json{{"topN", topN},
                {"orderAmount", orderAmount},
                {"stopLoss", stopLoss},
                {"liqFade",
                 {{"enabled", liqFade.enabled},
                  {"orderAmount", liqFade.orderAmount},
                  {"stopLossPct", liqFade.stopLossPct},
                  {"trailingCallback", liqFade.trailingCallback},
                  {"minLiqRatio", liqFade.minLiqRatio},
                  {"spikeMultiplier", liqFade.spikeMultiplier},
                  {"fadeMultiplier", liqFade.fadeMultiplier},
                  {"minConsecNetShort", liqFade.minConsecNetShort},
                  {"maxArmedBars", liqFade.maxArmedBars},
                  {"min24hVolume", liqFade.min24hVolume}}}};
}

std::variant<WhaleOiSettings, std::string> parseWhaleOiSettings(const WhaleOiSettings &current,
                                                                const Json &body, int symbolCount)
{
    if (!body.is_object())
        return std::string(refusal::kConfigMissing);
    WhaleOiSettings out = current;
    LiqFadeSettings &fade = out.liqFade;

    const std::vector<Member> liqFadeMembers = {
        {"enabled",
         [&fade](const Json &value) -> std::optional<std::string> {
             if (!value.is_boolean())
                 return std::string("LiqFade 开关必须是 true 或 false");
             fade.enabled = value.get<bool>();
             return std::nullopt;
         }},
        positive("orderAmount", "开仓金额", fade.orderAmount, kMaxAmount),
        percent("stopLossPct", "止损比例", fade.stopLossPct),
        percent("trailingCallback", "追踪止盈回调", fade.trailingCallback),
        notNegative("minLiqRatio", "爆仓/OI 比值门槛", fade.minLiqRatio, kMaxLiqRatio),
        positive("spikeMultiplier", "峰值触发倍数", fade.spikeMultiplier, kMaxMultiplier),
        positive("fadeMultiplier", "衰减确认倍数", fade.fadeMultiplier, kMaxMultiplier),
        count("minConsecNetShort", "连续净空爆仓窗口", fade.minConsecNetShort, 1, kMaxCount),
        count("maxArmedBars", "最大等待 bar 数", fade.maxArmedBars, 1, kMaxCount),
        notNegative("min24hVolume", "最小24h交易额", fade.min24hVolume, kMaxVolume),
    };
    const std::vector<Member> members = {
        count("topN", "追踪榜单前几名", out.topN, 1, symbolCount),
        positive("orderAmount", "一键开仓金额", out.orderAmount, kMaxAmount),
        percent("stopLoss", "强制止损比例", out.stopLoss),
        {"liqFade",
         [&liqFadeMembers](const Json &value) -> std::optional<std::string> {
             if (!value.is_object())
                 return std::string("LiqFade 参数格式不正确");
             return applyMembers(value, liqFadeMembers, "liqFade.");
         }},
    };
    if (auto why = applyMembers(body, members, ""))
        return *why;
    return out;
}

} // namespace sandbox
