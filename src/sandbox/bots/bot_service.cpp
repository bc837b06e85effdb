// Envelope, session and key checks in front of every bot-service handler.
#include "sandbox/bots/bot_service.h"

#include "sandbox/common/refusals.h"

namespace sandbox {

// Registers the path under the exchange's own prefix, so both exchanges can use the same path. The
// stored callback holds `this`, so the service must live as long as the router can call it.
void BotService::add(Exchange exchange, const std::string &path, BotHandler handler)
{
    m_router.add("POST", std::string(servicePrefix(exchange)) + path,
                 [this, exchange, handler = std::move(handler)](const auto &req, auto) {
                     return handle(exchange, handler, req);
                 });
}

Reply BotService::handle(Exchange exchange, const BotHandler &handler, const HttpRequest &req)
{
    const auto user = m_sessions.current(req);
    if (!user)
        return error(401, refusal::kNotSignedIn);

    auto parsed = parseJsonBody(req);
    if (auto *refused = std::get_if<Reply>(&parsed))
        return std::move(*refused);
    auto verified = m_signer.verify(std::get<Json>(parsed));
    if (const auto *reason = std::get_if<std::string>(&verified))
        return error(401, *reason);
    const EnvelopeContent &content = std::get<EnvelopeContent>(verified);

    const auto key = m_db.findKey(content.keyId);
    if (!key || key->userId != user->id)
        return error(403, refusal::kUnknownKey);
    if (key->exchange != exchangeName(exchange))
        return error(403, refusal::kWrongExchangeKey);
    // Once only: the same envelope posted again would repeat what it asks for.
    switch (m_spent.use(content)) {
    case SpentEnvelopes::Use::First:
        break;
    case SpentEnvelopes::Use::Again:
        return error(409, refusal::kEnvelopeReplayed);
    case SpentEnvelopes::Use::Full:
        return error(503, refusal::kEnvelopesBusy);
    }

    return handler(BotRequest{exchange, *user, *key, content.data});
}

} // namespace sandbox
