// Slows password guessing down: repeated wrong passwords for one user name, or from one
// address, make the next sign-in wait, longer with every further failure.
#pragma once

#include <chrono>
#include <cstddef>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

namespace sandbox {

class SignInThrottle final
{
public:
    using Clock = std::chrono::steady_clock;

    // From the kFailuresToWait-th wrong password in a row on, each one makes the next sign-in
    // wait, twice as long as the one before, from kFirstWait up to kLongestWait.
    static constexpr int kFailuresToWait = 5;
    static constexpr Clock::duration kFirstWait = std::chrono::seconds(1);
    static constexpr Clock::duration kLongestWait = std::chrono::minutes(5);
    // A name or address with no wrong password for this long starts afresh.
    static constexpr Clock::duration kForgetAfter = std::chrono::minutes(30);
    // Names and addresses followed at most, each; beyond, the longest quiet are forgotten.
    static constexpr std::size_t kMaxTracked = 20000;

    SignInThrottle() = default;
    SignInThrottle(const SignInThrottle &) = delete;
    SignInThrottle &operator=(const SignInThrottle &) = delete;

    // How long a sign-in as `user` from `address` must still wait, if it must.
    [[nodiscard]] std::optional<Clock::duration>
    wait(const std::string &user, const std::string &address, Clock::time_point now);
    void failed(const std::string &user, const std::string &address, Clock::time_point now);
    // A right password clears the name and the address.
    void succeeded(const std::string &user, const std::string &address);

private:
    struct Record
    {
        int failures = 0;
        Clock::time_point last;
        Clock::time_point until; // no sign-in before
    };
    using Records = std::unordered_map<std::string, Record>;

    static void count(Records &records, const std::string &name, Clock::time_point now);
    static void forgetQuiet(Records &records, Clock::time_point now);

    std::mutex m_mutex;
    Records m_users;
    Records m_addresses;
};

} // namespace sandbox
