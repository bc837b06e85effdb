// The thread that moves the simulated market: it calls one function at a fixed interval while
// the server runs, whether or not any client is connected.
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace sandbox {

class MarketClock final
{
public:
    MarketClock(std::chrono::milliseconds interval, std::function<void()> step);
    ~MarketClock(); // stops the thread
    MarketClock(const MarketClock &) = delete;
    MarketClock &operator=(const MarketClock &) = delete;

    // Starting a running clock does nothing; stop() waits until a step in progress has ended.
    void start();
    void stop();

private:
    void run();

    const std::chrono::milliseconds m_interval;
    const std::function<void()> m_step;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_stopping = false;
    std::thread m_thread;
};

} // namespace sandbox
