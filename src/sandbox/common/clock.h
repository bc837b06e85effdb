// The server's clock, as the server writes times: seconds or milliseconds since the epoch. It
// starts at the wall clock and then moves on with the steady clock. It follows the wall clock
// forward when that runs ahead, but never back: a wall clock set back (by hand or by a time
// service) neither stops the market's bars nor makes an expired envelope valid again.
#pragma once

#include <cstdint>
#include <functional>

namespace sandbox {

[[nodiscard]] std::int64_t unixNow();
[[nodiscard]] std::int64_t unixNowMs();
// The server's local midnight before `ms` (milliseconds since the epoch): "today" in the bots'
// reports follows the server's clock.
[[nodiscard]] std::int64_t localDayStart(std::int64_t ms);

// What the server's clock reads, both in milliseconds.
struct ClockSources
{
    std::function<std::int64_t()> wallMs;   // since the epoch; may jump either way
    std::function<std::int64_t()> steadyMs; // from any origin; never goes back
};

// The system's wall and steady clocks.
[[nodiscard]] ClockSources systemClockSources();
// Reads the server's clock from `sources` from now on; the time goes on from where it stood.
// For tests, which set the wall clock back this way.
void setClockSources(ClockSources sources);

} // namespace sandbox
