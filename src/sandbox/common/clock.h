// The wall clock, as the server writes times: seconds or milliseconds since the epoch.
#pragma once

#include <cstdint>

namespace sandbox {

[[nodiscard]] std::int64_t unixNow();
[[nodiscard]] std::int64_t unixNowMs();
// The server's local midnight before `ms` (milliseconds since the epoch): "today" in the bots'
// reports follows the server's clock.
[[nodiscard]] std::int64_t localDayStart(std::int64_t ms);

} // namespace sandbox
