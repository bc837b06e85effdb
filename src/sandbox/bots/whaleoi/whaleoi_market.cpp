// Bars per symbol from the market's steps, the day of history made up at start, squeezes and
// the DI divergence.
#include "sandbox/bots/whaleoi/whaleoi_market.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <tuple>

namespace sandbox {

namespace {

// The backfill moves at the market's own pace at one step a second.
constexpr double kStepsPerMinute = 60;
// 5-minute bars in an hour, the span of each bar's DI.
constexpr std::size_t kHourOf5m = 12;
// DI values beyond this many typical moves say nothing more.
constexpr double kDiLimit = 10;
// Squeezes start per minute with these chances: often on the top gainers, rarely elsewhere.
constexpr double kSqueezeTop5 = 1.0 / 8;
// For ranks 5 to 14, counted from 0; closeMinute tests the first five before it gets here.
constexpr double kSqueezeTop15 = 1.0 / 20;
constexpr double kSqueezeOther = 1.0 / 60;
// In the made-up history, squeezes are rarer: a few per symbol and day.
constexpr double kSqueezeHistory = 1.0 / 240;
// A squeeze's peak minute closes at least this share of the open interest.
constexpr double kSqueezeFloor = 5e-4;

// Draws from one random source. The standard library's distributions take a long double
// logarithm on every draw, which would make the backfill several times slower.
class Draws final
{
public:
    // Keeps a reference, so each draw advances the caller's generator. With a fixed seed, adding,
    // dropping or reordering draws changes everything drawn afterwards.
    explicit Draws(std::mt19937_64 &random)
        : m_random(random)
    {}

    // Uniform in [0, 1).
    double uniform() { return static_cast<double>(m_random() >> 11) * 0x1.0p-53; }
    double between(double low, double high) { return low + (high - low) * uniform(); }
    // Standard normal, by the polar method.
    double normal()
    {
        // The polar method yields two normals per accepted point, and the second is kept for the
        // next call. It is lost with the object, so a short-lived Draws may throw one away.
        if (m_spare) {
            const double spare = *m_spare;
            m_spare.reset();
            return spare;
        }
        double u = 0;
        double v = 0;
        double r = 0;
        // Points outside the unit circle would skew the result, and r == 0 would break both the
        // logarithm and the division below.
        do {
            u = 2 * uniform() - 1;
            v = 2 * uniform() - 1;
            r = u * u + v * v;
        } while (r >= 1 || r == 0);
        const double scale = std::sqrt(-2 * std::log(r) / r);
        m_spare = v * scale;
        return u * scale;
    }
    // 1 - uniform() lies in (0, 1], so the logarithm never sees zero.
    double exponential(double mean) { return -mean * std::log(1 - uniform()); }
    // Poisson by counting uniform products; meant for small means.
    int poisson(double mean)
    {
        // Counts how many uniforms can be multiplied before the product falls to e^-mean. With
        // mean 0.1 the limit is about 0.905: a first draw of 0.5 gives 0, while 0.95 followed by
        // 0.4 gives 1.
        const double limit = std::exp(-mean);
        int count = 0;
        for (double product = uniform(); product > limit; product *= uniform())
            ++count;
        return count;
    }

private:
    std::mt19937_64 &m_random;
    std::optional<double> m_spare;
};

// Integer division truncates towards zero, so a negative time needs one more step down: -1 with
// unit 60000 gives q = 0, then -1, hence -60000.
std::int64_t floorTo(std::int64_t time, std::int64_t unit)
{
    const std::int64_t q = time / unit;
    return (q * unit > time ? q - 1 : q) * unit;
}

// A new bar starting at `ts` where `previous` ended, nothing traded yet.
WhaleBar freshBar(std::int64_t ts, const WhaleBar &previous)
{
    WhaleBar bar;
    bar.ts = ts;
    bar.open = previous.close;
    bar.close = previous.close;
    bar.oiQty = previous.oiQty;
    bar.cvdCum = previous.cvdCum;
    bar.fundingRate = previous.fundingRate;
    return bar;
}

// Levels such as price, open interest and CVD take the newest value, while liquidations and volume
// add up over the bar. Dividing liquidations by the price turns them into coins; a price of zero
// skips them instead of dividing by it.
void absorb(WhaleBar &bar, const CoinTick &coin)
{
    bar.close = coin.price;
    bar.oiQty = coin.openInterest;
    bar.cvdCum = coin.cumulativeDelta;
    bar.fundingRate = coin.fundingRate;
    if (coin.price > 0) {
        bar.liqShort += coin.shortLiquidations / coin.price;
        bar.liqLong += coin.longLiquidations / coin.price;
    }
    const double traded = coin.takerBuy + coin.takerSell;
    bar.volume += traded;
    bar.quoteVolume += traded * coin.price;
}

// A later minute of the same bar.
void absorb(WhaleBar &bar, const WhaleBar &minute)
{
    bar.close = minute.close;
    bar.oiQty = minute.oiQty;
    bar.cvdCum = minute.cvdCum;
    bar.fundingRate = minute.fundingRate;
    bar.liqShort += minute.liqShort;
    bar.liqLong += minute.liqLong;
    bar.volume += minute.volume;
    bar.quoteVolume += minute.quoteVolume;
}

// Mean short liquidations of the `window` bars that end before `end`.
double meanShort(const std::deque<WhaleBar> &bars, std::size_t end, std::size_t window)
{
    // With fewer bars than the window, the mean runs over those there are: 4 bars and a window of
    // 10 give the mean of 4. The test on begin keeps an empty range from dividing by zero.
    const std::size_t begin = end > window ? end - window : 0;
    if (end <= begin)
        return 0;
    double sum = 0;
    for (std::size_t i = begin; i < end; ++i)
        sum += bars[i].liqShort;
    return sum / static_cast<double>(end - begin);
}

// The three moves DI compares, from bar a to bar b.
TypicalMoves movesBetween(const WhaleBar &a, const WhaleBar &b)
{
    // A measure that can't be computed, for want of a positive price or open interest, stays at 0
    // and so counts as no move.
    TypicalMoves m;
    if (a.close > 0 && b.close > 0)
        m.price = std::log(b.close / a.close);
    if (a.oiQty > 0) {
        m.cvd = (b.cvdCum - a.cvdCum) / a.oiQty;
        m.oi = (b.oiQty - a.oiQty) / a.oiQty;
    }
    return m;
}

double zScore(double move, double typical, std::size_t bars)
{
    // Independent moves grow with the square root of their number, so the typical one-bar move is
    // stretched to the span. With typical 0.001 over 12 bars, about 0.00346 is ordinary and a move
    // of 0.00693 scores 2.
    return typical > 0 ? move / (typical * std::sqrt(static_cast<double>(bars))) : 0;
}

} // namespace

Json barJson(const WhaleBar &bar, int pricePrecision)
{
    Json out = {{"ts", bar.ts},
                {"open", roundTo(bar.open, pricePrecision)},
                {"close", roundTo(bar.close, pricePrecision)},
                {"oiQty", roundTo(bar.oiQty, 4)},
                {"cvdCum", roundTo(bar.cvdCum, 4)},
                {"fundingRate", roundTo(bar.fundingRate, 8)},
                {"liqShortVal", roundTo(bar.liqShort, 4)},
                {"liqLongVal", roundTo(bar.liqLong, 4)},
                {"volume", roundTo(bar.volume, 4)}};
    // The member is left out altogether when the bar has no DI, rather than sent as null.
    if (bar.di1h)
        out["di1h"] = roundTo(*bar.di1h, 4);
    return out;
}

TypicalMoves typicalMoves(const std::deque<WhaleBar> &series)
{
    TypicalMoves sum;
    // A single bar has no move to measure; returning here also keeps the unsigned size() - 1 below
    // from being zero or wrapping round.
    if (series.size() < 2)
        return sum;
    for (std::size_t i = 1; i < series.size(); ++i) {
        const TypicalMoves m = movesBetween(series[i - 1], series[i]);
        sum.price += m.price * m.price;
        sum.cvd += m.cvd * m.cvd;
        sum.oi += m.oi * m.oi;
    }
    const double n = static_cast<double>(series.size() - 1);
    return TypicalMoves{std::sqrt(sum.price / n), std::sqrt(sum.cvd / n), std::sqrt(sum.oi / n)};
}

// Adds up how far CVD and open interest each outrun the price, so the price score counts twice.
// Scores of 1.5 for CVD, 1 for open interest and -0.5 for price give 2 + 1.5 = 3.5.
double divergence(const TypicalMoves &typical, const WhaleBar &from, const WhaleBar &to,
                  std::size_t bars)
{
    const TypicalMoves move = movesBetween(from, to);
    const double price = zScore(move.price, typical.price, bars);
    const double di =
        (zScore(move.cvd, typical.cvd, bars) - price) + (zScore(move.oi, typical.oi, bars) - price);
    return std::clamp(di, -kDiLimit, kDiLimit);
}

WhaleOiMarket::WhaleOiMarket(const SimMarket &market, std::int64_t now, std::uint64_t seed,
                             bool squeezes)
    : m_random(seed)
    , m_squeezes(squeezes)
{
    const MarketSnapshot snapshot = market.snapshot();
    const auto names = SimMarket::coinNames();
    // Coins without a Binance market are skipped, so an index into m_series need not equal the
    // coin's index; the latter is passed to backfill separately.
    for (std::size_t i = 0; i < names.size(); ++i) {
        const std::string symbol = std::string(names[i]) + "USDT";
        const auto info = market.find(Exchange::Binance, symbol);
        if (!info)
            continue;
        Series series;
        series.symbol = symbol;
        series.market = *info;
        backfill(series, snapshot.coin(*info), info->coin, now);
        m_series.push_back(std::move(series));
    }
    // Fills the ranking once before the first step, which reads it to set the squeeze chances.
    rank();
}

void WhaleOiMarket::backfill(Series &series, const CoinTick &coin, std::size_t coinIndex,
                             std::int64_t now)
{
    const CoinParams params = SimMarket::coinParams(coinIndex);
    // The history starts on a 5-minute boundary and stops before the minute under way. At 12:03:20
    // it runs from 12:00 the day before up to 12:03, which is 1440 + 3 = 1443 minutes.
    const std::int64_t minuteNow = floorTo(now, kMinute);
    const std::int64_t fiveNow = floorTo(now, kFiveMinutes);
    const std::int64_t first = fiveNow - static_cast<std::int64_t>(kBars5m) * kFiveMinutes;
    const auto minutes = static_cast<std::size_t>((minuteNow - first) / kMinute);

    // A minute of the market's steps in one draw: the price and open interest walk as the
    // steps would add up, taker volume leans with the price, and the steps beyond
    // kLiquidationShock liquidate a share of the open interest on either side.
    const double rootSteps = std::sqrt(kStepsPerMinute);
    const double meanAbsShock = std::sqrt(2 / std::numbers::pi);
    const double stepVolume = kTurnover * (1 + kVolumeSurge * meanAbsShock);
    // The chance that a normal shock passes the liquidation threshold on one side; meanExcess is
    // how far beyond it such a shock lands on average.
    const double beyond = 0.5 * std::erfc(kLiquidationShock / std::numbers::sqrt2);
    const double density =
        std::exp(-kLiquidationShock * kLiquidationShock / 2) / std::sqrt(2 * std::numbers::pi);
    const double meanExcess = (density - kLiquidationShock * beyond) / beyond;
    Draws draws(m_random);
    const auto shock = [&] {
        return std::clamp(draws.normal(), -kMaxShock, kMaxShock);
    };
    // Draws how many of the minute's 60 steps passed the threshold on one side, then a size for
    // each, instead of walking the steps one by one.
    const auto liquidated = [&] {
        double sum = 0;
        for (int n = draws.poisson(kStepsPerMinute * beyond); n > 0; --n)
            sum += draws.exponential(meanExcess);
        return kLiquidationShare * sum;
    };

    // Shares of the open interest and log levels first; scaled to the market's figures after.
    struct Minute
    {
        double logOpen = 0;
        double logClose = 0;
        double logOi = 0;
        double delta = 0;
        double volume = 0;
        double liqShort = 0;
        double liqLong = 0;
    };
    std::vector<Minute> path(minutes);
    std::deque<WhaleBar> recent; // short-liquidation shares of the last minutes, for squeezes
    std::deque<double> pending;  // a squeeze under way
    double logPrice = 0;
    double logOi = 0;
    for (Minute &minute : path) {
        // This one shock drives price, volume and taker delta alike, which is what makes them move
        // together; open interest draws its own.
        const double z = shock();
        minute.logOpen = logPrice;
        // Sixty independent steps spread as far as one step times the root of 60, about 7.75.
        logPrice += params.volatility * rootSteps * z;
        minute.logClose = logPrice;
        // The second term pulls the log level back towards 0, in proportion to where it stood
        // before this minute.
        logOi += kOpenInterestVolatility * rootSteps * shock() -
                 kOpenInterestPull * kStepsPerMinute * logOi;
        minute.logOi = logOi;
        minute.volume = kStepsPerMinute * stepVolume *
                        std::max(0.2, 1 + kVolumeSurge * (std::abs(z) - meanAbsShock) / 2);
        minute.delta = stepVolume * kTakerLean * rootSteps * z;
        minute.liqShort = liquidated();
        minute.liqLong = liquidated();
        // Paid out before a new squeeze may begin below, so a squeeze started in this minute first
        // shows in the next one.
        if (!pending.empty()) {
            minute.liqShort += pending.front();
            pending.pop_front();
        }
        WhaleBar shares;
        shares.liqShort = minute.liqShort;
        recent.push_back(shares);
        if (recent.size() > kSpikeWindow)
            recent.pop_front();
        // The path is still in shares of open interest, so the open interest passed here is 1.
        if (m_squeezes && pending.empty() && draws.uniform() < kSqueezeHistory)
            pending = squeeze(meanShort(recent, recent.size(), kSpikeWindow), 1);
    }

    // Scaled so that the history ends where the market stands now.
    const double priceScale = coin.price / std::exp(logPrice);
    const double oiScale = coin.openInterest / std::exp(logOi);
    std::vector<WhaleBar> bars(minutes);
    double cvd = 0;
    double fair = priceScale * std::exp(path.empty() ? 0 : path.front().logOpen);
    // Sixty per-step updates of the fair price folded into one. If a step closed 1% of the gap, a
    // minute would close 1 - 0.99^60, about 45%.
    const double fairWeight = 1 - std::pow(1 - kFairWeight, kStepsPerMinute);
    for (std::size_t k = 0; k < minutes; ++k) {
        const Minute &minute = path[k];
        WhaleBar &bar = bars[k];
        bar.ts = first + static_cast<std::int64_t>(k) * kMinute;
        bar.open = priceScale * std::exp(minute.logOpen);
        bar.close = priceScale * std::exp(minute.logClose);
        bar.oiQty = oiScale * std::exp(minute.logOi);
        cvd += minute.delta * bar.oiQty;
        bar.cvdCum = cvd;
        bar.volume = minute.volume * bar.oiQty;
        bar.quoteVolume = bar.volume * bar.close;
        bar.liqShort = minute.liqShort * bar.oiQty;
        bar.liqLong = minute.liqLong * bar.oiQty;
        fair += fairWeight * (bar.close - fair);
        bar.fundingRate = roundTo(std::clamp(kBaseFunding + kPremiumWeight * (bar.close / fair - 1),
                                             -kFundingLimit, kFundingLimit),
                                  8);
    }
    // Shifts the whole curve by one constant so that it ends on the market's own CVD. Differences
    // between bars, which DI uses, are unchanged.
    for (WhaleBar &bar : bars)
        bar.cvdCum += coin.cumulativeDelta - cvd;

    // The minutes make the 5-minute bars; the last hour of them stays as 1-minute bars.
    WhaleBar five;
    bool fiveOpen = false;
    for (const WhaleBar &minute : bars) {
        const std::int64_t start = floorTo(minute.ts, kFiveMinutes);
        if (fiveOpen && start != five.ts) {
            series.bars5m.push_back(five);
            fiveOpen = false;
        }
        if (!fiveOpen) {
            // Copying the first minute gives the 5-minute bar its open and its first volumes;
            // later minutes are absorbed into it.
            five = minute;
            five.ts = start;
            fiveOpen = true;
        } else {
            absorb(five, minute);
        }
    }
    // Carries the live levels into fresh bars, so they continue from the market rather than from
    // the made-up path.
    WhaleBar last;
    last.close = coin.price;
    last.oiQty = coin.openInterest;
    last.cvdCum = coin.cumulativeDelta;
    last.fundingRate = coin.fundingRate;
    // At 12:03:20 the minutes 12:00 to 12:02 are already in this bar. At 12:00:20 there are none
    // yet, so the finished bar is stored and an empty one begins.
    if (fiveOpen && five.ts == fiveNow) {
        series.current5m = five; // the minutes of the 5-minute bar under way
    } else {
        if (fiveOpen)
            series.bars5m.push_back(five);
        series.current5m = freshBar(fiveNow, last);
    }
    while (series.bars5m.size() > kBars5m)
        series.bars5m.pop_front();
    // One yardstick from the whole day serves all the made-up bars. The first 12 have no bar an
    // hour earlier and get no DI.
    const TypicalMoves typical = typicalMoves(series.bars5m);
    for (std::size_t i = 0; i < series.bars5m.size(); ++i) {
        series.quoteVolume5m += series.bars5m[i].quoteVolume;
        if (i >= kHourOf5m)
            series.bars5m[i].di1h =
                divergence(typical, series.bars5m[i - kHourOf5m], series.bars5m[i], kHourOf5m);
    }
    const std::size_t keep = std::min(kBars1m, bars.size());
    series.bars1m.assign(bars.end() - static_cast<std::ptrdiff_t>(keep), bars.end());
    series.current1m = freshBar(minuteNow, last);
    series.current1m.open = coin.price;
}

// The first step of a new minute closes the old bar and is itself counted in the new one. If time
// jumps over several minutes, the skipped ones get no bars.
std::vector<std::size_t> WhaleOiMarket::step(const MarketSnapshot &snapshot)
{
    std::vector<std::size_t> rankOf(m_series.size());
    // Turns the ranking round, from rank to symbol into symbol to rank. It dates from the previous
    // step, so all symbols closing now are judged by the same order.
    for (std::size_t r = 0; r < m_ranking.size(); ++r)
        rankOf[m_ranking[r]] = r;

    std::vector<std::size_t> closed;
    const std::int64_t minute = floorTo(snapshot.time, kMinute);
    const std::int64_t five = floorTo(snapshot.time, kFiveMinutes);
    for (std::size_t i = 0; i < m_series.size(); ++i) {
        Series &series = m_series[i];
        if (minute > series.current1m.ts) {
            // Must run before the 5-minute close: it adds the squeeze's share to both current
            // bars, and the 5-minute bar would otherwise be stored without it.
            closeMinute(series, rankOf[i]);
            closed.push_back(i);
            series.current1m = freshBar(minute, series.bars1m.back());
        }
        if (five > series.current5m.ts) {
            closeFiveMinutes(series);
            series.current5m = freshBar(five, series.bars5m.back());
        }
        const CoinTick &coin = snapshot.coin(series.market);
        absorb(series.current1m, coin);
        absorb(series.current5m, coin);
    }
    // Waits until all series have taken the step, so that the changes compared belong to the same
    // moment.
    rank();
    return closed;
}

void WhaleOiMarket::closeMinute(Series &series, std::size_t rank)
{
    // A squeeze's amount for the minute is added only as the bar closes, so the bar being
    // collected doesn't show it beforehand.
    if (!series.squeeze.empty()) {
        series.current1m.liqShort += series.squeeze.front();
        series.current5m.liqShort += series.squeeze.front();
        series.squeeze.pop_front();
    }
    series.bars1m.push_back(series.current1m);
    while (series.bars1m.size() > kBars1m)
        series.bars1m.pop_front();

    // One squeeze at a time per symbol. A new one may be drawn in the minute that spent the last
    // amount, and its peak then falls in the next minute to close.
    if (!m_squeezes || !series.squeeze.empty())
        return;
    const double chance = rank < 5 ? kSqueezeTop5 : rank < 15 ? kSqueezeTop15 : kSqueezeOther;
    if (Draws(m_random).uniform() < chance) {
        series.squeeze = squeeze(meanShort(series.bars1m, series.bars1m.size(), kSpikeWindow),
                                 series.bars1m.back().oiQty);
    }
}

void WhaleOiMarket::closeFiveMinutes(Series &series)
{
    WhaleBar bar = series.current5m;
    const std::size_t count = series.bars5m.size();
    if (count >= kHourOf5m) {
        // The bar isn't in the deque yet, so it is measured against earlier moves only. It would
        // take index count, which puts count - 12 exactly an hour before it.
        bar.di1h = divergence(typicalMoves(series.bars5m), series.bars5m[count - kHourOf5m], bar,
                              kHourOf5m);
    }
    // The sum is kept up to date as bars enter and leave, so it must change together with bars5m.
    series.quoteVolume5m += bar.quoteVolume;
    series.bars5m.push_back(bar);
    while (series.bars5m.size() > kBars5m) {
        series.quoteVolume5m -= series.bars5m.front().quoteVolume;
        series.bars5m.pop_front();
    }
}

std::deque<double> WhaleOiMarket::squeeze(double baseline, double openInterest)
{
    // The peak stands well above any spike multiplier a user is likely to set; the shorts then
    // run out over a few minutes, the last of them still outweighing the longs.
    Draws draws(m_random);
    // The floor keeps a squeeze visible when liquidations were scarce. With a baseline of 20 and
    // an open interest of 1,000,000 coins the floor of 500 wins, and the peak lies between 7,500
    // and 15,000.
    const double peak = draws.between(15, 30) * std::max(baseline, kSqueezeFloor * openInterest);
    // Braced initialisers are evaluated left to right, so the two random shares are drawn in a
    // fixed order and a seed repeats the same squeeze.
    return {peak,
            peak * draws.between(0.25, 0.4),
            peak * draws.between(0.05, 0.12),
            peak * 0.04,
            peak * 0.03,
            peak * 0.02};
}

void WhaleOiMarket::rank()
{
    // The change is measured from the oldest kept open, or from the current bar while none is
    // kept; a base of zero counts as no change.
    for (Series &series : m_series) {
        const double base =
            series.bars5m.empty() ? series.current5m.open : series.bars5m.front().open;
        series.changePct = base > 0 ? (series.current1m.close / base - 1) * 100 : 0;
    }
    m_ranking.resize(m_series.size());
    for (std::size_t i = 0; i < m_ranking.size(); ++i)
        m_ranking[i] = i;
    // The changes are swapped between the two sides and the symbols are not, which sorts changes
    // downwards and symbols upwards. 5% comes before 3%, and at equal change BTCUSDT comes before
    // ETHUSDT.
    std::sort(m_ranking.begin(), m_ranking.end(), [this](std::size_t a, std::size_t b) {
        return std::forward_as_tuple(m_series[b].changePct, m_series[a].symbol) <
               std::forward_as_tuple(m_series[a].changePct, m_series[b].symbol);
    });
}

// The index found stays valid for the object's life, since series are added only in the
// constructor and never reordered.
std::optional<std::size_t> WhaleOiMarket::find(std::string_view symbol) const
{
    for (std::size_t i = 0; i < m_series.size(); ++i) {
        if (m_series[i].symbol == symbol)
            return i;
    }
    return std::nullopt;
}

// Adds the bar under way to the stored day, so the span can exceed 24 hours by up to five minutes.
// An index out of range throws.
double WhaleOiMarket::quoteVolume24h(std::size_t index) const
{
    const Series &series = m_series.at(index);
    return series.quoteVolume5m + series.current5m.quoteVolume;
}

// Leaves out the last closed bar so that a spike doesn't raise its own baseline. With 60 bars,
// indices 49 to 58 are averaged and 59 is the one to judge.
double WhaleOiMarket::spikeBaseline(std::size_t index) const
{
    const auto &bars = m_series.at(index).bars1m;
    return bars.empty() ? 0 : meanShort(bars, bars.size() - 1, kSpikeWindow);
}

double WhaleOiMarket::currentDi(std::size_t index, std::size_t minutes) const
{
    const Series &series = m_series.at(index);
    // A longer request is cut to the bars kept. With 60 bars and 15 minutes the move starts at
    // index 45, and the current bar stands where index 60 would be, 15 bars later.
    const std::size_t span = std::min(minutes, series.bars1m.size());
    if (span == 0)
        return 0;
    return divergence(typicalMoves(series.bars1m), series.bars1m[series.bars1m.size() - span],
                      series.current1m, span);
}

} // namespace sandbox
