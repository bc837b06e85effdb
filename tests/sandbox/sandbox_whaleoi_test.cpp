// The sandbox's Whale OI bot below the wire (its settings checks, LiqFade on scripted
// liquidations and the exits of positions, driven by handed market steps) and on it (the
// tracker following Top N and a force-added symbol, a one-click trade seen in the strategy's
// results and the key's statistics, another user's key refused, and everything kept across a
// restart).
#include "support/sandbox_http.h"
#include "support/sandbox_process.h"

#include <QDeadlineTimer>
#include <QJsonArray>
#include <QJsonObject>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include "sandbox/bots/whaleoi/whaleoi_book.h"
#include "sandbox/bots/whaleoi/whaleoi_settings.h"
#include "sandbox/market/market_sim.h"
#include "sandbox/store/database.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

using namespace sandbox;

namespace {

// A minute boundary, so that each handed step opens a minute of its own.
constexpr std::int64_t kStart = 1'699'999'980'000;
// Milliseconds, like the other times here. kStart is a multiple of it (28,333,333 minutes), yet
// lies three minutes past a 5-minute boundary, which barsBackfilled relies on.
constexpr std::int64_t kMinute = 60'000;

// Compares with a relative tolerance of one part in 10^9 that turns absolute below 1: 60,000 may
// differ by 0.00006, while 0.5 may differ by 0.000000001. The floor of 1 keeps values around zero
// comparable.
bool near(double a, double b)
{
    return std::abs(a - b) <= 1e-9 * std::max({1.0, std::abs(a), std::abs(b)});
}

// A user with one Binance key in a fresh database, and a book over a market that stands still
// unless a step moves it.
struct Fixture
{
    // An empty `liqFade` leaves the settings at their defaults. Otherwise the object is sent as a
    // partial change before BTCUSDT is force-added, so a test starts with a strategy that is
    // followed whatever its rank.
    explicit Fixture(const Json &liqFade = Json::object())
        : db((dir.path() + QStringLiteral("/sandbox.db")).toStdString())
        , market(11, kStart)
    {
        // The id returned here ties the key to its user. The StrategyOwner below carries both ids,
        // and the book's calls take it to tell whose strategies are meant.
        const std::int64_t userId = db.setPassword("trader", "salt", "hash", 1);
        KeyRecord key;
        key.userId = userId;
        key.name = "bn";
        key.exchange = "binance";
        key.apiKey = "api-key";
        key.sealedSecret = "sealed";
        owner = StrategyOwner{userId, db.insertKey(key), Exchange::Binance};
        info = *market.find(Exchange::Binance, "BTCUSDT");
        open();
        if (!liqFade.empty()) {
            const Reply set = book->setSettings(owner, Json{{"liqFade", liqFade}});
            // Throws, because a QCOMPARE here would by default only return from the constructor
            // and let the test run on with settings that were refused.
            if (set.status != 200)
                throw std::runtime_error(set.body.dump());
        }
        // The key is stored because detail(), open() and close() address the strategy by it and
        // not by its symbol.
        strategyKey = book->create(owner, "BTCUSDT").body["data"]["key"].get<std::string>();
    }

    // Also serves as a restart within one test: calling it again builds a second book on the same
    // database. The market is left alone, and the new book's opening time is again one second
    // after kStart, however many steps were handed over before.
    void open()
    {
        // The old book has to be gone before the new one reads the database. Assigning the result
        // of make_unique alone would construct the new book first and destroy the old one
        // afterwards.
        book.reset();
        book = std::make_unique<WhaleOiBook>(db, market,
                                             WhaleOiBook::Options{5, kStart + 1000, false});
    }

    // One step in the next minute, with BTC at `price` (its start price times `move`) and
    // `shorts` and `longs` of its open interest liquidated.
    void step(double move = 1, double shorts = 0, double longs = 0)
    {
        // A copy of the market's state. Changes made below reach the book but not `market`, so
        // moves do not add up: step(0.9) followed by step(0.8) puts the price at 0.8 of the start,
        // not at 0.72.
        MarketSnapshot snapshot = market.snapshot();
        CoinTick &coin = snapshot.coins[info.coin];
        // This is the standing start price, not the price of the step before, since the snapshot
        // is taken afresh from an unmoved market.
        coin.previous = coin.price;
        coin.price = roundTo(coin.price * move, info.pricePrecision);
        // Liquidations are handed over as value. The share is multiplied by the open interest and
        // by the price already moved, so dividing by that price gives the share of the open
        // interest back: 0.005 stands for half a percent of it.
        coin.shortLiquidations = shorts * coin.openInterest * coin.price;
        coin.longLiquidations = longs * coin.openInterest * coin.price;
        // The count goes up first, so the first step falls in the minute after the one the book
        // opened in: 60,500 ms after kStart. The extra 500 ms place a step inside its minute and
        // not on the edge.
        snapshot.time = kStart + ++minutes * kMinute + 500;
        book->onMarketStep(snapshot);
    }

    // Reads the strategy anew on each call; a Json taken before a step does not show what the step
    // changed.
    [[nodiscard]] Json detail() const { return book->detail(owner, strategyKey).body["data"]; }

    // The order of these members matters. They are initialised from top to bottom, so the
    // directory exists before the database file is made in it, and destroyed from bottom to top,
    // so the book goes before the market and the database it was given, and the directory goes
    // last.
    QTemporaryDir dir;
    Database db;
    SimMarket market;
    StrategyOwner owner;
    MarketInfo info;
    std::unique_ptr<WhaleOiBook> book;
    std::string strategyKey;
    // Steps handed over so far. open() does not reset it, so time goes on after the book is
    // rebuilt.
    std::int64_t minutes = 0;
};

// The settings used by the LiqFade script: a short wait and a short streak.
Json liqFadeScript()
{
    // Differs from the defaults in three members: it is enabled, asks for 3 net-short bars in a
    // row and not 4, and waits at most 5 bars and not 30. The other members repeat the default
    // values, so the scripts state the numbers they count on.
    return Json{{"enabled", true},      {"spikeMultiplier", 10.0},  {"fadeMultiplier", 5.0},
                {"minLiqRatio", 0.001}, {"minConsecNetShort", 3},   {"maxArmedBars", 5},
                {"stopLossPct", 20.0},  {"trailingCallback", 10.0}, {"orderAmount", 10.0},
                {"min24hVolume", 1.0e8}};
}

// JSON values compared as their text.
QString text(const Json &value)
{
    // The text keeps number types apart, as 2 and 2.0 are written differently, and a QString lets
    // QCOMPARE print both sides when they differ.
    return QString::fromStdString(value.dump());
}

// Names the type for the data rows: a bare braced list cannot be passed to `<<`, and the value has
// to be a QList<double> to match the column.
QList<double> list(std::initializer_list<double> values)
{
    return QList<double>(values);
}

// The outcomes of the bars logged by LiqFade, in the order of the log, so that a whole script is
// compared in one go.
QStringList results(const Json &state)
{
    QStringList out;
    for (const Json &log : state["barLogs"])
        out << QString::fromStdString(log["result"].get<std::string>());
    return out;
}

// A member that is missing or not a number reads as 0. Tests that must tell this from a real zero
// check isDouble() as well.
double number(const QJsonObject &object, const char *name)
{
    return object.value(QLatin1String(name)).toDouble();
}

// Gives an empty object when the reply has no `data` or it is not an object, so a failed call
// shows up in the comparison that follows and not as a crash.
QJsonObject member(const HttpReply &reply)
{
    return reply.object().value(QLatin1String("data")).toObject();
}

// The counterpart of member() for replies whose `data` is a list; anything else reads as an empty
// array.
QJsonArray items(const HttpReply &reply)
{
    return reply.object().value(QLatin1String("data")).toArray();
}

} // namespace

// Qt Test runs the private slots in the order they are declared, except that initTestCase runs
// before all of them and cleanupTestCase after. The sandbox process is therefore already up during
// the tests below the wire, which do not use it. A slot ending in `_data` fills the rows for the
// slot of the same name, which then runs once per row.
class SandboxWhaleOiTest final : public QObject
{
    Q_OBJECT

private slots:
    // Below the wire.
    void settingsDefaults();
    void settingsRefused_data();
    void settingsRefused();
    void barsBackfilled();
    void liqFade_data();
    void liqFade();
    void liqFadeSwitchedOffWhileArmed();
    void liqFadeShortExits_data();
    void liqFadeShortExits();
    void oneClickTrailingStop_data();
    void oneClickTrailingStop();
    void trackerPausesTradedStrategies();
    void trackerTakesKeysInTurn();

    // On the wire, in this order: each builds on what the one before left.
    void initTestCase();
    void cleanupTestCase();
    void settingsOnTheWire();
    void trackerFollowsTopNAndForceAdded();
    void oneClickOpenThenClose();
    void otherUsersKeyRefused();
    void restartKeepsState();

private:
    HttpReply bot(Http &http, qint64 keyId, const char *path, const QJsonObject &data) const;
    // Shorthand for the demo user with the demo user's key; calls for the other account name their
    // client and key.
    HttpReply bot(const char *path, const QJsonObject &data) const
    {
        return bot(*m_user, m_key, path, data);
    }
    [[nodiscard]] QJsonObject detail(const QString &key) const;
    void startDemo();

    // Declared before the process and the clients so that it is destroyed after them: the state
    // directory has to outlive the process that writes to it.
    std::unique_ptr<QTemporaryDir> m_state;
    std::unique_ptr<SandboxProcess> m_sandbox;
    std::unique_ptr<Http> m_user;
    std::unique_ptr<Http> m_other;
    // Kept outside the client because startDemo() replaces the client, and the session has to be
    // handed to the new one.
    std::string m_userCookie;
    // Ids stay at -1 until initTestCase has added the keys; added keys are checked to have ids
    // above 0.
    qint64 m_key = -1;
    qint64 m_otherKey = -1;
    // Set together with m_forcedKey by trackerFollowsTopNAndForceAdded. Until then it is empty and
    // matches no ticker, which lets checkTickers use one rule before and after the force-add. The
    // slots that follow check m_forcedKey first, so running one of them alone stops there.
    QString m_forcedSymbol;
    QString m_forcedKey;
};

// Compares the whole serialised text, so a changed default, a renamed or added member and a number
// that changes between integer and decimal each show up.
void SandboxWhaleOiTest::settingsDefaults()
{
    const WhaleOiSettings defaults;
    // Amounts and ratios keep their decimal point on the wire; counts are integers.
    QCOMPARE(
        QString::fromStdString(defaults.toJson().dump()),
        QStringLiteral(R"({"liqFade":{"enabled":false,"fadeMultiplier":5.0,"maxArmedBars":30,)"
                       R"("min24hVolume":100000000.0,"minConsecNetShort":4,"minLiqRatio":0.001,)"
                       R"("orderAmount":10.0,"spikeMultiplier":10.0,"stopLossPct":20.0,)"
                       R"("trailingCallback":10.0},"orderAmount":10.0,"stopLoss":2.0,"topN":30})"));

    // Members left out keep their value; integers may come as 30.0.
    const auto parsed = parseWhaleOiSettings(
        defaults, Json::parse(R"({"topN": 12.0, "liqFade": {"enabled": true}})"), 40);
    // The parser returns a variant: the complete new settings, or the text of the refusal. The
    // alternative has to be checked first, as std::get throws on the other one.
    QVERIFY(std::holds_alternative<WhaleOiSettings>(parsed));
    const WhaleOiSettings &changed = std::get<WhaleOiSettings>(parsed);
    // 12.0 becomes the integer 12, while settingsRefused has a row where 2.5 is refused: what
    // counts is that the value is whole, not how it is written.
    QCOMPARE(changed.topN, 12);
    QVERIFY(changed.liqFade.enabled);
    // Neither level loses what the change left out: the outer amount is unchanged, and so is a
    // liqFade member although another member of that object was sent.
    QCOMPARE(changed.orderAmount, 10.0);
    QCOMPARE(changed.liqFade.maxArmedBars, 30);
}

// Each row changes one member of otherwise default settings, so the refusal can come from that
// member alone. The texts are compared in full because they are what the user gets to read.
void SandboxWhaleOiTest::settingsRefused_data()
{
    QTest::addColumn<QString>("body");
    QTest::addColumn<QString>("refusal");

    QTest::newRow("negative amount") << R"({"orderAmount": -5.0})"
                                     << "一键开仓金额必须大于 0";
    // The two rows for 0 and 41 lie just outside the accepted range of 1 to 40, whose upper end is
    // the symbol count passed to the parser.
    QTest::newRow("no top n") << R"({"topN": 0})"
                              << "追踪榜单前几名须在 1 到 40 之间";
    QTest::newRow("more than the symbols") << R"({"topN": 41})"
                                           << "追踪榜单前几名须在 1 到 40 之间";
    // 2.5 lies within the range, so the refusal has to name the missing whole number and not the
    // limits.
    QTest::newRow("fractional top n") << R"({"topN": 2.5})"
                                      << "追踪榜单前几名必须是整数";
    // Member names are case-sensitive, and an unknown one is refused, so a misspelled setting does
    // not pass as a change that did nothing.
    QTest::newRow("unknown key") << R"({"topn": 5})"
                                 << "未知的设置项 topn";
    // The name is given with its path, which tells a member of the nested object from one at the
    // top.
    QTest::newRow("unknown liqFade key") << R"({"liqFade": {"armed": true}})"
                                         << "未知的设置项 liqFade.armed";
    // No conversion from text to a switch; the row further down does the same for a number sent as
    // text.
    QTest::newRow("switch as text") << R"({"liqFade": {"enabled": "true"}})"
                                    << "LiqFade 开关必须是 true 或 false";
    // Both levels have an `orderAmount`. The wording tells them apart: this one is the amount of
    // the automatic short, the first row's is that of the one-click trade.
    QTest::newRow("negative short amount") << R"({"liqFade": {"orderAmount": -1}})"
                                           << "开仓金额必须大于 0";
    // The limits themselves are excluded: exactly 100 is refused.
    QTest::newRow("whole stop") << R"({"stopLoss": 100})"
                                << "强制止损比例须大于 0 且小于 100";
    QTest::newRow("amount as text") << R"({"orderAmount": "10"})"
                                    << "一键开仓金额必须是数字";
    QTest::newRow("negative turnover") << R"({"liqFade": {"min24hVolume": -1}})"
                                       << "最小24h交易额不能为负";
    QTest::newRow("no wait") << R"({"liqFade": {"maxArmedBars": 0}})"
                             << "最大等待 bar 数须在 1 到 1000000 之间";
    QTest::newRow("liqFade not an object") << R"({"liqFade": []})"
                                           << "LiqFade 参数格式不正确";
    // Every number has a bound, so a position's quantity or value cannot become infinite.
    QTest::newRow("amount near the largest double") << R"({"orderAmount": 1.79e308})"
                                                    << "一键开仓金额不能大于 1000000000";
    // One above the limit, and written as an integer: a decimal setting takes integers, so it is
    // refused for its size and not for its type.
    QTest::newRow("short amount above a billion") << R"({"liqFade": {"orderAmount": 1000000001}})"
                                                  << "开仓金额不能大于 1000000000";
    QTest::newRow("ratio above the open interest") << R"({"liqFade": {"minLiqRatio": 1.5}})"
                                                   << "爆仓/OI 比值门槛不能大于 1";
    QTest::newRow("spike multiplier near the largest double")
        << R"({"liqFade": {"spikeMultiplier": 1.79e308}})"
        << "峰值触发倍数不能大于 1000";
    QTest::newRow("fade multiplier above a thousand") << R"({"liqFade": {"fadeMultiplier": 1001}})"
                                                      << "衰减确认倍数不能大于 1000";
    QTest::newRow("turnover near the largest double")
        << R"({"liqFade": {"min24hVolume": 1.79e308}})"
        << "最小24h交易额不能大于 1000000000000";
}

// Parses against fresh defaults and the same symbol count of 40 as settingsDefaults. Success would
// yield the other alternative of the variant and fail the first check.
void SandboxWhaleOiTest::settingsRefused()
{
    QFETCH(QString, body);
    QFETCH(QString, refusal);
    const auto parsed =
        parseWhaleOiSettings(WhaleOiSettings{}, Json::parse(body.toStdString()), 40);
    QVERIFY(std::holds_alternative<std::string>(parsed));
    QCOMPARE(QString::fromStdString(std::get<std::string>(parsed)), refusal);
}

// Looks at the book right after it opened, before any step: everything found here was filled in at
// construction or when the strategy was created.
void SandboxWhaleOiTest::barsBackfilled()
{
    Fixture f;
    const Json data = f.detail();
    // A day of 5-minute bars and an hour of 1-minute bars at once, in order and on the grid,
    // ending where the market stands.
    const Json &bars5m = data["bars5m"];
    const Json &bars1m = data["bars1m"];
    // 288 bars of 5 minutes make 24 hours.
    QCOMPARE(bars5m.size(), std::size_t(288));
    QCOMPARE(bars1m.size(), std::size_t(60));
    for (std::size_t i = 1; i < bars5m.size(); ++i)
        QCOMPARE(bars5m[i]["ts"].get<std::int64_t>() - bars5m[i - 1]["ts"].get<std::int64_t>(),
                 std::int64_t(5 * kMinute));
    for (std::size_t i = 1; i < bars1m.size(); ++i)
        QCOMPARE(bars1m[i]["ts"].get<std::int64_t>() - bars1m[i - 1]["ts"].get<std::int64_t>(),
                 kMinute);
    // The newest 1-minute bar is the last one closed before the start. The minute under way is not
    // in the list but in `current`, checked below.
    QCOMPARE(bars1m.back()["ts"].get<std::int64_t>(), kStart - kMinute);
    // The start is not on a 5-minute boundary: the minutes since the last one are the 5-minute
    // bar under way.
    const std::int64_t fiveMinutes = 5 * kMinute;
    // In numbers: the last boundary before kStart is 1,699,999,800,000, so the last closed bar
    // opened at 1,699,999,500,000. The three minutes from the boundary to kStart are in the
    // 1-minute list alone.
    QCOMPARE(bars5m.back()["ts"].get<std::int64_t>(),
             kStart / fiveMinutes * fiveMinutes - fiveMinutes);
    const CoinTick btc = f.market.snapshot().coins[f.info.coin];
    // The history has to end at the price the market has now, or the first live step would show a
    // jump that no move caused.
    QCOMPARE(bars1m.back()["close"].get<double>(), roundTo(btc.price, f.info.pricePrecision));
    QVERIFY(near(bars1m.back()["oiQty"].get<double>(), roundTo(btc.openInterest, 4)));
    // The last 5-minute bar is its 1-minute bars added up.
    const std::int64_t lastFive = bars5m.back()["ts"].get<std::int64_t>();
    // Picks five of the sixty minutes, those opening eight to four minutes before kStart.
    // `lastMinute` ends as the latest of them because the bars are in order.
    double shorts = 0;
    double volume = 0;
    Json lastMinute;
    for (const Json &bar : bars1m) {
        const std::int64_t ts = bar["ts"].get<std::int64_t>();
        if (ts < lastFive || ts >= lastFive + fiveMinutes)
            continue;
        shorts += bar["liqShortVal"].get<double>();
        volume += bar["volume"].get<double>();
        lastMinute = bar;
    }
    // Sums are compared with a margin, since bars may be rounded one by one before they are added
    // up.
    QVERIFY(std::abs(bars5m.back()["liqShortVal"].get<double>() - shorts) <= 1e-3);
    QVERIFY(std::abs(bars5m.back()["volume"].get<double>() - volume) <= 1e-3);
    // Close and cumulative CVD are not sums: the longer bar takes them from its last minute, so
    // they have to match to the digit.
    QCOMPARE(text(bars5m.back()["close"]), text(lastMinute["close"]));
    QCOMPARE(text(bars5m.back()["cvdCum"]), text(lastMinute["cvdCum"]));
    // DI on every 5-minute bar with an hour before it, and now.
    QVERIFY(!bars5m[11].contains("di1h"));
    // Twelve 5-minute bars make the hour that `di1h` looks back on. Index 11 has just eleven bars
    // before it and leaves the member out; index 12 is the first with enough.
    for (std::size_t i = 12; i < bars5m.size(); ++i)
        QVERIFY(bars5m[i]["di1h"].is_number());
    QVERIFY(data["currentDi1h"].is_number());
    QVERIFY(data["currentDi30m"].is_number());
    // The bar under way carries the time of the latest market reading, here the book's opening
    // time, and not the start of its minute.
    QCOMPARE(data["current"]["ts"].get<std::int64_t>(), kStart + 1000);
    QCOMPARE(data["current"]["fundingRate"].get<double>(), btc.fundingRate);

    // The tickers rank by the change since the day's first bar opened.
    const Json tickers = f.book->tickers(f.owner).body["data"];
    QCOMPARE(tickers.size(), f.book->symbolCount());
    // Highest change first; equal neighbours are allowed.
    for (std::size_t i = 1; i < tickers.size(); ++i)
        QVERIFY(tickers[i - 1]["changePct"].get<double>() >= tickers[i]["changePct"].get<double>());
    for (const Json &ticker : tickers) {
        if (ticker["symbol"] != "BTCUSDT")
            continue;
        const double first = bars5m.front()["open"].get<double>();
        // The change is in percent: a first open of 50,000 and a price of 51,000 give 2. The
        // margin leaves room for rounding in the reply.
        QVERIFY(std::abs(ticker["changePct"].get<double>() - (btc.price / first - 1) * 100) < 1e-3);
        // The same 1.0e8 is the turnover LiqFade asks for in its defaults and in the script, so
        // BTCUSDT passes that condition in the LiqFade tests.
        QVERIFY(ticker["quoteVol"].get<double>() > 1e8);
        QCOMPARE(text(ticker["active"]), text(Json(true)));
        // A followed symbol's ticker carries its strategy's key, the same one create() returned.
        QCOMPARE(ticker["key"].get<std::string>(), f.strategyKey);
    }
}

// With a calm mean of 0.0002, a spike of 0.005 is 25 times the mean and above the 0.001 ratio, so
// it arms the entry. The spike's bar counts as the first of the net-short streak: in the first row
// three bars make the streak of 3, and the third, faded to 0.0005, fires.
void SandboxWhaleOiTest::liqFade_data()
{
    QTest::addColumn<QString>("settings");     // over the script's settings
    QTest::addColumn<QList<double>>("shorts"); // per minute, as shares of open interest
    QTest::addColumn<QList<double>>("longs");
    // One entry for each bar logged from the spike on. An empty list means that the entry did not
    // arm at all.
    QTest::addColumn<QStringList>("logged");
    QTest::addColumn<QString>("phase");

    // Ten calm minutes come first: a mean of 0.0002 of the open interest on each side.
    QTest::newRow("fires once faded")
        << "{}" << list({0.005, 0.0015, 0.0005}) << list({0, 0, 0.0001})
        << QStringList{"spike", "waiting", "triggered"} << "triggered";
    // The spike's own bar is not counted against the limit of 5. Five more bars follow; four are
    // logged as waiting and the fifth as the timeout, after which the entry is idle again.
    QTest::newRow("times out while the shorts keep coming")
        << "{}" << list({0.005, 0.003, 0.003, 0.003, 0.003, 0.003}) << list({0, 0, 0, 0, 0, 0})
        << QStringList{"spike", "waiting", "waiting", "waiting", "waiting", "timeout"} << "idle";
    // The second bar nets 0.0005 - 0.001 = -0.0005, so longs outweigh shorts. The streak starts
    // over but the entry stays armed, and three further net-short bars are needed before it fires
    // on the fifth.
    QTest::newRow("a net-long bar breaks the streak")
        << "{}" << list({0.005, 0.0005, 0.0004, 0.0004, 0.0004}) << list({0, 0.001, 0, 0, 0})
        << QStringList{"spike", "interrupted", "waiting", "waiting", "triggered"} << "triggered";
    // The row's setting replaces the script's 3. Liquidations are down to 0.0001 from the second
    // bar on, but the spike and three more bars are needed to reach a streak of 4.
    QTest::newRow("faded too early waits for the streak")
        << R"({"minConsecNetShort": 4})" << list({0.005, 0.0001, 0.0001, 0.0001})
        << list({0, 0, 0, 0}) << QStringList{"spike", "waiting", "waiting", "triggered"}
        << "triggered";
    // The second bar, 0.008, is logged as waiting and not as a second spike. The test then expects
    // `peakLiq` to have gone from 0.005 to 0.008 of the open interest.
    QTest::newRow("a bigger spike while armed raises the peak")
        << "{}" << list({0.005, 0.008, 0.0003}) << list({0, 0, 0})
        << QStringList{"spike", "waiting", "triggered"} << "triggered";
    // 0.0015 clears the ratio of 0.001 but is just 7.5 times the mean, short of the 10 asked for.
    QTest::newRow("below the multiplier")
        << "{}" << list({0.0015}) << list({0}) << QStringList{} << "idle";
    // The reverse of the row above: 25 times the mean, but 0.005 is under the raised ratio of
    // 0.01.
    QTest::newRow("below the ratio")
        << R"({"minLiqRatio": 0.01})" << list({0.005}) << list({0}) << QStringList{} << "idle";
    // 1.0e12 is the largest turnover the settings accept. A higher one would be refused, and the
    // fixture would throw.
    QTest::newRow("thin turnover skipped")
        << R"({"min24hVolume": 1.0e12})" << list({0.005}) << list({0}) << QStringList{} << "idle";
    QTest::newRow("switched off") << R"({"enabled": false})" << list({0.005, 0.0001, 0.0001})
                                  << list({0, 0, 0}) << QStringList{} << "idle";
}

void SandboxWhaleOiTest::liqFade()
{
    QFETCH(QString, settings);
    QFETCH(QList<double>, shorts);
    QFETCH(QList<double>, longs);
    QFETCH(QStringList, logged);
    QFETCH(QString, phase);

    // The row's members replace those of the script and the others stay, so a row states just what
    // it is about.
    Json liqFade = liqFadeScript();
    liqFade.update(Json::parse(settings.toStdString()));
    Fixture f(liqFade);
    f.step(); // closes the minute the book opened in
    // Both sides get the same amount, so these bars net to zero: they set the mean without
    // starting a streak.
    for (int i = 0; i < 10; ++i)
        f.step(1, 0.0002, 0.0002);
    // The book judges a bar once its minute has closed, which happens when a step arrives in a
    // later minute. Each scripted step therefore settles the one before it. Both lists of a row
    // need the same length, as one index reads both.
    for (qsizetype i = 0; i < shorts.size(); ++i)
        f.step(1, shorts[i], longs[i]);
    f.step(); // closes the last scripted minute; this one stays open

    const Json data = f.detail();
    // References into `data`, which has to stay alive and unchanged while they are used.
    const Json &state = data["liqFadeState"];
    QCOMPARE(results(state), logged);
    QCOMPARE(QString::fromStdString(state["phase"].get<std::string>()), phase);
    QCOMPARE(text(data["liqFadeConfig"]["enabled"]), text(liqFade["enabled"]));
    const double oi = f.market.snapshot().coins[f.info.coin].openInterest;
    if (!logged.isEmpty()) {
        // Each log is the bar's net short liquidations against the open interest, at its time.
        const Json &first = state["barLogs"][0];
        // In percent of the open interest: a net of 0.005 is logged as 0.5.
        QVERIFY(near(first["netPct"].get<double>(), roundTo((shorts[0] - longs[0]) * 100, 4)));
        // The minute the book opened in is 0, the first step opens minute 1 and the calm ones
        // minutes 2 to 11, so the first scripted bar opens in minute 12.
        QCOMPARE(first["ts"].get<std::int64_t>(), kStart + 12 * kMinute);
        // The peak is a quantity, not a value, hence share times open interest. It outlives the
        // run: the row that times out is idle by now and still reports it.
        const double peak = *std::max_element(shorts.begin(), shorts.end());
        QVERIFY(std::abs(state["peakLiq"].get<double>() - peak * oi) < 1e-3);
    }

    const Json &positions = data["positions"];
    if (phase != QLatin1String("triggered")) {
        QVERIFY(positions.empty());
        return;
    }
    // Counts the bars after the spike, whatever they were logged as: three logs give 2, and the
    // row with an interruption gives 4.
    QCOMPARE(state["barsWaited"].get<int>(), int(logged.size()) - 1);
    // The automatic short waits for the next step's price, then is open.
    QCOMPARE(positions.size(), std::size_t(1));
    QCOMPARE(text(positions[0]["side"]), text(Json("SELL")));
    QCOMPARE(text(positions[0]["status"]), text(Json("opening")));
    QCOMPARE(text(positions[0]["source"]), text(Json("liqFade")));
    f.step();
    const Json filled = f.detail();
    QCOMPARE(text(filled["positions"][0]["status"]), text(Json("open")));
    QCOMPARE(text(filled["liqFadeState"]["phase"]),
             text(Json("triggered"))); // no arming while it is open
    // The step closed another bar, yet the log has not grown: an entry that has fired judges no
    // further bars while its short is open.
    QCOMPARE(results(filled["liqFadeState"]), logged);
}

// Switching the entry off has to drop the wait under way, not merely keep new ones from starting.
void SandboxWhaleOiTest::liqFadeSwitchedOffWhileArmed()
{
    Fixture f(liqFadeScript());
    f.step();
    for (int i = 0; i < 10; ++i)
        f.step(1, 0.0002, 0.0002);
    // The spike alone does not arm anything yet; the empty step after it closes its minute, and
    // then the phase changes.
    f.step(1, 0.005);
    f.step();
    QCOMPARE(text(f.detail()["liqFadeState"]["phase"]), text(Json("armed")));

    // A partial change within the nested object: the other LiqFade members keep the script's
    // values.
    QCOMPARE(f.book->setSettings(f.owner, Json{{"liqFade", {{"enabled", false}}}}).status, 200);
    QCOMPARE(text(f.detail()["liqFadeState"]["phase"]), text(Json("idle")));
    // Small net-short bars, more of them than the streak of 3 asks for, so an entry still armed
    // would have had its chance to fire. The log must still hold the spike alone.
    for (const double shorts : {0.0005, 0.0001, 0.0001, 0.0001})
        f.step(1, shorts);
    const Json data = f.detail();
    QCOMPARE(results(data["liqFadeState"]), QStringList{QStringLiteral("spike")});
    QVERIFY(data["positions"].empty());
}

// The script's stop is 20 % above the entry, and its take-profit follows the low by 10 %. Moves
// are measured against the start price, which is also the entry price.
void SandboxWhaleOiTest::liqFadeShortExits_data()
{
    QTest::addColumn<QList<double>>("moves"); // BTC's price per minute against its start
    QTest::addColumn<QString>("result");
    QTest::addColumn<double>("exit"); // the move it closes at

    // 1.19 is under the stop and leaves the short open; 1.2 reaches it exactly, and that is enough
    // to close.
    QTest::newRow("stop-loss above the entry") << list({1.1, 1.19, 1.2}) << "sl" << 1.2;
    // The low of 0.8 puts the trailing exit at 0.8 * 1.1 = 0.88. The bounce to 0.87 stays under
    // it; 0.885 is above it and closes the short, still in profit.
    QTest::newRow("take-profit trails the low") << list({0.9, 0.8, 0.87, 0.885}) << "tp" << 0.885;
    // The short is at a loss throughout. 1.15 is more than 10 % above the entry, the lowest price
    // it has seen, but the trailing exit needs a profit first, and the stop at 1.2 is not reached.
    QTest::newRow("no take-profit before any profit") << list({1.05, 1.1, 1.15}) << "" << 0.0;
}

void SandboxWhaleOiTest::liqFadeShortExits()
{
    QFETCH(QList<double>, moves);
    QFETCH(QString, result);
    QFETCH(double, exit);

    Fixture f(liqFadeScript());
    f.step();
    for (int i = 0; i < 10; ++i)
        f.step(1, 0.0002, 0.0002);
    // The script of the row "fires once faded", without its few long liquidations.
    for (const double shorts : {0.005, 0.0015, 0.0005})
        f.step(1, shorts);
    f.step(); // closes the firing minute
    f.step(); // fills the short at the start price
    QCOMPARE(text(f.detail()["positions"][0]["status"]), text(Json("open")));
    // Read from the book and not worked out here, so that the closing price below is checked
    // against what was really filled.
    const double entry = f.detail()["positions"][0]["entryPrice"].get<double>();

    for (const double move : moves)
        f.step(move);
    const Json data = f.detail();
    // An empty result stands for a position that has to survive all moves. The entry stays
    // triggered for as long as its short is open.
    if (result.isEmpty()) {
        QCOMPARE(data["positions"].size(), std::size_t(1));
        QCOMPARE(text(data["liqFadeState"]["phase"]), text(Json("triggered")));
        return;
    }
    QVERIFY(data["positions"].empty());
    QCOMPARE(data["history"].size(), std::size_t(1));
    const Json &closed = data["history"][0];
    QCOMPARE(QString::fromStdString(closed["result"].get<std::string>()), result);
    QCOMPARE(text(closed["side"]), text(Json("SELL")));
    QCOMPARE(closed["entryPrice"].get<double>(), entry);
    // The position closes at the price of the step that crossed the level, not at the level
    // itself: in the trailing row 0.885 of the entry and not 0.88.
    QCOMPARE(closed["closePrice"].get<double>(), roundTo(entry * exit, f.info.pricePrecision));
    // Closed, the entry can arm again.
    QCOMPARE(text(data["liqFadeState"]["phase"]), text(Json("idle")));
}

// One 2 % stop serves both ends. It trails the best price seen, and the result is named after the
// outcome: `tp` when the trade closes with a profit, `sl` when it closes with a loss.
void SandboxWhaleOiTest::oneClickTrailingStop_data()
{
    QTest::addColumn<bool>("isLong");
    QTest::addColumn<QList<double>>("moves"); // after the fill at the start price
    QTest::addColumn<QString>("result");
    // The share of the entry at which the position has to close. In the first row the high of 1.05
    // puts the stop at 1.05 * 0.98 = 1.029, so 1.04 holds and 1.028 closes.
    QTest::addColumn<double>("exit");

    // The default trailing stop of 2 %.
    QTest::newRow("long gives back 2 % of its high")
        << true << list({1.05, 1.04, 1.028}) << "tp" << 1.028;
    // The price has not risen above the entry, so the stop is still at 0.98: 0.99 holds, 0.979
    // closes at a loss.
    QTest::newRow("long falls through its stop") << true << list({0.99, 0.979}) << "sl" << 0.979;
    // Mirrored for a short: the low of 0.95 puts the stop at 0.95 * 1.02 = 0.969, so 0.968 holds
    // and 0.97 closes.
    QTest::newRow("short gives back 2 % of its low")
        << false << list({0.95, 0.968, 0.97}) << "tp" << 0.97;
    QTest::newRow("short squeezed") << false << list({1.021}) << "sl" << 1.021;
    // The high of 1.01 has raised the stop to 0.9898, which 0.995 does not reach, although the
    // position is at a loss.
    QTest::newRow("long within its stop stays open") << true << list({1.01, 0.995}) << "" << 0.0;
}

void SandboxWhaleOiTest::oneClickTrailingStop()
{
    QFETCH(bool, isLong);
    QFETCH(QList<double>, moves);
    QFETCH(QString, result);
    QFETCH(double, exit);

    Fixture f;
    // Opening just places the order. It is filled by the next market step, and until then the
    // position can be seen but not closed.
    const Reply opened = f.book->open(f.owner, f.strategyKey, isLong);
    QCOMPARE(opened.status, 200);
    QCOMPARE(text(opened.body["data"]["status"]), text(Json("opening")));
    // Not filled yet: nothing to close.
    const auto orderId = opened.body["data"]["orderId"].get<std::int64_t>();
    const Reply early = f.book->close(f.owner, f.strategyKey, orderId);
    // 409 tells an order that is still filling from a position that does not exist, which is
    // answered with 404 on the wire.
    QCOMPARE(early.status, 409);
    QCOMPARE(QString::fromStdString(early.body["error"].get<std::string>()),
             QStringLiteral("仓位还在开仓中，请稍后再平"));
    f.step(); // fills at the start price
    const Json position = f.detail()["positions"][0];
    QCOMPARE(text(position["status"]), text(Json("open")));
    QCOMPARE(text(position["side"]), text(Json(isLong ? "BUY" : "SELL")));
    const double entry = position["entryPrice"].get<double>();
    const double qty = position["qty"].get<double>();
    // The quantity is cut so that its value does not exceed the default amount of 10; the lower
    // limit makes sure that little is lost to the cut.
    QVERIFY(qty > 0 && qty * entry <= 10 && qty * entry > 9.9);

    for (const double move : moves)
        f.step(move);
    const Json data = f.detail();
    if (result.isEmpty()) {
        QCOMPARE(data["positions"].size(), std::size_t(1));
        return;
    }
    QVERIFY(data["positions"].empty());
    const Json &closed = data["history"][0];
    QCOMPARE(QString::fromStdString(closed["result"].get<std::string>()), result);
    // The fill was at the start price, so rounding `entry * exit` gives the price the last step
    // handed over.
    const double close = roundTo(entry * exit, f.info.pricePrecision);
    QCOMPARE(closed["closePrice"].get<double>(), close);
    // The figures agree with each other, in the strategy and in the key's statistics.
    const double gross = (isLong ? close - entry : entry - close) * qty;
    // The fee is charged on the value of both legs, opening and closing, at one rate.
    const double fee = (entry + close) * qty * kWhaleOiFeeRate;
    QVERIFY(std::abs(closed["pnlUsdt"].get<double>() - (gross - fee)) < 1e-7);
    // Ties the label to the net figure: a profit after fees goes with `tp` and with nothing else.
    QCOMPARE(closed["pnlUsdt"].get<double>() > 0, result == QLatin1String("tp"));
    const Json &stats = data["stats"];
    QCOMPARE(stats["totalTrades"].get<int>(), 1);
    QCOMPARE(stats["winCount"].get<int>(), result == QLatin1String("tp") ? 1 : 0);
    // With a single trade the total is that trade's figure, so the texts must match without any
    // rounding between them.
    QCOMPARE(text(stats["totalPnl"]), text(closed["pnlUsdt"]));
    const Json totals = f.book->stats(f.owner).body;
    QCOMPARE(text(totals["code"]), text(Json(200)));
    QCOMPARE(text(totals["data"]["profit"]), text(closed["pnlUsdt"]));
    // The key's statistics give gross profit and fee apart, while `profit` is what remains after
    // the fee.
    QVERIFY(std::abs(totals["data"]["grossProfit"].get<double>() - gross) < 1e-7);
    QVERIFY(std::abs(totals["data"]["fee"].get<double>() - fee) < 1e-7);
}

// Leaving the top must not lose a strategy's trades. One that has traded is paused and kept; one
// that has not is removed.
void SandboxWhaleOiTest::trackerPausesTradedStrategies()
{
    Fixture f; // BTCUSDT force-added
    // The list as symbol and status, without its order, so that one comparison covers which
    // strategies exist and which of them run (1) or are paused (0).
    const auto listed = [&] {
        QHash<QString, int> status; // symbol → status
        const Json items = f.book->list(f.owner).body["data"];
        for (const Json &item : items)
            status.insert(QString::fromStdString(item["symbol"].get<std::string>()),
                          item["status"].get<int>());
        return status;
    };
    QVERIFY(f.book->setSettings(f.owner, Json{{"topN", 40}}).status == 200);
    QCOMPARE(listed().size(), 40);

    // A trade on a symbol low in the ranking.
    const Json tickers = f.book->tickers(f.owner).body["data"];
    // The loop has no break, so it ends with the lowest-ranked symbol other than BTCUSDT, which is
    // sure to fall out of a Top 1.
    std::string traded;
    std::string tradedKey;
    for (const Json &ticker : tickers) {
        if (ticker["symbol"] != "BTCUSDT") {
            traded = ticker["symbol"].get<std::string>();
            tradedKey = ticker["key"].get<std::string>();
        }
    }
    // A complete round trip: the step fills the order, and the close leaves one history entry,
    // which is what keeps this strategy from being removed below.
    QCOMPARE(f.book->open(f.owner, tradedKey, true).status, 200);
    f.step();
    const Json position = f.book->detail(f.owner, tradedKey).body["data"]["positions"][0];
    QCOMPARE(f.book->close(f.owner, tradedKey, position["orderId"].get<std::int64_t>()).status,
             200);

    // Top 1: the first gainer and the force-added symbol run; the traded one is kept, paused;
    // the others are gone.
    QVERIFY(f.book->setSettings(f.owner, Json{{"topN", 1}}).status == 200);
    // Taken from the ranking read earlier. It still holds because the one step since then left the
    // prices where they were. Should BTCUSDT itself be first, both entries carry 1 and collapse
    // into one.
    const std::string first = tickers[0]["symbol"].get<std::string>();
    QHash<QString, int> expected{{QString::fromStdString(first), 1},
                                 {QStringLiteral("BTCUSDT"), 1},
                                 {QString::fromStdString(traded), 0}};
    QCOMPARE(listed(), expected);
    // The paused one is no longer marked as followed, and its ticker offers no strategy key.
    const Json after = f.book->tickers(f.owner).body["data"];
    for (const Json &ticker : after) {
        const QString symbol = QString::fromStdString(ticker["symbol"].get<std::string>());
        // A symbol missing from `expected` reads as 0, so removed and paused symbols are checked
        // alike: not active, no key.
        const bool followed = expected.value(symbol) == 1;
        QCOMPARE(ticker["active"].get<bool>(), followed);
        QCOMPARE(ticker["key"].get<std::string>().empty(), !followed);
    }
    // The ticker hides the key, but a paused strategy can still be read by it.
    QCOMPARE(f.book->detail(f.owner, tradedKey).body["data"]["status"].get<int>(), 0);

    // Started by hand, it is followed whatever its rank.
    QCOMPARE(f.book->start(f.owner, tradedKey).status, 200);
    // A market step after the start shows that the tracker leaves the strategy running although
    // its rank has not changed.
    f.step();
    const Json started = f.book->detail(f.owner, tradedKey).body["data"];
    QCOMPARE(started["status"].get<int>(), 1);
    // Starting by hand sets the same mark as force-adding; this is what holds the strategy outside
    // the Top N.
    QVERIFY(started["config"]["forced"].get<bool>());

    // What the tracker follows is kept for the next start.
    f.open();
    // Replaces the paused entry from before. The rebuilt book has to show the same three
    // strategies, all of them running.
    expected.insert(QString::fromStdString(traded), 1);
    QCOMPARE(listed(), expected);
    QCOMPARE(f.book->detail(f.owner, tradedKey).body["data"]["history"].size(), std::size_t(1));
}

void SandboxWhaleOiTest::trackerTakesKeysInTurn()
{
    Fixture f;
    // Keys added behind the tracker's back, as the account service does; the next step reads
    // them. Tracking a new key writes a strategy per followed symbol, so one step takes only a
    // few keys, in turn, and none is left out.
    constexpr int kKeys = 10;
    std::vector<StrategyOwner> owners;
    for (int i = 0; i < kKeys; ++i) {
        KeyRecord key;
        // A user of its own for each key, written straight to the database, so the book hears of
        // none of them through a call.
        key.userId = f.db.setPassword("trader " + std::to_string(i), "salt", "hash", 1);
        key.name = "bn";
        key.exchange = "binance";
        key.apiKey = "api-key-" + std::to_string(i);
        key.sealedSecret = "sealed";
        owners.push_back(StrategyOwner{key.userId, f.db.insertKey(key), Exchange::Binance});
    }
    // Read without following: the list of a key the tracker knows does not track it.
    const auto tracked = [&] {
        return std::count_if(owners.begin(), owners.end(), [&](const StrategyOwner &owner) {
            // 30 is the default Top N. A key counts as tracked once it has its full set of
            // strategies.
            return f.book->list(owner).body["data"].size() == 30;
        });
    };
    f.step();
    QVERIFY2(tracked() <= std::ptrdiff_t(WhaleOiBook::kKeysTrackedPerStep),
             qPrintable(QString::number(tracked())));
    // One less is allowed because the fixture's own key may have used one of the step's turns, and
    // it is not among the counted owners.
    QVERIFY(tracked() >= std::ptrdiff_t(WhaleOiBook::kKeysTrackedPerStep) - 1);
    // The fixture's own key takes its turn too.
    for (std::size_t steps = 1; steps * WhaleOiBook::kKeysTrackedPerStep < kKeys + 1; ++steps)
        f.step();
    QCOMPARE(tracked(), std::ptrdiff_t(kKeys));
}

// ---- On the wire ----

HttpReply SandboxWhaleOiTest::bot(Http &http, qint64 keyId, const char *path,
                                  const QJsonObject &data) const
{
    // The envelope is signed through the same client that sends it and names the key by its id in
    // text form. Requests that merely read are sent as POST too.
    const QJsonObject envelope = sign(http, QString::number(keyId), data);
    return http.post(std::string("/bnbot/v1/whaleoi/") + path, QJsonValue(envelope));
}

QJsonObject SandboxWhaleOiTest::detail(const QString &key) const
{
    return member(bot("detail", QJsonObject{{QStringLiteral("key"), key}}));
}

// Used for the first start and again after the stop in restartKeepsState. Both use the same state
// directory, which is how the second process finds what the first one stored. The client is new
// each time and has no session until it signs in or gets a cookie.
void SandboxWhaleOiTest::startDemo()
{
    // Fast market steps: a one-click order fills within moments.
    m_sandbox = std::make_unique<SandboxProcess>(
        SandboxProcess::Options{m_state->path() + QStringLiteral("/state"),
                                QStringLiteral("demo"),
                                {},
                                {QStringLiteral("--market-tick-ms"), QStringLiteral("20")}});
    QVERIFY2(m_sandbox->start(), qPrintable(m_sandbox->errorString()));
    m_user = std::make_unique<Http>(*m_sandbox);
}

void SandboxWhaleOiTest::initTestCase()
{
    m_state = std::make_unique<QTemporaryDir>();
    QVERIFY(m_state->isValid());
    const QString stateDir = m_state->path() + QStringLiteral("/state");

    std::string otherCookie;
    // Another account on the same state, made first: the sandbox knows one demo user per run.
    {
        // Runs in a scope of its own: the client goes before the process, and the process has
        // stopped before the demo one starts on the same directory.
        SandboxProcess first(SandboxProcess::Options{stateDir, QStringLiteral("other"), {}, {}});
        QVERIFY2(first.start(), qPrintable(first.errorString()));
        Http other(first);
        QVERIFY(signIn(other, QStringLiteral("other"), first.demoPassword()));
        m_otherKey = addKey(other, binanceKey());
        QVERIFY(m_otherKey > 0);
        // Read while this process still runs; the session in it is used later against the next
        // process.
        otherCookie = other.cookie();
        QVERIFY(first.stop());
    }

    startDemo();
    QVERIFY(signIn(*m_user, m_sandbox->demoUser(), m_sandbox->demoPassword()));
    m_userCookie = m_user->cookie();
    m_key = addKey(*m_user, binanceKey());
    QVERIFY(m_key > 0);
    m_other = std::make_unique<Http>(*m_sandbox); // still signed in: sessions are stored
    m_other->setCookie(otherCookie);
}

void SandboxWhaleOiTest::cleanupTestCase()
{
    // Null when the setup failed before a process was made. The stop is checked as well, so a
    // shutdown that goes wrong fails the run.
    if (m_sandbox)
        QVERIFY2(m_sandbox->stop(), "the sandbox did not stop cleanly on SIGTERM");
}

// What is saved here carries over: Top N 3 into the tracker test, the amount of 25 and the enabled
// LiqFade into the one-click test.
void SandboxWhaleOiTest::settingsOnTheWire()
{
    const HttpReply defaults = bot("get_settings", {});
    QCOMPARE(defaults.status, 200);
    QCOMPARE(member(defaults).value(QLatin1String("topN")).toInt(), 30);

    QJsonObject changed = member(defaults);
    changed.insert(QStringLiteral("topN"), 41);
    const HttpReply refused = bot("settings", changed);
    QCOMPARE(refused.status, 400);
    QCOMPARE(refused.error(), QStringLiteral("追踪榜单前几名须在 1 到 40 之间"));
    // A refusal must leave all settings as they were, also the members that were valid.
    QCOMPARE(member(bot("get_settings", {})), member(defaults)); // nothing of it was kept

    // A copy, as Qt's JSON values are. It has to be inserted into `changed` again for the edits to
    // count.
    QJsonObject liqFade = changed.value(QLatin1String("liqFade")).toObject();
    liqFade.insert(QStringLiteral("enabled"), true);
    liqFade.insert(QStringLiteral("maxArmedBars"), 12);
    changed.insert(QStringLiteral("liqFade"), liqFade);
    changed.insert(QStringLiteral("topN"), 3);
    changed.insert(QStringLiteral("orderAmount"), 25.0);
    const HttpReply saved = bot("settings", changed);
    QCOMPARE(saved.status, 200);
    // The reply carries the settings as saved; reading them again shows that it is not merely an
    // echo of the request.
    QCOMPARE(member(saved), changed);
    QCOMPARE(member(bot("get_settings", {})), changed);
    // The other key of the other user still has the defaults.
    QCOMPARE(member(bot(*m_other, m_otherKey, "get_settings", {})), member(defaults));
}

void SandboxWhaleOiTest::trackerFollowsTopNAndForceAdded()
{
    // Top N is 3 now: the three first gainers are followed, each by a strategy of its own.
    // The strategies the tickers mark, by key; the ranking may move with every market step.
    const auto marked = [](const QJsonArray &tickers) {
        // A set, because the two rankings compared may list the same strategies in a different
        // order.
        QSet<QString> keys;
        for (const QJsonValue &item : tickers) {
            if (item.toObject().value(QLatin1String("active")).toBool())
                keys.insert(item.toObject().value(QLatin1String("key")).toString());
        }
        return keys;
    };
    // Checks a tickers reply on its own, and the strategy list against it. The list is taken
    // between two tickers replies that mark the same strategies, so that no step of the
    // tracker fell between it and them. `tickers` keeps the first reply.
    const auto checkTickers = [&](int topN, QJsonArray &tickers) {
        // The checks in here return from the lambda alone, so the test asks currentTestFailed()
        // after each call before it goes on.
        QJsonArray strategies;
        // Market steps come every 20 ms, so a change between two replies is to be expected now and
        // then. After 50 attempts the checks run on the last replies and report any mismatch.
        for (int attempt = 0; attempt < 50; ++attempt) {
            tickers = items(bot("tickers", {}));
            strategies =
                items(bot("list", QJsonObject{{QStringLiteral("apiKey"),
                                               binanceKey().value(QLatin1String("api_key"))}}));
            if (marked(items(bot("tickers", {}))) == marked(tickers))
                break;
        }
        QCOMPARE(tickers.size(), 40);
        // Higher than any change to be expected, so the first ticker passes.
        double previous = 1e9;
        for (qsizetype i = 0; i < tickers.size(); ++i) {
            const QJsonObject ticker = tickers.at(i).toObject();
            const double change = number(ticker, "changePct");
            QVERIFY(change <= previous);
            previous = change;
            QVERIFY(ticker.value(QLatin1String("lastPrice")).isDouble());
            QVERIFY(number(ticker, "quoteVol") > 0);
            const QString symbol = ticker.value(QLatin1String("symbol")).toString();
            // A forced symbol that has climbed into the Top N meets both conditions and is still
            // one strategy, which is why the list is compared with the marked keys and not with
            // topN + 1.
            const bool followed = i < topN || symbol == m_forcedSymbol;
            QCOMPARE(ticker.value(QLatin1String("active")).toBool(), followed);
            QCOMPARE(ticker.value(QLatin1String("key")).toString().isEmpty(), !followed);
        }
        const QSet<QString> keys = marked(tickers);
        QCOMPARE(strategies.size(), keys.size());
        for (const QJsonValue &item : strategies) {
            const QJsonObject strategy = item.toObject();
            QVERIFY(keys.contains(strategy.value(QLatin1String("key")).toString()));
            QCOMPARE(strategy.value(QLatin1String("status")).toInt(), 1);
        }
    };
    QJsonArray tickers;
    checkTickers(3, tickers);
    if (QTest::currentTestFailed())
        return;

    // Force-adding the last symbol follows it too, with the secret sent once and not kept.
    m_forcedSymbol = tickers.last().toObject().value(QLatin1String("symbol")).toString();
    const QJsonObject apiKey = binanceKey();
    const auto force = [&](const QString &symbol, const QJsonValue &key) {
        return bot("create", QJsonObject{{QStringLiteral("apiKey"), key},
                                         {QStringLiteral("secretKey"), QString()},
                                         {QStringLiteral("config"),
                                          QJsonObject{{QStringLiteral("symbol"), symbol}}}});
    };
    const HttpReply created = force(m_forcedSymbol, apiKey.value(QLatin1String("api_key")));
    QCOMPARE(created.status, 200);
    m_forcedKey = member(created).value(QLatin1String("key")).toString();
    QVERIFY(!m_forcedKey.isEmpty());
    QJsonArray withForced;
    // From here on m_forcedSymbol is set, and the same check expects one more followed ticker.
    checkTickers(3, withForced);
    if (QTest::currentTestFailed())
        return;
    const QJsonObject forced = detail(m_forcedKey);
    QCOMPARE(forced.value(QLatin1String("config")).toObject().value(QLatin1String("symbol")),
             QJsonValue(m_forcedSymbol));
    QCOMPARE(forced.value(QLatin1String("status")).toInt(), 1);

    const HttpReply unknown =
        force(QStringLiteral("ZZZUSDT"), apiKey.value(QLatin1String("api_key")));
    QCOMPARE(unknown.status, 400);
    QCOMPARE(unknown.error(), QStringLiteral("暂不支持交易对 ZZZUSDT"));
    // The api key named in the request has to be that of the key that signed it; any other is
    // refused with 403, although the symbol is valid.
    const HttpReply mismatched = force(m_forcedSymbol, QStringLiteral("someone-else"));
    QCOMPARE(mismatched.status, 403);

    // A new Top N is followed at once.
    QJsonObject settings = member(bot("get_settings", {}));
    settings.insert(QStringLiteral("topN"), 6);
    QCOMPARE(bot("settings", settings).status, 200);
    QJsonArray six;
    checkTickers(6, six);
}

void SandboxWhaleOiTest::oneClickOpenThenClose()
{
    QVERIFY(!m_forcedKey.isEmpty());
    // Opening and closing name the strategy as `id`, while `detail` and `start` name the same
    // value as `key`.
    const QJsonObject id{{QStringLiteral("id"), m_forcedKey}};
    const HttpReply opened = bot("open_long", id);
    QCOMPARE(opened.status, 200);
    const QJsonObject order = member(opened);
    QCOMPARE(order.value(QLatin1String("status")).toString(), QStringLiteral("opening"));
    const qint64 orderId = order.value(QLatin1String("orderId")).toInteger();
    QVERIFY(orderId > 0);

    // Opening until the next market step, open after it.
    QJsonObject data;
    // Polls because the process steps its market on its own clock. Ten seconds are far more than a
    // 20 ms step needs; the limit just keeps a stuck order from hanging the test.
    const QDeadlineTimer deadline(std::chrono::seconds(10));
    while (!deadline.hasExpired()) {
        data = detail(m_forcedKey);
        const QJsonArray positions = data.value(QLatin1String("positions")).toArray();
        if (!positions.isEmpty() &&
            positions.at(0).toObject().value(QLatin1String("status")).toString() ==
                QLatin1String("open"))
            break;
        QTest::qSleep(50);
    }
    // If the wait ran out with no position, at(0) gives an undefined value and this an empty
    // object, so the next comparison fails plainly.
    const QJsonObject position = data.value(QLatin1String("positions")).toArray().at(0).toObject();
    QCOMPARE(position.value(QLatin1String("status")).toString(), QStringLiteral("open"));
    QCOMPARE(position.value(QLatin1String("orderId")).toInteger(), orderId);
    QCOMPARE(position.value(QLatin1String("side")).toString(), QStringLiteral("BUY"));
    const double entry = number(position, "entryPrice");
    const double qty = number(position, "qty");
    // A wider margin than in the fixture's test, as the forced symbol may be any in the list, with
    // a coarser step for its quantity.
    QVERIFY(qty * entry <= 25 && qty * entry > 24); // the settings' amount
    // The rest of the detail, as the detail screen reads it.
    QCOMPARE(data.value(QLatin1String("bars5m")).toArray().size(), 288);
    QCOMPARE(data.value(QLatin1String("bars1m")).toArray().size(), 60);
    QVERIFY(
        data.value(QLatin1String("current")).toObject().value(QLatin1String("oiQty")).toDouble() >
        0);
    QVERIFY(data.value(QLatin1String("currentDi1h")).isDouble());
    QVERIFY(data.value(QLatin1String("liqFadeConfig"))
                .toObject()
                .value(QLatin1String("enabled"))
                .toBool());
    QVERIFY(data.value(QLatin1String("liqFadeState")).toObject().contains(QLatin1String("phase")));

    const HttpReply closing =
        bot("close_position",
            QJsonObject{{QStringLiteral("id"), m_forcedKey}, {QStringLiteral("orderId"), orderId}});
    QCOMPARE(closing.status, 200);
    const HttpReply again =
        bot("close_position",
            QJsonObject{{QStringLiteral("id"), m_forcedKey}, {QStringLiteral("orderId"), orderId}});
    // A position can be closed once. It has left the open ones by then, so a repeated request
    // finds nothing and adds no second trade.
    QCOMPARE(again.status, 404);
    QCOMPARE(again.error(), QStringLiteral("仓位不存在或已平仓"));

    // One closed trade, the same in the strategy, its list item and the key's figures.
    data = detail(m_forcedKey);
    QVERIFY(data.value(QLatin1String("positions")).toArray().isEmpty());
    const QJsonArray history = data.value(QLatin1String("history")).toArray();
    QCOMPARE(history.size(), 1);
    const QJsonObject closed = history.at(0).toObject();
    QCOMPARE(closed.value(QLatin1String("side")).toString(), QStringLiteral("BUY"));
    QCOMPARE(closed.value(QLatin1String("result")).toString(), QStringLiteral("manual"));
    QCOMPARE(number(closed, "qty"), qty);
    QCOMPARE(number(closed, "entryPrice"), entry);
    // The market moves here, so the exit price is not known beforehand and the trade may win or
    // lose. The checks below therefore derive fee and profit from the reported prices.
    const double exit = number(closed, "closePrice");
    const double fee = number(closed, "fee");
    const double pnl = number(closed, "pnlUsdt");
    // For example, 0.25 bought at 100 and sold at 102 costs 202 * 0.25 * 0.0005 = 0.02525, which
    // leaves 0.5 - 0.02525 = 0.47475.
    QVERIFY(std::abs(fee - (entry + exit) * qty * 0.0005) < 1e-7);
    QVERIFY(std::abs(pnl - ((exit - entry) * qty - fee)) < 1e-7);
    QVERIFY(closed.value(QLatin1String("holdTime")).isString());
    const QJsonObject stats = data.value(QLatin1String("stats")).toObject();
    QCOMPARE(stats.value(QLatin1String("totalTrades")).toInt(), 1);
    // The trade counts as a win or as a loss, not both; the next check makes it a win only with a
    // profit above zero.
    QCOMPARE(stats.value(QLatin1String("winCount")).toInt() +
                 stats.value(QLatin1String("lossCount")).toInt(),
             1);
    QCOMPARE(stats.value(QLatin1String("winCount")).toInt(), pnl > 0 ? 1 : 0);
    QCOMPARE(number(stats, "totalPnl"), pnl);

    const QJsonArray strategies = items(
        bot("list",
            QJsonObject{{QStringLiteral("apiKey"), binanceKey().value(QLatin1String("api_key"))}}));
    bool listed = false;
    for (const QJsonValue &item : strategies) {
        const QJsonObject strategy = item.toObject();
        if (strategy.value(QLatin1String("key")).toString() != m_forcedKey)
            continue;
        listed = true;
        const QJsonObject figures = strategy.value(QLatin1String("detail")).toObject();
        QCOMPARE(figures.value(QLatin1String("totalTrades")).toInt(), 1);
        QCOMPARE(figures.value(QLatin1String("openPositions")).toInt(), 0);
        QCOMPARE(number(figures, "totalPnl"), pnl);
        // A percentage, so a single trade gives 100 or 0.
        QCOMPARE(number(figures, "winRate"), pnl > 0 ? 100.0 : 0.0);
    }
    // Without this, a list lacking the strategy would pass, since the loop would have checked
    // nothing.
    QVERIFY(listed);

    const HttpReply totals = bot("stats", {});
    QCOMPARE(totals.object().value(QLatin1String("code")), QJsonValue(200));
    const QJsonObject global = member(totals);
    QCOMPARE(number(global, "profit"), pnl);
    QCOMPARE(global.value(QLatin1String("totalTrades")).toInt(), 1);
    QCOMPARE(number(global, "winRate"), pnl > 0 ? 100.0 : 0.0);
    QCOMPARE(number(global, "fee"), fee);
    // Holds the three figures to one another: gross less fee is the profit.
    QVERIFY(std::abs(number(global, "grossProfit") - number(global, "fee") - pnl) < 1e-7);

    const HttpReply records = bot("history", {});
    QCOMPARE(records.object().value(QLatin1String("code")), QJsonValue(200));
    QCOMPARE(items(records).size(), 1);
    const QJsonObject record = items(records).at(0).toObject();
    QCOMPARE(record.value(QLatin1String("symbol")).toString(), m_forcedSymbol);
    QCOMPARE(record.value(QLatin1String("side")).toString(), QStringLiteral("BUY"));
    QCOMPARE(number(record, "pnlUsdt"), pnl);
    QCOMPARE(number(record, "entryPrice"), entry);
    QCOMPARE(number(record, "closePrice"), exit);
    QVERIFY(number(record, "entryOI") > 0);
    QVERIFY(record.value(QLatin1String("entryCVD")).isDouble());
    QVERIFY(record.value(QLatin1String("entryFunding")).isDouble());
    // Times are sent as ISO text in UTC, marked by the closing Z.
    QVERIFY(record.value(QLatin1String("entryTime")).toString().endsWith(QLatin1Char('Z')));
    QVERIFY(QDateTime::fromString(record.value(QLatin1String("closeTime")).toString(), Qt::ISODate)
                .isValid());
}

// Calls each action with a valid signature and a strategy that exists but belongs to another
// account.
void SandboxWhaleOiTest::otherUsersKeyRefused()
{
    QVERIFY(!m_forcedKey.isEmpty());
    const QString notFound = QStringLiteral("策略不存在或已删除");
    const QJsonObject byKey{{QStringLiteral("key"), m_forcedKey}};
    const QJsonObject byId{{QStringLiteral("id"), m_forcedKey}};
    struct Call
    {
        const char *path;
        QJsonObject data;
    };
    for (const Call &call : {Call{"detail", byKey}, Call{"start", byKey}, Call{"open_long", byId},
                             Call{"open_short", byId},
                             Call{"close_position", QJsonObject{{QStringLiteral("id"), m_forcedKey},
                                                                {QStringLiteral("orderId"), 1}}}}) {
        const HttpReply reply = bot(*m_other, m_otherKey, call.path, call.data);
        // 404 and not 403: the answer reads the same as for a strategy that does not exist, and so
        // does not tell whether the key is in use.
        QCOMPARE(reply.status, 404);
        QCOMPARE(reply.error(), notFound);
    }
    // Nothing of the user's shows under the other key.
    const QJsonArray strategies = items(
        bot(*m_other, m_otherKey, "list",
            QJsonObject{{QStringLiteral("apiKey"), binanceKey().value(QLatin1String("api_key"))}}));
    QVERIFY(!strategies.isEmpty()); // its own tracker strategies
    for (const QJsonValue &item : strategies)
        QVERIFY(item.toObject().value(QLatin1String("key")).toString() != m_forcedKey);
    QCOMPARE(member(bot(*m_other, m_otherKey, "stats", {})).value(QLatin1String("totalTrades")),
             QJsonValue(0));
    QVERIFY(items(bot(*m_other, m_otherKey, "history", {})).isEmpty());
    // The user's strategy is untouched.
    QVERIFY(detail(m_forcedKey).value(QLatin1String("positions")).toArray().isEmpty());
}

void SandboxWhaleOiTest::restartKeepsState()
{
    QVERIFY(!m_forcedKey.isEmpty());
    // A short left open over the restart. The market opens afresh at every start, so the
    // price jumps: a wide stop keeps the short open across that.
    QJsonObject wide = member(bot("get_settings", {}));
    // The stop for a short is then at 1.5 times its entry price.
    wide.insert(QStringLiteral("stopLoss"), 50.0);
    QCOMPARE(bot("settings", wide).status, 200);
    const HttpReply opened = bot("open_short", QJsonObject{{QStringLiteral("id"), m_forcedKey}});
    QCOMPARE(opened.status, 200);
    const qint64 orderId = member(opened).value(QLatin1String("orderId")).toInteger();
    QJsonObject before;
    const QDeadlineTimer deadline(std::chrono::seconds(10));
    while (!deadline.hasExpired()) {
        before = detail(m_forcedKey);
        // No test for an empty list is needed: at(0) then gives an undefined value, which compares
        // unequal to "open".
        if (before.value(QLatin1String("positions"))
                .toArray()
                .at(0)
                .toObject()
                .value(QLatin1String("status")) == QJsonValue(QStringLiteral("open")))
            break;
        QTest::qSleep(50);
    }
    // Read after the fill and before the stop, so that what is compared after the restart is the
    // last state the first process reported.
    const QJsonObject settings = member(bot("get_settings", {}));
    const QJsonObject stats = member(bot("stats", {}));
    const QJsonArray records = items(bot("history", {}));

    // The old process has to end before the next one opens the same state directory.
    QVERIFY(m_sandbox->stop());
    startDemo();
    m_user->setCookie(m_userCookie); // sessions are stored too

    QCOMPARE(member(bot("get_settings", {})), settings);
    QCOMPARE(member(bot("stats", {})), stats);
    QCOMPARE(items(bot("history", {})), records);
    const QJsonObject after = detail(m_forcedKey);
    // The configuration and the past trades must come back unchanged. The price and the bars are
    // left out, as the market starts afresh.
    QCOMPARE(after.value(QLatin1String("config")), before.value(QLatin1String("config")));
    QCOMPARE(after.value(QLatin1String("status")).toInt(), 1);
    QCOMPARE(after.value(QLatin1String("history")), before.value(QLatin1String("history")));
    QCOMPARE(after.value(QLatin1String("stats")), before.value(QLatin1String("stats")));
    const QJsonObject position = after.value(QLatin1String("positions")).toArray().at(0).toObject();
    QCOMPARE(position.value(QLatin1String("orderId")).toInteger(), orderId);
    // The position has to come back as open, with its order id and entry price, and not be filled
    // a second time at the new market's price.
    QCOMPARE(position.value(QLatin1String("status")).toString(), QStringLiteral("open"));
    QCOMPARE(position.value(QLatin1String("side")).toString(), QStringLiteral("SELL"));
    QCOMPARE(position.value(QLatin1String("entryPrice")), before.value(QLatin1String("positions"))
                                                              .toArray()
                                                              .at(0)
                                                              .toObject()
                                                              .value(QLatin1String("entryPrice")));
    // The forced symbol is followed whatever its rank, under the same key.
    bool active = false;
    for (const QJsonValue &item : items(bot("tickers", {}))) {
        const QJsonObject ticker = item.toObject();
        if (ticker.value(QLatin1String("symbol")).toString() == m_forcedSymbol) {
            active = ticker.value(QLatin1String("active")).toBool();
            QCOMPARE(ticker.value(QLatin1String("key")).toString(), m_forcedKey);
        }
    }
    // Also fails when the symbol is missing from the tickers, in which case the loop checked
    // nothing.
    QVERIFY(active);
}

// Runs on a QCoreApplication, without a display. The include below is needed because the class
// with Q_OBJECT is defined in this .cpp file, so the code moc generates for it has to be compiled
// here.
QTEST_GUILESS_MAIN(SandboxWhaleOiTest)
#include "sandbox_whaleoi_test.moc"
