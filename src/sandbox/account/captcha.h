// Picture captchas for the sign-in: single use, valid for five minutes.
#pragma once

#include <chrono>
#include <cstddef>
#include <mutex>
#include <string>
#include <unordered_map>

namespace sandbox {

struct Captcha
{
    std::string token;
    std::string svg;
};

class CaptchaStore final
{
public:
    static constexpr std::chrono::minutes kLifetime{5};
    // Bounds the memory that a client fetching captchas in a loop can take.
    static constexpr std::size_t kMaxPending = 10000;

    [[nodiscard]] Captcha issue();
    // Consumes the token whatever the outcome; true when it was pending, fresh and the code
    // matches (letter case ignored).
    [[nodiscard]] bool redeem(const std::string &token, const std::string &code);

private:
    struct Pending
    {
        std::string code;
        std::chrono::steady_clock::time_point expires;
    };

    void dropExpired(std::chrono::steady_clock::time_point now);

    std::mutex m_mutex;
    std::unordered_map<std::string, Pending> m_pending;
};

} // namespace sandbox
