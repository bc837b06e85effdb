// Refusal texts. What the bot services and the signing call in front of them refuse reaches the
// strategy screens, which show it as it is among their Chinese words; so those refusals speak to
// the user in the form's words and units, never in the wire's key names. The sign-in and key
// routes answer screens that translate their texts or speak English, and keep English texts,
// except where a screen shows a text it does not know as it is: the sign-in throttle, and what
// the keys screen cannot check before it sends (the cap on keys, a key name's length and
// characters).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace sandbox {

// True for the paths whose refusals a strategy screen shows: "/bnbot/...", "/okxbot/..." and
// the signing call.
[[nodiscard]] bool answersStrategyScreens(std::string_view path);

// The text of a refusal that the HTTP layer or the router makes, not a handler.
[[nodiscard]] std::string_view statusText(int status, std::string_view path);
// A request body that is not JSON, or (`objectWanted`) not a JSON object.
[[nodiscard]] std::string_view badBodyText(std::string_view path, bool objectWanted);

// `ratio` as the form writes it: a percent with at most four decimals, "0.01%", "50%".
[[nodiscard]] std::string percentText(double ratio);

namespace refusal {

inline constexpr std::string_view kNotSignedIn = "登录已失效，请重新登录";
inline constexpr std::string_view kUnknownKey = "API 密钥不存在，请在 API 页面重新选择";
inline constexpr std::string_view kWrongExchangeKey = "所选 API 密钥不属于该交易所";
inline constexpr std::string_view kSignData = "签名内容格式不正确";
inline constexpr std::string_view kEnvelopeInvalid = "签名请求格式不正确";
inline constexpr std::string_view kEnvelopeForged = "请求签名无效";
inline constexpr std::string_view kEnvelopeExpired = "请求已过期，请重试";
inline constexpr std::string_view kEnvelopeReplayed = "该请求已处理过，请勿重复提交";
inline constexpr std::string_view kEnvelopesBusy = "请求过多，请稍后再试";

inline constexpr std::string_view kStrategyNotFound = "策略不存在或已删除";
inline constexpr std::string_view kStrategyKeyMissing = "缺少策略标识";
inline constexpr std::string_view kConfigMissing = "缺少策略参数";
inline constexpr std::string_view kApiKeyMissing = "缺少 API Key";
inline constexpr std::string_view kApiKeyMismatch = "API Key 与所选密钥不符";
inline constexpr std::string_view kMarketMissing = "缺少交易对";
inline constexpr std::string_view kLimitInvalid = "条数须为大于 0 的整数";
inline constexpr std::string_view kUnknownInstrument = "没有这个合约";

// A number above the most the field takes, named by the form's word for it: "基准价不能大于
// 1000000000". Ratios shown as percents pass the percent text of their maximum.
[[nodiscard]] std::string aboveMaximum(std::string_view label, double maximum);
[[nodiscard]] std::string aboveMaximum(std::string_view label, std::string_view maximum);

// One more exchange key would pass the cap of a user; a key name too long or holding characters
// that would hide or reorder what the keys screen shows.
[[nodiscard]] std::string keysFull(std::size_t cap);
[[nodiscard]] std::string keyNameTooLong(std::size_t characters);
inline constexpr std::string_view kKeyNameCharacters = "名称不能包含控制字符或文字方向控制字符";
inline constexpr std::string_view kApiKeyCharacters = "API Key 不能包含控制字符或文字方向控制字符";

// One more strategy would pass the cap of a key, or of a user over all their keys.
[[nodiscard]] std::string strategiesPerKeyFull(std::size_t cap);
[[nodiscard]] std::string strategiesPerUserFull(std::size_t cap);

// Sign-in refused for a while after repeated wrong passwords, for that many seconds.
[[nodiscard]] std::string signInLocked(long long seconds);
// Too many passwords are being checked at once.
inline constexpr std::string_view kSignInBusy = "登录请求过多，请稍后再试";

} // namespace refusal

} // namespace sandbox
