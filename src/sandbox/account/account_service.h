// The session part of the account service under /cfapi/: captcha, sign-in, who am I, sign-out.
#pragma once

#include "sandbox/account/captcha.h"
#include "sandbox/account/sessions.h"
#include "sandbox/account/sign_in_throttle.h"
#include "sandbox/common/turn_queue.h"
#include "sandbox/http/router.h"
#include "sandbox/store/database.h"

#include <chrono>
#include <cstddef>

namespace sandbox {

class AccountService final
{
public:
    AccountService(Database &db, Sessions &sessions)
        : m_db(db)
        , m_sessions(sessions)
        , m_hashing(hashingSlots())
    {}
    AccountService(const AccountService &) = delete;
    AccountService &operator=(const AccountService &) = delete;

    void addRoutes(Router &router);

    // How long a sign-in waits for its turn to check a password before it is turned away.
    static constexpr std::chrono::seconds kHashingWait{10};

private:
    [[nodiscard]] Reply captcha();
    [[nodiscard]] Reply login(const HttpRequest &req);
    [[nodiscard]] Reply me(const HttpRequest &req);
    [[nodiscard]] Reply logout(const HttpRequest &req);
    [[nodiscard]] static std::ptrdiff_t hashingSlots();

    Database &m_db;
    Sessions &m_sessions;
    CaptchaStore m_captchas;
    SignInThrottle m_throttle;
    // Password checks under way: each keeps a core busy for a good part of a second, so more of
    // them than there are cores would only slow them all down and starve every other request.
    TurnQueue m_hashing;
};

} // namespace sandbox
