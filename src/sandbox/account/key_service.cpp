// Exchange keys per user and the signing of bot requests for them.
#include "sandbox/account/key_service.h"

#include "sandbox/common/refusals.h"

#include <charconv>

namespace sandbox {

namespace {

// Every handler first resolves the session to a user and then works with that user's id, never
// with one from the request. Adding a key checks the input, seals the secret texts for their owner
// and field, and stores the record; listing and adding describe a key in the same form. Signing
// looks a key up, checks its owner and wraps the request data in an envelope that carries the
// key's id. Deleting tells a registered handler once the database has removed the key.
constexpr std::size_t kMaxNameLength = 100;
constexpr std::size_t kMaxCredentialLength = 1024;

// Up to 8 characters nothing is shown, since the first four and last four would give away the
// whole key. "abcd1234wxyz" becomes "abcd****wxyz".
std::string masked(const std::string &apiKey)
{
    if (apiKey.size() <= 8)
        return "****";
    return apiKey.substr(0, 4) + "****" + apiKey.substr(apiKey.size() - 4);
}

Json describe(const KeyRecord &key)
{
    // The api key itself goes back because the client names it in bot list requests; the
    // secret is always sent empty and the passphrase not at all.
    return Json{{"id", key.id},
                {"name", key.name},
                {"exchange", key.exchange},
                {"api_key", key.apiKey},
                {"apiKeyMasked", masked(key.apiKey)},
                {"secret_key", ""}};
}

// Takes text from the URL or the body. Up to 18 digits cannot overflow; "", "12a", "0" and "-3"
// give nothing, while leading zeros are accepted, so "007" is 7.
std::optional<std::int64_t> parseId(std::string_view text)
{
    if (text.empty() || text.size() > 18)
        return std::nullopt;
    std::int64_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || value <= 0)
        return std::nullopt;
    return value;
}

// "key_id" arrives as a string from the client, but a number is just as clear.
std::optional<std::int64_t> keyIdOf(const Json &body)
{
    const auto it = body.find("key_id");
    if (it == body.end())
        return std::nullopt;
    // 5 and "5" name the same key; 5.0 is a floating-point number in JSON and is refused, as is 0.
    if (it->is_number_integer()) {
        const auto value = it->get<std::int64_t>();
        return value > 0 ? std::optional(value) : std::nullopt;
    }
    if (it->is_string())
        return parseId(it->get_ref<const std::string &>());
    return std::nullopt;
}

} // namespace

// User 7's secret is bound to "user 7 secret_key". Opening a value needs the same text again, so
// changing this format would make the values already stored impossible to open.
std::string KeyService::sealContext(std::int64_t userId, std::string_view field)
{
    return "user " + std::to_string(userId) + " " + std::string(field);
}

void KeyService::addRoutes(Router &router)
{
    router.add("GET", "/cfapi/torvane/keys", [this](const auto &req, auto) { return list(req); });
    router.add("POST", "/cfapi/torvane/keys", [this](const auto &req, auto) { return add(req); });
    // The handler gets the rest of the path as its tail: for /cfapi/torvane/keys/12 that is "12".
    router.addPrefix("DELETE", "/cfapi/torvane/keys/",
                     [this](const auto &req, auto tail) { return remove(req, tail); });
    router.add("POST", "/cfapi/torvane/sign", [this](const auto &req, auto) { return sign(req); });
}

Reply KeyService::list(const HttpRequest &req)
{
    const auto user = m_sessions.current(req);
    if (!user)
        return error(401, "not signed in");
    // Starts as an array because a default Json is null; a user without keys gets [].
    Json keys = Json::array();
    for (const KeyRecord &key : m_db.listKeys(user->id))
        keys.push_back(describe(key));
    return ok(std::move(keys));
}

Reply KeyService::add(const HttpRequest &req)
{
    const auto user = m_sessions.current(req);
    if (!user)
        return error(401, "not signed in");
    auto parsed = parseJsonObject(req);
    if (auto *refused = std::get_if<Reply>(&parsed))
        return std::move(*refused);
    const Json &body = std::get<Json>(parsed);

    const std::string exchange = stringMember(body, "exchange").value_or("");
    // The match is exact, so "OKX" in capitals is refused.
    if (exchange != "okx" && exchange != "binance")
        return error(400, "exchange must be okx or binance");
    const std::string apiKey = stringMember(body, "api_key").value_or("");
    const std::string secret = stringMember(body, "secret_key").value_or("");
    if (apiKey.empty() || secret.empty())
        return error(400, "api_key and secret_key are required");
    // Required for okx only; one sent for binance is optional and is stored as well.
    const std::string passphrase = stringMember(body, "passphrase").value_or("");
    if (exchange == "okx" && passphrase.empty())
        return error(400, "OKX passphrase is required");
    std::string name = stringMember(body, "name").value_or("");
    // "abcdefghijkl" gives the name "abcdefgh...". A default name has at most 11 bytes, so the
    // limit below can only refuse a name that the client sent.
    if (name.empty())
        name = apiKey.size() > 8 ? apiKey.substr(0, 8) + "..." : apiKey;
    // Sizes count bytes, not characters: 100 bytes hold 33 Chinese characters of three bytes each
    // in UTF-8.
    if (name.size() > kMaxNameLength)
        return error(400, "name is too long");
    if (apiKey.size() > kMaxCredentialLength || secret.size() > kMaxCredentialLength ||
        passphrase.size() > kMaxCredentialLength)
        return error(400, "key text is too long");

    KeyRecord key;
    key.userId = user->id;
    key.name = std::move(name);
    key.exchange = exchange;
    key.apiKey = apiKey;
    // Each text is sealed under its own field name, and whoever opens it must pass the same user
    // id and field.
    key.sealedSecret = m_box.seal(secret, sealContext(user->id, "secret_key"));
    // Without a passphrase the field is left as it was, rather than holding a sealed empty text.
    if (!passphrase.empty())
        key.sealedPassphrase = m_box.seal(passphrase, sealContext(user->id, "passphrase"));
    // The id is known only after the insert and must be set before describe puts it in the reply.
    key.id = m_db.insertKey(key);
    return ok(describe(key));
}

Reply KeyService::remove(const HttpRequest &req, std::string_view id)
{
    const auto user = m_sessions.current(req);
    if (!user)
        return error(401, "not signed in");
    const auto keyId = parseId(id);
    // A malformed id gets the same answer as a key that could not be deleted.
    if (!keyId || !m_db.deleteKey(user->id, *keyId))
        return error(404, "key not found");
    // The handler is optional, and calling an empty std::function would throw. It is read without
    // a lock, so it has to be registered before requests are served.
    if (m_keyDeleted)
        m_keyDeleted(*keyId);
    return ok(Json{{"code", 0}});
}

Reply KeyService::sign(const HttpRequest &req)
{
    const auto user = m_sessions.current(req);
    if (!user)
        return error(401, refusal::kNotSignedIn);
    auto parsed = parseJsonObject(req);
    if (auto *refused = std::get_if<Reply>(&parsed))
        return std::move(*refused);
    const Json &body = std::get<Json>(parsed);

    const auto data = body.find("data");
    // Only an object will do, because EnvelopeSigner::verify refuses any other payload.
    if (data == body.end() || !data->is_object())
        return error(400, refusal::kSignData);
    const auto keyId = keyIdOf(body);
    // An unusable id skips the lookup and ends in the same refusal as an unknown key.
    const auto key = keyId ? m_db.findKey(*keyId) : std::nullopt;
    // Another user's key gets the same answer as a key that does not exist.
    if (!key || key->userId != user->id)
        return error(403, refusal::kUnknownKey);
    // The id comes from the stored record, and the envelope is signed with the server's own key;
    // the exchange secret is not opened here.
    return ok(Json{{"signed", m_signer.sign(key->id, *data)}});
}

} // namespace sandbox
