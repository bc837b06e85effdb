// A fresh Ed25519 release key for the update tests, made with OpenSSL the way a release key is
// made: the private key as the PEM text a key file holds, the raw public key the client is built
// with, and signatures as a manifest carries them; and the release statement such a key signs.
#pragma once

#include <QByteArray>
#include <QCryptographicHash>
#include <QJsonObject>
#include <QString>
#include <QtGlobal>

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>

// A release as a manifest offers it, with the bytes of its installer.
struct PublishedRelease
{
    QString version;
    qint64 build = 0;
    bool force = false;
    QString file; // the installer's file name
    QByteArray installer;
};

// The bytes a release signature covers, written out here on their own rather than taken from the
// client or the signing tool, so that the tests hold both to this one form.
inline QByteArray releaseStatement(const PublishedRelease &release)
{
    return "torvane-release/1\nversion=" + release.version.toUtf8() +
           "\nbuild=" + QByteArray::number(release.build) +
           "\nforce=" + (release.force ? "true" : "false") + "\nfile=" + release.file.toUtf8() +
           "\nsha256=" +
           QCryptographicHash::hash(release.installer, QCryptographicHash::Sha256).toHex() +
           "\nsize=" + QByteArray::number(release.installer.size()) + "\n";
}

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

    // The manifest of a release signed by this key: its version, build, force flag and installer
    // (by file name, inside the update folder) with the installer's "sha256" and "size" and the
    // "releaseSignature" of its statement.
    [[nodiscard]] QJsonObject signedManifest(const PublishedRelease &release) const
    {
        return QJsonObject{
            {QStringLiteral("version"), release.version},
            {QStringLiteral("buildNumber"), release.build},
            {QStringLiteral("force"), release.force},
            {QStringLiteral("windowsUrl"), release.file},
            {QStringLiteral("sha256"),
             QString::fromLatin1(
                 QCryptographicHash::hash(release.installer, QCryptographicHash::Sha256).toHex())},
            {QStringLiteral("size"), release.installer.size()},
            {QStringLiteral("releaseSignature"), sign(releaseStatement(release))}};
    }

private:
    EVP_PKEY *m_key = nullptr;
};
