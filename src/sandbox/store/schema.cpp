// The migrations of the sandbox's database and the code that runs them.
#include "sandbox/store/schema.h"

#include <sqlite3.h>

#include <array>
#include <stdexcept>
#include <string>

namespace sandbox {

namespace {

// Version 1 is the schema of the sandboxes that came before the schema carried a version. Their
// databases stand at user_version 0 and already hold these tables, so the statements create
// only what is missing: an older state folder and a new one both end up at version 1.
constexpr std::string_view kVersion1 = R"sql(
    CREATE TABLE IF NOT EXISTS users (
        id INTEGER PRIMARY KEY,
        username TEXT NOT NULL UNIQUE,
        password_salt BLOB NOT NULL,
        password_hash BLOB NOT NULL,
        password_rounds INTEGER NOT NULL
    );
    CREATE TABLE IF NOT EXISTS sessions (
        token_hash BLOB PRIMARY KEY,
        user_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
        expires_at INTEGER NOT NULL
    );
    CREATE TABLE IF NOT EXISTS exchange_keys (
        id INTEGER PRIMARY KEY AUTOINCREMENT,
        user_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
        name TEXT NOT NULL,
        exchange TEXT NOT NULL,
        api_key TEXT NOT NULL,
        secret_sealed BLOB NOT NULL,
        passphrase_sealed BLOB
    );
    CREATE INDEX IF NOT EXISTS exchange_keys_user ON exchange_keys(user_id);
    CREATE TABLE IF NOT EXISTS grid_strategies (
        strategy_key TEXT PRIMARY KEY,
        user_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
        key_id INTEGER NOT NULL REFERENCES exchange_keys(id) ON DELETE CASCADE,
        config TEXT NOT NULL,
        status INTEGER NOT NULL,
        state TEXT NOT NULL,
        created_at INTEGER NOT NULL
    );
    CREATE INDEX IF NOT EXISTS grid_strategies_key ON grid_strategies(key_id);
    CREATE TABLE IF NOT EXISTS grid_fills (
        id INTEGER PRIMARY KEY AUTOINCREMENT,
        key_id INTEGER NOT NULL REFERENCES exchange_keys(id) ON DELETE CASCADE,
        market TEXT NOT NULL,
        strategy_key TEXT NOT NULL,
        order_id INTEGER NOT NULL,
        side TEXT NOT NULL,
        price REAL NOT NULL,
        amount REAL NOT NULL,
        filled_at INTEGER NOT NULL
    );
    CREATE INDEX IF NOT EXISTS grid_fills_market ON grid_fills(key_id, market, id);
)sql";

// Version 2 adds the DCA strategies and their fills, kept like the grid's.
constexpr std::string_view kVersion2 = R"sql(
    CREATE TABLE dca_strategies (
        strategy_key TEXT PRIMARY KEY,
        user_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
        key_id INTEGER NOT NULL REFERENCES exchange_keys(id) ON DELETE CASCADE,
        config TEXT NOT NULL,
        status INTEGER NOT NULL,
        state TEXT NOT NULL,
        created_at INTEGER NOT NULL
    );
    CREATE INDEX dca_strategies_key ON dca_strategies(key_id);
    CREATE TABLE dca_fills (
        id INTEGER PRIMARY KEY AUTOINCREMENT,
        key_id INTEGER NOT NULL REFERENCES exchange_keys(id) ON DELETE CASCADE,
        market TEXT NOT NULL,
        strategy_key TEXT NOT NULL,
        order_id INTEGER NOT NULL,
        side TEXT NOT NULL,
        price REAL NOT NULL,
        amount REAL NOT NULL,
        filled_at INTEGER NOT NULL
    );
    CREATE INDEX dca_fills_market ON dca_fills(key_id, market, id);
)sql";

// Version 3 adds the Whale OI bot: its settings per key, its strategies (one per key and symbol)
// and the closed trades with the market figures at their entry, kept per key.
constexpr std::string_view kVersion3 = R"sql(
    CREATE TABLE whaleoi_settings (
        key_id INTEGER PRIMARY KEY REFERENCES exchange_keys(id) ON DELETE CASCADE,
        user_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
        settings TEXT NOT NULL
    );
    CREATE TABLE whaleoi_strategies (
        strategy_key TEXT PRIMARY KEY,
        user_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
        key_id INTEGER NOT NULL REFERENCES exchange_keys(id) ON DELETE CASCADE,
        symbol TEXT NOT NULL,
        status INTEGER NOT NULL,
        forced INTEGER NOT NULL,
        state TEXT NOT NULL,
        created_at INTEGER NOT NULL,
        UNIQUE (key_id, symbol)
    );
    CREATE TABLE whaleoi_trades (
        id INTEGER PRIMARY KEY AUTOINCREMENT,
        key_id INTEGER NOT NULL REFERENCES exchange_keys(id) ON DELETE CASCADE,
        strategy_key TEXT NOT NULL,
        symbol TEXT NOT NULL,
        order_id INTEGER NOT NULL,
        side TEXT NOT NULL,
        qty REAL NOT NULL,
        result TEXT NOT NULL,
        entry_price REAL NOT NULL,
        close_price REAL NOT NULL,
        entry_time INTEGER NOT NULL,
        close_time INTEGER NOT NULL,
        gross REAL NOT NULL,
        fee REAL NOT NULL,
        pnl REAL NOT NULL,
        entry_oi REAL NOT NULL,
        entry_cvd REAL NOT NULL,
        entry_funding REAL NOT NULL
    );
    CREATE INDEX whaleoi_trades_key ON whaleoi_trades(key_id, id);
    CREATE INDEX whaleoi_trades_strategy ON whaleoi_trades(strategy_key, id);
)sql";

constexpr std::array kMigrations = {
    Migration{1, kVersion1},
    Migration{2, kVersion2},
    Migration{3, kVersion3},
};

[[noreturn]] void fail(sqlite3 *db, const std::string &what)
{
    throw std::runtime_error("sqlite: " + what + ": " + sqlite3_errmsg(db));
}

void exec(sqlite3 *db, const std::string &sql, const std::string &what)
{
    char *error = nullptr;
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
        const std::string message = error ? error : sqlite3_errmsg(db);
        sqlite3_free(error);
        throw std::runtime_error("sqlite: " + what + ": " + message);
    }
}

} // namespace

std::span<const Migration> schemaMigrations()
{
    return kMigrations;
}

int latestSchemaVersion()
{
    return kMigrations.back().version;
}

int schemaVersion(sqlite3 *db)
{
    sqlite3_stmt *st = nullptr;
    if (sqlite3_prepare_v2(db, "PRAGMA user_version", -1, &st, nullptr) != SQLITE_OK)
        fail(db, "reading the schema version");
    const int rc = sqlite3_step(st);
    const int version = rc == SQLITE_ROW ? sqlite3_column_int(st, 0) : -1;
    sqlite3_finalize(st);
    if (version < 0)
        fail(db, "reading the schema version");
    return version;
}

void migrate(sqlite3 *db, std::span<const Migration> migrations)
{
    int previous = 0;
    for (const Migration &migration : migrations) {
        if (migration.version != previous + 1)
            throw std::logic_error("schema migrations must be numbered 1, 2, 3... in order");
        previous = migration.version;
    }

    const int current = schemaVersion(db);
    if (current > previous) {
        throw std::runtime_error("the database was written by a newer sandbox (schema version " +
                                 std::to_string(current) + "; this one knows up to " +
                                 std::to_string(previous) + ")");
    }
    for (const Migration &migration : migrations) {
        if (migration.version <= current)
            continue;
        const std::string step = "migrating to schema version " + std::to_string(migration.version);
        // BEGIN IMMEDIATE takes the write lock before the version is read back, so two processes
        // opening one folder cannot both run a migration.
        exec(db, "BEGIN IMMEDIATE", step);
        try {
            if (schemaVersion(db) >= migration.version) {
                exec(db, "COMMIT", step);
                continue;
            }
            exec(db, std::string(migration.sql), step);
            // PRAGMA takes no bound values; the version is a number from the table above.
            exec(db, "PRAGMA user_version = " + std::to_string(migration.version), step);
            exec(db, "COMMIT", step);
        } catch (...) {
            sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
            throw;
        }
    }
}

} // namespace sandbox
