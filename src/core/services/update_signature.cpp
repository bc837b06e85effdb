/*
 * Builds the bytes that a release signature covers, decodes base64 text, and checks Ed25519
 * signatures through OpenSSL. The three public functions do not call one another; the first two
 * produce raw bytes in the form verifyEd25519 takes. Bad input gives none or false, without saying
 * which check failed.
 */
#include "core/services/update_signature.h"

#include <openssl/evp.h>

#include <memory>

namespace {

constexpr qsizetype kPublicKeyBytes = 32;
constexpr qsizetype kSignatureBytes = 64;

// These deleters let unique_ptr release the OpenSSL objects on every return path, the early ones
// included.
struct PkeyFree
{
    void operator()(EVP_PKEY *key) const { EVP_PKEY_free(key); }
};
struct MdCtxFree
{
    void operator()(EVP_MD_CTX *ctx) const { EVP_MD_CTX_free(ctx); }
};

// A text a line of the statement can carry as it is: no line breaks or other control characters.
bool isStatementText(const QString &text)
{
    if (text.isEmpty())
        return false;
    // A line break in a value would start a line of its own: version "1.7.0\nbuild=99" would add a
    // second build line. Spaces pass.
    for (const QChar c : text) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            return false;
    }
    return true;
}

bool isLowerHexSha256(const QString &text)
{
    if (text.size() != 64)
        return false;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (!((u >= u'0' && u <= u'9') || (u >= u'a' && u <= u'f')))
            return false;
    }
    return true;
}

} // namespace

std::optional<QByteArray> releaseStatementText(const ReleaseStatement &release)
{
    if (!isStatementText(release.version) || !isStatementText(release.fileName) ||
        !isLowerHexSha256(release.sha256) || release.size < 0)
        return std::nullopt;
    // Spelling, order and the final line break are all part of the signed bytes; changing any of
    // them makes existing signatures fail.
    QByteArray text = "torvane-release/1\n";
    text += "version=" + release.version.toUtf8() + '\n';
    text += "build=" + QByteArray::number(release.buildNumber) + '\n';
    text += QByteArray("force=") + (release.force ? "true" : "false") + '\n';
    text += "file=" + release.fileName.toUtf8() + '\n';
    text += "sha256=" + release.sha256.toLatin1() + '\n';
    text += "size=" + QByteArray::number(release.size) + '\n';
    return text;
}

std::optional<QByteArray> decodeBase64Text(const QString &text)
{
    const QByteArray trimmed = text.trimmed().toLatin1();
    if (trimmed.isEmpty())
        return std::nullopt;
    // Without the abort flag Qt skips invalid characters and decodes the rest. The decoded length
    // is left to verifyEd25519.
    auto decoded = QByteArray::fromBase64Encoding(trimmed, QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    return *decoded;
}

bool verifyEd25519(QByteArrayView publicKey, QByteArrayView message, QByteArrayView signature)
{
    if (publicKey.size() != kPublicKeyBytes || signature.size() != kSignatureBytes)
        return false;
    const std::unique_ptr<EVP_PKEY, PkeyFree> key(EVP_PKEY_new_raw_public_key(
        EVP_PKEY_ED25519, nullptr, reinterpret_cast<const unsigned char *>(publicKey.data()),
        static_cast<size_t>(publicKey.size())));
    if (!key)
        return false;
    // Declared after the key, so it is destroyed before it.
    const std::unique_ptr<EVP_MD_CTX, MdCtxFree> ctx(EVP_MD_CTX_new());
    // The digest argument stays null because Ed25519 does its own hashing; OpenSSL rejects a
    // digest here.
    if (!ctx || EVP_DigestVerifyInit(ctx.get(), nullptr, nullptr, nullptr, key.get()) != 1)
        return false;
    // Ed25519 signs the whole message in one pass; an empty message still needs a valid pointer.
    static const unsigned char empty = 0;
    const auto *bytes =
        message.isEmpty() ? &empty : reinterpret_cast<const unsigned char *>(message.data());
    // Only 1 means a match: a mismatch gives 0 and other errors may be negative, which a plain
    // truth test would accept.
    return EVP_DigestVerify(ctx.get(), reinterpret_cast<const unsigned char *>(signature.data()),
                            static_cast<size_t>(signature.size()), bytes,
                            static_cast<size_t>(message.size())) == 1;
}
