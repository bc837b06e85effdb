// Refusal texts of the HTTP layer and the router, in the language of the screen that asked.
#include "sandbox/common/refusals.h"

#include <cstdio>
#include <string>

namespace sandbox {

// The bot prefixes match only with their trailing slash, so a bare "/bnbot" counts as another
// path, and the signing path must match exactly. An empty path, as when a request fails before its
// start line is read, gets English.
bool answersStrategyScreens(std::string_view path)
{
    return path.starts_with("/bnbot/") || path.starts_with("/okxbot/") ||
           path == "/cfapi/torvane/sign";
}

// The views returned point at string literals, so they stay valid after the call.
std::string_view statusText(int status, std::string_view path)
{
    const bool chinese = answersStrategyScreens(path);
    switch (status) {
    case 400:
        return chinese ? "请求格式不正确" : "bad request";
    case 404:
        return chinese ? "服务器不支持这项操作" : "not found";
    case 405:
        return chinese ? "服务器不支持这种请求方式" : "method not allowed";
    case 411:
        return chinese ? "请求缺少内容长度" : "length required";
    case 413:
        return chinese ? "请求内容过大" : "request body too large";
    case 414:
        return chinese ? "请求路径过长" : "path too long";
    case 415:
        return chinese ? "不支持压缩的请求内容" : "content encoding not supported";
    case 416:
        return chinese ? "请求的范围无效" : "range not satisfiable";
    case 431:
        return chinese ? "请求头过大" : "request headers too large";
    // A status without a case still gets a text: 503 reads as an internal error, 403 as a refused
    // request.
    default:
        if (status >= 500)
            return chinese ? "服务器内部错误，请稍后重试" : "internal error";
        return chinese ? "请求被拒绝" : "request refused";
    }
}

// `objectWanted` changes only the English text.
std::string_view badBodyText(std::string_view path, bool objectWanted)
{
    if (answersStrategyScreens(path))
        return "请求格式不正确";
    return objectWanted ? "request body must be a JSON object" : "invalid JSON";
}

std::string percentText(double ratio)
{
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.4f", ratio * 100);
    std::string text = buffer;
    // Zeros go before the point, and the point ends the loop, so whole numbers keep theirs: 0.0001
    // gives "0.0100", then "0.01%"; 1 gives "100.0000", "100.", then "100%".
    while (text.back() == '0')
        text.pop_back();
    if (text.back() == '.')
        text.pop_back();
    return text + "%";
}

namespace refusal {

std::string aboveMaximum(std::string_view label, double maximum)
{
    char buffer[64];
    // Fifteen significant digits print 0.1 without binary noise and 1000000000 in full; from 1e15
    // on the text turns to exponent form.
    std::snprintf(buffer, sizeof buffer, "%.15g", maximum);
    return aboveMaximum(label, std::string_view(buffer));
}

std::string aboveMaximum(std::string_view label, std::string_view maximum)
{
    return std::string(label) + "不能大于 " + std::string(maximum);
}

std::string keysFull(std::size_t cap)
{
    return "API 密钥已达上限 " + std::to_string(cap) + " 个，请先删除不再使用的密钥";
}

std::string keyNameTooLong(std::size_t characters)
{
    return "名称不能超过 " + std::to_string(characters) + " 个字符";
}

std::string strategiesPerKeyFull(std::size_t cap)
{
    return "该 API 密钥下的策略已达上限 " + std::to_string(cap) + " 个，请先删除不再使用的策略";
}

std::string strategiesPerUserFull(std::size_t cap)
{
    return "账户的策略已达上限 " + std::to_string(cap) + " 个，请先删除不再使用的策略";
}

// The number is printed as given, so any rounding of a part second is up to the caller.
std::string signInLocked(long long seconds)
{
    return "密码错误次数过多，请 " + std::to_string(seconds) + " 秒后再试";
}

} // namespace refusal

} // namespace sandbox
