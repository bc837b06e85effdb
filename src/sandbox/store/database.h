// The sandbox's SQLite store: users, sessions, exchange keys, grid and DCA strategies and their
// fills, and the Whale OI bot's settings, strategies and closed trades.
// One connection for writes, used by one request at a time, so callers on any worker thread may
// share it; the reads every request makes (its session, its key) go through a second, read-only
// connection, so that they never wait for a market step's writes.
// Opening brings the schema of an older state folder up to date (schema.h).
#pragma once

#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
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
struct StrategyRow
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
struct FillRow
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

// One strategy to store with the fills it made since it was last stored.
struct StrategySave
{
    StrategyRow row;
    std::vector<FillRow> fills;
};

// A Whale OI strategy as stored: one per key and symbol, its positions and LiqFade state as a
// JSON text.
struct WhaleOiStrategyRow
{
    std::string strategyKey;
    std::int64_t userId = 0;
    std::int64_t keyId = 0;
    std::string symbol;
    int status = 0;
    bool forced = false; // followed whatever its rank
    std::string state;
    std::int64_t createdAt = 0;
};

// One closed Whale OI position. Quantities in coins, money in USDT, times in milliseconds since
// the epoch; the open interest, CVD and funding rate are the symbol's at the entry.
struct WhaleOiTradeRow
{
    std::int64_t keyId = 0;
    std::string strategyKey;
    std::string symbol;
    std::int64_t orderId = 0;
    std::string side; // "BUY" (long) or "SELL" (short)
    double qty = 0;
    std::string result;
    double entryPrice = 0;
    double closePrice = 0;
    std::int64_t entryTime = 0;
    std::int64_t closeTime = 0;
    double gross = 0; // before fees
    double fee = 0;
    double pnl = 0; // gross less fee
    double entryOi = 0;
    double entryCvd = 0;
    double entryFunding = 0;
};

// The closed Whale OI trades of one key, summed up.
struct WhaleOiTotals
{
    std::int64_t trades = 0;
    std::int64_t wins = 0; // trades with a positive result after fees
    double gross = 0;
    double fee = 0;
    double pnl = 0;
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

    [[nodiscard]] std::vector<StrategyRow> listStrategies(BotKind kind);
    void insertStrategy(BotKind kind, const StrategyRow &row);
    // Stores the strategy's config, status and state together with its new fills. False when
    // the strategy is gone (deleted with its key); nothing is stored then.
    bool saveStrategy(BotKind kind, const StrategyRow &row, const std::vector<FillRow> &fills);
    // Stores many strategies with their new fills in one transaction, as saveStrategy would one
    // by one; returns the keys of those that are gone (deleted with their key).
    [[nodiscard]] std::vector<std::string> saveStrategies(BotKind kind,
                                                          const std::vector<StrategySave> &saves);
    bool deleteStrategy(BotKind kind, const std::string &strategyKey);
    // The newest `limit` fills of one bot on one key and market, newest first.
    [[nodiscard]] std::vector<FillRow> fills(BotKind kind, std::int64_t keyId,
                                             const std::string &market, int limit);

    // True while any user has an exchange key, that is, while sealed secrets are stored.
    [[nodiscard]] bool hasExchangeKeys();

    // Every key of one exchange ("binance", "okx"), of every user, in id order.
    [[nodiscard]] std::vector<KeyRecord> listExchangeKeys(const std::string &exchange);

    // The Whale OI settings of a key as a JSON text; nothing when none were saved.
    [[nodiscard]] std::optional<std::string> whaleOiSettings(std::int64_t keyId);
    // Stores a key's settings together with the strategies they changed, in one transaction;
    // returns the keys of those strategies that are gone.
    [[nodiscard]] std::vector<std::string>
    saveWhaleOiSettings(std::int64_t userId, std::int64_t keyId, const std::string &settings,
                        const std::vector<WhaleOiStrategyRow> &strategies);
    [[nodiscard]] std::vector<WhaleOiStrategyRow> listWhaleOiStrategies();
    void insertWhaleOiStrategy(const WhaleOiStrategyRow &row);
    // Stores the strategy's status and state together with the trades it closed. False when the
    // strategy is gone (deleted with its key); nothing is stored then.
    bool saveWhaleOiStrategy(const WhaleOiStrategyRow &row,
                             const std::vector<WhaleOiTradeRow> &trades);
    // Stores many strategies with their closed trades in one transaction, as saveWhaleOiStrategy
    // would one by one; returns the keys of those that are gone.
    [[nodiscard]] std::vector<std::string> saveWhaleOiStrategies(
        const std::vector<std::pair<WhaleOiStrategyRow, std::vector<WhaleOiTradeRow>>> &saves);
    bool deleteWhaleOiStrategy(const std::string &strategyKey);
    // The newest `limit` closed trades of a key, newest first.
    [[nodiscard]] std::vector<WhaleOiTradeRow> whaleOiTrades(std::int64_t keyId, int limit);
    // Every closed trade of one strategy, oldest first.
    [[nodiscard]] std::vector<WhaleOiTradeRow>
    whaleOiStrategyTrades(const std::string &strategyKey);
    [[nodiscard]] WhaleOiTotals whaleOiTotals(std::int64_t keyId);

private:
    void exec(const char *sql);
    // The statements of saveStrategy and saveWhaleOiStrategy, inside a transaction the caller
    // holds.
    bool writeStrategy(BotKind kind, const StrategyRow &row, const std::vector<FillRow> &fills);
    bool writeWhaleOiStrategy(const WhaleOiStrategyRow &row,
                              const std::vector<WhaleOiTradeRow> &trades);

    std::mutex m_mutex;
    sqlite3 *m_db = nullptr;
    std::mutex m_readMutex;
    sqlite3 *m_reader = nullptr; // read-only: sessionUser and findKey
};

} // namespace sandbox
