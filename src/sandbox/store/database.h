// The sandbox's SQLite store: users, sessions, exchange keys, grid and DCA strategies and their
// fills.
// One connection, used by one request at a time, so callers on any worker thread may share it.
// Opening brings the schema of an older state folder up to date (schema.h).
#pragma once

#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

struct sqlite3;

namespace sandbox {

struct UserRecord
{
    std::int64_t id = 0;
    std::string username;
};

struct PasswordRecord
{
    UserRecord user;
    std::string salt;
    std::string hash;
    int rounds = 0;
};

// Secret and passphrase are kept only in sealed (encrypted) form.
struct KeyRecord
{
    std::int64_t id = 0;
    std::int64_t userId = 0;
    std::string name;
    std::string exchange;
    std::string apiKey;
    std::string sealedSecret;
    std::optional<std::string> sealedPassphrase;
};

// Which bot a strategy row or fill belongs to; each keeps its own tables.
enum class BotKind { Grid, Dca };

// A grid or DCA strategy as stored: its config and running state as JSON texts. `exchange` comes
// from the strategy's key and is not stored twice.
struct GridStrategyRow
{
    std::string strategyKey;
    std::int64_t userId = 0;
    std::int64_t keyId = 0;
    std::string exchange;
    std::string config;
    int status = 0;
    std::string state;
    std::int64_t createdAt = 0;
};

// One filled grid or DCA order, kept per key and market as the exchange's trade history would be.
struct GridFillRow
{
    std::int64_t keyId = 0;
    std::string market;
    std::string strategyKey;
    std::int64_t orderId = 0;
    std::string side; // "buy" or "sell"
    double price = 0;
    double amount = 0;         // coins
    std::int64_t filledAt = 0; // milliseconds since the epoch
};

class Database final
{
public:
    explicit Database(const std::filesystem::path &file);
    ~Database();
    Database(const Database &) = delete;
    Database &operator=(const Database &) = delete;

    [[nodiscard]] std::optional<PasswordRecord> findPassword(const std::string &username);
    // Creates the user, or gives an existing one this password; returns the user's id.
    std::int64_t setPassword(const std::string &username, const std::string &salt,
                             const std::string &hash, int rounds);

    void createSession(const std::string &tokenHash, std::int64_t userId, std::int64_t expiresAt);
    [[nodiscard]] std::optional<UserRecord> sessionUser(const std::string &tokenHash,
                                                        std::int64_t now);
    void deleteSession(const std::string &tokenHash);
    void deleteExpiredSessions(std::int64_t now);

    [[nodiscard]] std::vector<KeyRecord> listKeys(std::int64_t userId);
    [[nodiscard]] std::optional<KeyRecord> findKey(std::int64_t keyId);
    std::int64_t insertKey(const KeyRecord &key);
    bool deleteKey(std::int64_t userId, std::int64_t keyId);

    [[nodiscard]] std::vector<GridStrategyRow> listGridStrategies()
    {
        return listStrategies(BotKind::Grid);
    }
    void insertGridStrategy(const GridStrategyRow &row) { insertStrategy(BotKind::Grid, row); }
    bool saveGridStrategy(const GridStrategyRow &row, const std::vector<GridFillRow> &fills)
    {
        return saveStrategy(BotKind::Grid, row, fills);
    }
    bool deleteGridStrategy(const std::string &strategyKey)
    {
        return deleteStrategy(BotKind::Grid, strategyKey);
    }
    [[nodiscard]] std::vector<GridFillRow> gridFills(std::int64_t keyId, const std::string &market,
                                                     int limit)
    {
        return fills(BotKind::Grid, keyId, market, limit);
    }

    [[nodiscard]] std::vector<GridStrategyRow> listStrategies(BotKind kind);
    void insertStrategy(BotKind kind, const GridStrategyRow &row);
    // Stores the strategy's config, status and state together with its new fills. False when
    // the strategy is gone (deleted with its key); nothing is stored then.
    bool saveStrategy(BotKind kind, const GridStrategyRow &row,
                      const std::vector<GridFillRow> &fills);
    bool deleteStrategy(BotKind kind, const std::string &strategyKey);
    // The newest `limit` fills of one bot on one key and market, newest first.
    [[nodiscard]] std::vector<GridFillRow> fills(BotKind kind, std::int64_t keyId,
                                                 const std::string &market, int limit);

private:
    void exec(const char *sql);

    std::mutex m_mutex;
    sqlite3 *m_db = nullptr;
};

} // namespace sandbox
