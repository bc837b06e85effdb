// Ed25519 signatures of published installers: the release key signs the installer's bytes, and
// the client accepts a download only when the signature checks out against the key it was built
// with.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <QCoro/QCoroTask>

#include <optional>

// The raw bytes of strict base64 text (surrounding blanks allowed); none when it is not base64.
[[nodiscard]] std::optional<QByteArray> decodeBase64Text(const QString &text);

// Whether `signature` (64 raw bytes) is the Ed25519 signature of `message` by `publicKey`
// (32 raw bytes). A key or signature of the wrong size never verifies.
[[nodiscard]] bool verifyEd25519(QByteArrayView publicKey, QByteArrayView message,
                                 QByteArrayView signature);

// The same check over the whole content of the file at `path`; false when it cannot be read.
[[nodiscard]] bool verifyFileEd25519(QByteArrayView publicKey, const QString &path,
                                     QByteArrayView signature);

// verifyFileEd25519 on a worker thread, so checking a large installer leaves the caller's thread
// free; the arguments are copied for the worker.
[[nodiscard]] QCoro::Task<bool> verifyFileEd25519Off(QByteArray publicKey, QString path,
                                                     QByteArray signature);
