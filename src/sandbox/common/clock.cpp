// The server's clock over the wall and steady clocks.
#include "sandbox/common/clock.h"

#include <algorithm>
#include <chrono>
#include <ctime>
#include <mutex>

namespace sandbox {

namespace {

struct ServerClock
{
    std::mutex mutex;
    ClockSources sources = systemClockSources();
    bool started = false;
    std::int64_t last = 0;       // the time it last read
    std::int64_t lastSteady = 0; // the steady clock then
};

ServerClock &serverClock()
{
    static ServerClock clock;
    return clock;
}

} // namespace

ClockSources systemClockSources()
{
    return ClockSources{[] {
                            return std::chrono::duration_cast<std::chrono::milliseconds>(
                                       std::chrono::system_clock::now().time_since_epoch())
                                .count();
                        },
                        [] {
                            return std::chrono::duration_cast<std::chrono::milliseconds>(
                                       std::chrono::steady_clock::now().time_since_epoch())
                                .count();
                        }};
}

void setClockSources(ClockSources sources)
{
    ServerClock &clock = serverClock();
    const std::lock_guard lock(clock.mutex);
    clock.sources = std::move(sources);
    clock.lastSteady = clock.sources.steadyMs();
}

std::int64_t unixNowMs()
{
    ServerClock &clock = serverClock();
    const std::lock_guard lock(clock.mutex);
    const std::int64_t wall = clock.sources.wallMs();
    const std::int64_t steady = clock.sources.steadyMs();
    // From the time it last read, as far as the steady clock moved since; the wall clock only
    // when it is further ahead.
    std::int64_t now =
        clock.started ? clock.last + std::max<std::int64_t>(0, steady - clock.lastSteady) : wall;
    now = std::max(now, wall);
    clock.last = now;
    clock.lastSteady = steady;
    clock.started = true;
    return now;
}

std::int64_t unixNow()
{
    return unixNowMs() / 1000;
}

std::int64_t localDayStart(std::int64_t ms)
{
    const std::time_t seconds = static_cast<std::time_t>(ms / 1000);
    std::tm local{};
    localtime_r(&seconds, &local);
    local.tm_hour = 0;
    local.tm_min = 0;
    local.tm_sec = 0;
    // Lets mktime work out daylight saving for midnight itself, which can differ from that at
    // `ms`.
    local.tm_isdst = -1;
    return static_cast<std::int64_t>(std::mktime(&local)) * 1000;
}

} // namespace sandbox
