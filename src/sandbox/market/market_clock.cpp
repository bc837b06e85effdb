// A steady-clock ticker that never drifts behind: each step is due one interval after the
// previous one was due, and a late step does not cause a burst of catch-up steps.
#include "sandbox/market/market_clock.h"

#include <algorithm>
#include <cstdio>
#include <exception>

namespace sandbox {

MarketClock::MarketClock(std::chrono::milliseconds interval, std::function<void()> step)
    : m_interval(interval)
    , m_step(std::move(step))
{}

MarketClock::~MarketClock()
{
    stop();
}

void MarketClock::start()
{
    const std::lock_guard lock(m_mutex);
    if (m_thread.joinable())
        return;
    m_stopping = false;
    m_thread = std::thread([this] { run(); });
}

void MarketClock::stop()
{
    {
        const std::lock_guard lock(m_mutex);
        if (!m_thread.joinable())
            return;
        m_stopping = true;
    }
    m_wake.notify_all();
    m_thread.join();
    m_thread = std::thread();
}

void MarketClock::run()
{
    auto due = std::chrono::steady_clock::now() + m_interval;
    std::unique_lock lock(m_mutex);
    while (!m_wake.wait_until(lock, due, [this] { return m_stopping; })) {
        lock.unlock();
        try {
            m_step();
        } catch (const std::exception &e) {
            // One failed step (a full disk, say) must not end the market for good.
            std::fprintf(stderr, "market step failed: %s\n", e.what());
        }
        lock.lock();
        const auto now = std::chrono::steady_clock::now();
        due = std::max(due + m_interval, now);
    }
}

} // namespace sandbox
