// OpenSSL-backed implementations of the sandbox's cryptographic helpers.
#include "sandbox/common/crypto.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>
#include <openssl/sha.h>

#include <limits>
#include <memory>
#include <stdexcept>

namespace sandbox::crypto {

namespace {

// Wraps OpenSSL so that callers pass and receive byte strings instead of pointers and int lengths.
// Random numbers and text are drawn through randomBytes, digests and derived keys come back as raw
// bytes, and toHex and fromHex convert between bytes and text. SecretBox holds one key, and its
// seal and open must agree on the layout set by the two sizes here: nonce in front, tag behind.
// seal throws when encryption fails, while open returns an empty optional for a value it cannot
// authenticate.
constexpr std::size_t kNonceSize = 12;
constexpr std::size_t kTagSize = 16;

using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

// The context is freed on each way out of the caller, including an exception from intSize halfway
// through a chain of calls.
CipherContext newCipherContext()
{
    CipherContext ctx(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
    if (!ctx)
        throw std::runtime_error("EVP_CIPHER_CTX_new failed");
    return ctx;
}

// Only reinterprets the pointer: no copy and no terminating zero, so it goes with the view's size
// and lasts only as long as the viewed bytes.
const unsigned char *bytes(std::string_view s)
{
    return reinterpret_cast<const unsigned char *>(s.data());
}

int intSize(std::size_t size)
{
    // Without this check a size of 2147483648 would turn negative in the cast to int.
    if (size > static_cast<std::size_t>(std::numeric_limits<int>::max()))
        throw std::length_error("value too large for OpenSSL");
    return static_cast<int>(size);
}

} // namespace

std::string randomBytes(std::size_t count)
{
    std::string out(count, '\0');
    // A count of 0 skips OpenSSL and yields an empty string. A failed draw throws, so the
    // zero-filled buffer never passes for random data.
    if (count > 0 && RAND_bytes(reinterpret_cast<unsigned char *>(out.data()), intSize(count)) != 1)
        throw std::runtime_error("RAND_bytes failed");
    return out;
}

std::uint32_t randomBelow(std::uint32_t bound)
{
    if (bound == 0)
        throw std::invalid_argument("randomBelow needs a positive bound");
    // Reject the top slice of the range that would make some values more likely.
    const std::uint32_t limit = std::numeric_limits<std::uint32_t>::max() -
                                std::numeric_limits<std::uint32_t>::max() % bound;
    // limit is a multiple of bound, so each remainder is equally frequent below it. For bound 10
    // it is 4294967290, and a draw from there up to 4294967295 is repeated. At most half of the
    // range is rejected, so few rounds are expected.
    for (;;) {
        const std::string raw = randomBytes(4);
        std::uint32_t value = 0;
        for (const char c : raw)
            value = (value << 8) | static_cast<unsigned char>(c);
        if (value < limit)
            return value % bound;
    }
}

// An empty alphabet makes randomBelow throw, unless count is 0. A character listed twice is drawn
// twice as often.
std::string randomText(std::size_t count, std::string_view alphabet)
{
    std::string out;
    out.reserve(count);
    for (std::size_t i = 0; i < count; ++i)
        out += alphabet[randomBelow(static_cast<std::uint32_t>(alphabet.size()))];
    return out;
}

std::string toHex(std::string_view data)
{
    static constexpr char digits[] = "0123456789abcdef";
    std::string out;
    out.reserve(data.size() * 2);
    for (const char c : data) {
        // Where char is signed, shifting a byte such as 0xe3 would give a negative index. As
        // unsigned it splits into 14 and 3, written "e3".
        const auto b = static_cast<unsigned char>(c);
        out += digits[b >> 4];
        out += digits[b & 0x0f];
    }
    return out;
}

int hexDigitValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// One bad digit or an odd length rejects the whole input; an empty input is valid and gives an
// empty string, not nullopt.
std::optional<std::string> fromHex(std::string_view hex)
{
    if (hex.size() % 2 != 0)
        return std::nullopt;
    std::string out;
    out.reserve(hex.size() / 2);
    for (std::size_t i = 0; i < hex.size(); i += 2) {
        const int hi = hexDigitValue(hex[i]);
        const int lo = hexDigitValue(hex[i + 1]);
        // The -1 of a bad digit must be caught before the shift. "4f" gives 4 and 15, joined as
        // 0x4f.
        if (hi < 0 || lo < 0)
            return std::nullopt;
        out += static_cast<char>((hi << 4) | lo);
    }
    return out;
}

// Returns 32 raw bytes, not printable text.
std::string sha256(std::string_view data)
{
    std::string out(SHA256_DIGEST_LENGTH, '\0');
    SHA256(bytes(data), data.size(), reinterpret_cast<unsigned char *>(out.data()));
    return out;
}

std::string hmacSha256(std::string_view key, std::string_view data)
{
    // Room for the longest digest OpenSSL produces; HMAC reports how much it wrote, 32 bytes for
    // SHA-256, and the rest is cut off.
    std::string out(EVP_MAX_MD_SIZE, '\0');
    unsigned int length = 0;
    if (!HMAC(EVP_sha256(), key.data(), intSize(key.size()), bytes(data), data.size(),
              reinterpret_cast<unsigned char *>(out.data()), &length))
        throw std::runtime_error("HMAC failed");
    out.resize(length);
    return out;
}

// The same bytes come out again only for the same password, salt, rounds and length, so a stored
// hash needs its salt and rounds beside it.
std::string pbkdf2Sha256(std::string_view password, std::string_view salt, int rounds,
                         std::size_t length)
{
    std::string out(length, '\0');
    if (PKCS5_PBKDF2_HMAC(password.data(), intSize(password.size()), bytes(salt),
                          intSize(salt.size()), rounds, EVP_sha256(), intSize(length),
                          reinterpret_cast<unsigned char *>(out.data())) != 1)
        throw std::runtime_error("PBKDF2 failed");
    return out;
}

bool equalConstantTime(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    // Empty views may carry a null pointer, so they are settled without the call.
    return a.empty() || CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

// Copies the key, so the caller's view need not outlive the box.
SecretBox::SecretBox(std::string_view key)
{
    if (key.size() != kKeySize)
        throw std::invalid_argument("SecretBox needs a 32-byte key");
    std::copy(key.begin(), key.end(), m_key.begin());
}

std::string SecretBox::seal(std::string_view plain, std::string_view context) const
{
    const std::string nonce = randomBytes(kNonceSize);
    std::string out = nonce;
    // A 5-byte text gives 33 bytes: nonce at 0 to 11, ciphertext at 12 to 16, tag at 17 to 32.
    out.resize(kNonceSize + plain.size() + kTagSize);
    auto *cipherOut = reinterpret_cast<unsigned char *>(out.data()) + kNonceSize;

    CipherContext ctx = newCipherContext();
    int length = 0;
    // The order matters: the cipher, its nonce length, key and nonce, then the context, whose null
    // output marks it as authenticated only, and last the text.
    bool ok =
        EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1 &&
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, kNonceSize, nullptr) == 1 &&
        EVP_EncryptInit_ex(ctx.get(), nullptr, nullptr, m_key.data(), bytes(nonce)) == 1 &&
        EVP_EncryptUpdate(ctx.get(), nullptr, &length, bytes(context), intSize(context.size())) ==
            1 &&
        EVP_EncryptUpdate(ctx.get(), cipherOut, &length, bytes(plain), intSize(plain.size())) == 1;
    int tail = 0;
    // GCM does not pad, so the ciphertext is as long as the text. The tag exists only after the
    // final step.
    ok = ok && EVP_EncryptFinal_ex(ctx.get(), cipherOut + length, &tail) == 1 &&
         EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, kTagSize, cipherOut + plain.size()) ==
             1;
    if (!ok)
        throw std::runtime_error("AES-GCM encryption failed");
    return out;
}

std::optional<std::string> SecretBox::open(std::string_view sealed, std::string_view context) const
{
    // 28 bytes is the shortest sealed value, that of an empty text.
    if (sealed.size() < kNonceSize + kTagSize)
        return std::nullopt;
    const std::string_view nonce = sealed.substr(0, kNonceSize);
    const std::string_view cipher =
        sealed.substr(kNonceSize, sealed.size() - kNonceSize - kTagSize);
    // Copied because the control call takes a non-const pointer.
    std::string tag(sealed.substr(sealed.size() - kTagSize));
    std::string plain(cipher.size(), '\0');

    CipherContext ctx = newCipherContext();
    int length = 0;
    int tail = 0;
    const bool ok =
        EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1 &&
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, kNonceSize, nullptr) == 1 &&
        EVP_DecryptInit_ex(ctx.get(), nullptr, nullptr, m_key.data(), bytes(nonce)) == 1 &&
        EVP_DecryptUpdate(ctx.get(), nullptr, &length, bytes(context), intSize(context.size())) ==
            1 &&
        EVP_DecryptUpdate(ctx.get(), reinterpret_cast<unsigned char *>(plain.data()), &length,
                          bytes(cipher), intSize(cipher.size())) == 1 &&
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, kTagSize, tag.data()) == 1 &&
        // The final step is where the tag is checked; a mismatch means tampering or a wrong key.
        EVP_DecryptFinal_ex(ctx.get(), reinterpret_cast<unsigned char *>(plain.data()) + length,
                            &tail) == 1;
    // plain already holds decrypted bytes even when the tag did not match, so it is dropped here
    // and the caller gets no unauthenticated text.
    if (!ok)
        return std::nullopt;
    return plain;
}

} // namespace sandbox::crypto
