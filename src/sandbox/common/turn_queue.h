// A bounded number of slots handed out in the order they were asked for. A burst of callers is
// served first come, first served: none of them waits behind later ones, as they can with a
// semaphore, whose waiters race for every freed slot.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>

namespace sandbox {

class TurnQueue
{
public:
    explicit TurnQueue(std::ptrdiff_t slots);
    TurnQueue(const TurnQueue &) = delete;
    TurnQueue &operator=(const TurnQueue &) = delete;

    // Takes a slot once every earlier caller has had theirs; false when none came within `wait`
    // (the caller then leaves the line).
    [[nodiscard]] bool acquireFor(std::chrono::steady_clock::duration wait);
    void release();

    // Callers waiting for a slot now.
    [[nodiscard]] std::size_t waiting();

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::ptrdiff_t m_free;
    std::deque<std::uint64_t> m_line;
    std::uint64_t m_nextTicket = 0;
};

} // namespace sandbox
