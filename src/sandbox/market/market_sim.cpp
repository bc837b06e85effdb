// Coin table, market ids and the step of the simulated market.
#include "sandbox/market/market_sim.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace sandbox {

namespace {

// Holds the fixed coin table and the arithmetic that moves it. The SimMarket constructor opens one
// CoinTick per row in table order, so a row's index is also the coin number in find(), step() and
// the snapshots. step() draws two normal numbers per coin and has advanceCoin() change the tick in
// place; snapshot() and step() return copies, whose quote() and lastMove() then work without the
// lock. After construction the generator, the noise distribution and the current state change only
// under m_mutex, while find(), coinNames() and coinParams() read just the constant table.
struct Coin
{
    std::string_view name;
    double startPrice;
    double volatility; // standard deviation of one step's log return
    int okxDecimals;
    int binanceDecimals;
    double okxCtVal;             // coins per OKX perpetual contract
    double openInterestMillions; // value of the open perpetual positions, in millions of USDT
};

// Prices, tick sizes, contract values and open interest close to what the real exchanges list.
constexpr std::array kCoins = {
    Coin{"BTC", 65000, 0.00015, 1, 2, 0.01, 8000},
    Coin{"ETH", 3400, 0.0002, 2, 2, 0.1, 6000},
    Coin{"SOL", 150, 0.00025, 2, 2, 1, 2000},
    Coin{"BNB", 580, 0.00025, 1, 2, 0.01, 600},
    Coin{"XRP", 0.52, 0.0003, 4, 4, 100, 1500},
    Coin{"DOGE", 0.15, 0.00035, 5, 5, 1000, 1200},
    Coin{"ADA", 0.45, 0.0003, 4, 4, 100, 400},
    Coin{"AVAX", 35, 0.0003, 2, 2, 1, 300},
    Coin{"LINK", 15, 0.0003, 3, 3, 1, 400},
    Coin{"DOT", 7, 0.0003, 3, 3, 1, 200},
    Coin{"TRX", 0.12, 0.0002, 5, 5, 1000, 200},
    Coin{"LTC", 85, 0.00025, 2, 2, 1, 300},
    Coin{"BCH", 450, 0.00025, 2, 2, 0.1, 300},
    Coin{"TON", 6, 0.0003, 3, 4, 1, 300},
    Coin{"SUI", 1.1, 0.0004, 4, 4, 1, 500},
    Coin{"ARB", 0.9, 0.0004, 4, 4, 10, 250},
    Coin{"OP", 1.8, 0.0004, 3, 4, 1, 200},
    Coin{"PEPE", 0.0000105, 0.0005, 10, 8, 10'000'000, 500},
    Coin{"SHIB", 0.0000175, 0.0005, 10, 8, 1'000'000, 150},
    Coin{"NEAR", 5.2, 0.0004, 3, 3, 10, 250},
    Coin{"APT", 8.5, 0.0004, 3, 4, 1, 200},
    Coin{"ATOM", 7.5, 0.0003, 3, 3, 1, 150},
    Coin{"FIL", 4.5, 0.0004, 3, 3, 0.1, 150},
    Coin{"ETC", 24, 0.0003, 3, 3, 10, 200},
    Coin{"UNI", 8, 0.0004, 3, 4, 1, 150},
    Coin{"INJ", 22, 0.0004, 3, 3, 0.1, 120},
    Coin{"AAVE", 95, 0.0004, 2, 2, 0.1, 150},
    Coin{"TIA", 6, 0.0005, 3, 4, 1, 120},
    Coin{"SEI", 0.35, 0.0005, 4, 4, 10, 100},
    Coin{"WIF", 1.9, 0.0006, 4, 4, 1, 250},
    Coin{"FET", 1.3, 0.0005, 4, 4, 10, 150},
    Coin{"ORDI", 30, 0.0005, 2, 3, 0.1, 120},
    Coin{"STX", 1.7, 0.0005, 4, 4, 10, 100},
    Coin{"IMX", 1.4, 0.0005, 4, 4, 1, 80},
    Coin{"LDO", 1.8, 0.0004, 3, 4, 1, 100},
    Coin{"JUP", 0.9, 0.0005, 4, 4, 10, 100},
    Coin{"WLD", 2.2, 0.0006, 3, 4, 1, 200},
    Coin{"ENA", 0.5, 0.0006, 4, 4, 10, 200},
    Coin{"XLM", 0.1, 0.0003, 5, 5, 100, 100},
    Coin{"HBAR", 0.07, 0.0004, 5, 5, 100, 100},
};

// Neither quote is a suffix of the other, so the order in which parseMarketId() tries them cannot
// change its result.
constexpr std::array<std::string_view, 2> kQuotes = {"USDT", "USDC"};

// Pull of the walk back towards its start price per step: small enough to be invisible over
// minutes, strong enough that a server left running for weeks keeps believable prices.
constexpr double kPull = 1e-5;
// Funding rates are written to eight decimals, as the exchanges do.
constexpr int kFundingDecimals = 8;

double shock(double draw)
{
    return std::clamp(draw, -kMaxShock, kMaxShock);
}

CoinParams paramsOf(const Coin &coin)
{
    // The table gives open interest in money but the walk runs in coins, hence the division: BTC's
    // 8000 million at 65000 make about 123,077 coins.
    return CoinParams{coin.startPrice, coin.volatility,
                      coin.openInterestMillions * 1e6 / coin.startPrice};
}

bool isUpperAlnum(std::string_view text)
{
    // all_of is true for an empty range, so empty text needs its own test.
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
        // A Binance id has no separator, so the quote must be recognised by its ending: "BTCUSDT"
        // gives BTC and USDT. The size test refuses a bare "USDT", which would leave an empty
        // base.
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
    // "BTC-USDT-SWAP" leaves "USDT-SWAP" after the first dash, and cutting five characters gives
    // USDT. In "BTC-SWAP" the rest has no dash of its own, so SWAP is taken as the quote of a spot
    // id.
    const bool swap = rest.ends_with("-SWAP");
    if (swap)
        rest.remove_suffix(5);
    // A further dash left in the rest fails here. The quote is not compared with kQuotes, so
    // "BTC-EUR" parses and is refused later by find().
    if (!isUpperAlnum(base) || !isUpperAlnum(rest))
        return std::nullopt;
    return MarketId{std::string(base), std::string(rest), swap};
}

double roundTo(double value, int decimals)
{
    const double scale = std::pow(10.0, decimals);
    // At two decimals 3.14159 scales to 314.159, rounds to 314 and returns as 3.14. The negated
    // comparison below also sends NaN and infinity back unchanged.
    const double scaled = value * scale;
    // From 2^52 on a double holds no fraction at this scale, and a huge value would not survive
    // the scaling: it is as round as it gets.
    if (!(std::abs(scaled) < 0x1p52))
        return value;
    const double rounded = std::round(scaled) / scale;
    return rounded == 0 ? 0.0 : rounded; // a tiny loss rounds to zero, not to "-0.0"
}

CoinTick openCoin(const CoinParams &params)
{
    CoinTick coin;
    // Equal previous and current prices make lastMove() an empty move before the first step, and
    // an equal fair price means no premium, which matches the base funding rate.
    coin.previous = params.startPrice;
    coin.price = params.startPrice;
    coin.fairPrice = params.startPrice;
    coin.openInterest = params.openInterest;
    coin.fundingRate = kBaseFunding;
    return coin;
}

void advanceCoin(CoinTick &coin, const CoinParams &params, const CoinShocks &shocks)
{
    // One cut draw drives price, volume, taker balance and liquidations, so they agree on the
    // direction of the step.
    const double z = shock(shocks.price);
    // Must be saved before the price changes, since lastMove() reports it as the start of the
    // path.
    coin.previous = coin.price;
    const double logPrice = std::log(coin.price);
    // Working in logarithms keeps the price positive and the pull proportional: at twice the start
    // price it is kPull * ln(1/2), about -6.9e-6 per step.
    const double pull = kPull * (std::log(params.startPrice) - logPrice);
    coin.price = std::exp(logPrice + pull + params.volatility * z);

    // Volume scales with the coin's open interest level, not its current value: about 2.46 BTC in
    // a calm step, twice that at z = 2.
    const double volume = params.openInterest * kTurnover * (1 + kVolumeSurge * std::abs(z));
    // At z = 2 takers buy about 80 % of the volume, at z = -2 about 20 %. Selling is the
    // remainder, so both sides add up to the volume.
    const double buyShare = 0.5 + kTakerLean * std::tanh(z / 2);
    coin.takerBuy = volume * buyShare;
    coin.takerSell = volume - coin.takerBuy;
    coin.cumulativeDelta += coin.takerBuy - coin.takerSell;

    const double logInterest = std::log(coin.openInterest);
    double openInterest =
        std::exp(logInterest + kOpenInterestPull * (std::log(params.openInterest) - logInterest) +
                 kOpenInterestVolatility * shock(shocks.openInterest));
    // Zero up to two deviations; z = 3 closes 0.2 % of the open interest and the cut at 4 limits
    // it to 0.4 %. What remains stays positive, as the next step's logarithm requires.
    const double liquidated =
        openInterest * kLiquidationShare * std::max(0.0, std::abs(z) - kLiquidationShock);
    // A rise squeezes the shorts, a fall the longs.
    coin.shortLiquidations = z > 0 ? liquidated * coin.price : 0;
    coin.longLiquidations = z < 0 ? liquidated * coin.price : 0;
    coin.openInterest = openInterest - liquidated;

    // The average takes in the new price before the premium is measured. A premium of 1 % then
    // gives 0.0001 + 0.1 * 0.01 = 0.0011; the limits are reached near +2.9 % and -3.1 %.
    coin.fairPrice += kFairWeight * (coin.price - coin.fairPrice);
    const double premium = coin.price / coin.fairPrice - 1;
    coin.fundingRate =
        roundTo(std::clamp(kBaseFunding + kPremiumWeight * premium, -kFundingLimit, kFundingLimit),
                kFundingDecimals);
}

const CoinTick &MarketSnapshot::coin(const MarketInfo &market) const
{
    // The reference points into this snapshot and must not outlive it; at() throws for an index
    // beyond its coins.
    return coins.at(market.coin);
}

Quote MarketSnapshot::quote(const MarketInfo &market) const
{
    const double mid = coin(market).price;
    // With one decimal a mid of 65000.17 gives bid 65000.1, ask 65000.2 and last 65000.2.
    // Multiplying by the tick leaves binary noise, which roundTo() removes.
    const double tick = std::pow(10.0, -market.pricePrecision);
    // The book is one tick wide around the mid price.
    const double bid = std::floor(mid / tick) * tick;
    return Quote{roundTo(mid, market.pricePrecision), roundTo(bid, market.pricePrecision),
                 roundTo(bid + tick, market.pricePrecision)};
}

PriceMove MarketSnapshot::lastMove(const MarketInfo &market) const
{
    const CoinTick &tick = coin(market);
    return PriceMove{tick.previous, tick.price};
}

SimMarket::SimMarket(std::uint64_t seed, std::int64_t time)
    : m_random(seed)
{
    m_now.time = time;
    for (const Coin &coin : kCoins)
        m_now.coins.push_back(openCoin(paramsOf(coin)));
}

std::optional<MarketInfo> SimMarket::find(Exchange exchange, std::string_view id) const
{
    const auto parsed = parseMarketId(exchange, id);
    // OKX ids can carry any quote up to here. USDT and USDC markets of one coin share its index
    // and therefore its price.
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

std::vector<std::string_view> SimMarket::coinNames()
{
    std::vector<std::string_view> names;
    // The views point at string literals in the table, so they stay valid for the whole run.
    for (const Coin &coin : kCoins)
        names.push_back(coin.name);
    return names;
}

CoinParams SimMarket::coinParams(std::size_t coin)
{
    return paramsOf(kCoins.at(coin));
}

MarketSnapshot SimMarket::snapshot() const
{
    // The copy is finished before the lock is released, so a caller gets one complete step.
    const std::lock_guard lock(m_mutex);
    return m_now;
}

MarketSnapshot SimMarket::step(std::int64_t time)
{
    // Held across all coins, so snapshot() cannot see some of them moved and others not.
    const std::lock_guard lock(m_mutex);
    for (std::size_t i = 0; i < kCoins.size(); ++i) {
        CoinShocks shocks;
        // Both draws come from one generator in a fixed order; swapping them or reordering the
        // table changes the walk a given seed produces.
        shocks.price = m_noise(m_random);
        shocks.openInterest = m_noise(m_random);
        advanceCoin(m_now.coins[i], paramsOf(kCoins[i]), shocks);
    }
    ++m_now.step;
    m_now.time = time;
    return m_now;
}

} // namespace sandbox
