// Cryptographic building blocks of the sandbox, all on OpenSSL: random tokens, hashing,
// password hashing, HMAC and the authenticated encryption of stored secrets.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace sandbox::crypto {

// Byte strings travel as std::string; they may hold any byte.
[[nodiscard]] std::string randomBytes(std::size_t count);
// Uniform in [0, bound) without modulo bias; bound must be positive.
[[nodiscard]] std::uint32_t randomBelow(std::uint32_t bound);
// `count` characters drawn uniformly from `alphabet`.
[[nodiscard]] std::string randomText(std::size_t count, std::string_view alphabet);

[[nodiscard]] std::string toHex(std::string_view bytes);
[[nodiscard]] std::optional<std::string> fromHex(std::string_view hex);
// The value of one hexadecimal digit, either case, or -1.
[[nodiscard]] int hexDigitValue(char c);

[[nodiscard]] std::string sha256(std::string_view data);
[[nodiscard]] std::string hmacSha256(std::string_view key, std::string_view data);
[[nodiscard]] std::string pbkdf2Sha256(std::string_view password, std::string_view salt, int rounds,
                                       std::size_t length);

// Compares in time that depends only on the lengths, never on where the inputs differ.
[[nodiscard]] bool equalConstantTime(std::string_view a, std::string_view b);

// AES-256-GCM with a fresh random nonce per value. The sealed form is nonce || ciphertext || tag;
// `context` is authenticated but not stored, so a value only opens in the place it was sealed for.
class SecretBox final
{
public:
    static constexpr std::size_t kKeySize = 32;

    explicit SecretBox(std::string_view key);

    [[nodiscard]] std::string seal(std::string_view plain, std::string_view context) const;
    [[nodiscard]] std::optional<std::string> open(std::string_view sealed,
                                                  std::string_view context) const;

private:
    std::array<unsigned char, kKeySize> m_key{};
};

} // namespace sandbox::crypto
