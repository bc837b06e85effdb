// Wrong-password counts per user name and per address, and the waits they impose.
#include "sandbox/account/sign_in_throttle.h"

#include <algorithm>
#include <iterator>
#include <vector>

namespace sandbox {

// A sign-in first asks how long it must wait, then reports a wrong or right password, which
// updates one record for the name and one for the address. The longer of the two waits applies.
// One mutex guards both maps; the public methods take it, and the static helpers rely on it being
// held. The caller passes the time in.
std::optional<SignInThrottle::Clock::duration>
SignInThrottle::wait(const std::string &user, const std::string &address, Clock::time_point now)
{
    const std::lock_guard lock(m_mutex);
    Clock::time_point until = now;
    if (const auto it = m_users.find(user); it != m_users.end())
        until = std::max(until, it->second.until);
    if (const auto it = m_addresses.find(address); it != m_addresses.end())
        until = std::max(until, it->second.until);
    if (until <= now)
        return std::nullopt;
    return until - now;
}

void SignInThrottle::failed(const std::string &user, const std::string &address,
                            Clock::time_point now)
{
    const std::lock_guard lock(m_mutex);
    count(m_users, user, now);
    count(m_addresses, address, now);
}

void SignInThrottle::succeeded(const std::string &user, const std::string &address)
{
    const std::lock_guard lock(m_mutex);
    m_users.erase(user);
    m_addresses.erase(address);
}

void SignInThrottle::count(Records &records, const std::string &name, Clock::time_point now)
{
    // Room is made only when a new name would grow a full map; a name already followed is simply
    // updated.
    if (records.size() >= kMaxTracked && !records.contains(name))
        forgetQuiet(records, now);
    Record &record = records[name];
    // The quiet time runs from the last failure. A new record has no failures and an unset time,
    // hence the first test.
    if (record.failures > 0 && now - record.last > kForgetAfter)
        record = Record{};
    ++record.failures;
    record.last = now;
    if (record.failures < kFailuresToWait)
        return;
    // The shift stays small: the wait reaches its longest long before it could overflow.
    const int doublings = std::min(record.failures - kFailuresToWait, 20);
    // The 5th failure waits 1 second, the 6th 2 and the 13th 256; the 14th would wait 512 and is
    // held to 300.
    const Clock::duration wait =
        std::min<Clock::duration>(kFirstWait * (1LL << doublings), kLongestWait);
    record.until = now + wait;
}

void SignInThrottle::forgetQuiet(Records &records, Clock::time_point now)
{
    // What is past its time goes first, and often that is enough.
    std::erase_if(records, [now](const auto &entry) {
        return now - entry.second.last > kForgetAfter && entry.second.until <= now;
    });
    if (records.size() < kMaxTracked)
        return;
    // Still full (a flood of names or addresses): the quietest half goes.
    std::vector<Clock::time_point> lasts;
    lasts.reserve(records.size());
    std::transform(records.begin(), records.end(), std::back_inserter(lasts),
                   [](const auto &entry) { return entry.second.last; });
    const auto middle = lasts.begin() + static_cast<std::ptrdiff_t>(lasts.size() / 2);
    // Puts the median in the middle without a full sort. With 20000 records the cut is the entry
    // at index 10000; records older than it go, and those equal to it stay.
    std::nth_element(lasts.begin(), middle, lasts.end());
    const Clock::time_point cut = *middle;
    std::erase_if(records, [cut](const auto &entry) { return entry.second.last < cut; });
}

} // namespace sandbox
