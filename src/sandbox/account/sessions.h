// Sign-in sessions carried by an HttpOnly cookie. The server keeps only a hash of each token, so
// a copy of the database does not let anyone act as a signed-in user.
#pragma once

#include "sandbox/http/http_util.h"
#include "sandbox/store/database.h"

#include <chrono>
#include <optional>
#include <string>

namespace sandbox {

class Sessions final
{
public:
    static constexpr const char *kCookieName = "torvane_session";
    static constexpr std::chrono::seconds kLifetime = std::chrono::hours(24 * 30);

    explicit Sessions(Database &db)
        : m_db(db)
    {}

    // Starts a session and returns the Set-Cookie header value that hands it to the client.
    [[nodiscard]] std::string start(std::int64_t userId);
    [[nodiscard]] std::optional<UserRecord> current(const HttpRequest &req);
    // Ends the request's session, if any, and returns a Set-Cookie value that expires the cookie.
    [[nodiscard]] std::string end(const HttpRequest &req);

private:
    Database &m_db;
};

} // namespace sandbox
