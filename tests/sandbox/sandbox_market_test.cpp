// The sandbox's market below the wire, and the bots on top of it: the figures a coin's step
// produces, a seeded market that repeats itself, the delivery of each step to every bot
// simulation, and a grid book that trades only on the step it is handed.
#include <QTemporaryDir>
#include <QTest>

#include "sandbox/account/envelope.h"
#include "sandbox/account/sessions.h"
#include "sandbox/bots/bot_service.h"
#include "sandbox/bots/grid/grid_book.h"
#include "sandbox/bots/grid/grid_config.h"
#include "sandbox/bots/simulation.h"
#include "sandbox/http/router.h"
#include "sandbox/market/market_sim.h"
#include "sandbox/store/database.h"

#include <cmath>
#include <memory>
#include <stdexcept>
#include <vector>

using namespace sandbox;

namespace {

// The second figure is the volatility, the one fundingFollowsPremium varies while it keeps the
// other two.
const CoinParams kCoin{100, 0.001, 1e6};

// Every figure of two coins alike.
bool sameTick(const CoinTick &a, const CoinTick &b)
{
    // Compared with == and no tolerance, because equal inputs must give equal bits. A figure added
    // to CoinTick has to be added here too, or a difference in it goes unnoticed.
    return a.previous == b.previous && a.price == b.price && a.fairPrice == b.fairPrice &&
           a.openInterest == b.openInterest && a.fundingRate == b.fundingRate &&
           a.takerBuy == b.takerBuy && a.takerSell == b.takerSell &&
           a.cumulativeDelta == b.cumulativeDelta && a.longLiquidations == b.longLiquidations &&
           a.shortLiquidations == b.shortLiquidations;
}

bool sameMarket(const MarketSnapshot &a, const MarketSnapshot &b)
{
    // The sizes are compared first so that the index below is valid in both snapshots.
    if (a.step != b.step || a.time != b.time || a.coins.size() != b.coins.size())
        return false;
    for (std::size_t i = 0; i < a.coins.size(); ++i) {
        if (!sameTick(a.coins[i], b.coins[i]))
            return false;
    }
    return true;
}

// The sign of a change of something of size `scale`, with the rounding of a calm step taken as 0.
int sign(double change, double scale)
{
    // The tolerance is relative: for a scale of 100 it is 1e-10, so a change of 1e-13 left by
    // rounding counts as none.
    const double tolerance = 1e-12 * std::abs(scale);
    // Each comparison yields 0 or 1: a change of 0.15 gives 1 - 0 = 1, a change of -0.15 gives 0 -
    // 1 = -1.
    return (change > tolerance) - (change < -tolerance);
}

// A store, the account pieces and the bot services over one router, in a folder of their own.
struct Services
{
    // Members are built in the order they are declared below, not in the order of this list. The
    // router is missing here but is default-built after the signer and before the bot service that
    // needs it.
    Services()
        : db((dir.path() + QStringLiteral("/sandbox.db")).toStdString())
        , sessions(db)
        , signer(std::string(32, 'k'), std::chrono::seconds(60))
        , bots(router, db, sessions, signer)
    {}

    // Goes straight to the router, with no network. The request carries no body and no
    // credentials, so a route that is there answers 401 and a path without a route 404.
    [[nodiscard]] int status(const std::string &path) const
    {
        HttpRequest req;
        req.method = "POST";
        req.path = path;
        return router.dispatch(req).status;
    }

    // Declared first, so it is destroyed last: the folder is deleted after the database in it is
    // gone. The bot service comes last because it is built from the members above it.
    QTemporaryDir dir;
    Database db;
    Sessions sessions;
    EnvelopeSigner signer;
    Router router;
    BotService bots;
};

// Registers one route of its own and keeps the number of every step it is handed.
class Recorder final : public BotSimulation
{
public:
    Recorder(std::string path, bool failing)
        : m_path(std::move(path))
        , m_failing(failing)
    {}

    void addRoutes(BotService &bots) override
    {
        // The path is registered for Binance alone, so the router knows it under /bnbot and not
        // under /okxbot.
        bots.add(Exchange::Binance, m_path, [](const BotRequest &) { return ok(Json::object()); });
    }
    void onMarketStep(const MarketSnapshot &market) override
    {
        // Recorded before the throw, so a failing simulation still shows that the step reached it.
        steps.push_back(market.step);
        if (m_failing)
            throw std::runtime_error("disk full");
    }
    void dropKey(std::int64_t) override {}

    std::vector<std::uint64_t> steps;

private:
    std::string m_path;
    bool m_failing;
};

} // namespace

// Qt Test runs each private slot as a test. A slot whose name ends in _data is not a test itself;
// it supplies the rows for the slot it is named after.
class SandboxMarketTest final : public QObject
{
    Q_OBJECT

private slots:
    void coinStep_data();
    void coinStep();
    void shocksAreCut();
    void fundingFollowsPremium_data();
    void fundingFollowsPremium();
    void cumulativeDeltaAddsUp();
    void seededMarketRepeats();
    void simulationsShareEveryStep();
    void gridTradesOnHandedStep();
};

void SandboxMarketTest::coinStep_data()
{
    // The column names and types must match the QFETCH lines in coinStep.
    QTest::addColumn<double>("shock");
    QTest::addColumn<int>("direction"); // of the price, and of taker buying over selling
    QTest::addColumn<QString>("liquidated");

    QTest::newRow("calm") << 0.0 << 0 << QString();
    QTest::newRow("rise is bought") << 1.5 << 1 << QString();
    QTest::newRow("fall is sold") << -1.5 << -1 << QString();
    // A shock exactly at the threshold liquidates nothing; this row fails if the comparison behind
    // it starts to include the edge.
    QTest::newRow("at the liquidation edge") << kLiquidationShock << 1 << QString();
    QTest::newRow("spike squeezes shorts") << 3.0 << 1 << QStringLiteral("short");
    QTest::newRow("drop flushes longs") << -3.0 << -1 << QStringLiteral("long");
}

void SandboxMarketTest::coinStep()
{
    QFETCH(double, shock);
    QFETCH(int, direction);
    QFETCH(QString, liquidated);

    CoinTick coin = openCoin(kCoin);
    // advanceCoin changes the coin in place, so the opening figures are kept for the comparisons.
    const CoinTick before = coin;
    // The second shock, the one for open interest, stays 0, so that a change in open interest can
    // come from liquidations alone.
    advanceCoin(coin, kCoin, CoinShocks{shock, 0});

    QCOMPARE(coin.previous, before.price);
    QCOMPARE(sign(coin.price - before.price, before.price), direction);
    QVERIFY(coin.takerBuy > 0 && coin.takerSell > 0);
    QCOMPARE(sign(coin.takerBuy - coin.takerSell, coin.takerBuy), direction);
    // The running total equals this one step's difference because a coin opens with a total of
    // zero.
    QCOMPARE(coin.cumulativeDelta, coin.takerBuy - coin.takerSell);

    // Comparing two bools checks both ways: the side named by the row must have liquidations and a
    // side it does not name must have none. A row with an empty name expects none on either side.
    QCOMPARE(coin.shortLiquidations > 0, liquidated == QLatin1String("short"));
    QCOMPARE(coin.longLiquidations > 0, liquidated == QLatin1String("long"));
    // Open interest at its level, without a shock of its own, changes only by what was
    // liquidated, and the liquidation's value is those positions at the new price.
    const double closed = before.openInterest - coin.openInterest;
    // Open interest may not grow here; the small negative allowance is for rounding.
    QVERIFY(closed >= -1e-12 * before.openInterest);
    // The tolerance is relative to the liquidated value, but the maximum with 1.0 keeps it at 1e-6
    // when nothing was liquidated and the value is 0.
    QVERIFY(std::abs(closed * coin.price - (coin.longLiquidations + coin.shortLiquidations)) <=
            1e-6 * std::max(1.0, coin.longLiquidations + coin.shortLiquidations));
    if (liquidated.isEmpty())
        QCOMPARE(coin.openInterest, before.openInterest);
}

void SandboxMarketTest::shocksAreCut()
{
    // Both signs are tried, as the cut has an upper and a lower end.
    for (const double edge : {kMaxShock, -kMaxShock}) {
        CoinTick atEdge = openCoin(kCoin);
        CoinTick beyond = openCoin(kCoin);
        advanceCoin(atEdge, kCoin, CoinShocks{edge, edge});
        // Three times the limit on both shocks must give the same figures to the last bit as the
        // limit itself, which holds when the shock is cut before anything is computed from it.
        advanceCoin(beyond, kCoin, CoinShocks{edge * 3, edge * 3});
        QVERIFY(sameTick(atEdge, beyond));
    }
}

void SandboxMarketTest::fundingFollowsPremium_data()
{
    QTest::addColumn<double>("volatility");
    QTest::addColumn<double>("shock");
    QTest::addColumn<int>("expected"); // -2 floor, -1 below base, 0 base, 1 above base, 2 cap

    QTest::newRow("calm market pays the base rate") << 0.001 << 0.0 << 0;
    QTest::newRow("rising price, longs pay more") << 0.001 << 0.01 << 1;
    QTest::newRow("falling price, longs pay less") << 0.001 << -0.01 << -1;
    // Ten times the volatility and four hundred times the shock of the gentle rows, enough to
    // drive the rate right to its limit.
    QTest::newRow("runaway rise is capped") << 0.01 << 4.0 << 2;
    QTest::newRow("crash is floored") << 0.01 << -4.0 << -2;
}

void SandboxMarketTest::fundingFollowsPremium()
{
    QFETCH(double, volatility);
    QFETCH(double, shock);
    QFETCH(int, expected);

    const CoinParams params{100, volatility, 1e6};
    CoinTick coin = openCoin(params);
    // The rate starts at the base, so the calm row shows that 600 steps leave it there and the
    // others show a move away from it.
    QCOMPARE(coin.fundingRate, kBaseFunding);
    // The same shock at every step makes a lasting trend, not a single jump.
    for (int i = 0; i < 600; ++i)
        advanceCoin(coin, params, CoinShocks{shock, 0});
    switch (expected) {
    case -2:
        // The floor is the cap with its sign turned, so the range is centred on zero and not on
        // the base rate.
        QCOMPARE(coin.fundingRate, -kFundingLimit);
        break;
    case -1:
        // Strict on both sides: the gentle trend has to move the rate without reaching the limit,
        // or this row would not differ from the floored one.
        QVERIFY2(coin.fundingRate < kBaseFunding && coin.fundingRate > -kFundingLimit,
                 qPrintable(QString::number(coin.fundingRate)));
        break;
    case 0:
        QCOMPARE(coin.fundingRate, kBaseFunding);
        break;
    case 1:
        QVERIFY2(coin.fundingRate > kBaseFunding && coin.fundingRate < kFundingLimit,
                 qPrintable(QString::number(coin.fundingRate)));
        break;
    // Stands for the value 2, the cap.
    default:
        QCOMPARE(coin.fundingRate, kFundingLimit);
    }
}

void SandboxMarketTest::cumulativeDeltaAddsUp()
{
    CoinTick coin = openCoin(kCoin);
    double sum = 0;
    // Rises, falls and a calm step are mixed, and 3.7 is large enough to add liquidations, so the
    // total is checked across each kind of step.
    for (const double shock : {0.3, -1.2, 2.5, -0.1, 0.0, 3.7, -2.9}) {
        advanceCoin(coin, kCoin, CoinShocks{shock, -shock});
        sum += coin.takerBuy - coin.takerSell;
    }
    QVERIFY(std::abs(coin.cumulativeDelta - sum) <= 1e-9 * std::abs(sum));
}

void SandboxMarketTest::seededMarketRepeats()
{
    SimMarket a(42, 1000);
    SimMarket b(42, 1000);
    SimMarket other(43, 1000);
    // Seeds 42 and 43 open alike, so the difference found at the end must have come from the
    // steps.
    QVERIFY(sameMarket(a.snapshot(), other.snapshot())); // every market opens alike
    QCOMPARE(a.snapshot().coins.size(), SimMarket::coinNames().size());
    for (std::int64_t i = 1; i <= 2000; ++i) {
        const MarketSnapshot stepped = a.step(1000 + i);
        // Compared after every step, so a divergence shows at the step where it begins.
        QVERIFY(sameMarket(stepped, b.step(1000 + i)));
        // Kept at the same step and time as the others. Otherwise sameMarket would already differ
        // on those two, and the last comparison would say nothing about the seed.
        other.step(1000 + i);
        for (const CoinTick &coin : stepped.coins) {
            QVERIFY(std::isfinite(coin.price) && coin.price > 0);
            QVERIFY(std::isfinite(coin.openInterest) && coin.openInterest > 0);
            QVERIFY(std::abs(coin.fundingRate) <= kFundingLimit);
            // One step liquidates longs or shorts, not both.
            QVERIFY(coin.longLiquidations == 0 || coin.shortLiquidations == 0);
        }
    }
    const MarketSnapshot last = a.snapshot();
    // Steps count from 0 at the opening, and the time is the one last handed in: 1000 + 2000 =
    // 3000.
    QCOMPARE(last.step, std::uint64_t(2000));
    QCOMPARE(last.time, std::int64_t(3000));
    QVERIFY(!sameMarket(last, other.snapshot()));

    // The market's coins are the ones its markets are found by, in snapshot order.
    const auto names = SimMarket::coinNames();
    for (std::size_t i = 0; i < names.size(); ++i) {
        const auto info = a.find(Exchange::Binance, std::string(names[i]) + "USDT");
        QVERIFY(info);
        // The index found by name points into the snapshot's coins; gridTradesOnHandedStep relies
        // on this to change the price of one coin.
        QCOMPARE(info->coin, i);
    }
}

void SandboxMarketTest::simulationsShareEveryStep()
{
    Services services;
    BotSimulations simulations(services.bots);
    // The simulations take ownership and return a reference to the base type. The cast is
    // unchecked and holds because the object handed over is a Recorder.
    auto &first =
        static_cast<Recorder &>(simulations.add(std::make_unique<Recorder>("/v1/first", false)));
    // The failing one stands between the other two, so the last one shows that delivery goes on
    // after an exception.
    auto &failing =
        static_cast<Recorder &>(simulations.add(std::make_unique<Recorder>("/v1/failing", true)));
    auto &last =
        static_cast<Recorder &>(simulations.add(std::make_unique<Recorder>("/v1/last", false)));

    // Each simulation's routes stand behind the bot service's checks; nothing else was added.
    QCOMPARE(services.status("/bnbot/v1/first"), 401);
    QCOMPARE(services.status("/bnbot/v1/last"), 401);
    QCOMPARE(services.status("/okxbot/v1/first"), 404);
    QCOMPARE(services.status("/bnbot/v1/other"), 404);

    SimMarket market(7);
    // The market advances once per call, and that one snapshot goes to all three recorders.
    simulations.onMarketStep(market.step(1));
    simulations.onMarketStep(market.step(2));
    const std::vector<std::uint64_t> both{1, 2};
    QCOMPARE(first.steps, both);
    // The second step arrives as well, so a simulation that threw is not taken off the list.
    QCOMPARE(failing.steps, both);
    QCOMPARE(last.steps, both); // a simulation that fails keeps the step from no other
}

void SandboxMarketTest::gridTradesOnHandedStep()
{
    Services services;
    // The order matters: the key needs the user's id, and the owner needs both ids.
    const std::int64_t userId = services.db.setPassword("trader", "salt", "hash", 1);
    KeyRecord key;
    key.userId = userId;
    key.name = "bn";
    key.exchange = "binance";
    key.apiKey = "bn-api-key";
    key.sealedSecret = "sealed";
    const std::int64_t keyId = services.db.insertKey(key);
    const StrategyOwner owner{userId, keyId, Exchange::Binance};

    SimMarket market(11);
    GridBook book(services.db, market);
    const Json config = {{"symbol", "BTCUSDT"},  {"basePrice", 65000}, {"stepRatio", 0.001},
                         {"profitRatio", 0.001}, {"stepAmount", 0.01}, {"maxPrice", 90000},
                         {"minPrice", 40000},    {"orderNum", 3},      {"feeRatio", 0.0005}};
    auto parsed = parseGridConfig(Exchange::Binance, config, market);
    // Checked before std::get below, which throws if the variant holds the other alternative.
    QVERIFY(std::holds_alternative<ParsedGridConfig>(parsed));
    const Reply created = book.create(owner, std::get<ParsedGridConfig>(parsed));
    QCOMPARE(created.status, 200);
    const std::string strategyKey = created.body["data"]["key"].get<std::string>();
    QCOMPARE(created.body["data"]["buyLiveN"].get<int>(), 3);
    QCOMPARE(created.body["data"]["currentBid"].get<double>(), 65000.0);

    // A step that takes the price down through every live buy order.
    MarketSnapshot step = market.snapshot();
    const auto btc = market.find(Exchange::Binance, "BTCUSDT");
    QVERIFY(btc);
    CoinTick &coin = step.coins[btc->coin];
    // Must come before the new price is set, or previous would be 64000 too and the fall would
    // vanish from the tick.
    coin.previous = coin.price;
    // About 1.5% under the opening price of 65000, while three steps of 0.001 reach only about
    // 0.3% down, to roughly 64805. It is still above minPrice, 40000.
    coin.price = 64000;
    step.step = 1;
    // A fixed time that the fills must carry below, which shows that they are dated by the step
    // and not by a clock.
    step.time = 1'700'000'000'000;
    book.onMarketStep(step);

    const Reply detail = book.detail(owner, strategyKey);
    QCOMPARE(detail.status, 200);
    QCOMPARE(detail.body["data"]["doneBuyN"].get<int>(), 3);
    QCOMPARE(detail.body["data"]["currentBid"].get<double>(), 64000.0);
    // The limit of 10 is above the 3 fills expected, so a surplus fill would show in the count.
    const auto fills = services.db.fills(BotKind::Grid, keyId, "BTCUSDT", 10);
    QCOMPARE(fills.size(), std::size_t(3));
    for (const FillRow &fill : fills)
        QCOMPARE(fill.filledAt, step.time);

    // The book traded on the step it was handed; the market itself did not move.
    const MarketSnapshot after = market.snapshot();
    QCOMPARE(after.step, std::uint64_t(0));
    // The snapshot changed above was a copy, so the market still has its opening price.
    QCOMPARE(after.coins[btc->coin].price, 65000.0);
}

// Builds a main without a GUI, so the test needs no display. The .moc include after it is required
// because the Q_OBJECT class is declared in a .cpp file.
QTEST_GUILESS_MAIN(SandboxMarketTest)
#include "sandbox_market_test.moc"
