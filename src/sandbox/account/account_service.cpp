// Captcha-guarded sign-in with hashed passwords and cookie sessions.
#include "sandbox/account/account_service.h"

#include "sandbox/account/passwords.h"

namespace sandbox {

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

Reply AccountService::login(const HttpRequest &req)
{
    auto parsed = parseJsonObject(req);
    if (auto *refused = std::get_if<Reply>(&parsed))
        return std::move(*refused);
    const Json &body = std::get<Json>(parsed);

    // The captcha is checked, and spent, before the password is even looked at.
    const auto token = stringMember(body, "captcha_token");
    const auto code = stringMember(body, "captcha_code");
    if (!token || !code || !m_captchas.redeem(*token, *code))
        return error(400, "bad captcha");

    const auto username = stringMember(body, "username");
    const auto password = stringMember(body, "password");
    if (!username || !password)
        return error(401, "bad credentials");
    const auto record = m_db.findPassword(*username);
    if (!verifyPassword(*password, record ? &*record : nullptr))
        return error(401, "bad credentials");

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

Reply AccountService::logout(const HttpRequest &req)
{
    Reply reply = ok(Json{{"code", 0}});
    reply.headers.emplace_back("Set-Cookie", m_sessions.end(req));
    return reply;
}

} // namespace sandbox
