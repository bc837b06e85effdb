// The signed envelope that carries a bot request. Every member is a JSON string, because the
// client re-serialises the object before forwarding it and may reorder members or reformat
// numbers; strings survive that unchanged, so the signature still checks.
#pragma once

#include "sandbox/http/http_util.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <unordered_set>
#include <variant>

namespace sandbox {

struct EnvelopeContent
{
    std::int64_t keyId = 0;
    Json data;
    std::string nonce;
    std::int64_t expires = 0; // seconds since the epoch, on the server's clock
};

class EnvelopeSigner final
{
public:
    // The envelopes of one signer verify with that signer only: those signed before a restart
    // are refused after it, so that no envelope outlives the record of its use (SpentEnvelopes).
    EnvelopeSigner(std::string macKey, std::chrono::seconds lifetime);

    [[nodiscard]] Json sign(std::int64_t keyId, const Json &data) const;
    // The signed content, or the reason for refusing the envelope, worded for the user.
    [[nodiscard]] std::variant<EnvelopeContent, std::string> verify(const Json &envelope) const;

private:
    [[nodiscard]] std::string mac(const std::string &keyId, const std::string &payload,
                                  const std::string &expires, const std::string &nonce) const;

    std::string m_macKey;
    std::chrono::seconds m_lifetime;
};

// The envelopes already accepted, each remembered by its nonce until it expires: an envelope is
// accepted once. What it remembers is bounded by the envelopes of one lifetime, and by
// `capacity`. Safe from any thread.
class SpentEnvelopes final
{
public:
    static constexpr std::size_t kCapacity = 1 << 18;

    enum class Use { First, Again, Full };

    explicit SpentEnvelopes(std::size_t capacity = kCapacity);
    SpentEnvelopes(const SpentEnvelopes &) = delete;
    SpentEnvelopes &operator=(const SpentEnvelopes &) = delete;

    // Records the use of a verified envelope. Again when it was used before; Full, recording
    // nothing, while `capacity` envelopes that have not expired are remembered.
    [[nodiscard]] Use use(const EnvelopeContent &envelope);

private:
    std::mutex m_mutex;
    const std::size_t m_capacity;
    std::unordered_set<std::string> m_nonces;
    std::multimap<std::int64_t, std::string> m_byExpiry; // the same nonces, soonest expiry first
};

} // namespace sandbox
