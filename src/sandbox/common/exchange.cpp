// Names of the two exchanges.
#include "sandbox/common/exchange.h"

namespace sandbox {

std::string_view servicePrefix(Exchange exchange)
{
    return exchange == Exchange::Binance ? "/bnbot" : "/okxbot";
}

std::string_view exchangeName(Exchange exchange)
{
    return exchange == Exchange::Binance ? "binance" : "okx";
}

} // namespace sandbox
