// Exchange keys per user and the signing of bot requests for them.
#include "sandbox/account/key_service.h"

#include "sandbox/common/refusals.h"

#include <algorithm>
#include <charconv>
#include <vector>

namespace sandbox {

namespace {

constexpr std::size_t kMaxNameLength = 100; // characters
constexpr std::size_t kMaxCredentialLength = 1024;

// The code points of UTF-8 text; the JSON parser let only well-formed UTF-8 through.
std::vector<char32_t> codePoints(std::string_view text)
{
    std::vector<char32_t> out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        char32_t point = length == 1 ? lead : lead & (0x7F >> length);
        for (std::size_t k = 1; k < length && i + k < text.size(); ++k)
            point = (point << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
        out.push_back(point);
        i += length;
    }
    return out;
}

// The first `count` characters of UTF-8 text, never cut inside one.
std::string firstCharacters(std::string_view text, std::size_t count)
{
    std::size_t end = 0;
    for (std::size_t seen = 0; end < text.size() && seen < count; ++seen) {
        ++end;
        while (end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
            ++end;
    }
    return std::string(text.substr(0, end));
}

std::string lastCharacters(std::string_view text, std::size_t count)
{
    std::size_t begin = text.size();
    for (std::size_t seen = 0; begin > 0 && seen < count; ++seen) {
        --begin;
        while (begin > 0 && (static_cast<unsigned char>(text[begin]) & 0xC0) == 0x80)
            --begin;
    }
    return std::string(text.substr(begin));
}

// Control characters (Unicode's Cc: C0, DEL, C1) break a line or vanish on the keys screen, and
// the bidirectional embeddings, overrides, isolates and marks reorder what follows them, so a
// name could pass for another one.
bool hidesOrReorders(char32_t c)
{
    return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x200E || c == 0x200F ||
           (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

bool shownAsIs(std::string_view text)
{
    const std::vector<char32_t> points = codePoints(text);
    return std::none_of(points.begin(), points.end(), hidesOrReorders);
}

std::string masked(const std::string &apiKey)
{
    if (codePoints(apiKey).size() <= 8)
        return "****";
    return firstCharacters(apiKey, 4) + "****" + lastCharacters(apiKey, 4);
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
    if (exchange != "okx" && exchange != "binance")
        return error(400, "exchange must be okx or binance");
    const std::string apiKey = stringMember(body, "api_key").value_or("");
    const std::string secret = stringMember(body, "secret_key").value_or("");
    if (apiKey.empty() || secret.empty())
        return error(400, "api_key and secret_key are required");
    const std::string passphrase = stringMember(body, "passphrase").value_or("");
    if (exchange == "okx" && passphrase.empty())
        return error(400, "OKX passphrase is required");
    if (apiKey.size() > kMaxCredentialLength || secret.size() > kMaxCredentialLength ||
        passphrase.size() > kMaxCredentialLength)
        return error(400, "key text is too long");
    // The api key is shown too, masked, under the name.
    if (!shownAsIs(apiKey))
        return error(400, refusal::kApiKeyCharacters);
    std::string name = stringMember(body, "name").value_or("");
    if (name.empty())
        name = codePoints(apiKey).size() > 8 ? firstCharacters(apiKey, 8) + "..." : apiKey;
    if (codePoints(name).size() > kMaxNameLength)
        return error(400, refusal::keyNameTooLong(kMaxNameLength));
    if (!shownAsIs(name))
        return error(400, refusal::kKeyNameCharacters);

    KeyRecord key;
    key.userId = user->id;
    key.name = std::move(name);
    key.exchange = exchange;
    key.apiKey = apiKey;
    key.sealedSecret = m_box.seal(secret, sealContext(user->id, "secret_key"));
    if (!passphrase.empty())
        key.sealedPassphrase = m_box.seal(passphrase, sealContext(user->id, "passphrase"));
    // Counted and added as one step, so that adds arriving together cannot pass the cap.
    const std::lock_guard lock(m_adding);
    if (m_db.listKeys(user->id).size() >= kMaxKeysPerUser)
        return error(409, refusal::keysFull(kMaxKeysPerUser));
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
