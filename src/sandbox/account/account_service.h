// The session part of the account service under /cfapi/: captcha, sign-in, who am I, sign-out.
#pragma once

#include "sandbox/account/captcha.h"
#include "sandbox/account/sessions.h"
#include "sandbox/http/router.h"
#include "sandbox/store/database.h"

namespace sandbox {

class AccountService final
{
public:
    AccountService(Database &db, Sessions &sessions)
        : m_db(db)
        , m_sessions(sessions)
    {}
    AccountService(const AccountService &) = delete;
    AccountService &operator=(const AccountService &) = delete;

    void addRoutes(Router &router);

private:
    [[nodiscard]] Reply captcha();
    [[nodiscard]] Reply login(const HttpRequest &req);
    [[nodiscard]] Reply me(const HttpRequest &req);
    [[nodiscard]] Reply logout(const HttpRequest &req);

    Database &m_db;
    Sessions &m_sessions;
    CaptchaStore m_captchas;
};

} // namespace sandbox
