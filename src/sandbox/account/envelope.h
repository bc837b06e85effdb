// The signed envelope that carries a bot request. Every member is a JSON string, because the
// client re-serialises the object before forwarding it and may reorder members or reformat
// numbers; strings survive that unchanged, so the signature still checks.
#pragma once

#include "sandbox/http/http_util.h"

#include <chrono>
#include <cstdint>
#include <string>
#include <variant>

namespace sandbox {

struct EnvelopeContent
{
    std::int64_t keyId = 0;
    Json data;
};

class EnvelopeSigner final
{
public:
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

} // namespace sandbox
