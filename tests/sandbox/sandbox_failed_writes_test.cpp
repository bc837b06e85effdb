// The sandbox when its store refuses a write, as a full disk would: the request is answered
// with an error, and what the server shows, then and after a restart, is what it showed before.
// The refusal is a trigger put into the running sandbox's database through a connection of the
// test's own, so the server's code runs unchanged.
#include "support/sandbox_http.h"
#include "support/sandbox_process.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

#include <sqlite3.h>

#include <algorithm>
#include <memory>

namespace {

// These names select the case in refusedWriteChangesNothing(), and their first word also steers
// shown(): "grid" reads the grid list, "whaleoi" reads the followed strategy, and anything else
// reads the key list. A new name has to start with the word of the state it changes, or the
// comparison looks at the wrong thing.
const QString kGridStop = QStringLiteral("grid stop");
const QString kGridStart = QStringLiteral("grid start");
const QString kGridUpdate = QStringLiteral("grid update");
const QString kGridCreate = QStringLiteral("grid create");
const QString kGridDelete = QStringLiteral("grid delete");
const QString kWhaleOpen = QStringLiteral("whaleoi open");
const QString kWhaleClose = QStringLiteral("whaleoi close");
const QString kWhaleSettings = QStringLiteral("whaleoi settings");
const QString kKeyAdd = QStringLiteral("key add");
const QString kKeyDelete = QStringLiteral("key delete");

// Makes every write of one kind to one table fail, until it is lifted.
class RefusedWrites final
{
public:
    // Opens the server's own database file and adds one trigger per event to the table. A trigger
    // belongs to the schema, not to the connection that made it, so it also stops the server's
    // writes. Any failure returns early with armed() still false and the handle kept for error().
    RefusedWrites(const QString &database, const QByteArray &table, const QByteArrayList &events)
    {
        // Without the create flag, a wrong path fails here instead of quietly producing an empty
        // database that refuses nothing.
        if (sqlite3_open_v2(QFile::encodeName(database).constData(), &m_db, SQLITE_OPEN_READWRITE,
                            nullptr) != SQLITE_OK)
            return;
        // The server is running and may hold the write lock at this moment. Waiting up to ten
        // seconds for it keeps a short overlap from failing the case.
        sqlite3_busy_timeout(m_db, 10000);
        for (const QByteArray &event : events) {
            // For the event UPDATE on grid_strategies this gives refuse_update_grid_strategies, so
            // two events on one table get two separate triggers.
            const QByteArray name = "refuse_" + event.toLower() + "_" + table;
            // Identifiers cannot be bound as SQL parameters, so the statement is put together as
            // text from the names in the data table. BEFORE with ABORT makes the statement fail
            // with an error before its row is changed.
            const QByteArray sql = "CREATE TRIGGER " + name + " BEFORE " + event + " ON " + table +
                                   " BEGIN SELECT RAISE(ABORT, 'database or disk is full'); END";
            if (sqlite3_exec(m_db, sql.constData(), nullptr, nullptr, nullptr) != SQLITE_OK)
                return;
            // Recorded once the trigger exists, so lift() drops exactly what was added, even when
            // a later event failed.
            m_triggers << name;
        }
        // Reached when all the triggers are in place. With half of them, a write could still get
        // through and the case would prove little.
        m_armed = true;
    }
    // A check that fails returns from the test early. The destructor then still removes the
    // triggers, which would otherwise stay in the file and refuse the writes of the following
    // rows.
    ~RefusedWrites() { lift(); }
    // Two owners of one handle would close it twice, so copying is ruled out.
    RefusedWrites(const RefusedWrites &) = delete;
    RefusedWrites &operator=(const RefusedWrites &) = delete;

    [[nodiscard]] bool armed() const { return m_armed; }
    [[nodiscard]] QString error() const
    {
        // SQLite keeps the message of the latest failure on the connection, which is why the
        // constructor does not close the handle when it gives up.
        return m_db ? QString::fromUtf8(sqlite3_errmsg(m_db)) : QStringLiteral("not opened");
    }

    // Drops the triggers and closes the connection, and tells whether all the drops worked. The
    // list and the handle are reset, so the call from the destructor after an explicit lift()
    // finds nothing left to do.
    bool lift()
    {
        bool fine = true;
        for (const QByteArray &name : std::as_const(m_triggers)) {
            const QByteArray sql = "DROP TRIGGER IF EXISTS " + name;
            // The drop stands before "&& fine" so that it is still carried out after an earlier
            // one failed.
            fine =
                sqlite3_exec(m_db, sql.constData(), nullptr, nullptr, nullptr) == SQLITE_OK && fine;
        }
        m_triggers.clear();
        sqlite3_close(m_db);
        m_db = nullptr;
        return fine;
    }

private:
    sqlite3 *m_db = nullptr;
    QByteArrayList m_triggers;
    bool m_armed = false;
};

QJsonObject byKey(const QString &key)
{
    return QJsonObject{{QStringLiteral("key"), key}};
}

// The order count is the one value that varies: cases create with 2 and update to 3, so a change
// that slipped through shows up in the config. The base price of 65000 lies inside the range,
// which runs from half of it, 32500, to one and a half times it, 97500.
QJsonObject gridConfig(int orderNum)
{
    return QJsonObject{{QStringLiteral("instId"), QStringLiteral("BTC-USDT")},
                       {QStringLiteral("instType"), QStringLiteral("SPOT")},
                       {QStringLiteral("basePrice"), 65000.0},
                       {QStringLiteral("stepRatio"), 0.0005},
                       {QStringLiteral("profitRatio"), 0.0005},
                       {QStringLiteral("stepAmount"), 0.001},
                       {QStringLiteral("maxPrice"), 97500.0},
                       {QStringLiteral("minPrice"), 32500.0},
                       {QStringLiteral("orderNum"), orderNum},
                       {QStringLiteral("feeRatio"), 0.0002}};
}

// A reply without a data object gives an empty object, so callers check the status or the member
// they need. The list replies carry an array there and are read directly.
QJsonObject data(const HttpReply &reply)
{
    return reply.object().value(QLatin1String("data")).toObject();
}

} // namespace

// Runs one table-driven case against a real sandbox process. Each row prepares its subject,
// records what the server shows, blocks the table's writes, sends a request that would change it,
// and expects an error and an unchanged view at three moments. The process, the two exchange keys
// and the followed strategy are shared by the rows, so initTestCase() has to set them up first,
// and what one row creates is still there for the next.
class SandboxFailedWritesTest final : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void refusedWriteChangesNothing_data();
    void refusedWriteChangesNothing();

private:
    HttpReply okx(const QString &path, const QJsonObject &body);
    HttpReply whale(const QString &path, const QJsonObject &body);
    [[nodiscard]] QString createGrid();
    [[nodiscard]] QString openedPosition(qint64 *orderId);
    // What the server shows of the thing a case changes, without the figures the market moves.
    [[nodiscard]] QJsonObject shown(const QString &what, const QString &target);
    void restart();

    // Members are destroyed in reverse order: the client goes first, then the process, and the
    // directory holding its state last.
    QTemporaryDir m_state;
    std::unique_ptr<SandboxProcess> m_sandbox;
    std::unique_ptr<Http> m_http;
    // Kept outside the client, because restart() replaces the client and the new one has to carry
    // on the same session.
    std::string m_cookie;
    qint64 m_okxKey = -1;
    qint64 m_binanceKey = -1;
    QString m_whaleKey; // a strategy followed by hand
};

// Stops the running server, if there is one, and starts another on the same state directory with
// the same user and password. It serves both as the first start and as the restart that ends a
// case, so accounts, keys and strategies must come from disk the second time.
void SandboxFailedWritesTest::restart()
{
    if (m_sandbox)
        QVERIFY(m_sandbox->stop());
    m_sandbox = std::make_unique<SandboxProcess>(
        SandboxProcess::Options{m_state.path() + QStringLiteral("/state"),
                                QStringLiteral("demo"),
                                QStringLiteral("failed-writes-pass"),
                                {QStringLiteral("--market-tick-ms"), QStringLiteral("20")}});
    QVERIFY2(m_sandbox->start(), qPrintable(m_sandbox->errorString()));
    // The client is built from a process object, so a new process needs a new client.
    m_http = std::make_unique<Http>(*m_sandbox);
    m_http->setCookie(m_cookie); // sessions are stored
}

void SandboxFailedWritesTest::initTestCase()
{
    QVERIFY(m_state.isValid());
    restart();
    // Signing in comes before the keys are added, and the keys before any okx() or whale() call,
    // since those sign their requests with the key's id.
    QVERIFY(signIn(*m_http, m_sandbox->demoUser(), m_sandbox->demoPassword()));
    m_cookie = m_http->cookie();
    m_okxKey = addKey(*m_http, okxKey());
    m_binanceKey = addKey(*m_http, binanceKey());
    QVERIFY(m_okxKey > 0 && m_binanceKey > 0);

    // One followed symbol and a wide stop: the tracker stays quiet, and an open position
    // outlives the price jump of a restart.
    QJsonObject settings = data(whale(QStringLiteral("get_settings"), {}));
    settings.insert(QStringLiteral("topN"), 1);
    settings.insert(QStringLiteral("stopLoss"), 50.0);
    QCOMPARE(whale(QStringLiteral("settings"), settings).status, 200);
    const HttpReply created = whale(
        QStringLiteral("create"),
        QJsonObject{{QStringLiteral("apiKey"), binanceKey().value(QLatin1String("api_key"))},
                    {QStringLiteral("secretKey"), binanceKey().value(QLatin1String("secret_key"))},
                    {QStringLiteral("config"),
                     QJsonObject{{QStringLiteral("symbol"), QStringLiteral("DOGEUSDT")}}}});
    QCOMPARE(created.status, 200);
    m_whaleKey = data(created).value(QLatin1String("key")).toString();
    QVERIFY(!m_whaleKey.isEmpty());
}

void SandboxFailedWritesTest::cleanupTestCase()
{
    if (m_sandbox)
        QVERIFY(m_sandbox->stop());
}

HttpReply SandboxFailedWritesTest::okx(const QString &path, const QJsonObject &body)
{
    const QJsonObject envelope = sign(*m_http, QString::number(m_okxKey), body);
    return m_http->post("/okxbot/v1/grid/" + path.toStdString(), QJsonValue(envelope));
}

HttpReply SandboxFailedWritesTest::whale(const QString &path, const QJsonObject &body)
{
    const QJsonObject envelope = sign(*m_http, QString::number(m_binanceKey), body);
    return m_http->post("/bnbot/v1/whaleoi/" + path.toStdString(), QJsonValue(envelope));
}

// Returns the new strategy's key, or an empty string when the create was refused. The caller
// checks for that, so a failed preparation is not mistaken for the refusal under test.
QString SandboxFailedWritesTest::createGrid()
{
    const HttpReply created =
        okx(QStringLiteral("create"), QJsonObject{{QStringLiteral("config"), gridConfig(2)}});
    return created.status == 200 ? data(created).value(QLatin1String("key")).toString() : QString();
}

// Opens a long position and waits until the server reports it as open. The result is empty on
// success and otherwise says what went wrong, because QVERIFY returns without a value and cannot
// be used in a function that returns a string.
QString SandboxFailedWritesTest::openedPosition(qint64 *orderId)
{
    const HttpReply opened =
        whale(QStringLiteral("open_long"), QJsonObject{{QStringLiteral("id"), m_whaleKey}});
    if (opened.status != 200)
        return QStringLiteral("open_long answered %1").arg(opened.status);
    *orderId = data(opened).value(QLatin1String("orderId")).toInteger();
    // The market order fills at the next market step.
    const auto isOpen = [this, orderId]() {
        // The order id is matched as well as the status, so a position left open by something else
        // does not end the wait.
        const QJsonArray positions = data(whale(QStringLiteral("detail"), byKey(m_whaleKey)))
                                         .value(QLatin1String("positions"))
                                         .toArray();
        return std::any_of(positions.begin(), positions.end(), [orderId](const QJsonValue &p) {
            return p.toObject().value(QLatin1String("orderId")).toInteger() == *orderId &&
                   p.toObject().value(QLatin1String("status")).toString() == QLatin1String("open");
        });
    };
    if (QTest::qWaitFor(isOpen, 10000))
        return {};
    return QStringLiteral("the position did not open");
}

// Gathers the view that is compared before and after. Figures that move with the market are left
// out, since two honest readings a moment apart would differ in them.
QJsonObject SandboxFailedWritesTest::shown(const QString &what, const QString &target)
{
    QJsonObject out;
    if (what.startsWith(QLatin1String("grid"))) {
        const QJsonArray items = okx(QStringLiteral("list"), apiKeyData())
                                     .object()
                                     .value(QLatin1String("data"))
                                     .toArray();
        // All listed strategies are kept under their keys, not just the target. A refused create
        // that still left a strategy behind adds an entry, and a refused delete that removed one
        // loses it.
        for (const QJsonValue &item : items) {
            const QJsonObject strategy = item.toObject();
            const QString key = strategy.value(QLatin1String("key")).toString();
            out.insert(
                key,
                QJsonObject{{QStringLiteral("status"), strategy.value(QLatin1String("status"))},
                            {QStringLiteral("config"), strategy.value(QLatin1String("config"))}});
        }
        // The create case has no target and is judged by the list alone. For the others the status
        // of the detail reply is kept too, so a strategy that is no longer found shows as a
        // difference.
        if (!target.isEmpty()) {
            const HttpReply detail = okx(QStringLiteral("detail"), byKey(target));
            out.insert(QStringLiteral("detail status"), detail.status);
            out.insert(
                QStringLiteral("detail"),
                QJsonObject{
                    {QStringLiteral("status"), data(detail).value(QLatin1String("status"))},
                    {QStringLiteral("config"), data(detail).value(QLatin1String("config"))}});
        }
    } else if (what == kWhaleSettings) {
        // This branch has to stand before the general "whaleoi" one, whose prefix the settings
        // name shares.
        out = data(whale(QStringLiteral("get_settings"), {}));
    } else if (what.startsWith(QLatin1String("whaleoi"))) {
        const QJsonObject detail = data(whale(QStringLiteral("detail"), byKey(m_whaleKey)));
        QJsonArray positions;
        for (const QJsonValue &item : detail.value(QLatin1String("positions")).toArray()) {
            const QJsonObject position = item.toObject();
            positions.append(
                QJsonObject{{QStringLiteral("orderId"), position.value(QLatin1String("orderId"))},
                            {QStringLiteral("status"), position.value(QLatin1String("status"))},
                            {QStringLiteral("side"), position.value(QLatin1String("side"))}});
        }
        out.insert(QStringLiteral("status"), detail.value(QLatin1String("status")));
        out.insert(QStringLiteral("config"), detail.value(QLatin1String("config")));
        out.insert(QStringLiteral("positions"), positions);
        out.insert(QStringLiteral("history"), detail.value(QLatin1String("history")));
        out.insert(QStringLiteral("stats"), detail.value(QLatin1String("stats")));
        // The strategy must also stay in the list. If it dropped out, the member "listed" would be
        // missing and the comparison would fail.
        for (const QJsonValue &item : whale(QStringLiteral("list"), apiKeyData(binanceKey()))
                                          .object()
                                          .value(QLatin1String("data"))
                                          .toArray()) {
            if (item.toObject().value(QLatin1String("key")).toString() == m_whaleKey)
                out.insert(QStringLiteral("listed"), item.toObject());
        }
    } else {
        out.insert(QStringLiteral("keys"), m_http->get("/cfapi/torvane/keys").json);
    }
    return out;
}

void SandboxFailedWritesTest::refusedWriteChangesNothing_data()
{
    QTest::addColumn<QString>("what");
    QTest::addColumn<QByteArray>("table");
    QTest::addColumn<QByteArrayList>("events");

    // Stop, start and update of a grid, and opening or closing a position, change a strategy that
    // already exists, so blocking UPDATE is what reaches them.
    const QByteArrayList update{"UPDATE"};
    QTest::newRow("grid stop") << kGridStop << QByteArray("grid_strategies") << update;
    QTest::newRow("grid start") << kGridStart << QByteArray("grid_strategies") << update;
    QTest::newRow("grid update") << kGridUpdate << QByteArray("grid_strategies") << update;
    QTest::newRow("grid create") << kGridCreate << QByteArray("grid_strategies")
                                 << QByteArrayList{"INSERT"};
    QTest::newRow("grid delete") << kGridDelete << QByteArray("grid_strategies")
                                 << QByteArrayList{"DELETE"};
    QTest::newRow("whaleoi open") << kWhaleOpen << QByteArray("whaleoi_strategies") << update;
    QTest::newRow("whaleoi close") << kWhaleClose << QByteArray("whaleoi_strategies") << update;
    // Both events are blocked, so the save is refused whether it adds the settings row or changes
    // an existing one.
    QTest::newRow("whaleoi settings")
        << kWhaleSettings << QByteArray("whaleoi_settings") << QByteArrayList{"INSERT", "UPDATE"};
    QTest::newRow("key add") << kKeyAdd << QByteArray("exchange_keys") << QByteArrayList{"INSERT"};
    QTest::newRow("key delete") << kKeyDelete << QByteArray("exchange_keys")
                                << QByteArrayList{"DELETE"};
}

void SandboxFailedWritesTest::refusedWriteChangesNothing()
{
    QFETCH(QString, what);
    QFETCH(QByteArray, table);
    QFETCH(QByteArrayList, events);

    // What the case acts on, made while the store still writes.
    QString target;
    qint64 orderId = 0;
    qint64 spareKey = -1;
    // The setup differs by case, but all of it must finish before the triggers are armed, since it
    // needs the same tables.
    if (what == kGridStop || what == kGridStart || what == kGridUpdate || what == kGridDelete) {
        target = createGrid();
        QVERIFY(!target.isEmpty());
        // A new grid runs at once, so it is stopped here; starting it again is then a real change
        // that has to be written.
        if (what == kGridStart)
            QCOMPARE(okx(QStringLiteral("stop"), byKey(target)).status, 200);
    } else if (what == kWhaleClose) {
        const QString failed = openedPosition(&orderId);
        QVERIFY2(failed.isEmpty(), qPrintable(failed));
    } else if (what == kKeyDelete) {
        // A spare key is deleted instead of the shared ones, because the other requests of this
        // test are signed with those.
        QJsonObject spare = okxKey(QStringLiteral("okx-secret-spare-1f2e"));
        spare.insert(QStringLiteral("name"), QStringLiteral("spare"));
        spare.insert(QStringLiteral("api_key"), QStringLiteral("okx-api-key-spare-0042"));
        spareKey = addKey(*m_http, spare);
        QVERIFY(spareKey > 0);
    }
    const QJsonObject before = shown(what, target);

    // From here until lift(), writes of the chosen kind to the chosen table fail.
    RefusedWrites refused(m_sandbox->stateDir() + QStringLiteral("/sandbox.db"), table, events);
    QVERIFY2(refused.armed(), qPrintable(refused.error()));

    HttpReply reply;
    if (what == kGridStop) {
        reply = okx(QStringLiteral("stop"), byKey(target));
    } else if (what == kGridStart) {
        reply = okx(QStringLiteral("start"), byKey(target));
    } else if (what == kGridUpdate) {
        reply =
            okx(QStringLiteral("update"), QJsonObject{{QStringLiteral("key"), target},
                                                      {QStringLiteral("config"), gridConfig(3)}});
    } else if (what == kGridCreate) {
        reply =
            okx(QStringLiteral("create"), QJsonObject{{QStringLiteral("config"), gridConfig(2)}});
    } else if (what == kGridDelete) {
        reply = okx(QStringLiteral("delete"), byKey(target));
    } else if (what == kWhaleOpen) {
        reply =
            whale(QStringLiteral("open_short"), QJsonObject{{QStringLiteral("id"), m_whaleKey}});
    } else if (what == kWhaleClose) {
        reply = whale(
            QStringLiteral("close_position"),
            QJsonObject{{QStringLiteral("id"), m_whaleKey}, {QStringLiteral("orderId"), orderId}});
    } else if (what == kWhaleSettings) {
        // The current settings with a changed top-level member and a changed nested one, so a
        // partial change at either depth would show up.
        QJsonObject settings = before;
        settings.insert(QStringLiteral("topN"), 2);
        // toObject() returns a copy, so the edited object has to be put back into the settings.
        QJsonObject liqFade = settings.value(QLatin1String("liqFade")).toObject();
        liqFade.insert(QStringLiteral("enabled"), true);
        settings.insert(QStringLiteral("liqFade"), liqFade);
        reply = whale(QStringLiteral("settings"), settings);
    } else if (what == kKeyAdd) {
        // Another api_key than the one already added, so the request asks for a new key.
        QJsonObject extra = binanceKey();
        extra.insert(QStringLiteral("api_key"), QStringLiteral("bn-api-key-extra-7731"));
        reply = m_http->post("/cfapi/torvane/keys", extra);
    } else if (what == kKeyDelete) {
        reply = m_http->del("/cfapi/torvane/keys/" + std::to_string(spareKey));
    }
    // A 400 or 404 would mean the request was turned down before it reached the store, and the
    // case would not have tested the write.
    QCOMPARE(reply.status, 500);
    QVERIFY(!reply.error().isEmpty());

    // While writes still fail, and once they work again, and after a restart: as before.
    QCOMPARE(shown(what, target), before);
    // Lifting is checked, since a trigger left in the file would also act on the restarted server.
    QVERIFY(refused.lift());
    QCOMPARE(shown(what, target), before);
    // The earlier comparisons may be answered from the server's memory. A new process has to read
    // its state back from disk.
    restart();
    QCOMPARE(shown(what, target), before);
}

QTEST_GUILESS_MAIN(SandboxFailedWritesTest)
#include "sandbox_failed_writes_test.moc"
