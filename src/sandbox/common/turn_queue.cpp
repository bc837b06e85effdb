#include "sandbox/common/turn_queue.h"

#include <algorithm>

namespace sandbox {

TurnQueue::TurnQueue(std::ptrdiff_t slots)
    : m_free(slots)
{}

bool TurnQueue::acquireFor(std::chrono::steady_clock::duration wait)
{
    const auto deadline = std::chrono::steady_clock::now() + wait;
    std::unique_lock lock(m_mutex);
    const std::uint64_t ticket = m_nextTicket++;
    m_line.push_back(ticket);
    const bool served = m_changed.wait_until(
        lock, deadline, [&] { return m_free > 0 && m_line.front() == ticket; });
    m_line.erase(std::find(m_line.begin(), m_line.end(), ticket));
    if (served)
        --m_free;
    // The next in line may be served now, by a slot still free or because this caller left.
    lock.unlock();
    m_changed.notify_all();
    return served;
}

void TurnQueue::release()
{
    {
        const std::lock_guard lock(m_mutex);
        ++m_free;
    }
    m_changed.notify_all();
}

std::size_t TurnQueue::waiting()
{
    const std::lock_guard lock(m_mutex);
    return m_line.size();
}

} // namespace sandbox
