// HMAC-SHA256 envelopes with a lifetime and a random nonce, and the record of their use.
#include "sandbox/account/envelope.h"

#include "sandbox/common/clock.h"
#include "sandbox/common/crypto.h"
#include "sandbox/common/refusals.h"

#include <array>
#include <charconv>
#include <string_view>

namespace sandbox {

namespace {

// Signing turns the key id, the data and an expiry into strings, adds a nonce and computes an HMAC
// over all of them; verifying rebuilds the same message from the received strings and compares.
// Both go through one function for the message, so they cannot drift apart. Verification goes from
// the envelope's shape to the signature, then to the numbers, the expiry and last the payload's
// JSON.
constexpr std::string_view kDomain = "torvane-sandbox envelope v1";
// The order matters: verify reads the values into this order and unpacks them by position. The
// size is also the exact number of members an envelope must have.
constexpr std::array<std::string_view, 5> kMembers = {"key_id", "payload", "expires", "nonce",
                                                      "sig"};

// Canonical decimal only (no sign, no leading zero), so one number has one signed spelling.
std::optional<std::int64_t> parseDecimal(const std::string &text)
{
    // Eighteen digits are at most 999999999999999999, which fits in 64 bits, so the conversion
    // cannot overflow. "0" passes, "007" does not.
    if (text.empty() || text.size() > 18 || (text.size() > 1 && text[0] == '0'))
        return std::nullopt;
    std::int64_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars stops without an error at the first character that is no digit, so "12x" is
    // caught only by comparing the end.
    if (ec != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

// The fields "ab" and "c" become "2:ab,1:c," while "a" and "bc" become "1:a,2:bc,"; plain joining
// would give "abc" for both.
void appendField(std::string &out, std::string_view value)
{
    // Length-prefixed, so no choice of field contents can shift the boundary between fields.
    out += std::to_string(value.size());
    out += ':';
    out += value;
    out += ',';
}

} // namespace

EnvelopeSigner::EnvelopeSigner(std::string macKey, std::chrono::seconds lifetime)
    // A key of this run's own, from the stored one: the used nonces are remembered in memory.
    : m_macKey(crypto::hmacSha256(macKey, "run " + crypto::toHex(crypto::randomBytes(16))))
    , m_lifetime(lifetime)
{}

// Returns raw bytes, not hex, so sign encodes them and verify decodes before comparing. A change
// to the fields, their order or the domain makes every envelope already handed out fail. The 32
// extra bytes only spare a reallocation and limit nothing.
std::string EnvelopeSigner::mac(const std::string &keyId, const std::string &payload,
                                const std::string &expires, const std::string &nonce) const
{
    std::string message;
    message.reserve(kDomain.size() + keyId.size() + payload.size() + expires.size() + nonce.size() +
                    32);
    appendField(message, kDomain);
    appendField(message, keyId);
    appendField(message, payload);
    appendField(message, expires);
    appendField(message, nonce);
    return crypto::hmacSha256(m_macKey, message);
}

// The data is serialised once, and that very text is both signed and sent. With the clock at 1000
// and a lifetime of 60, expires is "1060", and verify still accepts the envelope in that second.
Json EnvelopeSigner::sign(std::int64_t keyId, const Json &data) const
{
    const std::string id = std::to_string(keyId);
    const std::string payload = data.dump();
    const std::string expires = std::to_string(unixNow() + m_lifetime.count());
    const std::string nonce = crypto::toHex(crypto::randomBytes(16));
    return Json{{"key_id", id},
                {"payload", payload},
                {"expires", expires},
                {"nonce", nonce},
                {"sig", crypto::toHex(mac(id, payload, expires, nonce))}};
}

std::variant<EnvelopeContent, std::string> EnvelopeSigner::verify(const Json &envelope) const
{
    const std::string invalid(refusal::kEnvelopeInvalid);
    if (!envelope.is_object() || envelope.size() != kMembers.size())
        return invalid;
    std::array<std::string, kMembers.size()> values;
    for (std::size_t i = 0; i < kMembers.size(); ++i) {
        const auto value = stringMember(envelope, kMembers[i]);
        if (!value)
            return invalid;
        values[i] = *value;
    }
    const auto &[keyIdText, payload, expiresText, nonce, sigHex] = values;

    const auto sig = crypto::fromHex(sigHex);
    if (!sig || !crypto::equalConstantTime(*sig, mac(keyIdText, payload, expiresText, nonce)))
        return std::string(refusal::kEnvelopeForged);

    // Only signed values are interpreted from here on.
    const auto keyId = parseDecimal(keyIdText);
    const auto expires = parseDecimal(expiresText);
    if (!keyId || !expires)
        return invalid;
    if (unixNow() > *expires)
        return std::string(refusal::kEnvelopeExpired);
    Json data = Json::parse(payload, nullptr, /*allow_exceptions=*/false);
    if (data.is_discarded() || !data.is_object())
        return invalid;
    return EnvelopeContent{*keyId, std::move(data), nonce, *expires};
}

SpentEnvelopes::SpentEnvelopes(std::size_t capacity)
    : m_capacity(capacity)
{}

SpentEnvelopes::Use SpentEnvelopes::use(const EnvelopeContent &envelope)
{
    const std::int64_t now = unixNow();
    const std::lock_guard lock(m_mutex);
    // An expired envelope is refused before it gets here: its nonce need not be kept.
    while (!m_byExpiry.empty() && m_byExpiry.begin()->first < now) {
        m_nonces.erase(m_byExpiry.begin()->second);
        m_byExpiry.erase(m_byExpiry.begin());
    }
    if (m_nonces.contains(envelope.nonce))
        return Use::Again;
    if (m_nonces.size() >= m_capacity)
        return Use::Full;
    m_nonces.insert(envelope.nonce);
    m_byExpiry.emplace(envelope.expires, envelope.nonce);
    return Use::First;
}

} // namespace sandbox
