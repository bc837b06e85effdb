// The sandbox's limits below the wire: how many strategies a key and a user may hold, what a
// deleted key leaves of them, the waits after wrong passwords, the order in which password checks
// get their turn, and the key files a crash of an older sandbox left unfinished.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "sandbox/account/sign_in_throttle.h"
#include "sandbox/bots/dca/dca_book.h"
#include "sandbox/bots/dca/dca_config.h"
#include "sandbox/bots/grid/grid_book.h"
#include "sandbox/bots/grid/grid_config.h"
#include "sandbox/common/refusals.h"
#include "sandbox/common/turn_queue.h"
#include "sandbox/market/market_sim.h"
#include "sandbox/store/database.h"
#include "sandbox/store/state_dir.h"

#include <chrono>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

using namespace sandbox;
using namespace std::chrono_literals;

namespace {

// A store in a folder of its own, with one user who adds Binance keys as asked.
struct Store
{
    Store()
        : db((dir.path() + QStringLiteral("/sandbox.db")).toStdString())
    {}

    std::int64_t user(const std::string &name) { return db.setPassword(name, "salt", "hash", 1); }

    StrategyOwner key(std::int64_t userId)
    {
        KeyRecord key;
        key.userId = userId;
        key.name = "bn";
        key.exchange = "binance";
        key.apiKey = "bn-api-key";
        key.sealedSecret = "sealed";
        return StrategyOwner{userId, db.insertKey(key), Exchange::Binance};
    }

    QTemporaryDir dir;
    Database db;
};

ParsedGridConfig gridConfig(const SimMarket &market)
{
    const Json config = {{"symbol", "BTCUSDT"},  {"basePrice", 65000}, {"stepRatio", 0.001},
                         {"profitRatio", 0.001}, {"stepAmount", 0.01}, {"maxPrice", 90000},
                         {"minPrice", 40000},    {"orderNum", 2},      {"feeRatio", 0.0005}};
    auto parsed = parseGridConfig(Exchange::Binance, config, market);
    if (const auto *why = std::get_if<std::string>(&parsed))
        throw std::runtime_error(*why);
    return std::get<ParsedGridConfig>(parsed);
}

ParsedDcaConfig dcaConfig(const SimMarket &market)
{
    const Json config = {
        {"symbol", "BTCUSDT"},    {"period", "1d"},          {"minAmount", 10.0},
        {"maxAmount", 100.0},     {"maxDip", 0.1},           {"minOrderAmount", 5.0},
        {"maxBuyPrice", 70000.0}, {"minSellPrice", 30000.0}, {"minSellQty", 0.0},
        {"maxSellQty", 1.0},      {"maxRise", 0.1},          {"feeRatio", 0.001},
        {"profitRatio", 0.0}};
    auto parsed = parseDcaConfig(Exchange::Binance, config, market);
    if (const auto *why = std::get_if<std::string>(&parsed))
        throw std::runtime_error(*why);
    return std::get<ParsedDcaConfig>(parsed);
}

std::size_t listed(StrategyEndpoints &book, const StrategyOwner &owner)
{
    return book.list(owner).body["data"].size();
}

std::string refusalOf(const Reply &reply)
{
    return reply.body.value("error", std::string());
}

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class SandboxGuardsTest final : public QObject
{
    Q_OBJECT

private slots:
    void strategyCaps_data();
    void strategyCaps();
    void deletedKeyDropped();

    void signInWaits_data();
    void signInWaits();
    void signInWaitsPerNameAndAddress();
    void turnsGoFirstComeFirstServed();

    void unfinishedKeyFile_data();
    void unfinishedKeyFile();
};

void SandboxGuardsTest::strategyCaps_data()
{
    QTest::addColumn<int>("keys");     // keys of the user, each filled to the key's cap
    QTest::addColumn<bool>("sameKey"); // the next one goes to the last filled key, else a new one
    QTest::addColumn<QString>("refusal");

    QTest::newRow("a key's cap") << 1 << true
                                 << QString::fromStdString(refusal::strategiesPerKeyFull(
                                        StrategyEndpoints::kMaxPerKey));
    QTest::newRow("another key of the user still has room") << 1 << false << QString();
    QTest::newRow("a user's cap over all their keys")
        << int(StrategyEndpoints::kMaxPerUser / StrategyEndpoints::kMaxPerKey) << false
        << QString::fromStdString(refusal::strategiesPerUserFull(StrategyEndpoints::kMaxPerUser));
}

void SandboxGuardsTest::strategyCaps()
{
    QFETCH(int, keys);
    QFETCH(bool, sameKey);
    QFETCH(QString, refusal);

    Store store;
    const SimMarket market(3);
    GridBook book(store.db, market);
    const ParsedGridConfig config = gridConfig(market);
    const std::int64_t userId = store.user("trader");
    StrategyOwner last;
    for (int k = 0; k < keys; ++k) {
        last = store.key(userId);
        for (std::size_t i = 0; i < StrategyEndpoints::kMaxPerKey; ++i)
            QCOMPARE(book.create(last, config).status, 200);
    }

    const StrategyOwner next = sameKey ? last : store.key(userId);
    const Reply reply = book.create(next, config);
    if (refusal.isEmpty()) {
        QCOMPARE(reply.status, 200);
    } else {
        QCOMPARE(reply.status, 409);
        QCOMPARE(QString::fromStdString(refusalOf(reply)), refusal);
        QCOMPARE(listed(book, next), sameKey ? StrategyEndpoints::kMaxPerKey : 0);
        // Refused is refused: nothing was stored that a restart would bring back.
        QCOMPARE(store.db.listStrategies(BotKind::Grid).size(),
                 std::size_t(keys) * StrategyEndpoints::kMaxPerKey);
    }
    // Another user has caps of their own.
    QCOMPARE(book.create(store.key(store.user("other")), config).status, 200);
}

void SandboxGuardsTest::deletedKeyDropped()
{
    Store store;
    const SimMarket market(5);
    GridBook grids(store.db, market);
    DcaBook dcas(store.db, market, std::chrono::hours(24));
    const std::int64_t userId = store.user("trader");
    const StrategyOwner gone = store.key(userId);
    const StrategyOwner kept = store.key(userId);
    for (std::size_t i = 0; i < StrategyEndpoints::kMaxPerUser / 2; ++i) {
        const StrategyOwner &owner = i < StrategyEndpoints::kMaxPerKey ? gone : kept;
        QCOMPARE(grids.create(owner, gridConfig(market)).status, 200);
    }
    QCOMPARE(dcas.create(gone, dcaConfig(market)).status, 200);
    // A paused strategy trades no more, so no failed write would ever make the book notice.
    const std::string paused = grids.list(gone).body["data"][0]["key"].get<std::string>();
    QCOMPARE(grids.setRunning(gone, paused, false).status, 200);

    QVERIFY(store.db.deleteKey(userId, gone.keyId));
    grids.dropKey(gone.keyId);
    dcas.dropKey(gone.keyId);
    QCOMPARE(listed(grids, gone), std::size_t(0));
    QCOMPARE(listed(dcas, gone), std::size_t(0));
    QCOMPARE(grids.detail(gone, paused).status, 404);
    QCOMPARE(listed(grids, kept),
             StrategyEndpoints::kMaxPerUser / 2 - StrategyEndpoints::kMaxPerKey);
    // Nor do they count towards the user's cap any more: it fills up again only from here.
    for (std::size_t k = 0; k < StrategyEndpoints::kMaxPerUser / StrategyEndpoints::kMaxPerKey - 1;
         ++k) {
        const StrategyOwner added = store.key(userId);
        for (std::size_t i = 0; i < StrategyEndpoints::kMaxPerKey; ++i)
            QCOMPARE(grids.create(added, gridConfig(market)).status, 200);
    }
    QCOMPARE(grids.create(store.key(userId), gridConfig(market)).status, 409);

    // A market step stores what the others did, and nothing of the deleted key's.
    grids.onMarketStep(market.snapshot());
    for (const StrategyRow &row : store.db.listStrategies(BotKind::Grid))
        QVERIFY(row.keyId != gone.keyId);
}

void SandboxGuardsTest::signInWaits_data()
{
    QTest::addColumn<int>("failures");
    QTest::addColumn<qint64>("waitMs"); // 0: none

    QTest::newRow("one wrong password") << 1 << qint64(0);
    QTest::newRow("one short of the first wait")
        << SignInThrottle::kFailuresToWait - 1 << qint64(0);
    QTest::newRow("the first wait") << SignInThrottle::kFailuresToWait << qint64(1000);
    QTest::newRow("doubled") << SignInThrottle::kFailuresToWait + 1 << qint64(2000);
    QTest::newRow("doubled again") << SignInThrottle::kFailuresToWait + 2 << qint64(4000);
    QTest::newRow("up to the longest") << SignInThrottle::kFailuresToWait + 20 << qint64(300'000);
    QTest::newRow("and no further") << SignInThrottle::kFailuresToWait + 200 << qint64(300'000);
}

void SandboxGuardsTest::signInWaits()
{
    QFETCH(int, failures);
    QFETCH(qint64, waitMs);

    SignInThrottle throttle;
    const auto start = SignInThrottle::Clock::time_point() + 1h;
    for (int i = 0; i < failures; ++i)
        throttle.failed("demo", "10.0.0.1", start);
    const auto wait = throttle.wait("demo", "10.0.0.1", start);
    QCOMPARE(wait ? std::chrono::duration_cast<std::chrono::milliseconds>(*wait).count() : 0,
             waitMs);
    // Once the wait is over, the next try goes ahead.
    QVERIFY(!throttle.wait("demo", "10.0.0.1", start + std::chrono::milliseconds(waitMs)));
}

void SandboxGuardsTest::signInWaitsPerNameAndAddress()
{
    const auto now = SignInThrottle::Clock::time_point() + 1h;
    const int enough = SignInThrottle::kFailuresToWait;

    // Guessing one name from many addresses makes the name wait, wherever it comes from.
    SignInThrottle byName;
    for (int i = 0; i < enough; ++i)
        byName.failed("demo", "10.0.0." + std::to_string(i), now);
    QVERIFY(byName.wait("demo", "10.9.9.9", now));
    QVERIFY(!byName.wait("other", "10.9.9.9", now));

    // Guessing many names from one address makes the address wait, whatever the name.
    SignInThrottle byAddress;
    for (int i = 0; i < enough; ++i)
        byAddress.failed("user" + std::to_string(i), "10.0.0.1", now);
    QVERIFY(byAddress.wait("demo", "10.0.0.1", now));
    QVERIFY(!byAddress.wait("demo", "10.0.0.2", now));

    // The right password clears both.
    byAddress.succeeded("user0", "10.0.0.1");
    QVERIFY(!byAddress.wait("user1", "10.0.0.1", now));

    // Wrong passwords long apart never add up to a wait.
    SignInThrottle slow;
    for (int i = 0; i < enough * 2; ++i)
        slow.failed("demo", "10.0.0.1", now + i * (SignInThrottle::kForgetAfter + 1s));
    QVERIFY(!slow.wait("demo", "10.0.0.1",
                       now + (enough * 2 - 1) * (SignInThrottle::kForgetAfter + 1s)));
}

// A burst of sign-ins is served in the order it arrived: with a semaphore, a caller that came
// late could take every freed slot while an early one timed out.
void SandboxGuardsTest::turnsGoFirstComeFirstServed()
{
    TurnQueue turns(1);
    QVERIFY(turns.acquireFor(0s));
    // Nobody comes through while the only slot is taken, and a caller that gave up leaves the line.
    QVERIFY(!turns.acquireFor(20ms));
    QCOMPARE(turns.waiting(), std::size_t(0));

    std::mutex served;
    std::string order;
    std::vector<std::thread> callers;
    for (const char name : std::string("abcd")) {
        const std::size_t ahead = turns.waiting();
        callers.emplace_back([&, name] {
            if (!turns.acquireFor(10s))
                return;
            {
                const std::lock_guard lock(served);
                order += name;
            }
            turns.release();
        });
        QTRY_COMPARE_WITH_TIMEOUT(turns.waiting(), ahead + 1, 5000);
    }
    turns.release();
    for (std::thread &caller : callers)
        caller.join();
    QCOMPARE(order, std::string("abcd"));
}

void SandboxGuardsTest::unfinishedKeyFile_data()
{
    QTest::addColumn<int>("existing"); // bytes in the file before the start; -1: no file
    QTest::addColumn<bool>("mayReplace");
    QTest::addColumn<QString>("outcome"); // "made", "read", "replaced" or "refused"

    QTest::newRow("first start") << -1 << false << QStringLiteral("made");
    QTest::newRow("a whole key") << 32 << false << QStringLiteral("read");
    QTest::newRow("empty, nothing sealed") << 0 << true << QStringLiteral("replaced");
    QTest::newRow("half written, nothing sealed") << 10 << true << QStringLiteral("replaced");
    QTest::newRow("empty, secrets sealed") << 0 << false << QStringLiteral("refused");
    QTest::newRow("too long") << 40 << true << QStringLiteral("refused");
}

void SandboxGuardsTest::unfinishedKeyFile()
{
    QFETCH(int, existing);
    QFETCH(bool, mayReplace);
    QFETCH(QString, outcome);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.path() + QStringLiteral("/storage.key");
    const QByteArray before(existing < 0 ? 0 : existing, 'x');
    if (existing >= 0) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(before), qint64(before.size()));
    }
    // What a crash between writing the new file and putting it in place leaves.
    QFile leftover(path + QStringLiteral(".tmp-0011223344556677"));
    QVERIFY(leftover.open(QIODevice::WriteOnly));
    leftover.close();

    std::string secret;
    bool refused = false;
    try {
        secret = loadOrCreateSecret(path.toStdString(), 32, [mayReplace] { return mayReplace; });
    } catch (const std::exception &) {
        refused = true;
    }
    QCOMPARE(refused, outcome == QLatin1String("refused"));
    if (refused) {
        QCOMPARE(readAll(path), before); // left as it was, for its owner to look at
        return;
    }
    QCOMPARE(secret.size(), std::size_t(32));
    QCOMPARE(readAll(path), QByteArray::fromStdString(secret));
    QCOMPARE(secret == before.toStdString(), outcome == QLatin1String("read"));
    QCOMPARE(QFile::permissions(path),
             QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser);
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("storage.key")});
    // The next start reads the same secret.
    QCOMPARE(loadOrCreateSecret(path.toStdString(), 32, [] { return false; }), secret);
}

QTEST_GUILESS_MAIN(SandboxGuardsTest)
#include "sandbox_guards_test.moc"
