// A fresh Ed25519 release key for the update tests, made with OpenSSL the way a release key is
// made: the private key as the PEM text a key file holds, the raw public key the client is built
// with, and signatures as a manifest carries them.
#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>

class ReleaseKey
{
public:
    ReleaseKey()
    {
        EVP_PKEY_CTX *ctx = EVP_PKEY_CTX_new_id(EVP_PKEY_ED25519, nullptr);
        if (!ctx || EVP_PKEY_keygen_init(ctx) != 1 || EVP_PKEY_keygen(ctx, &m_key) != 1)
            qFatal("cannot generate an Ed25519 key");
        EVP_PKEY_CTX_free(ctx);
    }
    ~ReleaseKey() { EVP_PKEY_free(m_key); }
    ReleaseKey(const ReleaseKey &) = delete;
    ReleaseKey &operator=(const ReleaseKey &) = delete;

    [[nodiscard]] QByteArray publicKey() const
    {
        QByteArray raw(32, '\0');
        size_t length = static_cast<size_t>(raw.size());
        if (EVP_PKEY_get_raw_public_key(m_key, reinterpret_cast<unsigned char *>(raw.data()),
                                        &length) != 1)
            qFatal("cannot read the public key");
        return raw;
    }

    [[nodiscard]] QByteArray privateKeyPem() const
    {
        BIO *bio = BIO_new(BIO_s_mem());
        if (!bio ||
            PEM_write_bio_PrivateKey(bio, m_key, nullptr, nullptr, 0, nullptr, nullptr) != 1)
            qFatal("cannot write the private key");
        char *data = nullptr;
        const long size = BIO_get_mem_data(bio, &data);
        QByteArray pem(data, static_cast<qsizetype>(size));
        BIO_free(bio);
        return pem;
    }

    // The base64 text a manifest carries.
    [[nodiscard]] QString sign(const QByteArray &message) const
    {
        QByteArray signature(64, '\0');
        size_t length = static_cast<size_t>(signature.size());
        EVP_MD_CTX *ctx = EVP_MD_CTX_new();
        if (!ctx || EVP_DigestSignInit(ctx, nullptr, nullptr, nullptr, m_key) != 1 ||
            EVP_DigestSign(ctx, reinterpret_cast<unsigned char *>(signature.data()), &length,
                           reinterpret_cast<const unsigned char *>(message.constData()),
                           static_cast<size_t>(message.size())) != 1)
            qFatal("cannot sign");
        EVP_MD_CTX_free(ctx);
        return QString::fromLatin1(signature.toBase64());
    }

private:
    EVP_PKEY *m_key = nullptr;
};
