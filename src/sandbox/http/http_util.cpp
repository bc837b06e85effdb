// Reply helpers, guarded JSON parsing and cookie reading.
#include "sandbox/http/http_util.h"

#include "sandbox/common/refusals.h"

#include <ctime>

namespace sandbox {

namespace {

// Turns request text into checked values and builds the replies for routes. A body is measured for
// nesting, then parsed, then optionally required to be an object. Each step yields either the
// value or a ready 400 reply, so callers must test which alternative they hold. The functions
// share no mutable state.
constexpr int kMaxJsonDepth = 64;

// Deepest nesting of arrays and objects, counted without parsing; strings are skipped so that
// brackets inside them do not count.
int nestingDepth(std::string_view text)
{
    // For [{"a":"]"}] the depth goes 1, 2, 1, 0 and the result is 2, since the quoted bracket is
    // skipped. Surplus closers can take it below zero; such text is not valid JSON and is left to
    // the parser to reject.
    int depth = 0;
    int deepest = 0;
    bool inString = false;
    bool escaped = false;
    for (const char c : text) {
        if (inString) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
            continue;
        }
        if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            deepest = std::max(deepest, ++depth);
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return deepest;
}

} // namespace

Reply ok(Json body)
{
    return Reply{200, std::move(body), {}};
}

Reply error(int status, std::string_view text)
{
    return Reply{status, Json{{"error", text}}, {}};
}

std::variant<Json, Reply> parseJsonBody(const HttpRequest &req)
{
    // Must come before the parse, so that deeply nested text never becomes a Json value. Depth 64
    // passes, 65 is refused.
    if (nestingDepth(req.body) > kMaxJsonDepth)
        return error(400, badBodyText(req.path, false));
    Json value = Json::parse(req.body, nullptr, /*allow_exceptions=*/false);
    // With exceptions off, a syntax error gives a discarded value; an empty body ends here too.
    if (value.is_discarded())
        return error(400, badBodyText(req.path, false));
    return value;
}

std::variant<Json, Reply> parseJsonObject(const HttpRequest &req)
{
    auto parsed = parseJsonBody(req);
    // get_if gives null when parseJsonBody refused, so that reply is passed on unchanged.
    if (const Json *value = std::get_if<Json>(&parsed); value && !value->is_object())
        return error(400, badBodyText(req.path, true));
    return parsed;
}

std::optional<std::string> stringMember(const Json &object, std::string_view name)
{
    if (!object.is_object())
        return std::nullopt;
    const auto it = object.find(name);
    if (it == object.end() || !it->is_string())
        return std::nullopt;
    return it->get<std::string>();
}

std::optional<std::string> cookieValue(const HttpRequest &req, std::string_view name)
{
    const std::size_t count = req.get_header_value_count("Cookie");
    for (std::size_t i = 0; i < count; ++i) {
        const std::string header = req.get_header_value("Cookie", i);
        std::string_view rest = header;
        while (!rest.empty()) {
            const std::size_t end = rest.find(';');
            std::string_view pair = rest.substr(0, end);
            // Without the npos case, end + 1 would wrap to 0 and the loop would never finish.
            rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
            while (!pair.empty() && pair.front() == ' ')
                pair.remove_prefix(1);
            // Splits at the first '=', so b=x=y gives x=y. The first matching cookie wins, and an
            // empty value is returned as an empty string, not as nothing.
            const std::size_t eq = pair.find('=');
            if (eq == std::string_view::npos || pair.substr(0, eq) != name)
                continue;
            std::string_view value = pair.substr(eq + 1);
            while (!value.empty() && value.back() == ' ')
                value.remove_suffix(1);
            return std::string(value);
        }
    }
    return std::nullopt;
}

std::string httpDate(std::chrono::system_clock::time_point when)
{
    const std::time_t t = std::chrono::system_clock::to_time_t(when);
    std::tm tm{};
    gmtime_r(&t, &tm);
    // Fixed English names: strftime's %a and %b would follow the locale.
    static constexpr const char *days[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static constexpr const char *months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                             "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    char buffer[64];
    // tm_wday and tm_mon count from 0, matching the tables, and tm_year counts from 1900. The Unix
    // epoch gives "Thu, 01 Jan 1970 00:00:00 GMT".
    std::snprintf(buffer, sizeof buffer, "%s, %02d %s %04d %02d:%02d:%02d GMT", days[tm.tm_wday],
                  tm.tm_mday, months[tm.tm_mon], tm.tm_year + 1900, tm.tm_hour, tm.tm_min,
                  tm.tm_sec);
    return buffer;
}

} // namespace sandbox
