// The sandbox killed outright at random moments while clients write and the market trades: it
// starts again on the same state folder every time, and everything it acknowledged is there.
#include "support/sandbox_http.h"
#include "support/sandbox_process.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <thread>

namespace {

const QString kUser = QStringLiteral("demo");
const QString kPassword = QStringLiteral("crash-test-password-4d1f");

// What the sandbox said it did, as the clients saw it.
struct Acknowledged
{
    // A stop or delete is noted as sent before it goes out: the kill may cut off its reply
    // after the sandbox carried it out.
    enum class Strategy { Created, StopSent, Stopped, DeleteSent, Deleted };

    std::mutex mutex;
    QHash<qint64, QJsonObject> keys;                        // key id → the body that added it
    QHash<QString, std::pair<qint64, Strategy>> strategies; // strategy key → its key id, state
    int writes = 0;
};

QJsonObject keyBody(int serial)
{
    QJsonObject key = okxKey();
    key.insert(QStringLiteral("name"), QStringLiteral("k%1").arg(serial));
    key.insert(QStringLiteral("api_key"), QStringLiteral("okx-api-key-crash-%1").arg(serial));
    return key;
}

QJsonObject gridConfig()
{
    return QJsonObject{{QStringLiteral("instId"), QStringLiteral("BTC-USDT")},
                       {QStringLiteral("instType"), QStringLiteral("SPOT")},
                       {QStringLiteral("basePrice"), 1},
                       {QStringLiteral("stepRatio"), 0.0005},
                       {QStringLiteral("profitRatio"), 0.0005},
                       {QStringLiteral("stepAmount"), 1},
                       {QStringLiteral("maxPrice"), 1.5},
                       {QStringLiteral("minPrice"), 0.5},
                       {QStringLiteral("orderNum"), 2},
                       {QStringLiteral("feeRatio"), 0.0002}};
}

HttpReply bot(Http &http, qint64 keyId, const std::string &path, const QJsonObject &data)
{
    const QJsonObject envelope = sign(http, QString::number(keyId), data);
    return http.post("/okxbot/v1/grid" + path, QJsonValue(envelope));
}

bool done(const HttpReply &reply)
{
    return reply.status == 200 && reply.object().value(QLatin1String("code")).toInt(-1) == 0;
}

} // namespace

class SandboxCrashTest final : public QObject
{
    Q_OBJECT

private slots:
    void killedWhileWriting_data();
    void killedWhileWriting();

private:
    // Adds a key; when the user has as many as the sandbox keeps, deletes the oldest one
    // acknowledged first (never the newest, on which strategies are being made). The id, or -1.
    static qint64 addKeyMakingRoom(Http &http, const QJsonObject &body, Acknowledged &acknowledged);
    // Adds keys until told to stop.
    static void addKeys(const SandboxProcess &sandbox, const std::string &cookie,
                        Acknowledged &acknowledged, int firstSerial, const std::atomic<bool> &stop);
    // Creates grid strategies on the newest key, stops every other one and deletes every third.
    static void tradeStrategies(const SandboxProcess &sandbox, const std::string &cookie,
                                Acknowledged &acknowledged, const std::atomic<bool> &stop);
    // Whether the sandbox holds everything acknowledged; says what it lacks otherwise.
    static bool holdsAll(const SandboxProcess &sandbox, Acknowledged &acknowledged,
                         QString *missing);
};

qint64 SandboxCrashTest::addKeyMakingRoom(Http &http, const QJsonObject &body,
                                          Acknowledged &acknowledged)
{
    const HttpReply added = http.post("/cfapi/torvane/keys", body);
    if (added.status == 200)
        return added.object().value(QLatin1String("id")).toInteger(-1);
    if (added.status != 409)
        return -1;
    qint64 oldest = 0;
    {
        // From here on nothing is expected of the key and its strategies: the delete may or may
        // not be carried out before a kill.
        const std::lock_guard lock(acknowledged.mutex);
        if (acknowledged.keys.size() < 2)
            return -1;
        const QList<qint64> ids = acknowledged.keys.keys();
        oldest = *std::min_element(ids.begin(), ids.end());
        acknowledged.keys.remove(oldest);
        for (auto it = acknowledged.strategies.begin(); it != acknowledged.strategies.end();) {
            if (it.value().first == oldest)
                it = acknowledged.strategies.erase(it);
            else
                ++it;
        }
    }
    http.del("/cfapi/torvane/keys/" + std::to_string(oldest));
    return addKey(http, body);
}

void SandboxCrashTest::addKeys(const SandboxProcess &sandbox, const std::string &cookie,
                               Acknowledged &acknowledged, int firstSerial,
                               const std::atomic<bool> &stop)
{
    Http http(sandbox);
    http.setCookie(cookie);
    for (int serial = firstSerial; !stop; ++serial) {
        const QJsonObject body = keyBody(serial);
        const qint64 id = addKeyMakingRoom(http, body, acknowledged);
        if (id <= 0)
            continue;
        const std::lock_guard lock(acknowledged.mutex);
        acknowledged.keys.insert(id, body);
        ++acknowledged.writes;
    }
}

void SandboxCrashTest::tradeStrategies(const SandboxProcess &sandbox, const std::string &cookie,
                                       Acknowledged &acknowledged, const std::atomic<bool> &stop)
{
    using Strategy = Acknowledged::Strategy;
    Http http(sandbox);
    http.setCookie(cookie);
    for (int made = 0; !stop; ++made) {
        qint64 keyId = 0;
        {
            const std::lock_guard lock(acknowledged.mutex);
            for (auto it = acknowledged.keys.cbegin(); it != acknowledged.keys.cend(); ++it)
                keyId = std::max(keyId, it.key());
        }
        const HttpReply created =
            bot(http, keyId, "/create", QJsonObject{{QStringLiteral("config"), gridConfig()}});
        if (!done(created))
            continue;
        const QString key = created.object()
                                .value(QLatin1String("data"))
                                .toObject()
                                .value(QLatin1String("key"))
                                .toString();
        auto note = [&](Strategy state) {
            const std::lock_guard lock(acknowledged.mutex);
            // The key was deleted to make room for another: its strategies went with it.
            if (!acknowledged.keys.contains(keyId))
                return;
            acknowledged.strategies.insert(key, {keyId, state});
            ++acknowledged.writes;
        };
        note(Strategy::Created);
        const QJsonObject byKey{{QStringLiteral("key"), key}};
        if (made % 2 == 0) {
            note(Strategy::StopSent);
            if (done(bot(http, keyId, "/stop", byKey)))
                note(Strategy::Stopped);
        }
        if (made % 3 == 0) {
            note(Strategy::DeleteSent);
            if (done(bot(http, keyId, "/delete", byKey)))
                note(Strategy::Deleted);
        }
    }
}

bool SandboxCrashTest::holdsAll(const SandboxProcess &sandbox, Acknowledged &acknowledged,
                                QString *missing)
{
    using Strategy = Acknowledged::Strategy;
    Http http(sandbox);
    if (!signIn(http, kUser, kPassword)) {
        *missing = QStringLiteral("the sign-in");
        return false;
    }
    const HttpReply listed = http.get("/cfapi/torvane/keys");
    QSet<qint64> keys;
    for (const QJsonValue &key : listed.json.toArray())
        keys.insert(key.toObject().value(QLatin1String("id")).toInteger());

    const std::lock_guard lock(acknowledged.mutex);
    for (auto it = acknowledged.keys.cbegin(); it != acknowledged.keys.cend(); ++it) {
        if (!keys.contains(it.key())) {
            *missing = QStringLiteral("key %1").arg(it.key());
            return false;
        }
    }
    QHash<qint64, QHash<QString, int>> statusByKey; // strategy key → status, per key id
    for (auto it = acknowledged.strategies.cbegin(); it != acknowledged.strategies.cend(); ++it) {
        const qint64 keyId = it.value().first;
        if (statusByKey.contains(keyId))
            continue;
        const HttpReply reply = bot(http, keyId, "/list", apiKeyData(acknowledged.keys[keyId]));
        if (!done(reply)) {
            *missing = QStringLiteral("the strategy list of key %1").arg(keyId);
            return false;
        }
        QHash<QString, int> &statuses = statusByKey[keyId];
        for (const QJsonValue &item : reply.object().value(QLatin1String("data")).toArray()) {
            const QJsonObject strategy = item.toObject();
            statuses.insert(strategy.value(QLatin1String("key")).toString(),
                            strategy.value(QLatin1String("status")).toInt(-1));
        }
    }
    for (auto it = acknowledged.strategies.cbegin(); it != acknowledged.strategies.cend(); ++it) {
        const QHash<QString, int> &statuses = statusByKey[it.value().first];
        const Strategy state = it.value().second;
        const bool present = statuses.contains(it.key());
        // A stop or delete whose reply the kill cut off may or may not have happened.
        bool right = present;
        if (state == Strategy::Stopped)
            right = present && statuses[it.key()] == 0;
        else if (state == Strategy::DeleteSent)
            right = true;
        else if (state == Strategy::Deleted)
            right = !present;
        if (!right) {
            *missing = QStringLiteral("strategy %1 as acknowledged (%2)")
                           .arg(it.key())
                           .arg(static_cast<int>(state));
            return false;
        }
    }
    return true;
}

void SandboxCrashTest::killedWhileWriting_data()
{
    QTest::addColumn<bool>("emptyKeyFiles");

    QTest::newRow("a new state folder") << false;
    // What a crash between creating the key files and writing them left behind.
    QTest::newRow("key files an older crash left empty") << true;
}

void SandboxCrashTest::killedWhileWriting()
{
    QFETCH(bool, emptyKeyFiles);
    constexpr int kRounds = 3;

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString state = dir.path() + QStringLiteral("/state");
    QVERIFY(QDir().mkpath(state));
    if (emptyKeyFiles) {
        for (const char *name : {"storage.key", "envelope.key"}) {
            QFile file(state + QLatin1Char('/') + QLatin1String(name));
            QVERIFY(file.open(QIODevice::WriteOnly));
            QVERIFY(file.setPermissions(QFile::ReadOwner | QFile::WriteOwner));
        }
    }

    Acknowledged acknowledged;
    int serial = 0;
    for (int round = 0; round < kRounds; ++round) {
        // Market steps every few milliseconds: the kill finds them writing as often as not.
        SandboxProcess sandbox(SandboxProcess::Options{
            state, kUser, kPassword, {QStringLiteral("--market-tick-ms"), QStringLiteral("5")}});
        QVERIFY2(sandbox.start(),
                 qPrintable(QStringLiteral("round %1: ").arg(round) + sandbox.errorString()));
        QString missing;
        QVERIFY2(holdsAll(sandbox, acknowledged, &missing),
                 qPrintable(QStringLiteral("round %1 lost %2").arg(round).arg(missing)));

        Http http(sandbox);
        QVERIFY(signIn(http, kUser, kPassword));
        const QJsonObject first = keyBody(serial++);
        const qint64 firstId = addKeyMakingRoom(http, first, acknowledged);
        QVERIFY(firstId > 0);
        acknowledged.keys.insert(firstId, first);

        std::atomic<bool> stop = false;
        const int writesBefore = acknowledged.writes;
        std::thread keys(addKeys, std::cref(sandbox), http.cookie(), std::ref(acknowledged), serial,
                         std::cref(stop));
        std::thread strategies(tradeStrategies, std::cref(sandbox), http.cookie(),
                               std::ref(acknowledged), std::cref(stop));
        // The kill comes at a random moment once the writing is under way.
        const QDeadlineTimer underWay(std::chrono::seconds(20));
        auto written = [&] {
            const std::lock_guard lock(acknowledged.mutex);
            return acknowledged.writes > writesBefore;
        };
        while (!written() && !underWay.hasExpired())
            QTest::qSleep(10);
        QTest::qSleep(QRandomGenerator::global()->bounded(1000));
        sandbox.kill();
        stop = true;
        keys.join();
        strategies.join();
        serial += 10000; // key names of the next round never meet this one's
        QVERIFY2(written(), "nothing was written before the kill");
    }

    // The last kill too left everything acknowledged in place.
    SandboxProcess last(SandboxProcess::Options{state, kUser, kPassword, {}});
    QVERIFY2(last.start(), qPrintable(last.errorString()));
    QString missing;
    QVERIFY2(holdsAll(last, acknowledged, &missing), qPrintable(QStringLiteral("lost ") + missing));
}

QTEST_GUILESS_MAIN(SandboxCrashTest)
#include "sandbox_crash_test.moc"
