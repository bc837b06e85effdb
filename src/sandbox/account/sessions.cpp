// Session tokens: random, hashed at rest, handed out as HttpOnly SameSite=Strict cookies.
#include "sandbox/account/sessions.h"

#include "sandbox/common/clock.h"
#include "sandbox/common/crypto.h"

namespace sandbox {

namespace {

// Starting a session stores the SHA-256 of a random token with its user and expiry, and only the
// cookie carries the token itself. Later requests have their cookie hashed in the same way, and
// that hash finds or deletes the session.
constexpr std::size_t kTokenBytes = 32;

std::optional<std::string> tokenHash(const HttpRequest &req)
{
    const auto token = cookieValue(req, Sessions::kCookieName);
    // Well-formed tokens only; anything else cannot name a session and is not worth a lookup.
    if (!token || token->size() != kTokenBytes * 2 || !crypto::fromHex(*token))
        return std::nullopt;
    // Hashes the hex text as it stands, as start does; hashing the decoded bytes would match no
    // stored session.
    return crypto::sha256(*token);
}

} // namespace

std::string Sessions::start(std::int64_t userId)
{
    const std::int64_t now = unixNow();
    // Each sign-in clears out expired sessions, so this class needs no timer for it.
    m_db.deleteExpiredSessions(now);
    const std::string token = crypto::toHex(crypto::randomBytes(kTokenBytes));
    m_db.createSession(crypto::sha256(token), userId, now + kLifetime.count());
    const auto expires = std::chrono::system_clock::now() + kLifetime;
    return std::string(kCookieName) + "=" + token +
           "; Path=/; Max-Age=" + std::to_string(kLifetime.count()) +
           "; Expires=" + httpDate(expires) + "; HttpOnly; SameSite=Strict";
}

std::optional<UserRecord> Sessions::current(const HttpRequest &req)
{
    const auto hash = tokenHash(req);
    if (!hash)
        return std::nullopt;
    return m_db.sessionUser(*hash, unixNow());
}

std::string Sessions::end(const HttpRequest &req)
{
    if (const auto hash = tokenHash(req))
        m_db.deleteSession(*hash);
    // A browser replaces a cookie only when name and path agree, so Path must stay the same as in
    // start.
    return std::string(kCookieName) +
           "=; Path=/; Max-Age=0; Expires=Thu, 01 Jan 1970 00:00:00 GMT; HttpOnly; SameSite=Strict";
}

} // namespace sandbox
