/*
 * Checks Ed25519 signatures with OpenSSL at three levels: over bytes in memory, over a file by
 * mapping it and passing its bytes to the first check, and over a file on a pool thread. Each
 * reports a plain bool, so an unreadable file, a malformed key and a wrong signature all come back
 * as false. Signature text has to be decoded to raw bytes before it gets here.
 */
#include "core/services/update_signature.h"

#include <QFile>
#include <QFuture>
#include <QPromise>
#include <QThreadPool>

#include <QCoro/QCoroFuture>

#include <openssl/evp.h>

#include <memory>

namespace {

constexpr qsizetype kPublicKeyBytes = 32;
constexpr qsizetype kSignatureBytes = 64;

// These deleters let unique_ptr release the OpenSSL objects on every early return.
struct PkeyFree
{
    void operator()(EVP_PKEY *key) const { EVP_PKEY_free(key); }
};
struct MdCtxFree
{
    void operator()(EVP_MD_CTX *ctx) const { EVP_MD_CTX_free(ctx); }
};

} // namespace

std::optional<QByteArray> decodeBase64Text(const QString &text)
{
    const QByteArray trimmed = text.trimmed().toLatin1();
    if (trimmed.isEmpty())
        return std::nullopt;
    // By default Qt skips characters that are not base64; this option makes them an error, so
    // damaged text is refused instead of decoding to other bytes. The length is left to
    // verifyEd25519.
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
    const std::unique_ptr<EVP_MD_CTX, MdCtxFree> ctx(EVP_MD_CTX_new());
    // The digest argument is null because Ed25519 does its own hashing and OpenSSL accepts no
    // separate digest for it.
    if (!ctx || EVP_DigestVerifyInit(ctx.get(), nullptr, nullptr, nullptr, key.get()) != 1)
        return false;
    // Ed25519 signs the whole message in one pass; an empty message still needs a valid pointer.
    static const unsigned char empty = 0;
    const auto *bytes =
        message.isEmpty() ? &empty : reinterpret_cast<const unsigned char *>(message.data());
    // OpenSSL returns 1 for a match, but may return a negative number on errors, which would read
    // as true without the comparison.
    return EVP_DigestVerify(ctx.get(), reinterpret_cast<const unsigned char *>(signature.data()),
                            static_cast<size_t>(signature.size()), bytes,
                            static_cast<size_t>(message.size())) == 1;
}

bool verifyFileEd25519(QByteArrayView publicKey, const QString &path, QByteArrayView signature)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const qint64 size = file.size();
    // An empty file cannot be mapped, so it is checked as an empty message.
    if (size == 0)
        return verifyEd25519(publicKey, QByteArrayView(), signature);
    // Mapped rather than read, so a large installer is not copied into memory.
    const uchar *mapped = file.map(0, size);
    if (!mapped)
        return false;
    const bool valid = verifyEd25519(
        publicKey, QByteArrayView(reinterpret_cast<const char *>(mapped), size), signature);
    // Only after the check, because the view passed to it points straight into the mapping.
    file.unmap(const_cast<uchar *>(mapped));
    return valid;
}

QCoro::Task<bool> verifyFileEd25519Off(QByteArray publicKey, QString path, QByteArray signature)
{
    // QPromise cannot be copied. Shared ownership lets the job's lambda hold it and keeps it alive
    // until the job ends, whatever happens to this coroutine.
    auto promise = std::make_shared<QPromise<bool>>();
    QFuture<bool> verified = promise->future();
    promise->start();
    QThreadPool::globalInstance()->start([promise, publicKey, path, signature]() {
        // The result has to be added before finish(), which completes the future and lets the
        // awaiting coroutine read it.
        promise->addResult(verifyFileEd25519(publicKey, path, signature));
        promise->finish();
    });
    co_return co_await verified;
}
