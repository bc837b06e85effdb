// The sandbox's SQLite store: users, sessions and exchange keys. One connection, used by one
// request at a time, so callers on any worker thread may share it.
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

private:
    void exec(const char *sql);

    std::mutex m_mutex;
    sqlite3 *m_db = nullptr;
};

} // namespace sandbox
