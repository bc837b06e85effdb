// Captcha-guarded sign-in with hashed passwords and cookie sessions.
#include "sandbox/account/account_service.h"

#include "sandbox/account/passwords.h"
#include "sandbox/common/refusals.h"

#include <algorithm>
#include <optional>
#include <string>
#include <thread>

namespace sandbox {

// Sign-in runs its checks in a fixed order: the throttle's wait, the captcha, a turn for hashing,
// then the password itself, and a refusal at one step leaves the later ones untouched. Only an
// attempt that reaches the password is reported back to the throttle, as failed or succeeded,
// under the same name and address that were asked about at the start. A right password starts a
// session whose cookie the other two account routes read back. The handlers hold a plain pointer
// to this service, so it must outlive their use by the router.
void AccountService::addRoutes(Router &router)
{
    router.add("GET", "/cfapi/captcha", [this](const auto &, auto) { return captcha(); });
    router.add("POST", "/cfapi/login", [this](const auto &req, auto) { return login(req); });
    router.add("GET", "/cfapi/me", [this](const auto &req, auto) { return me(req); });
    router.add("POST", "/cfapi/logout", [this](const auto &req, auto) { return logout(req); });
}

Reply AccountService::captcha()
{
    Captcha issued = m_captchas.issue();
    return ok(Json{{"token", std::move(issued.token)}, {"svg", std::move(issued.svg)}});
}

// hardware_concurrency may return 0 when the count is unknown, so at least two turns are given: 0
// or 1 gives 2, 8 gives 8. Static because the constructor calls it while the members are still
// being built.
std::ptrdiff_t AccountService::hashingSlots()
{
    return std::max<std::ptrdiff_t>(2, std::thread::hardware_concurrency());
}

Reply AccountService::login(const HttpRequest &req)
{
    auto parsed = parseJsonObject(req);
    if (auto *refused = std::get_if<Reply>(&parsed))
        return std::move(*refused);
    const Json &body = std::get<Json>(parsed);

    // A name or address that guessed wrong too often waits, before anything else is spent on it.
    const auto username = stringMember(body, "username");
    // A missing name is looked up as the empty one here and is refused only after the captcha.
    const std::string name = username.value_or("");
    if (const auto wait = m_throttle.wait(name, req.remote_addr, SignInThrottle::Clock::now())) {
        // Rounded up, so 1.2 seconds left is told as 2 and a client that waits that long does not
        // come back too early.
        const auto seconds = std::chrono::ceil<std::chrono::seconds>(*wait).count();
        Reply reply = error(429, refusal::signInLocked(seconds));
        reply.headers.emplace_back("Retry-After", std::to_string(seconds));
        return reply;
    }

    // The captcha is checked, and spent, before the password is even looked at.
    const auto token = stringMember(body, "captcha_token");
    const auto code = stringMember(body, "captcha_code");
    // A missing token or code stops before redeem, so nothing is spent; a wrong code spends the
    // token, and the next try needs a new captcha.
    if (!token || !code || !m_captchas.redeem(*token, *code))
        return error(400, "bad captcha");

    const auto password = stringMember(body, "password");
    if (!username || !password)
        return error(401, "bad credentials");
    // Running out of time here is not counted as a wrong password, but the captcha is already
    // gone.
    if (!m_hashing.acquireFor(kHashingWait))
        return error(503, refusal::kSignInBusy);
    std::optional<PasswordRecord> record;
    bool right = false;
    // The turn is given back by hand on both ways out. Without the catch, an exception from the
    // lookup or the hashing would keep it for good, and enough of them would block every sign-in.
    try {
        record = m_db.findPassword(name);
        // An unknown name passes null, which never verifies, so a true result means that record is
        // set; the reply below relies on that.
        right = verifyPassword(*password, record ? &*record : nullptr);
    } catch (...) {
        m_hashing.release();
        throw;
    }
    m_hashing.release();
    if (!right) {
        // The time is read afresh, because waiting for a turn and hashing may have taken seconds.
        m_throttle.failed(name, req.remote_addr, SignInThrottle::Clock::now());
        return error(401, "bad credentials");
    }
    m_throttle.succeeded(name, req.remote_addr);

    Reply reply = ok(Json{{"uid", record->user.id}, {"username", record->user.username}});
    reply.headers.emplace_back("Set-Cookie", m_sessions.start(record->user.id));
    return reply;
}

Reply AccountService::me(const HttpRequest &req)
{
    const auto user = m_sessions.current(req);
    if (!user)
        return error(401, "not signed in");
    return ok(Json{{"uid", user->id}, {"username", user->username}});
}

// Succeeds without a session too: the reply then just expires the cookie.
Reply AccountService::logout(const HttpRequest &req)
{
    Reply reply = ok(Json{{"code", 0}});
    reply.headers.emplace_back("Set-Cookie", m_sessions.end(req));
    return reply;
}

} // namespace sandbox
