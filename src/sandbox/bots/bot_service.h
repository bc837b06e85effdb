// The two bot services (/bnbot and /okxbot). Every request is a POST whose body is a signed
// envelope; this class checks it, the session and the key, accepts each envelope once, and then
// hands the decoded data to the handler registered for the path. Strategy simulations plug in
// through `add`.
#pragma once

#include "sandbox/account/envelope.h"
#include "sandbox/account/sessions.h"
#include "sandbox/common/exchange.h"
#include "sandbox/http/router.h"
#include "sandbox/store/database.h"

#include <functional>
#include <string>

namespace sandbox {

struct BotRequest
{
    Exchange exchange;
    const UserRecord &user;
    const KeyRecord &key;
    const Json &data;
};

using BotHandler = std::function<Reply(const BotRequest &request)>;

class BotService final
{
public:
    BotService(Router &router, Database &db, Sessions &sessions, const EnvelopeSigner &signer)
        : m_router(router)
        , m_db(db)
        , m_sessions(sessions)
        , m_signer(signer)
    {}
    BotService(const BotService &) = delete;
    BotService &operator=(const BotService &) = delete;

    // Registers POST <service prefix><path>, for example add(Exchange::Okx, "/v1/grid/list", ...).
    void add(Exchange exchange, const std::string &path, BotHandler handler);

private:
    [[nodiscard]] Reply handle(Exchange exchange, const BotHandler &handler,
                               const HttpRequest &req);

    Router &m_router;
    Database &m_db;
    Sessions &m_sessions;
    const EnvelopeSigner &m_signer;
    SpentEnvelopes m_spent;
};

} // namespace sandbox
