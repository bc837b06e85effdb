// The sandbox's DCA bot on the wire (the whole life of a strategy on both exchanges through the
// signed bot routes) and below it: the config checks, a book trading on the market steps it
// is handed (buying on dips, selling on rises, the period's limits, a new period, pausing, the
// day's money), the replies in each exchange's field names, and the strategies kept across a
// restart of the book.
#include "support/sandbox_http.h"
#include "support/sandbox_process.h"

#include <QDeadlineTimer>
#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

#include "sandbox/bots/dca/dca_book.h"
#include "sandbox/bots/dca/dca_config.h"
#include "sandbox/common/clock.h"
#include "sandbox/market/market_sim.h"
#include "sandbox/store/database.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <stdexcept>
#include <string>
#include <utility>

using namespace sandbox;

namespace {

// The length of a day as the books under test are told it: a "1d" period lasts 60 seconds of step
// time. Steps a few seconds apart share a period, and one at t0 + kDay falls in the next.
constexpr std::chrono::milliseconds kDay{60'000};
// At most 0.002 coins are due for sale in a period, so a rise of half of maxRise makes 0.001 due.
// The expected sales are worked out from this constant too.
constexpr double kMaxSellQty = 0.002;

// Equal within one part in a million, with 1 as the smallest scale. Below 1 the tolerance is
// therefore an absolute 1e-6: money of 100 may be off by 0.0001, while a quantity of 0.001 may be
// off by 0.1 %. NaN on either side compares as not near.
bool near(double a, double b)
{
    return std::abs(a - b) <= 1e-6 * std::max({1.0, std::abs(a), std::abs(b)});
}

// A user with one key of `exchange` in a fresh database.
struct Fixture
{
    // Makes the user first and the key second, because the key record carries the user's id and
    // the owner needs both ids. The texts are plain placeholders: these tests call the book
    // directly and sign nothing.
    explicit Fixture(Exchange exchange)
        : db((dir.path() + QStringLiteral("/sandbox.db")).toStdString())
    {
        const std::int64_t userId = db.setPassword("trader", "salt", "hash", 1);
        KeyRecord key;
        key.userId = userId;
        key.name = "key";
        key.exchange = std::string(exchangeName(exchange));
        key.apiKey = "api-key";
        key.sealedSecret = "sealed";
        owner = StrategyOwner{userId, db.insertKey(key), exchange};
    }

    // The order of these members matters. The folder must exist before the database opens a file
    // in it, and as members are destroyed in reverse, the database is closed before the folder is
    // removed.
    QTemporaryDir dir;
    Database db;
    StrategyOwner owner;
};

// A config the parser accepts, on which the tests build their arithmetic. Callers pass a base that
// is a multiple of 20; 65000 gives a highest buying price of 68250 and a lowest selling price of
// 32500.
Json config(Exchange exchange, const std::string &market, double base)
{
    Json out = Json::object();
    if (exchange == Exchange::Okx) {
        // OKX names the market and its type separately and the two have to agree, so the type is
        // taken from the market's suffix. Binance has just the symbol.
        out["instId"] = market;
        out["instType"] = market.ends_with("-SWAP") ? "SWAP" : "SPOT";
    } else {
        out["symbol"] = market;
    }
    out["period"] = "1d";
    // From 10 at no dip to 100 at a dip of 10 %, in proportion: a 5 % dip makes 10 + 90 × 0.5 = 55
    // due in all. What was already bought in the period counts towards it.
    out["minAmount"] = 10.0;
    out["maxAmount"] = 100.0;
    out["maxDip"] = 0.1;
    out["minOrderAmount"] = 5.0;
    out["maxBuyPrice"] = base / 20 * 21; // 5 % above the base, exactly for a multiple of 20
    // Well under every price the tests step to (the lowest is 0.8 of the base), so this limit
    // holds back no sale here.
    out["minSellPrice"] = base / 2;
    out["minSellQty"] = 0.0;
    out["maxSellQty"] = kMaxSellQty;
    out["maxRise"] = 0.1;
    out["feeRatio"] = 0.001;
    out["profitRatio"] = 0.0;
    return out;
}

// The market with one coin moved to `price` at `time`.
MarketSnapshot stepTo(const SimMarket &market, const MarketInfo &info, double price,
                      std::int64_t time)
{
    // Works on a copy: the simulated market itself does not move, and every other coin keeps its
    // price. Each step thus starts from the same market, whatever steps were made before it.
    MarketSnapshot step = market.snapshot();
    CoinTick &coin = step.coins[info.coin];
    // Taken before the price is overwritten. It is the simulator's own price, not the price of the
    // step handed to the book before this one.
    coin.previous = coin.price;
    coin.price = price;
    step.time = time;
    return step;
}

// The parser answers with either the config or the words of its refusal. A refusal is thrown,
// since QVERIFY leaves its function without a value and so cannot be used in one that returns
// something.
ParsedDcaConfig parsed(Exchange exchange, const Json &json, const SimMarket &market)
{
    auto result = parseDcaConfig(exchange, json, market);
    if (const auto *why = std::get_if<std::string>(&result))
        throw std::runtime_error(*why);
    return std::get<ParsedDcaConfig>(result);
}

} // namespace

// Qt Test runs the private slots as tests, and a slot with a _data partner once for each row that
// partner adds. The class is declared in a .cpp file, so the generated .moc has to be included at
// the end.
class SandboxDcaTest final : public QObject
{
    Q_OBJECT

private slots:
    void configRefused_data();
    void configRefused();
    void tradesPerPeriod_data();
    void tradesPerPeriod();
    void lifecycle();
    void overHttp_data();
    void overHttp();
};

void SandboxDcaTest::configRefused_data()
{
    // The exchange travels as a plain int and is cast back in the test, which spares registering
    // the enum with Qt's meta-type system.
    QTest::addColumn<int>("exchange");
    QTest::addColumn<QString>("member");
    // Kept as JSON text so that a row can change the type of a member and not just its number:
    // "\"100\"" is parsed to a string, 1 to a number.
    QTest::addColumn<QString>("value"); // as JSON
    QTest::addColumn<QString>("refusal");

    const int bn = int(Exchange::Binance);
    const int okx = int(Exchange::Okx);
    QTest::newRow("negative amount") << bn << "minAmount"
                                     << "-1"
                                     << "最小金额不能为负";
    // Set against the maxAmount of 100 that config() gives; only this one member is replaced. The
    // order amount of 101 further down exceeds the same 100.
    QTest::newRow("minimum above maximum") << bn << "minAmount"
                                           << "150"
                                           << "最小金额不能大于最大金额";
    QTest::newRow("no maximum") << bn << "maxAmount"
                                << "0"
                                << "最大金额必须大于 0";
    QTest::newRow("order above maximum") << bn << "minOrderAmount"
                                         << "101"
                                         << "最小下单金额不能大于最大金额";
    QTest::newRow("sell minimum above maximum") << bn << "minSellQty"
                                                << "1000"
                                                << "最小卖量不能大于最大卖量";
    QTest::newRow("no highest buying price") << bn << "maxBuyPrice"
                                             << "0"
                                             << "最大买入价必须大于 0";
    QTest::newRow("amount as text") << bn << "maxAmount"
                                    << "\"100\""
                                    << "最大金额必须是数字";
    QTest::newRow("whole dip") << bn << "maxDip"
                               << "1"
                               << "最大跌幅须低于 100%";
    QTest::newRow("fee too high") << bn << "feeRatio"
                                  << "0.02"
                                  << "手续费须低于 1%";
    QTest::newRow("unknown period") << bn << "period"
                                    << "\"2d\""
                                    << "周期只能是 1d 或 7d";
    QTest::newRow("period as number") << okx << "period"
                                      << "1"
                                      << "周期只能是 1d 或 7d";
    QTest::newRow("unknown market") << bn << "symbol"
                                    << "\"ZZZUSDT\""
                                    << "暂不支持交易对 ZZZUSDT";
    QTest::newRow("malformed market")
        << okx << "instId"
        << "\"BTCUSDT\""
        << "交易对格式不正确，请填写 BTC-USDT-SWAP 或 BTC-USDT 这样的 OKX 交易对";
    // The rest of the config still names BTC-USDT-SWAP, so this type is valid in itself and wrong
    // only beside that market.
    QTest::newRow("type against market") << okx << "instType"
                                         << "\"SPOT\""
                                         << "类型 SPOT 与交易对 BTC-USDT-SWAP 不符";
    // Every amount, price and ratio has a bound, so no figure of the strategy becomes infinite.
    const struct
    {
        // In three of these rows (minAmount, minOrderAmount, minSellQty) the value also exceeds
        // the matching maximum. The expected words name the bound, so the parser has to check
        // bounds before it compares one member with another.
        const char *name;
        const char *member;
        const char *value;
        const char *refusal;
    } bounds[] = {
        {"minimum amount near the largest double", "minAmount", "1e308",
         "最小金额不能大于 1000000000"},
        {"maximum amount above a billion", "maxAmount", "1000000001",
         "最大金额不能大于 1000000000"},
        {"order amount above a billion", "minOrderAmount", "2e9",
         "最小下单金额不能大于 1000000000"},
        {"buying price near the largest double", "maxBuyPrice", "1.79e308",
         "最大买入价不能大于 1000000000"},
        {"selling price above a billion", "minSellPrice", "1e10", "最小卖出价不能大于 1000000000"},
        {"sell minimum above a billion", "minSellQty", "1e10", "最小卖量不能大于 1000000000"},
        {"sell maximum near the largest double", "maxSellQty", "1e300",
         "最大卖量不能大于 1000000000"},
        {"rise above a thousand percent", "maxRise", "10.5", "最大涨幅不能大于 1000%"},
        {"take-profit near the largest double", "profitRatio", "1e308", "止盈比例不能大于 1000%"},
    };
    // The bounds are tried on Binance configs alone; every row replaces a single member, as the
    // rows above do.
    for (const auto &bound : bounds) {
        QTest::newRow(bound.name) << bn << bound.member << bound.value
                                  << QString::fromUtf8(bound.refusal);
    }
}

void SandboxDcaTest::configRefused()
{
    QFETCH(int, exchange);
    QFETCH(QString, member);
    QFETCH(QString, value);
    QFETCH(QString, refusal);
    const SimMarket market(3);
    const auto ex = Exchange(exchange);
    Json json = config(ex, ex == Exchange::Okx ? "BTC-USDT-SWAP" : "BTCUSDT", 65000);
    // The untouched config must pass first. Otherwise a refusal below could come from something
    // other than the member the row replaces.
    QVERIFY(std::holds_alternative<ParsedDcaConfig>(parseDcaConfig(ex, json, market)));
    json[member.toStdString()] = Json::parse(value.toStdString());
    const auto result = parseDcaConfig(ex, json, market);
    QVERIFY(std::holds_alternative<std::string>(result));
    // The whole text is compared, so a refusal for a different reason fails too. That makes the
    // order of the parser's checks part of what is tested wherever a value breaks more than one
    // rule.
    QCOMPARE(QString::fromStdString(std::get<std::string>(result)), refusal);
}

void SandboxDcaTest::tradesPerPeriod_data()
{
    // The three rows share one set of expectations: the reports count in coins and quote money
    // whichever exchange or kind of market is traded, contracts included.
    QTest::addColumn<int>("exchange");
    QTest::addColumn<QString>("market");

    QTest::newRow("okx perpetual") << int(Exchange::Okx) << "BTC-USDT-SWAP";
    QTest::newRow("okx spot") << int(Exchange::Okx) << "ETH-USDT";
    QTest::newRow("binance") << int(Exchange::Binance) << "BTCUSDT";
}

// Feeds the book hand-made steps with chosen prices and times, so a period or a day passes without
// waiting and every fill can be worked out beforehand. The steps build on each other: each block
// below starts from the holdings and period the previous one left.
void SandboxDcaTest::tradesPerPeriod()
{
    QFETCH(int, exchange);
    QFETCH(QString, market);
    const auto ex = Exchange(exchange);
    Fixture fx(ex);
    SimMarket sim(5);
    const auto info = sim.find(ex, market.toStdString());
    QVERIFY(info);
    // A multiple of 20: its dips and rises by 5 % steps fall on the price grid.
    const double base = std::round(sim.snapshot().coins[info->coin].price / 20) * 20;
    DcaBook book(fx.db, sim, kDay);
    const Reply created =
        book.create(fx.owner, parsed(ex, config(ex, market.toStdString(), base), sim));
    QCOMPARE(created.status, 200);
    const std::string key = created.body["data"]["key"].get<std::string>();
    // Returns a copy of the data, as the lambda's deduced return type drops the reference; the
    // value therefore outlives the reply it came from.
    const auto detail = [&] {
        const Reply reply = book.detail(fx.owner, key);
        return reply.body["data"];
    };

    // The first step opens the period at its price and buys the minimum; deeper dips raise
    // what is due up to the maximum at the maximum dip, and no further.
    const std::int64_t t0 = unixNowMs();
    // The two dips at which something is bought. At the base 10 is due and bought; at 5 % down 55
    // is due, so 45 more; at 10 % down 100 is due, so another 45.
    const double dip5 = base * 0.95;
    const double dip10 = base * 0.9;
    book.onMarketStep(stepTo(sim, *info, base, t0));
    book.onMarketStep(stepTo(sim, *info, dip5, t0 + 1000));
    book.onMarketStep(stepTo(sim, *info, dip10, t0 + 2000));
    // Twice the maximum dip: the period's low follows the price down, but 100 has been bought
    // already and nothing more is due.
    book.onMarketStep(stepTo(sim, *info, base * 0.8, t0 + 3000));
    Json data = detail();
    // Refers into data, so it is good only until data is assigned again. The checks after the next
    // step read data["cycleState"] afresh for that reason.
    const Json &cycle = data["cycleState"];
    QCOMPARE(cycle["buyBasePrice"].get<double>(), base);
    QCOMPARE(cycle["sellBasePrice"].get<double>(), base);
    QVERIFY(near(cycle["periodLow"].get<double>(), base * 0.8));
    QCOMPARE(cycle["periodHigh"].get<double>(), base);
    // What is due and what has been bought agree, so no part of the 100 is left waiting; buyLiveN
    // of 0 below says the same.
    QVERIFY(near(cycle["accBuyAmount"].get<double>(), 100));
    QVERIFY(near(cycle["cycledBuyAmount"].get<double>(), 100));
    Json report = data["profitReport"];
    QVERIFY(near(report["buyMoney"].get<double>(), 100));
    QVERIFY(near(report["todayBuyMoney"].get<double>(), 100));
    // Each part of the money is turned into coins at the price of its own step. With a base of
    // 65000 that is about 0.000154 + 0.000729 + 0.000769 = 0.00165 coins.
    const double bought = 10 / base + 45 / dip5 + 45 / dip10;
    QVERIFY(near(report["buyAmount"].get<double>(), bought));
    // The fee ratio of 0.001 on the 100 spent so far.
    QVERIFY(near(report["fee"].get<double>(), 0.1));
    // Four steps but three fills: the one at 0.8 of the base bought nothing.
    QCOMPARE(data["doneBuyN"].get<int>(), 3);
    QCOMPARE(data["doneBuyOrders"].size(), std::size_t(3));
    QCOMPARE(data["buyLiveN"].get<int>(), 0);

    // A rise of half the maximum makes half the maximum quantity due; it is sold at once.
    const double rise5 = base * 1.05;
    // The rise is measured from the period's opening price, not from its low. From the low at 0.8
    // of the base it would be over 30 % and the full 0.002 would be due.
    book.onMarketStep(stepTo(sim, *info, rise5, t0 + 4000));
    data = detail();
    QVERIFY(near(data["cycleState"]["accSellQty"].get<double>(), kMaxSellQty / 2));
    QVERIFY(near(data["cycleState"]["cycledSellQty"].get<double>(), kMaxSellQty / 2));
    report = data["profitReport"];
    QVERIFY(near(report["sellAmount"].get<double>(), kMaxSellQty / 2));
    QVERIFY(near(report["todaySellMoney"].get<double>(), kMaxSellQty / 2 * rise5));
    QVERIFY(near(report["buyAmount"].get<double>() - report["sellAmount"].get<double>(),
                 bought - kMaxSellQty / 2));
    // The oldest buys are sold first: the gain over them, less every fee so far.
    const double sold = kMaxSellQty / 2;
    // Walks the buys from the oldest on, taking from each what is still to be matched. With a base
    // of 65000, 0.001 sold at 68250 uses up the first two buys and about 0.000117 of the third:
    // 0.50 + 4.74 + 1.14 = 6.38.
    double gain = 0;
    double left = sold;
    for (const auto &[price, money] :
         {std::pair{base, 10.0}, std::pair{dip5, 45.0}, std::pair{dip10, 45.0}}) {
        // Never more than the lot holds. Once nothing is left to match, the remaining lots add 0,
        // which happens after the first lot alone when the coin is cheap enough for 10 to buy
        // 0.001 of it.
        const double taken = std::min(left, money / price);
        gain += (rise5 - price) * taken;
        left -= taken;
    }
    // Fees are charged on the money of both sides. For a base of 65000 that is 0.001 × (100 +
    // 68.25) = 0.16825, which leaves a profit of about 6.21.
    const double fees = 0.001 * (100 + sold * rise5);
    QVERIFY(near(report["fee"].get<double>(), fees));
    QVERIFY(near(report["profit"].get<double>(), gain - fees));
    QCOMPARE(data["tradeStats"]["sellCount"].get<int>(), 1);

    // A new period opens on its first step at that price; above the highest buying price what
    // is due waits as a live order instead of being bought.
    const double high = base * 1.1;
    // Exactly one kDay after the first step, and 10 % above the base where the highest buying
    // price is 5 % above it. The new period's minimum of 10 is due at once but may not be bought
    // at this price.
    book.onMarketStep(stepTo(sim, *info, high, t0 + kDay.count()));
    data = detail();
    QCOMPARE(data["cycleState"]["buyBasePrice"].get<double>(), high);
    QCOMPARE(data["cycleState"]["cycledBuyAmount"].get<double>(), 0.0);
    QCOMPARE(data["buyLiveN"].get<int>(), 1);
    QVERIFY(near(data["profitReport"]["pendingBuyAmount"].get<double>(), 10));
    QVERIFY(near(data["profitReport"]["buyMoney"].get<double>(), 100));

    // Paused: the waiting order is cancelled and no dip is bought.
    QCOMPARE(book.setRunning(fx.owner, key, false).status, 200);
    // About 18 % under the opening price of the current period and below the highest buying price.
    // A running strategy would have the full 100 due here, so the unchanged total shows that the
    // pause holds.
    book.onMarketStep(stepTo(sim, *info, base * 0.9, t0 + kDay.count() + 1000));
    data = detail();
    QCOMPARE(data["status"].get<int>(), 0);
    QCOMPARE(data["buyLiveN"].get<int>(), 0);
    QVERIFY(near(data["profitReport"]["buyMoney"].get<double>(), 100));

    // Running again, a step two days on counts as another day: today's money starts afresh
    // there, so none of it is today's any more.
    QCOMPARE(book.setRunning(fx.owner, key, true).status, 200);
    // Two days of 24 hours, not two of kDay. The price is above the highest buying price again and
    // also opens a new period, with no rise yet to sell on, so this step adds no money of its own
    // to today's.
    book.onMarketStep(stepTo(sim, *info, high, t0 + 2 * 86'400'000));
    data = detail();
    QCOMPARE(data["profitReport"]["todayBuyMoney"].get<double>(), 0.0);
    QCOMPARE(data["profitReport"]["todaySellMoney"].get<double>(), 0.0);
}

void SandboxDcaTest::lifecycle()
{
    Fixture fx(Exchange::Okx);
    SimMarket sim(9);
    const auto info = sim.find(Exchange::Okx, "BTC-USDT-SWAP");
    QVERIFY(info);
    // A multiple of 20: its dips and rises by 5 % steps fall on the price grid.
    const double base = std::round(sim.snapshot().coins[info->coin].price / 20) * 20;
    // Declared outside the block, since it is all that is carried over from the first book to the
    // second; everything else has to come back from the database.
    std::string key;
    {
        // This book is gone at the end of the block, before the next one is made on the same
        // database.
        DcaBook book(fx.db, sim, kDay);
        const Json json = config(Exchange::Okx, "BTC-USDT-SWAP", base);
        key = book.create(fx.owner, parsed(Exchange::Okx, json, sim))
                  .body["data"]["key"]
                  .get<std::string>();

        // The list marks the item as DCA both by its type and by the shape of its detail.
        const Reply listed = book.list(fx.owner);
        QCOMPARE(listed.body["data"].size(), std::size_t(1));
        const Json &item = listed.body["data"][0];
        QVERIFY(item["strategyType"] == Json("dca"));
        QVERIFY(item["key"] == Json(key));
        QVERIFY(item["instId"] == Json("BTC-USDT-SWAP"));
        QVERIFY(item["detail"]["cycleState"].is_object());
        QVERIFY(item["detail"]["config"]["period"] == Json("1d"));
        // The config comes back as it was sent, with no member added, dropped or rounded.
        QVERIFY(item["detail"]["config"] == json);
        // No market step has reached the book yet, so no order is live, and the id then reads as
        // the text "0".
        QVERIFY(item["detail"]["buyLiveOrdId"] == Json("0"));
        // Pins the number of fields in both objects. A field added to or taken from the reply has
        // to be counted here and again in overHttp().
        QCOMPARE(item["detail"]["profitReport"].size(), std::size_t(13));
        QCOMPARE(item["detail"]["cycleState"].size(), std::size_t(8));

        // Another key of the same user sees nothing and finds nothing.
        const StrategyOwner other{fx.owner.userId, fx.owner.keyId + 1, Exchange::Okx};
        QCOMPARE(book.list(other).body["data"].size(), std::size_t(0));
        // A strategy under another key gets the same 404 as one that does not exist.
        QCOMPARE(book.detail(other, key).status, 404);

        // A single step at the base: it opens the period and buys the minimum of 10, the one fill
        // that the history and the reloaded book are checked for.
        book.onMarketStep(stepTo(sim, *info, base, unixNowMs()));

        // Fills in OKX words, sizes in contracts.
        const Reply history = book.history(fx.owner, "BTC-USDT-SWAP", 50);
        QCOMPARE(history.body["data"].size(), std::size_t(1));
        const Json &fill = history.body["data"][0];
        QVERIFY(fill["side"] == Json("buy"));
        // The size is text and counts contracts; multiplied by the coins in one contract it must
        // give the 10 / base coins bought.
        QVERIFY(near(std::stod(fill["accFillSz"].get<std::string>()) * info->ctVal, 10 / base));

        // Holding coins, the market cannot change; the amounts can.
        Json changed = json;
        // Still a perpetual, so it agrees with the instType and passes the parser. The 409
        // therefore comes from the book, because of what the strategy holds.
        changed["instId"] = "ETH-USDT-SWAP";
        QCOMPARE(book.update(fx.owner, key, parsed(Exchange::Okx, changed, sim)).status, 409);
        // Starts over from the original config, so the refused market is not carried into the
        // update that should succeed.
        changed = json;
        changed["maxAmount"] = 200.0;
        changed["period"] = "7d";
        const Reply updated = book.update(fx.owner, key, parsed(Exchange::Okx, changed, sim));
        QCOMPARE(updated.status, 200);
        QVERIFY(updated.body["data"]["config"] == changed);
    }

    // A new book (a restarted sandbox) finds the strategy with its holdings and history.
    DcaBook book(fx.db, sim, kDay);
    const Reply reloaded = book.detail(fx.owner, key);
    QCOMPARE(reloaded.status, 200);
    QVERIFY(reloaded.body["data"]["config"]["period"] == Json("7d"));
    QCOMPARE(reloaded.body["data"]["doneBuyOrders"].size(), std::size_t(1));
    QVERIFY(near(reloaded.body["data"]["profitReport"]["buyMoney"].get<double>(), 10));

    // Deleting cancels the strategy; its fills stay in the key's history.
    QCOMPARE(book.remove(fx.owner, key).status, 200);
    QCOMPARE(book.detail(fx.owner, key).status, 404);
    QCOMPARE(book.list(fx.owner).body["data"].size(), std::size_t(0));
    QCOMPARE(book.history(fx.owner, "BTC-USDT-SWAP", 50).body["data"].size(), std::size_t(1));
    // A third book on the same database: the deletion must have been stored, not just dropped from
    // the memory of the book that made it.
    DcaBook afterDelete(fx.db, sim, kDay);
    QCOMPARE(afterDelete.detail(fx.owner, key).status, 404);
}

void SandboxDcaTest::overHttp_data()
{
    QTest::addColumn<bool>("okx");
    QTest::addColumn<QString>("market");

    QTest::newRow("okx perpetual") << true << "BTC-USDT-SWAP";
    QTest::newRow("okx spot") << true << "ETH-USDT";
    QTest::newRow("binance") << false << "BTCUSDT";
}

void SandboxDcaTest::overHttp()
{
    QFETCH(bool, okx);
    QFETCH(QString, market);
    // Fast steps and one-second days: a period passes while the test watches.
    SandboxProcess sandbox(
        SandboxProcess::Options{{},
                                QStringLiteral("demo"),
                                {},
                                {QStringLiteral("--market-tick-ms"), QStringLiteral("5"),
                                 QStringLiteral("--dca-day-seconds"), QStringLiteral("1")}});
    QVERIFY2(sandbox.start(), qPrintable(sandbox.errorString()));
    Http http(sandbox);
    QVERIFY(signIn(http, sandbox.demoUser(), sandbox.demoPassword()));
    const QJsonObject keyBody = okx ? okxKey() : binanceKey();
    const qint64 keyId = addKey(http, keyBody);
    QVERIFY(keyId > 0);
    // Signs every request anew with the strategy's key and sends it to the bot routes of its
    // exchange; the rest of the test is then the same for both.
    const auto bot = [&](const char *path, const QJsonObject &data) {
        const QJsonObject envelope = sign(http, QString::number(keyId), data);
        return http.post((okx ? "/okxbot/v1/dca/" : "/bnbot/v1/dca/") + std::string(path),
                         QJsonValue(envelope));
    };
    const auto byKey = [](const QString &key) {
        return QJsonObject{{QStringLiteral("key"), key}};
    };

    QJsonObject config;
    config.insert(okx ? QStringLiteral("instId") : QStringLiteral("symbol"), market);
    if (okx) {
        config.insert(QStringLiteral("instType"), market.endsWith(QLatin1String("-SWAP"))
                                                      ? QStringLiteral("SWAP")
                                                      : QStringLiteral("SPOT"));
    }
    config.insert(QStringLiteral("period"), QStringLiteral("1d"));
    config.insert(QStringLiteral("minAmount"), 10.0);
    config.insert(QStringLiteral("maxAmount"), 50.0);
    config.insert(QStringLiteral("maxDip"), 0.05);
    config.insert(QStringLiteral("minOrderAmount"), 6.0);
    // Far above the simulated prices, so that each period can buy at whatever price it opens. The
    // limit itself is tested in tradesPerPeriod().
    config.insert(QStringLiteral("maxBuyPrice"), 10'000'000.0);
    config.insert(QStringLiteral("minSellPrice"), 0.0);
    config.insert(QStringLiteral("minSellQty"), 0.0);
    // With a largest quantity of 0 no rise makes anything due for sale. The fills are then all
    // buys, which the check of the newest fill's side relies on.
    config.insert(QStringLiteral("maxSellQty"), 0.0);
    config.insert(QStringLiteral("maxRise"), 0.05);
    config.insert(QStringLiteral("feeRatio"), 0.0002);
    config.insert(QStringLiteral("profitRatio"), 0.002);

    // Nonsense is refused with the form's words.
    QJsonObject bad = config;
    // Changed in a copy, as the good config is still needed for the real creation and the later
    // edit.
    bad.insert(QStringLiteral("minAmount"), -5.0);
    const HttpReply refused = bot("create", QJsonObject{{QStringLiteral("config"), bad}});
    QCOMPARE(refused.status, 400);
    QCOMPARE(refused.error(), QStringLiteral("最小金额不能为负"));

    const HttpReply created = bot("create", QJsonObject{{QStringLiteral("config"), config}});
    QCOMPARE(created.status, 200);
    const QJsonObject fresh = created.object().value(QLatin1String("data")).toObject();
    const QString key = fresh.value(QLatin1String("key")).toString();
    QVERIFY(!key.isEmpty());
    QCOMPARE(fresh.value(QLatin1String("config")).toObject(), config);
    QCOMPARE(fresh.value(QLatin1String("status")).toInt(), 1);

    // Listed as DCA, both by type and by shape.
    const HttpReply listed = bot("list", apiKeyData(keyBody));
    QCOMPARE(listed.status, 200);
    const QJsonArray items = listed.object().value(QLatin1String("data")).toArray();
    QCOMPARE(items.size(), 1);
    const QJsonObject item = items.at(0).toObject();
    QCOMPARE(item.value(QLatin1String("strategyType")).toString(), QStringLiteral("dca"));
    QVERIFY(item.value(QLatin1String("detail"))
                .toObject()
                .value(QLatin1String("cycleState"))
                .isObject());

    // Every period buys at least its minimum; within a few one-second periods there are several.
    const auto detail = [&] {
        return bot("detail", byKey(key)).object().value(QLatin1String("data")).toObject();
    };
    // Three buys take about three seconds with one-second days; the rest is room for a slow
    // machine. If time runs out, the last reply stays in data and the check of the money reports
    // it.
    const QDeadlineTimer deadline(std::chrono::seconds(30));
    QJsonObject data;
    while (!deadline.hasExpired()) {
        data = detail();
        if (data.value(QLatin1String("tradeStats"))
                .toObject()
                .value(QLatin1String("buyCount"))
                .toInt() >= 3)
            break;
        QTest::qSleep(100);
    }
    const QJsonObject report = data.value(QLatin1String("profitReport")).toObject();
    QVERIFY2(report.value(QLatin1String("buyMoney")).toDouble() >= 30 - 1e-6,
             "fewer than three periods bought within 30 seconds");
    QCOMPARE(report.size(), 13);
    QCOMPARE(data.value(QLatin1String("cycleState")).toObject().size(), 8);

    // The fills, newest first, in the exchange's words.
    const QString marketKey = okx ? QStringLiteral("instId") : QStringLiteral("symbol");
    // At least three buys have been made by now, so getting exactly two shows that the limit was
    // applied.
    const HttpReply history =
        bot("history", QJsonObject{{marketKey, market}, {QStringLiteral("limit"), 2}});
    QCOMPARE(history.status, 200);
    const QJsonArray fills = history.object().value(QLatin1String("data")).toArray();
    QCOMPARE(fills.size(), 2);
    const QJsonObject fill = fills.at(0).toObject();
    QVERIFY(fill.contains(okx ? QLatin1String("accFillSz") : QLatin1String("executedQty")));
    QCOMPARE(fill.value(QLatin1String("side")).toString(),
             okx ? QStringLiteral("buy") : QStringLiteral("BUY"));

    // Paused, it buys no more.
    QCOMPARE(bot("stop", byKey(key)).status, 200);
    // Read after the stop has been answered, so a buy made just before the pause is already in the
    // figure.
    const double paused = detail()
                              .value(QLatin1String("profitReport"))
                              .toObject()
                              .value(QLatin1String("buyMoney"))
                              .toDouble();
    // Longer than one whole period of a second, in which a running strategy would have bought at
    // least its minimum.
    QTest::qSleep(1500);
    const QJsonObject still = detail();
    QCOMPARE(still.value(QLatin1String("status")).toInt(), 0);
    QCOMPARE(still.value(QLatin1String("profitReport"))
                 .toObject()
                 .value(QLatin1String("buyMoney"))
                 .toDouble(),
             paused);

    // Edited and started again; then deleted.
    config.insert(QStringLiteral("period"), QStringLiteral("7d"));
    const HttpReply updated = bot(
        "update", QJsonObject{{QStringLiteral("key"), key}, {QStringLiteral("config"), config}});
    QCOMPARE(updated.status, 200);
    QCOMPARE(updated.object()
                 .value(QLatin1String("data"))
                 .toObject()
                 .value(QLatin1String("config"))
                 .toObject(),
             config);
    QCOMPARE(bot("start", byKey(key)).status, 200);
    QCOMPARE(detail().value(QLatin1String("status")).toInt(), 1);
    QCOMPARE(bot("delete", byKey(key)).status, 200);
    const HttpReply gone = bot("detail", byKey(key));
    QCOMPARE(gone.status, 404);
    QCOMPARE(gone.error(), QStringLiteral("策略不存在或已删除"));
    // Stopped by hand at the end so that its way of ending is checked as well.
    QVERIFY2(sandbox.stop(), "the sandbox did not stop cleanly on SIGTERM");
}

QTEST_GUILESS_MAIN(SandboxDcaTest)
#include "sandbox_dca_test.moc"
