// SQLite access for the sandbox. Every statement binds its values; no text from a request is
// ever pasted into SQL.
#include "sandbox/store/database.h"

#include "sandbox/store/schema.h"

#include <sqlite3.h>

#include <stdexcept>
#include <string_view>

namespace sandbox {

namespace {

// Owns one prepared statement for the length of a call. Values are bound by 1-based position,
// step() runs the statement or moves to the next row, and columns are then read by 0-based
// position. Errors leave as exceptions that carry SQLite's message, so callers check no result
// codes.
class Statement final
{
public:
    Statement(sqlite3 *db, const char *sql)
        : m_db(db)
    {
        // On an error SQLite sets the statement to null, so nothing leaks although the destructor
        // does not run after this throw.
        if (sqlite3_prepare_v2(db, sql, -1, &m_stmt, nullptr) != SQLITE_OK)
            fail("prepare");
    }
    // For SQL put together at run time. SQLite keeps its own copy of the text, so a temporary
    // string may be passed.
    Statement(sqlite3 *db, const std::string &sql)
        : Statement(db, sql.c_str())
    {}
    // Finalizing also ends a read that stopped before its last row, as the single-row lookups do.
    ~Statement() { sqlite3_finalize(m_stmt); }
    Statement(const Statement &) = delete;
    Statement &operator=(const Statement &) = delete;

    // Returns the statement so that calls can be chained. Integers, flags and times all go through
    // this 64-bit form.
    Statement &bind(int index, std::int64_t value)
    {
        check(sqlite3_bind_int64(m_stmt, index, value), "bind");
        return *this;
    }
    Statement &bindText(int index, const std::string &value)
    {
        // SQLITE_TRANSIENT makes SQLite copy the bytes at once, so the value need not outlive this
        // call. The length is passed explicitly and an empty string is stored as empty text, not
        // as NULL.
        check(sqlite3_bind_text(m_stmt, index, value.data(), static_cast<int>(value.size()),
                                SQLITE_TRANSIENT),
              "bind");
        return *this;
    }
    // Token hashes, salts and sealed secrets go in as blobs. SQLite never treats a blob and a text
    // as equal, so a column written with this must also be searched with it.
    Statement &bindBlob(int index, const std::string &value)
    {
        check(sqlite3_bind_blob(m_stmt, index, value.data(), static_cast<int>(value.size()),
                                SQLITE_TRANSIENT),
              "bind");
        return *this;
    }
    Statement &bindReal(int index, double value)
    {
        check(sqlite3_bind_double(m_stmt, index, value), "bind");
        return *this;
    }
    Statement &bindNull(int index)
    {
        check(sqlite3_bind_null(m_stmt, index), "bind");
        return *this;
    }

    // True while a row is available.
    bool step()
    {
        // An INSERT, UPDATE or DELETE does all its work in this one call and then reports
        // SQLITE_DONE, so writers call step() once and ignore the result.
        const int rc = sqlite3_step(m_stmt);
        if (rc == SQLITE_ROW)
            return true;
        if (rc == SQLITE_DONE)
            return false;
        // Any other code throws, including SQLITE_BUSY once the connection's wait for a lock has
        // run out. fail() does not return, so no value is needed here.
        fail("step");
    }

    // Column readers are valid only after step() returned true, and until the next step().
    [[nodiscard]] std::int64_t integer(int column) const
    {
        return sqlite3_column_int64(m_stmt, column);
    }
    [[nodiscard]] double real(int column) const { return sqlite3_column_double(m_stmt, column); }
    [[nodiscard]] bool isNull(int column) const
    {
        return sqlite3_column_type(m_stmt, column) == SQLITE_NULL;
    }
    // Reads text and blobs alike, keeping any zero bytes. NULL and an empty value both come back
    // as an empty string; a caller that must tell them apart asks isNull() first.
    [[nodiscard]] std::string bytes(int column) const
    {
        // The pointer belongs to SQLite and is good only until the next step or finalize, hence
        // the copy returned below. The size is asked for after the pointer, so that it describes
        // the same form of the value.
        const void *data = sqlite3_column_blob(m_stmt, column);
        const int size = sqlite3_column_bytes(m_stmt, column);
        if (!data || size <= 0)
            return {};
        return std::string(static_cast<const char *>(data), static_cast<std::size_t>(size));
    }

private:
    void check(int rc, const char *what) const
    {
        if (rc != SQLITE_OK)
            fail(what);
    }
    [[noreturn]] void fail(const char *what) const
    {
        // The message is that of the connection's latest failed call, so it must be read before
        // anything else uses the connection. Callers ensure this by holding the connection's
        // mutex.
        throw std::runtime_error(std::string("sqlite ") + what + ": " + sqlite3_errmsg(m_db));
    }

    // Borrowed from Database, used only for error messages.
    sqlite3 *m_db;
    sqlite3_stmt *m_stmt = nullptr;
};

// BEGIN IMMEDIATE ... COMMIT, rolled back when a statement in between throws.
class Transaction final
{
public:
    // Must be created after the mutex is locked: locals are destroyed in reverse order, so the
    // rollback then still runs under the lock.
    explicit Transaction(sqlite3 *db)
        : m_db(db)
    {
        // IMMEDIATE takes the write lock now, so waiting for another writer happens here and not
        // halfway through the work. If it throws, no transaction is open and no destructor runs.
        run("BEGIN IMMEDIATE");
    }
    ~Transaction()
    {
        // Reached on an exception and also on a plain return without commit(), which is how the
        // save methods drop their work when a strategy is gone. The result is ignored because a
        // destructor must not throw.
        if (!m_done)
            sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
    }
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;

    void commit()
    {
        run("COMMIT");
        // Set only after COMMIT succeeded; if COMMIT throws, the destructor still rolls back.
        m_done = true;
    }

private:
    void run(const char *sql)
    {
        if (sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
            throw std::runtime_error(std::string("sqlite: ") + sqlite3_errmsg(m_db));
    }

    sqlite3 *m_db;
    bool m_done = false;
};

// Fills kept per key and market; the history endpoint serves at most a few hundred.
constexpr int kFillsKept = 5000;

// The tables of each bot; fixed names, never taken from a request.
std::string_view strategiesTable(BotKind kind)
{
    // Any kind other than Dca gets the grid tables, here and in fillsTable(), so a new kind needs
    // its own branch in both. The whaleoi tables have separate methods.
    return kind == BotKind::Dca ? "dca_strategies" : "grid_strategies";
}

std::string_view fillsTable(BotKind kind)
{
    return kind == BotKind::Dca ? "dca_fills" : "grid_fills";
}

} // namespace

// Opens two connections to one file: m_db, which does all the writing, guarded by m_mutex, and the
// read-only m_reader, guarded by m_readMutex. The order matters: settings and migrations come
// first, so the reader opens a file that exists and has its full schema.
Database::Database(const std::filesystem::path &file)
{
    // FULLMUTEX makes single SQLite calls thread-safe, but the error message, the change count and
    // the last row id belong to the connection as a whole. The methods therefore hold a mutex from
    // the first statement to the last such reading.
    const int rc = sqlite3_open_v2(
        file.c_str(), &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
        nullptr);
    if (rc != SQLITE_OK) {
        // SQLite usually hands back a handle even when opening fails, and the message lives inside
        // it, so it is copied before the close. The handle is null only when there was no memory
        // for it.
        const std::string message = m_db ? sqlite3_errmsg(m_db) : "out of memory";
        sqlite3_close(m_db);
        throw std::runtime_error("cannot open " + file.string() + ": " + message);
    }
    sqlite3_busy_timeout(m_db, 5000);
    try {
        exec("PRAGMA foreign_keys = ON");
        exec("PRAGMA journal_mode = WAL");
        exec("PRAGMA secure_delete = ON"); // deleted keys leave no sealed bytes in free pages
        // Every commit reaches the disk before its request is answered: what the server has
        // acknowledged survives a power cut, not only a crash of the process. The market step
        // commits once per tick, so this costs one flush a step rather than one a strategy.
        exec("PRAGMA synchronous = FULL");
        migrate(m_db, schemaMigrations());
        // With WAL a reader sees every committed write and never waits for one under way.
        if (sqlite3_open_v2(file.c_str(), &m_reader, SQLITE_OPEN_READONLY | SQLITE_OPEN_FULLMUTEX,
                            nullptr) != SQLITE_OK)
            throw std::runtime_error("cannot open " + file.string() + " for reading: " +
                                     (m_reader ? sqlite3_errmsg(m_reader) : "out of memory"));
        sqlite3_busy_timeout(m_reader, 5000);
    } catch (...) {
        // The destructor does not run for a constructor that throws.
        sqlite3_close(m_reader);
        sqlite3_close(m_db);
        throw;
    }
}

Database::~Database()
{
    // The reader goes first so that the writing connection is the last to close: the last one
    // folds the WAL into the database file, which a read-only connection cannot do.
    sqlite3_close(m_reader);
    sqlite3_close(m_db);
}

// Runs fixed SQL that returns nothing of interest. It takes no lock; the constructor calls it
// before any other thread can reach the object.
void Database::exec(const char *sql)
{
    char *error = nullptr;
    if (sqlite3_exec(m_db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
        // The text was allocated by SQLite, so it is copied and then released before the throw.
        const std::string message = error ? error : "unknown error";
        sqlite3_free(error);
        throw std::runtime_error("sqlite: " + message);
    }
}

std::optional<PasswordRecord> Database::findPassword(const std::string &username)
{
    // The lock is declared before the statement, so the statement is finalized while the lock is
    // still held. The other methods keep the same order.
    const std::lock_guard lock(m_mutex);
    Statement st(m_db, "SELECT id, username, password_salt, password_hash, password_rounds "
                       "FROM users WHERE username = ?");
    st.bindText(1, username);
    if (!st.step())
        return std::nullopt;
    return PasswordRecord{UserRecord{st.integer(0), st.bytes(1)}, st.bytes(2), st.bytes(3),
                          static_cast<int>(st.integer(4))};
}

// Creates the user or replaces the password of an existing one, and returns the id in both cases.
// An existing row keeps its id, so the sessions and keys that refer to it stay attached when the
// server sets the demo password again at a start.
std::int64_t Database::setPassword(const std::string &username, const std::string &salt,
                                   const std::string &hash, int rounds)
{
    const std::lock_guard lock(m_mutex);
    Statement upsert(m_db,
                     "INSERT INTO users (username, password_salt, password_hash, "
                     "password_rounds) VALUES (?, ?, ?, ?) "
                     "ON CONFLICT(username) DO UPDATE SET password_salt = excluded.password_salt, "
                     "password_hash = excluded.password_hash, "
                     "password_rounds = excluded.password_rounds");
    upsert.bindText(1, username).bindBlob(2, salt).bindBlob(3, hash).bind(4, rounds);
    upsert.step();
    // The id is looked up because sqlite3_last_insert_rowid() is not changed when the upsert takes
    // its UPDATE branch.
    Statement find(m_db, "SELECT id FROM users WHERE username = ?");
    find.bindText(1, username);
    if (!find.step())
        throw std::runtime_error("user vanished after being stored");
    return find.integer(0);
}

void Database::createSession(const std::string &tokenHash, std::int64_t userId,
                             std::int64_t expiresAt)
{
    const std::lock_guard lock(m_mutex);
    Statement st(m_db, "INSERT INTO sessions (token_hash, user_id, expires_at) VALUES (?, ?, ?)");
    st.bindBlob(1, tokenHash).bind(2, userId).bind(3, expiresAt);
    st.step();
}

// Reads through the second connection, so checking a session does not wait for m_mutex while a
// market step is being written and flushed.
std::optional<UserRecord> Database::sessionUser(const std::string &tokenHash, std::int64_t now)
{
    const std::lock_guard lock(m_readMutex);
    // The expiry moment itself is already too late: with expires_at 1000 the session is good at
    // 999 and refused at 1000. deleteExpiredSessions() uses the exact opposite test, so it never
    // removes a session accepted for the same time.
    Statement st(m_reader, "SELECT users.id, users.username FROM sessions "
                           "JOIN users ON users.id = sessions.user_id "
                           "WHERE sessions.token_hash = ? AND sessions.expires_at > ?");
    st.bindBlob(1, tokenHash).bind(2, now);
    if (!st.step())
        return std::nullopt;
    return UserRecord{st.integer(0), st.bytes(1)};
}

// An unknown hash deletes nothing and is not an error.
void Database::deleteSession(const std::string &tokenHash)
{
    const std::lock_guard lock(m_mutex);
    Statement st(m_db, "DELETE FROM sessions WHERE token_hash = ?");
    st.bindBlob(1, tokenHash);
    st.step();
}

void Database::deleteExpiredSessions(std::int64_t now)
{
    const std::lock_guard lock(m_mutex);
    Statement st(m_db, "DELETE FROM sessions WHERE expires_at <= ?");
    st.bind(1, now);
    st.step();
}

namespace {

// The column order is a contract with readKey(), which reads by position. The trailing space lets
// callers append their WHERE clause directly.
constexpr const char *kKeyColumns =
    "SELECT id, user_id, name, exchange, api_key, secret_sealed, passphrase_sealed "
    "FROM exchange_keys ";

KeyRecord readKey(const Statement &st)
{
    KeyRecord key;
    key.id = st.integer(0);
    key.userId = st.integer(1);
    key.name = st.bytes(2);
    key.exchange = st.bytes(3);
    key.apiKey = st.bytes(4);
    key.sealedSecret = st.bytes(5);
    // The passphrase is optional: NULL leaves it unset, while a stored empty value would come back
    // as set but empty.
    if (!st.isNull(6))
        key.sealedPassphrase = st.bytes(6);
    return key;
}

} // namespace

std::vector<KeyRecord> Database::listKeys(std::int64_t userId)
{
    const std::lock_guard lock(m_mutex);
    Statement st(m_db, (std::string(kKeyColumns) + "WHERE user_id = ? ORDER BY id").c_str());
    st.bind(1, userId);
    std::vector<KeyRecord> keys;
    while (st.step())
        keys.push_back(readKey(st));
    return keys;
}

// Finds the key by id alone, whoever owns it; the owner is in the record's userId. It uses the
// reading connection and so sees keys whose insertion has been committed.
std::optional<KeyRecord> Database::findKey(std::int64_t keyId)
{
    const std::lock_guard lock(m_readMutex);
    Statement st(m_reader, (std::string(kKeyColumns) + "WHERE id = ?").c_str());
    st.bind(1, keyId);
    if (!st.step())
        return std::nullopt;
    return readKey(st);
}

// Ignores key.id: the database assigns the id and this returns it. The secret and passphrase are
// stored as given, so they must be sealed before the call.
std::int64_t Database::insertKey(const KeyRecord &key)
{
    const std::lock_guard lock(m_mutex);
    Statement st(m_db, "INSERT INTO exchange_keys (user_id, name, exchange, api_key, "
                       "secret_sealed, passphrase_sealed) VALUES (?, ?, ?, ?, ?, ?)");
    st.bind(1, key.userId).bindText(2, key.name).bindText(3, key.exchange).bindText(4, key.apiKey);
    st.bindBlob(5, key.sealedSecret);
    if (key.sealedPassphrase)
        st.bindBlob(6, *key.sealedPassphrase);
    else
        st.bindNull(6);
    st.step();
    // Still under the lock, so no other insert on this connection can have changed the value.
    return sqlite3_last_insert_rowid(m_db);
}

// The owner is part of the condition, so another user's key is left alone and gives the same false
// as a key that does not exist.
bool Database::deleteKey(std::int64_t userId, std::int64_t keyId)
{
    const std::lock_guard lock(m_mutex);
    Statement st(m_db, "DELETE FROM exchange_keys WHERE id = ? AND user_id = ?");
    st.bind(1, keyId).bind(2, userId);
    st.step();
    return sqlite3_changes(m_db) > 0;
}

std::vector<StrategyRow> Database::listStrategies(BotKind kind)
{
    const std::lock_guard lock(m_mutex);
    // The exchange is not stored with a strategy but taken from its key. Being an inner join, this
    // leaves out a strategy whose key row is missing.
    Statement st(m_db, "SELECT s.strategy_key, s.user_id, s.key_id, k.exchange, s.config, "
                       "s.status, s.state, s.created_at FROM " +
                           std::string(strategiesTable(kind)) +
                           " s "
                           "JOIN exchange_keys k ON k.id = s.key_id ORDER BY s.created_at");
    std::vector<StrategyRow> rows;
    while (st.step()) {
        rows.push_back(StrategyRow{st.bytes(0), st.integer(1), st.integer(2), st.bytes(3),
                                   st.bytes(4), static_cast<int>(st.integer(5)), st.bytes(6),
                                   st.integer(7)});
    }
    return rows;
}

void Database::insertStrategy(BotKind kind, const StrategyRow &row)
{
    const std::lock_guard lock(m_mutex);
    Statement st(m_db, "INSERT INTO " + std::string(strategiesTable(kind)) +
                           " (strategy_key, user_id, key_id, config, "
                           "status, state, created_at) VALUES (?, ?, ?, ?, ?, ?, ?)");
    st.bindText(1, row.strategyKey).bind(2, row.userId).bind(3, row.keyId);
    st.bindText(4, row.config).bind(5, row.status).bindText(6, row.state).bind(7, row.createdAt);
    st.step();
}

// Saves the strategy and its new fills together or not at all. False means the strategy's row no
// longer exists, and then nothing is written.
bool Database::saveStrategy(BotKind kind, const StrategyRow &row, const std::vector<FillRow> &fills)
{
    const std::lock_guard lock(m_mutex);
    Transaction transaction(m_db);
    if (!writeStrategy(kind, row, fills))
        return false;
    transaction.commit();
    return true;
}

// Saves a batch in one transaction, so a whole market step costs one flush. Strategies that no
// longer exist are skipped and their keys returned, while the rest are kept: of A, B and C with B
// deleted, A and C are saved and B is returned. An exception undoes the whole batch.
std::vector<std::string> Database::saveStrategies(BotKind kind,
                                                  const std::vector<StrategySave> &saves)
{
    std::vector<std::string> gone;
    // An empty batch avoids the lock and the transaction.
    if (saves.empty())
        return gone;
    const std::lock_guard lock(m_mutex);
    Transaction transaction(m_db);
    for (const StrategySave &save : saves) {
        if (!writeStrategy(kind, save.row, save.fills))
            gone.push_back(save.row.strategyKey);
    }
    transaction.commit();
    return gone;
}

// Shared step of the two save methods above. The caller must hold m_mutex and have a Transaction
// open, because this makes several changes that belong together.
bool Database::writeStrategy(BotKind kind, const StrategyRow &row,
                             const std::vector<FillRow> &fills)
{
    // An UPDATE rather than an upsert, so saving late cannot bring back a strategy deleted in the
    // meantime. Owner, key and creation time keep the values they were inserted with.
    Statement update(m_db, "UPDATE " + std::string(strategiesTable(kind)) +
                               " SET config = ?, status = ?, state = ? "
                               "WHERE strategy_key = ?");
    update.bindText(1, row.config).bind(2, row.status).bindText(3, row.state);
    update.bindText(4, row.strategyKey);
    update.step();
    // SQLite counts matched rows even if no value changed, so zero means the row is gone.
    // Returning before the inserts keeps fills of a deleted strategy out.
    if (sqlite3_changes(m_db) == 0)
        return false;
    for (const FillRow &fill : fills) {
        Statement insert(m_db,
                         "INSERT INTO " + std::string(fillsTable(kind)) +
                             " (key_id, market, strategy_key, order_id, "
                             "side, price, amount, filled_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?)");
        insert.bind(1, fill.keyId).bindText(2, fill.market).bindText(3, fill.strategyKey);
        insert.bind(4, fill.orderId).bindText(5, fill.side).bindReal(6, fill.price);
        insert.bindReal(7, fill.amount).bind(8, fill.filledAt);
        insert.step();
    }
    if (!fills.empty()) {
        const std::string table(fillsTable(kind));
        // The subquery finds the newest fill beyond the 5000 kept, and it goes with everything
        // older. With ids 1 to 5003 in one market, skipping 5000 from the top lands on id 3, so 1
        // to 3 are deleted. With 5000 fills or fewer it yields NULL, the comparison is never true
        // and nothing is deleted.
        Statement prune(m_db, "DELETE FROM " + table +
                                  " WHERE key_id = ? AND market = ? AND id <= "
                                  "(SELECT id FROM " +
                                  table +
                                  " WHERE key_id = ? AND market = ? "
                                  "ORDER BY id DESC LIMIT 1 OFFSET ?)");
        // Only the first fill's key and market are pruned, so the fills of one save are expected
        // to share both.
        const FillRow &first = fills.front();
        prune.bind(1, first.keyId).bindText(2, first.market);
        prune.bind(3, first.keyId).bindText(4, first.market).bind(5, kFillsKept);
        prune.step();
    }
    return true;
}

bool Database::deleteStrategy(BotKind kind, const std::string &strategyKey)
{
    const std::lock_guard lock(m_mutex);
    Statement st(m_db,
                 "DELETE FROM " + std::string(strategiesTable(kind)) + " WHERE strategy_key = ?");
    st.bindText(1, strategyKey);
    st.step();
    return sqlite3_changes(m_db) > 0;
}

// Newest first; fills of the same time are ordered by id, the later insert first. SQLite reads a
// negative limit as no limit.
std::vector<FillRow> Database::fills(BotKind kind, std::int64_t keyId, const std::string &market,
                                     int limit)
{
    const std::lock_guard lock(m_mutex);
    Statement st(m_db, "SELECT key_id, market, strategy_key, order_id, side, price, amount, "
                       "filled_at FROM " +
                           std::string(fillsTable(kind)) +
                           " WHERE key_id = ? AND market = ? "
                           "ORDER BY filled_at DESC, id DESC LIMIT ?");
    st.bind(1, keyId).bindText(2, market).bind(3, limit);
    std::vector<FillRow> rows;
    while (st.step()) {
        rows.push_back(FillRow{st.integer(0), st.bytes(1), st.bytes(2), st.integer(3), st.bytes(4),
                               st.real(5), st.real(6), st.integer(7)});
    }
    return rows;
}

// Asked at start-up before an unfinished storage key may be replaced. A failing query throws
// instead of returning false, so an error is not mistaken for an empty table.
bool Database::hasExchangeKeys()
{
    const std::lock_guard lock(m_mutex);
    Statement st(m_db, "SELECT EXISTS (SELECT 1 FROM exchange_keys)");
    return st.step() && st.integer(0) != 0;
}

// Returns the keys of all users on that exchange, unlike listKeys(), which is limited to one user.
std::vector<KeyRecord> Database::listExchangeKeys(const std::string &exchange)
{
    const std::lock_guard lock(m_mutex);
    Statement st(m_db, std::string(kKeyColumns) + "WHERE exchange = ? ORDER BY id");
    st.bindText(1, exchange);
    std::vector<KeyRecord> keys;
    while (st.step())
        keys.push_back(readKey(st));
    return keys;
}

// No value means nothing was ever saved for the key; a saved empty text comes back as an empty
// string.
std::optional<std::string> Database::whaleOiSettings(std::int64_t keyId)
{
    const std::lock_guard lock(m_mutex);
    Statement st(m_db, "SELECT settings FROM whaleoi_settings WHERE key_id = ?");
    st.bind(1, keyId);
    if (!st.step())
        return std::nullopt;
    return st.bytes(0);
}

// Stores the settings and the strategies changed with them in one transaction, so a reader never
// sees one without the other. Strategies that are gone do not stop the save; their keys are
// returned.
std::vector<std::string>
Database::saveWhaleOiSettings(std::int64_t userId, std::int64_t keyId, const std::string &settings,
                              const std::vector<WhaleOiStrategyRow> &strategies)
{
    const std::lock_guard lock(m_mutex);
    Transaction transaction(m_db);
    // On a conflict only the settings text is replaced; the user id stays as first stored.
    Statement st(m_db, "INSERT INTO whaleoi_settings (key_id, user_id, settings) VALUES (?, ?, ?) "
                       "ON CONFLICT(key_id) DO UPDATE SET settings = excluded.settings");
    st.bind(1, keyId).bind(2, userId).bindText(3, settings);
    st.step();
    std::vector<std::string> gone;
    for (const WhaleOiStrategyRow &row : strategies) {
        // No trades are passed, so only each strategy's status, forced flag and state change.
        if (!writeWhaleOiStrategy(row, {}))
            gone.push_back(row.strategyKey);
    }
    transaction.commit();
    return gone;
}

std::vector<WhaleOiStrategyRow> Database::listWhaleOiStrategies()
{
    const std::lock_guard lock(m_mutex);
    // The key breaks ties between equal creation times, so the order is the same at each load.
    Statement st(m_db, "SELECT strategy_key, user_id, key_id, symbol, status, forced, state, "
                       "created_at FROM whaleoi_strategies ORDER BY created_at, strategy_key");
    std::vector<WhaleOiStrategyRow> rows;
    while (st.step()) {
        rows.push_back(WhaleOiStrategyRow{st.bytes(0), st.integer(1), st.integer(2), st.bytes(3),
                                          static_cast<int>(st.integer(4)), st.integer(5) != 0,
                                          st.bytes(6), st.integer(7)});
    }
    return rows;
}

void Database::insertWhaleOiStrategy(const WhaleOiStrategyRow &row)
{
    const std::lock_guard lock(m_mutex);
    Statement st(m_db, "INSERT INTO whaleoi_strategies (strategy_key, user_id, key_id, symbol, "
                       "status, forced, state, created_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?)");
    st.bindText(1, row.strategyKey).bind(2, row.userId).bind(3, row.keyId).bindText(4, row.symbol);
    st.bind(5, row.status).bind(6, row.forced ? 1 : 0).bindText(7, row.state);
    st.bind(8, row.createdAt);
    st.step();
}

namespace {

// Seventeen columns, read by position 0 to 16 in readWhaleOiTrade(); a column added or moved here
// must change there too.
constexpr const char *kWhaleOiTradeColumns =
    "SELECT key_id, strategy_key, symbol, order_id, side, qty, result, entry_price, close_price, "
    "entry_time, close_time, gross, fee, pnl, entry_oi, entry_cvd, entry_funding "
    "FROM whaleoi_trades ";

WhaleOiTradeRow readWhaleOiTrade(const Statement &st)
{
    WhaleOiTradeRow row;
    row.keyId = st.integer(0);
    row.strategyKey = st.bytes(1);
    row.symbol = st.bytes(2);
    row.orderId = st.integer(3);
    row.side = st.bytes(4);
    row.qty = st.real(5);
    row.result = st.bytes(6);
    row.entryPrice = st.real(7);
    row.closePrice = st.real(8);
    row.entryTime = st.integer(9);
    row.closeTime = st.integer(10);
    row.gross = st.real(11);
    row.fee = st.real(12);
    row.pnl = st.real(13);
    row.entryOi = st.real(14);
    row.entryCvd = st.real(15);
    row.entryFunding = st.real(16);
    return row;
}

} // namespace

// Works like saveStrategy(): the state and the trades are committed together, and a missing
// strategy gives false with nothing written.
bool Database::saveWhaleOiStrategy(const WhaleOiStrategyRow &row,
                                   const std::vector<WhaleOiTradeRow> &trades)
{
    const std::lock_guard lock(m_mutex);
    Transaction transaction(m_db);
    if (!writeWhaleOiStrategy(row, trades))
        return false;
    transaction.commit();
    return true;
}

// The batch form, with the same rules as saveStrategies(): missing strategies are reported, the
// others committed, and an exception undoes all.
std::vector<std::string> Database::saveWhaleOiStrategies(
    const std::vector<std::pair<WhaleOiStrategyRow, std::vector<WhaleOiTradeRow>>> &saves)
{
    std::vector<std::string> gone;
    if (saves.empty())
        return gone;
    const std::lock_guard lock(m_mutex);
    Transaction transaction(m_db);
    for (const auto &[row, trades] : saves) {
        if (!writeWhaleOiStrategy(row, trades))
            gone.push_back(row.strategyKey);
    }
    transaction.commit();
    return gone;
}

// The caller must hold m_mutex and an open Transaction. Unlike writeStrategy() it prunes nothing,
// because whaleOiTotals() adds up the stored rows and would shrink if old trades were dropped.
bool Database::writeWhaleOiStrategy(const WhaleOiStrategyRow &row,
                                    const std::vector<WhaleOiTradeRow> &trades)
{
    Statement update(m_db, "UPDATE whaleoi_strategies SET status = ?, forced = ?, state = ? "
                           "WHERE strategy_key = ?");
    update.bind(1, row.status).bind(2, row.forced ? 1 : 0).bindText(3, row.state);
    update.bindText(4, row.strategyKey);
    update.step();
    // As in writeStrategy(), a strategy deleted in the meantime stops here, before any of its
    // trades are inserted.
    if (sqlite3_changes(m_db) == 0)
        return false;
    for (const WhaleOiTradeRow &trade : trades) {
        Statement insert(m_db, "INSERT INTO whaleoi_trades (key_id, strategy_key, symbol, "
                               "order_id, side, qty, result, entry_price, close_price, "
                               "entry_time, close_time, gross, fee, pnl, entry_oi, entry_cvd, "
                               "entry_funding) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
                               "?, ?, ?)");
        insert.bind(1, trade.keyId).bindText(2, trade.strategyKey).bindText(3, trade.symbol);
        insert.bind(4, trade.orderId).bindText(5, trade.side).bindReal(6, trade.qty);
        insert.bindText(7, trade.result).bindReal(8, trade.entryPrice);
        insert.bindReal(9, trade.closePrice).bind(10, trade.entryTime).bind(11, trade.closeTime);
        insert.bindReal(12, trade.gross).bindReal(13, trade.fee).bindReal(14, trade.pnl);
        insert.bindReal(15, trade.entryOi).bindReal(16, trade.entryCvd);
        insert.bindReal(17, trade.entryFunding);
        insert.step();
    }
    return true;
}

bool Database::deleteWhaleOiStrategy(const std::string &strategyKey)
{
    const std::lock_guard lock(m_mutex);
    Statement st(m_db, "DELETE FROM whaleoi_strategies WHERE strategy_key = ?");
    st.bindText(1, strategyKey);
    st.step();
    return sqlite3_changes(m_db) > 0;
}

std::vector<WhaleOiTradeRow> Database::whaleOiTrades(std::int64_t keyId, int limit)
{
    const std::lock_guard lock(m_mutex);
    // Ordered by closing time, newest first, with the later insert first among equal times.
    Statement st(m_db, std::string(kWhaleOiTradeColumns) +
                           "WHERE key_id = ? ORDER BY close_time DESC, id DESC LIMIT ?");
    st.bind(1, keyId).bind(2, limit);
    std::vector<WhaleOiTradeRow> rows;
    while (st.step())
        rows.push_back(readWhaleOiTrade(st));
    return rows;
}

// The strategy's trades in the order they were stored, oldest first and without a limit.
std::vector<WhaleOiTradeRow> Database::whaleOiStrategyTrades(const std::string &strategyKey)
{
    const std::lock_guard lock(m_mutex);
    Statement st(m_db, std::string(kWhaleOiTradeColumns) + "WHERE strategy_key = ? ORDER BY id");
    st.bindText(1, strategyKey);
    std::vector<WhaleOiTradeRow> rows;
    while (st.step())
        rows.push_back(readWhaleOiTrade(st));
    return rows;
}

WhaleOiTotals Database::whaleOiTotals(std::int64_t keyId)
{
    const std::lock_guard lock(m_mutex);
    // In SQLite pnl > 0 is 1 or 0, so its sum counts the wins, and a trade that breaks even is not
    // one. Trades with pnl 5, -2 and 0 give 3 trades, 1 win and a pnl of 3. SUM over no rows is
    // NULL, which COALESCE turns into 0 for a key without trades.
    Statement st(m_db, "SELECT COUNT(*), COALESCE(SUM(pnl > 0), 0), COALESCE(SUM(gross), 0), "
                       "COALESCE(SUM(fee), 0), COALESCE(SUM(pnl), 0) FROM whaleoi_trades "
                       "WHERE key_id = ?");
    st.bind(1, keyId);
    WhaleOiTotals totals;
    if (st.step()) {
        totals.trades = st.integer(0);
        totals.wins = st.integer(1);
        totals.gross = st.real(2);
        totals.fee = st.real(3);
        totals.pnl = st.real(4);
    }
    return totals;
}

} // namespace sandbox
