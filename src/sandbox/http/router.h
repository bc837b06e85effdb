// Maps method and path to a handler. Filled before the server starts and only read afterwards,
// so worker threads share it without locking.
#pragma once

#include "sandbox/http/http_util.h"

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace sandbox {

class Router final
{
public:
    // `tail` is what follows the prefix of a prefix route; empty for exact routes.
    using Handler = std::function<Reply(const HttpRequest &req, std::string_view tail)>;

    void add(const std::string &method, const std::string &path, Handler handler);
    // Matches every path that starts with `prefix` and goes on with at least one character.
    void addPrefix(const std::string &method, const std::string &prefix, Handler handler);

    // 404 for an unknown path, 405 (with the allowed methods) for a known path and another method.
    [[nodiscard]] Reply dispatch(const HttpRequest &req) const;

private:
    using Methods = std::map<std::string, Handler, std::less<>>;

    std::map<std::string, Methods, std::less<>> m_exact;
    std::vector<std::pair<std::string, Methods>> m_prefixes;
};

} // namespace sandbox
