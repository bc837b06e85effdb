// The session part of the account service under /cfapi/: captcha, sign-in, who am I, sign-out.
#pragma once

#include "captcha.h"
#include "database.h"
#include "router.h"
#include "sessions.h"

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
    [[nodiscard]] Reply login(const httplib::Request &req);
    [[nodiscard]] Reply me(const httplib::Request &req);
    [[nodiscard]] Reply logout(const httplib::Request &req);

    Database &m_db;
    Sessions &m_sessions;
    CaptchaStore m_captchas;
};

} // namespace sandbox
