// The account service's exchange keys and the signing of bot requests (/cfapi/torvane/...).
// Secrets and passphrases are stored sealed and never leave the server again.
#pragma once

#include "sandbox/account/envelope.h"
#include "sandbox/account/sessions.h"
#include "sandbox/common/crypto.h"
#include "sandbox/http/router.h"
#include "sandbox/store/database.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <utility>

namespace sandbox {

class KeyService final
{
public:
    // Far more than any account has exchange accounts; what the Whale OI tracker follows and
    // the sandbox holds in memory stays bounded with it.
    static constexpr std::size_t kMaxKeysPerUser = 50;

    KeyService(Database &db, Sessions &sessions, const crypto::SecretBox &box,
               const EnvelopeSigner &signer)
        : m_db(db)
        , m_sessions(sessions)
        , m_box(box)
        , m_signer(signer)
    {}
    KeyService(const KeyService &) = delete;
    KeyService &operator=(const KeyService &) = delete;

    void addRoutes(Router &router);

    // Called with the id of every key deleted, after its rows (and its strategies' rows) are
    // gone, so that what runs in memory for it stops before the reply.
    void onKeyDeleted(std::function<void(std::int64_t keyId)> handler)
    {
        m_keyDeleted = std::move(handler);
    }

    // What a sealed value is bound to: the owner and the field, so a sealed secret cannot be
    // moved to another user's row or into the passphrase column and still open.
    [[nodiscard]] static std::string sealContext(std::int64_t userId, std::string_view field);

private:
    [[nodiscard]] Reply list(const HttpRequest &req);
    [[nodiscard]] Reply add(const HttpRequest &req);
    [[nodiscard]] Reply remove(const HttpRequest &req, std::string_view id);
    [[nodiscard]] Reply sign(const HttpRequest &req);

    Database &m_db;
    Sessions &m_sessions;
    const crypto::SecretBox &m_box;
    const EnvelopeSigner &m_signer;
    std::function<void(std::int64_t keyId)> m_keyDeleted;
    std::mutex m_adding;
};

} // namespace sandbox
