// The two exchanges the sandbox stands in for, and the names each part of the server gives them.
#pragma once

#include <string_view>

namespace sandbox {

enum class Exchange { Binance, Okx };

// The bot service's path prefix ("/bnbot", "/okxbot").
[[nodiscard]] std::string_view servicePrefix(Exchange exchange);
// The exchange as exchange keys name it ("binance", "okx").
[[nodiscard]] std::string_view exchangeName(Exchange exchange);

} // namespace sandbox
