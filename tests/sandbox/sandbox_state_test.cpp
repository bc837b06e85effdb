// The sandbox's state across versions: the schema's migrations below the wire, and a state folder
// written before the schema carried a version (tests/sandbox/data/sandbox-state-v0), opened by
// today's sandbox with every user, key, grid strategy and fill still there.
#include "support/sandbox_http.h"
#include "support/sandbox_process.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include "sandbox/account/key_service.h"
#include "sandbox/account/passwords.h"
#include "sandbox/common/crypto.h"
#include "sandbox/store/database.h"
#include "sandbox/store/schema.h"

#include <sqlite3.h>

#include <memory>
#include <stdexcept>
#include <vector>

namespace {

// The build defines the macro as the path of the fixture folder. The tests copy from that folder
// and write only to their own temporary one.
const QString kFixture = QStringLiteral(TORVANE_SANDBOX_STATE_V0);
// The demo user's password lies in the fixture folder as a file; alice's does not, so this text
// has to match the hash stored for her in the dump.
const QString kAlicePassword = QStringLiteral("alice-fixture-pass");
// The tables of the schema before it carried a version, and SQLite's own AUTOINCREMENT counters.
const QStringList kOldTables = {QStringLiteral("users"),         QStringLiteral("sessions"),
                                QStringLiteral("exchange_keys"), QStringLiteral("grid_strategies"),
                                QStringLiteral("grid_fills"),    QStringLiteral("sqlite_sequence")};

// A raw connection, for what the sandbox's own store does not offer: reading the file as it is.
class Raw final
{
public:
    explicit Raw(const QString &file)
    {
        // Opened without SQLITE_OPEN_CREATE, so a missing file is an error and not a new, empty
        // database.
        if (sqlite3_open_v2(QFile::encodeName(file).constData(), &m_db, SQLITE_OPEN_READWRITE,
                            nullptr) != SQLITE_OK)
            throw std::runtime_error("cannot open " + file.toStdString());
    }
    ~Raw() { sqlite3_close(m_db); }
    // Not copyable, because two copies would close the same connection twice.
    Raw(const Raw &) = delete;
    Raw &operator=(const Raw &) = delete;

    // Lent to schemaVersion and migrate; the connection still belongs to this object and must not
    // be closed by the caller.
    [[nodiscard]] sqlite3 *handle() const { return m_db; }

    // False with the reason in `error` when the statements fail.
    bool exec(const QByteArray &sql, QString *error = nullptr)
    {
        char *message = nullptr;
        // sqlite3_exec runs every statement in the text, separated by semicolons, and stops at the
        // first that fails. That lets makeOldState pass a whole dump in one call.
        const bool fine =
            sqlite3_exec(m_db, sql.constData(), nullptr, nullptr, &message) == SQLITE_OK;
        // SQLite may leave the message null even on failure, for instance when it runs out of
        // memory, so the connection's own error text is the fallback.
        if (!fine && error)
            *error = QString::fromUtf8(message ? message : sqlite3_errmsg(m_db));
        // The message is allocated by SQLite and has to be released by it, after the text was
        // copied above. Freeing null does nothing.
        sqlite3_free(message);
        return fine;
    }

    // Every row of `table` in rowid order, each value written with its type.
    [[nodiscard]] QStringList rows(const QString &table) const
    {
        QStringList out;
        sqlite3_stmt *st = nullptr;
        // A table name cannot be bound as a parameter, so it is joined into the statement; callers
        // pass the fixed names from this file.
        const QByteArray sql = "SELECT * FROM " + table.toUtf8() + " ORDER BY rowid";
        // A missing table gives one line that says so, and therefore does not look like a table
        // without rows.
        if (sqlite3_prepare_v2(m_db, sql.constData(), -1, &st, nullptr) != SQLITE_OK)
            return {QStringLiteral("no table ") + table};
        while (sqlite3_step(st) == SQLITE_ROW) {
            QStringList values;
            for (int i = 0; i < sqlite3_column_count(st); ++i) {
                switch (sqlite3_column_type(st, i)) {
                case SQLITE_INTEGER:
                    values << QString::number(sqlite3_column_int64(st, i));
                    break;
                case SQLITE_FLOAT:
                    // Seventeen significant digits are enough to tell any two doubles apart: 0.1
                    // is written as 0.10000000000000001. With fewer digits a slightly changed
                    // price could compare as equal.
                    values << QString::number(sqlite3_column_double(st, i), 'g', 17);
                    break;
                case SQLITE_NULL:
                    values << QStringLiteral("null");
                    break;
                case SQLITE_TEXT:
                    values << QString::fromUtf8(
                        reinterpret_cast<const char *>(sqlite3_column_text(st, i)));
                    break;
                default:
                    // What is left is a blob, written as hex: the bytes 0A FF become 0aff.
                    values << QString::fromLatin1(
                        QByteArray(static_cast<const char *>(sqlite3_column_blob(st, i)),
                                   sqlite3_column_bytes(st, i))
                            .toHex());
                }
            }
            // olderStateFolderServes splits rows at this same character and picks values by
            // position, which works as long as no value contains a bar.
            out << values.join(QLatin1Char('|'));
        }
        sqlite3_finalize(st);
        return out;
    }

    [[nodiscard]] QSet<QString> schemaNames() const
    {
        QSet<QString> names;
        sqlite3_stmt *st = nullptr;
        // The type is part of the name, as in "table users", so an index cannot be mistaken for a
        // table of the same name.
        sqlite3_prepare_v2(m_db, "SELECT type || ' ' || name FROM sqlite_master", -1, &st, nullptr);
        while (sqlite3_step(st) == SQLITE_ROW)
            names << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 0)));
        sqlite3_finalize(st);
        return names;
    }

private:
    sqlite3 *m_db = nullptr;
};

// A file that cannot be opened and an empty file both give an empty array; makeOldState treats
// that as an error for the dump.
QByteArray readAll(const QString &file)
{
    QFile in(file);
    return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
}

// The real migrations followed by the test's own, so that migrate first brings a file to the
// latest version and then meets the extra one.
std::vector<sandbox::Migration> withExtra(std::vector<sandbox::Migration> extra)
{
    // The list is asked for twice, once for each end, so both calls must refer to the same stored
    // sequence and not to separate copies.
    std::vector<sandbox::Migration> all(sandbox::schemaMigrations().begin(),
                                        sandbox::schemaMigrations().end());
    all.insert(all.end(), extra.begin(), extra.end());
    return all;
}

} // namespace

// Qt Test calls init before and cleanup after each test, so every test starts with an empty folder
// of its own and does not depend on the order of the others.
class SandboxStateTest final : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void migrationsNumberedInOrder();
    void newDatabaseAtLatestVersion();
    void olderDatabaseKeepsEveryRow();
    void olderDatabaseReadable();
    void reopeningChangesNothing();
    void newerDatabaseRefused();
    void failedMigrationLeavesNothing();
    void misnumberedMigrationsRefused();
    void olderStateFolderServes();

private:
    // The fixture as a state folder in `m_dir`: its files, and sandbox.db built from its dump.
    [[nodiscard]] bool makeOldState(QString *error);
    [[nodiscard]] QString stateDir() const { return m_dir->path() + QStringLiteral("/state"); }
    [[nodiscard]] QString databaseFile() const
    {
        return stateDir() + QStringLiteral("/sandbox.db");
    }

    // Held by pointer because init replaces the folder for each test.
    std::unique_ptr<QTemporaryDir> m_dir;
};

void SandboxStateTest::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    // SQLite creates a database file but not the folder it goes in.
    QVERIFY(QDir().mkpath(stateDir()));
}

void SandboxStateTest::cleanup()
{
    // Deletes the folder with its files. The connections a test opened are locals and are closed
    // by now.
    m_dir.reset();
}

bool SandboxStateTest::makeOldState(QString *error)
{
    for (const char *name : {"storage.key", "demo-password"}) {
        const QString target = stateDir() + QLatin1Char('/') + QLatin1String(name);
        // QFile::copy refuses to overwrite, which is fine in a fresh folder. It also carries over
        // the permissions of the source, so they are set afterwards: readable and writable by the
        // owner alone.
        if (!QFile::copy(kFixture + QLatin1Char('/') + QLatin1String(name), target) ||
            !QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner)) {
            *error = QStringLiteral("cannot copy ") + QLatin1String(name);
            return false;
        }
    }
    const QByteArray dump = readAll(kFixture + QStringLiteral("/sandbox.sql"));
    // An empty dump would run without an error and leave an empty database, and the tests would
    // fail later with a less clear reason.
    if (dump.isEmpty()) {
        *error = QStringLiteral("no fixture dump in ") + kFixture;
        return false;
    }
    sqlite3 *db = nullptr;
    // Raw does not create files, so the empty database is made here and then opened again through
    // Raw.
    if (sqlite3_open_v2(QFile::encodeName(databaseFile()).constData(), &db,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
        // SQLite usually hands back a connection even when opening fails, and it must be closed
        // all the same.
        sqlite3_close(db);
        *error = QStringLiteral("cannot create ") + databaseFile();
        return false;
    }
    sqlite3_close(db);
    Raw raw(databaseFile());
    return raw.exec(dump, error);
}

void SandboxStateTest::migrationsNumberedInOrder()
{
    const auto migrations = sandbox::schemaMigrations();
    QVERIFY(!migrations.empty());
    int expected = 1;
    for (const sandbox::Migration &migration : migrations) {
        // Compares first and counts up afterwards. With versions 1, 2 and 3 the counter ends at 4,
        // which is why the latest version is one less than it below.
        QCOMPARE(migration.version, expected++);
        QVERIFY(!migration.sql.empty());
    }
    QCOMPARE(sandbox::latestSchemaVersion(), expected - 1);
}

void SandboxStateTest::newDatabaseAtLatestVersion()
{
    {
        // Opening the store creates the file and runs the migrations. The inner scope closes it
        // before the raw connection looks at the result.
        sandbox::Database db(databaseFile().toStdString());
    }
    Raw raw(databaseFile());
    QCOMPARE(sandbox::schemaVersion(raw.handle()), sandbox::latestSchemaVersion());
    // This includes sqlite_sequence, which SQLite creates itself as soon as a table uses
    // AUTOINCREMENT.
    for (const QString &table : kOldTables)
        QVERIFY2(raw.schemaNames().contains(QStringLiteral("table ") + table), qPrintable(table));
    // Version 2: the DCA bot's tables.
    for (const QString &table : {QStringLiteral("dca_strategies"), QStringLiteral("dca_fills")})
        QVERIFY2(raw.schemaNames().contains(QStringLiteral("table ") + table), qPrintable(table));
    // Version 3: the Whale OI bot's tables.
    for (const QString &table :
         {QStringLiteral("whaleoi_settings"), QStringLiteral("whaleoi_strategies"),
          QStringLiteral("whaleoi_trades")})
        QVERIFY2(raw.schemaNames().contains(QStringLiteral("table ") + table), qPrintable(table));
}

void SandboxStateTest::olderDatabaseKeepsEveryRow()
{
    QString error;
    QVERIFY2(makeOldState(&error), qPrintable(error));
    // Read before the store opens the file, since opening it migrates it in place.
    QHash<QString, QStringList> before;
    QSet<QString> namesBefore;
    {
        Raw raw(databaseFile());
        // A file that was never stamped reports 0, SQLite's default for user_version.
        QCOMPARE(sandbox::schemaVersion(raw.handle()), 0);
        for (const QString &table : kOldTables)
            before.insert(table, raw.rows(table));
        namesBefore = raw.schemaNames();
    }
    // Makes sure there is something to lose: two empty lists would compare as equal.
    QVERIFY(!before.value(QStringLiteral("grid_fills")).isEmpty());

    {
        sandbox::Database db(databaseFile().toStdString());
    }

    Raw raw(databaseFile());
    QCOMPARE(sandbox::schemaVersion(raw.handle()), sandbox::latestSchemaVersion());
    // Values, column order and row order must be the same, and so must the AUTOINCREMENT counters.
    // A later migration that adds a column to one of these tables or rewrites its rows will fail
    // here, and the expectation must then change with it.
    for (const QString &table : kOldTables)
        QCOMPARE(raw.rows(table), before.value(table));
    const QSet<QString> namesAfter = raw.schemaNames();
    // Checked in one direction: migrations may add tables and indexes but may not remove one.
    for (const QString &name : namesBefore)
        QVERIFY2(namesAfter.contains(name), qPrintable(name + QStringLiteral(" is gone")));
}

void SandboxStateTest::olderDatabaseReadable()
{
    QString error;
    QVERIFY2(makeOldState(&error), qPrintable(error));
    sandbox::Database db(databaseFile().toStdString());

    const auto demo = db.findPassword("demo");
    QVERIFY(demo);
    // Trimmed because a line break at the end of the file is not part of the password.
    const QByteArray demoPassword =
        readAll(stateDir() + QStringLiteral("/demo-password")).trimmed();
    QVERIFY(sandbox::verifyPassword(demoPassword.toStdString(), &*demo));
    const auto alice = db.findPassword("alice");
    QVERIFY(alice);
    QVERIFY(sandbox::verifyPassword(kAlicePassword.toStdString(), &*alice));
    // Without this, a check that accepts any password would pass as well.
    QVERIFY(!sandbox::verifyPassword("wrong", &*alice));

    // The sealed secrets still open with the folder's storage key, in the place they were
    // sealed for.
    const sandbox::crypto::SecretBox box(
        readAll(stateDir() + QStringLiteral("/storage.key")).toStdString());
    const auto demoKeys = db.listKeys(demo->user.id);
    QCOMPARE(demoKeys.size(), std::size_t(2));
    // The checks by index rely on listKeys returning the OKX key before the Binance one.
    QCOMPARE(demoKeys[0].name, std::string("okx main"));
    QCOMPARE(demoKeys[0].exchange, std::string("okx"));
    QCOMPARE(demoKeys[0].apiKey, std::string("okx-fixture-api-key-01"));
    // The context is made of the user and the field, not of the key, so the same one opens the
    // secrets of both demo keys. The passphrase is another field and needs a context of its own.
    const std::string secretContext = sandbox::KeyService::sealContext(demo->user.id, "secret_key");
    // Compared with a filled optional, so a secret that does not open fails here just as a wrong
    // text does.
    QCOMPARE(box.open(demoKeys[0].sealedSecret, secretContext),
             std::optional<std::string>("okx-fixture-secret-01"));
    QVERIFY(demoKeys[0].sealedPassphrase);
    QCOMPARE(box.open(*demoKeys[0].sealedPassphrase,
                      sandbox::KeyService::sealContext(demo->user.id, "passphrase")),
             std::optional<std::string>("okx-fixture-pass-01"));
    // A name outside ASCII shows that UTF-8 text comes through the store unchanged.
    QCOMPARE(demoKeys[1].name, std::string("币安"));
    QCOMPARE(demoKeys[1].exchange, std::string("binance"));
    QCOMPARE(box.open(demoKeys[1].sealedSecret, secretContext),
             std::optional<std::string>("bn-fixture-secret-02"));
    // A key without a passphrase must come back with none, not with an empty one.
    QVERIFY(!demoKeys[1].sealedPassphrase);
    const auto aliceKeys = db.listKeys(alice->user.id);
    QCOMPARE(aliceKeys.size(), std::size_t(1));
    QCOMPARE(aliceKeys[0].apiKey, std::string("okx-alice-api-key-03"));

    const auto strategies = db.listStrategies(sandbox::BotKind::Grid);
    QCOMPARE(strategies.size(), std::size_t(4));
    int paused = 0;
    for (const sandbox::StrategyRow &row : strategies) {
        // Each strategy must belong to a key that exists and must agree with it on user and
        // exchange.
        const auto key = db.findKey(row.keyId);
        QVERIFY(key);
        QCOMPARE(row.userId, key->userId);
        QCOMPARE(row.exchange, key->exchange);
        const QJsonObject config =
            QJsonDocument::fromJson(QByteArray::fromStdString(row.config)).object();
        // Text that is not valid JSON parses to an empty object, where basePrice reads as 0, so
        // this also catches a damaged config.
        QVERIFY(config.value(QLatin1String("basePrice")).toDouble() > 0);
        const QJsonObject state =
            QJsonDocument::fromJson(QByteArray::fromStdString(row.state)).object();
        QVERIFY(state.contains(QLatin1String("totals")));
        // Status 0 is counted as paused; one of the four strategies is.
        paused += row.status == 0 ? 1 : 0;
    }
    QCOMPARE(paused, 1);
    // Each exchange writes its markets in its own way, so the fills are looked up once by an OKX
    // name and once by a Binance name.
    QVERIFY(!db.fills(sandbox::BotKind::Grid, demoKeys[0].id, "BTC-USDT-SWAP", 500).empty());
    QVERIFY(!db.fills(sandbox::BotKind::Grid, demoKeys[1].id, "ETHUSDT", 500).empty());
}

void SandboxStateTest::reopeningChangesNothing()
{
    QString error;
    QVERIFY2(makeOldState(&error), qPrintable(error));
    {
        // The first opening does the migration. The rows are recorded after it, so what is
        // compared below is the effect of the second opening alone.
        sandbox::Database db(databaseFile().toStdString());
    }
    QHash<QString, QStringList> first;
    {
        Raw raw(databaseFile());
        for (const QString &table : kOldTables)
            first.insert(table, raw.rows(table));
    }
    {
        sandbox::Database db(databaseFile().toStdString());
    }
    Raw raw(databaseFile());
    QCOMPARE(sandbox::schemaVersion(raw.handle()), sandbox::latestSchemaVersion());
    for (const QString &table : kOldTables)
        QCOMPARE(raw.rows(table), first.value(table));
}

void SandboxStateTest::newerDatabaseRefused()
{
    {
        sandbox::Database db(databaseFile().toStdString());
    }
    const int newer = sandbox::latestSchemaVersion() + 1;
    {
        Raw raw(databaseFile());
        QVERIFY(raw.exec("PRAGMA user_version = " + QByteArray::number(newer)));
    }
    try {
        sandbox::Database db(databaseFile().toStdString());
        // Reached only if the constructor did not throw.
        QFAIL("a database of a newer schema was opened");
    } catch (const std::runtime_error &e) {
        // The word is checked because other failures, such as a file that cannot be opened, could
        // raise the same exception type.
        QVERIFY2(QByteArray(e.what()).contains("newer"), e.what());
    }
    Raw raw(databaseFile());
    // A refused file keeps its stamp; writing the lower number into it would let the next opening
    // accept it.
    QCOMPARE(sandbox::schemaVersion(raw.handle()), newer);
}

void SandboxStateTest::failedMigrationLeavesNothing()
{
    QString error;
    QVERIFY2(makeOldState(&error), qPrintable(error));
    const int latest = sandbox::latestSchemaVersion();
    Raw raw(databaseFile());
    // The first statement succeeds and the second fails. The table probe has therefore been
    // created by the time of the error, and its absence below proves a rollback, not just an early
    // stop.
    const auto migrations = withExtra({sandbox::Migration{
        latest + 1, "CREATE TABLE probe (x INTEGER); INSERT INTO no_such_table VALUES (1);"}});
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, sandbox::migrate(raw.handle(), migrations));
    // The migrations before the failed one stay done; the failed one left nothing behind.
    QCOMPARE(sandbox::schemaVersion(raw.handle()), latest);
    QVERIFY(!raw.schemaNames().contains(QStringLiteral("table probe")));

    // A good migration after it runs once the fault is mended.
    const auto mended = withExtra({sandbox::Migration{latest + 1, "CREATE TABLE probe (x);"}});
    // Runs on the same connection and creates the same table, which works only if the failure left
    // neither an open transaction nor the table behind.
    sandbox::migrate(raw.handle(), mended);
    QCOMPARE(sandbox::schemaVersion(raw.handle()), latest + 1);
    QVERIFY(raw.schemaNames().contains(QStringLiteral("table probe")));
}

void SandboxStateTest::misnumberedMigrationsRefused()
{
    QString error;
    QVERIFY2(makeOldState(&error), qPrintable(error));
    Raw raw(databaseFile());
    const int latest = sandbox::latestSchemaVersion();
    // Leaves one number out: with a latest version of 3 the list reads 1, 2, 3, 5.
    const auto skipping = withExtra({sandbox::Migration{latest + 2, "CREATE TABLE probe (x);"}});
    // A misnumbered list is a mistake in the program and raises logic_error, while failing SQL
    // raises runtime_error.
    QVERIFY_THROWS_EXCEPTION(std::logic_error, sandbox::migrate(raw.handle(), skipping));
    // Still 0 although the first migrations in the list are numbered correctly, so the numbering
    // of the whole list is checked before any of them runs.
    QCOMPARE(sandbox::schemaVersion(raw.handle()), 0);
    QVERIFY(!raw.schemaNames().contains(QStringLiteral("table probe")));
}

void SandboxStateTest::olderStateFolderServes()
{
    QString error;
    QVERIFY2(makeOldState(&error), qPrintable(error));
    // What the wire must show, read from the old file before the sandbox touches it.
    struct Expected
    {
        // Kept as the text Raw::rows writes, so the number served later is turned into text before
        // it is compared.
        QString status;
        QJsonObject config;
    };
    QHash<QString, QHash<QString, Expected>> strategiesByKey; // key id → strategy key → figures
    QHash<QString, QHash<QString, QSet<QString>>> fillsByKey; // key id → market → order ids
    {
        // The scope closes this connection before the sandbox process opens the same file.
        Raw raw(databaseFile());
        // strategy_key, user_id, key_id, config, status, state, created_at
        for (const QString &row : raw.rows(QStringLiteral("grid_strategies"))) {
            const QStringList values = row.split(QLatin1Char('|'));
            // The positions follow the column order noted above: 2 is the key id, 0 the strategy
            // key, 4 the status and 3 the config. The inner hash is created when a key id is first
            // met.
            strategiesByKey[values[2]].insert(
                values[0],
                Expected{values[4], QJsonDocument::fromJson(values[3].toUtf8()).object()});
        }
        // id, key_id, market, strategy_key, order_id, side, price, amount, filled_at
        for (const QString &row : raw.rows(QStringLiteral("grid_fills"))) {
            const QStringList values = row.split(QLatin1Char('|'));
            fillsByKey[values[1]][values[2]] << values[4];
        }
    }
    // Two keys of the demo user and one of alice's, each with at least one strategy and one fill,
    // so no account below is checked against nothing.
    QCOMPARE(strategiesByKey.size(), 3);
    QCOMPARE(fillsByKey.size(), 3);

    SandboxProcess sandbox(SandboxProcess::Options{stateDir(), QStringLiteral("demo"), {}, {}});
    sandbox.useStoredDemoPassword();
    QVERIFY2(sandbox.start(), qPrintable(sandbox.errorString()));
    const QString demoPassword =
        QString::fromUtf8(readAll(kFixture + QStringLiteral("/demo-password")).trimmed());
    // The password in use must be the one from the fixture; a newly made one would lock the old
    // demo user out.
    QCOMPARE(sandbox.demoPassword(), demoPassword);

    struct Account
    {
        QString user;
        QString password;
        int keys;
    };
    for (const Account &account : {Account{QStringLiteral("demo"), demoPassword, 2},
                                   Account{QStringLiteral("alice"), kAlicePassword, 1}}) {
        // A client for each account, so that the sign-in of one does not serve the other.
        Http http(sandbox);
        QVERIFY2(signIn(http, account.user, account.password), qPrintable(account.user));
        const QJsonArray keys = http.get("/cfapi/torvane/keys").json.toArray();
        QCOMPARE(keys.size(), account.keys);
        for (const QJsonValue &value : keys) {
            const QJsonObject key = value.toObject();
            // The id is a number on the wire but text in the hashes above, which were filled from
            // raw rows.
            const QString keyId = QString::number(key.value(QLatin1String("id")).toInteger());
            const bool okx =
                key.value(QLatin1String("exchange")).toString() == QLatin1String("okx");
            const std::string prefix = okx ? "/okxbot" : "/bnbot";
            // Signs the data for this key and posts the result under the prefix of the key's
            // exchange.
            auto bot = [&](const char *path, const QJsonObject &data) {
                return http.post(prefix + path, QJsonValue(sign(http, keyId, data)));
            };

            const HttpReply listed =
                bot("/v1/grid/list",
                    QJsonObject{{QStringLiteral("apiKey"), key.value(QLatin1String("api_key"))}});
            QCOMPARE(listed.status, 200);
            const QJsonArray strategies = listed.object().value(QLatin1String("data")).toArray();
            const auto expected = strategiesByKey.value(keyId);
            // Equal counts here, and the lookup of each served strategy below, together show that
            // none is missing and none belongs to another key.
            QCOMPARE(strategies.size(), expected.size());
            for (const QJsonValue &item : strategies) {
                const QJsonObject strategy = item.toObject();
                const QString strategyKey = strategy.value(QLatin1String("key")).toString();
                QVERIFY2(expected.contains(strategyKey), qPrintable(strategyKey));
                QCOMPARE(QString::number(strategy.value(QLatin1String("status")).toInt()),
                         expected.value(strategyKey).status);
                // JSON objects compare by their members and not by the order these are written in,
                // so a config stored in another order still matches.
                QCOMPARE(strategy.value(QLatin1String("config")).toObject(),
                         expected.value(strategyKey).config);
            }

            // The fills made before the upgrade are all in the trade history.
            const auto fills = fillsByKey.value(keyId);
            // Without fills the loop below would have nothing to check and would pass.
            QVERIFY(!fills.isEmpty());
            for (auto it = fills.begin(); it != fills.end(); ++it) {
                // OKX calls the market instId and Binance calls it symbol.
                const HttpReply history =
                    bot("/v1/grid/history",
                        QJsonObject{{QLatin1String(okx ? "instId" : "symbol"), it.key()},
                                    {QStringLiteral("limit"), 500}});
                QCOMPARE(history.status, 200);
                QSet<QString> served;
                for (const QJsonValue &order :
                     history.object().value(QLatin1String("data")).toArray()) {
                    const QJsonObject o = order.toObject();
                    // OKX sends the order id as text under ordId, Binance as a number under
                    // orderId. Both become text here to match the raw rows; toInteger keeps all 64
                    // bits.
                    served << (okx ? o.value(QLatin1String("ordId")).toString()
                                   : QString::number(
                                         o.value(QLatin1String("orderId")).toInteger()));
                }
                // Only the old orders have to be there. The sandbox is running, so newer fills may
                // stand beside them.
                for (const QString &orderId : it.value())
                    QVERIFY2(served.contains(orderId),
                             qPrintable(it.key() + QLatin1Char(' ') + orderId));
            }
        }
    }
    // The process also has to stop properly after it has served the old folder.
    QVERIFY(sandbox.stop());
}

QTEST_GUILESS_MAIN(SandboxStateTest)
#include "sandbox_state_test.moc"
