// The wall clock, as the server writes times: seconds or milliseconds since the epoch.
#pragma once

#include <cstdint>

namespace sandbox {

[[nodiscard]] std::int64_t unixNow();
[[nodiscard]] std::int64_t unixNowMs();

} // namespace sandbox
