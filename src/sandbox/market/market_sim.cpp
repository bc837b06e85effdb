// Coin table, market ids and the price walk of the simulated market.
#include "sandbox/market/market_sim.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace sandbox {

namespace {

struct Coin
{
    std::string_view name;
    double startPrice;
    double volatility; // standard deviation of one step's log return
    int okxDecimals;
    int binanceDecimals;
    double okxCtVal; // coins per OKX perpetual contract
};

// Prices, tick sizes and contract values close to what the real exchanges list.
constexpr std::array kCoins = {
    Coin{"BTC", 65000, 0.00015, 1, 2, 0.01},
    Coin{"ETH", 3400, 0.0002, 2, 2, 0.1},
    Coin{"SOL", 150, 0.00025, 2, 2, 1},
    Coin{"BNB", 580, 0.00025, 1, 2, 0.01},
    Coin{"XRP", 0.52, 0.0003, 4, 4, 100},
    Coin{"DOGE", 0.15, 0.00035, 5, 5, 1000},
    Coin{"ADA", 0.45, 0.0003, 4, 4, 100},
    Coin{"AVAX", 35, 0.0003, 2, 2, 1},
    Coin{"LINK", 15, 0.0003, 3, 3, 1},
    Coin{"DOT", 7, 0.0003, 3, 3, 1},
    Coin{"TRX", 0.12, 0.0002, 5, 5, 1000},
    Coin{"LTC", 85, 0.00025, 2, 2, 1},
    Coin{"BCH", 450, 0.00025, 2, 2, 0.1},
    Coin{"TON", 6, 0.0003, 3, 4, 1},
    Coin{"SUI", 1.1, 0.0004, 4, 4, 1},
    Coin{"ARB", 0.9, 0.0004, 4, 4, 10},
    Coin{"OP", 1.8, 0.0004, 3, 4, 1},
    Coin{"PEPE", 0.0000105, 0.0005, 10, 8, 10'000'000},
    Coin{"SHIB", 0.0000175, 0.0005, 10, 8, 1'000'000},
};

constexpr std::array<std::string_view, 2> kQuotes = {"USDT", "USDC"};

// Pull of the walk back towards its start price per step: small enough to be invisible over
// minutes, strong enough that a server left running for weeks keeps believable prices.
constexpr double kPull = 1e-5;
// Steps larger than this many standard deviations are cut, so one step never jumps the grid.
constexpr double kMaxShock = 4;

bool isUpperAlnum(std::string_view text)
{
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    });
}

std::optional<std::size_t> coinIndex(std::string_view name)
{
    for (std::size_t i = 0; i < kCoins.size(); ++i) {
        if (kCoins[i].name == name)
            return i;
    }
    return std::nullopt;
}

} // namespace

std::optional<MarketId> parseMarketId(Exchange exchange, std::string_view id)
{
    if (exchange == Exchange::Binance) {
        if (!isUpperAlnum(id))
            return std::nullopt;
        for (const std::string_view quote : kQuotes) {
            if (id.size() > quote.size() && id.ends_with(quote))
                return MarketId{std::string(id.substr(0, id.size() - quote.size())),
                                std::string(quote), false};
        }
        return std::nullopt;
    }
    const std::size_t dash = id.find('-');
    if (dash == std::string_view::npos)
        return std::nullopt;
    const std::string_view base = id.substr(0, dash);
    std::string_view rest = id.substr(dash + 1);
    const bool swap = rest.ends_with("-SWAP");
    if (swap)
        rest.remove_suffix(5);
    if (!isUpperAlnum(base) || !isUpperAlnum(rest))
        return std::nullopt;
    return MarketId{std::string(base), std::string(rest), swap};
}

double roundTo(double value, int decimals)
{
    const double scale = std::pow(10.0, decimals);
    const double scaled = value * scale;
    // From 2^52 on a double holds no fraction at this scale, and a huge value would not survive
    // the scaling: it is as round as it gets.
    if (!(std::abs(scaled) < 0x1p52))
        return value;
    const double rounded = std::round(scaled) / scale;
    return rounded == 0 ? 0.0 : rounded; // a tiny loss rounds to zero, not to "-0.0"
}

SimMarket::SimMarket(std::uint64_t seed)
    : m_random(seed)
{
    for (const Coin &coin : kCoins)
        m_price.push_back(coin.startPrice);
    m_previous = m_price;
}

std::optional<MarketInfo> SimMarket::find(Exchange exchange, std::string_view id) const
{
    const auto parsed = parseMarketId(exchange, id);
    if (!parsed || std::find(kQuotes.begin(), kQuotes.end(), parsed->quote) == kQuotes.end())
        return std::nullopt;
    const auto index = coinIndex(parsed->base);
    if (!index)
        return std::nullopt;
    const Coin &coin = kCoins[*index];
    MarketInfo info;
    info.id = std::string(id);
    info.coin = *index;
    info.swap = parsed->swap;
    const bool okx = exchange == Exchange::Okx;
    info.pricePrecision = okx ? coin.okxDecimals : coin.binanceDecimals;
    info.ctVal = okx && parsed->swap ? coin.okxCtVal : 1;
    return info;
}

Quote SimMarket::quote(const MarketInfo &market) const
{
    double mid = 0;
    {
        const std::lock_guard lock(m_mutex);
        mid = m_price.at(market.coin);
    }
    const double tick = std::pow(10.0, -market.pricePrecision);
    // The book is one tick wide around the mid price.
    const double bid = std::floor(mid / tick) * tick;
    return Quote{roundTo(mid, market.pricePrecision), roundTo(bid, market.pricePrecision),
                 roundTo(bid + tick, market.pricePrecision)};
}

PriceMove SimMarket::lastMove(const MarketInfo &market) const
{
    const std::lock_guard lock(m_mutex);
    return PriceMove{m_previous.at(market.coin), m_price.at(market.coin)};
}

void SimMarket::step()
{
    const std::lock_guard lock(m_mutex);
    m_previous = m_price;
    for (std::size_t i = 0; i < m_price.size(); ++i) {
        const Coin &coin = kCoins[i];
        const double shock = std::clamp(m_noise(m_random), -kMaxShock, kMaxShock);
        const double logPrice = std::log(m_price[i]);
        const double pull = kPull * (std::log(coin.startPrice) - logPrice);
        m_price[i] = std::exp(logPrice + pull + coin.volatility * shock);
    }
}

} // namespace sandbox
