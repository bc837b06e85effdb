// Small pieces shared by every route: the reply value, JSON request bodies and cookies.
#pragma once

#include "sandbox/http/http_message.h"

#include <nlohmann/json.hpp>

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace sandbox {

using Json = nlohmann::json;

struct Reply
{
    int status = 200;
    Json body = Json::object();
    std::vector<std::pair<std::string, std::string>> headers;
};

[[nodiscard]] Reply ok(Json body);
[[nodiscard]] Reply error(int status, std::string_view text);

// The request body as a JSON value, or the 400 reply for text that is not JSON. Nesting is
// bounded so that no later step (serialising, comparing) can recurse deep enough to overflow.
[[nodiscard]] std::variant<Json, Reply> parseJsonBody(const HttpRequest &req);
[[nodiscard]] std::variant<Json, Reply> parseJsonObject(const HttpRequest &req);

// Member `name` of `object` if it is a string, else nothing.
[[nodiscard]] std::optional<std::string> stringMember(const Json &object, std::string_view name);

// The value of cookie `name` in the request's Cookie headers.
[[nodiscard]] std::optional<std::string> cookieValue(const HttpRequest &req, std::string_view name);

// An HTTP date (RFC 9110 IMF-fixdate) for cookie expiries.
[[nodiscard]] std::string httpDate(std::chrono::system_clock::time_point when);

} // namespace sandbox
