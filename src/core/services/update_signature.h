// Ed25519 signatures of published releases: the release key signs a release statement (what is
// published, and the installer's SHA-256 and size), and the client offers and keeps a release only
// when that signature checks out against the key it was built with.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QtGlobal>

#include <optional>

// One published release as the release key vouches for it.
struct ReleaseStatement
{
    QString version; // normalised, as it is offered
    qint64 buildNumber = 0;
    bool force = false;
    QString fileName; // the installer's file name: the last segment of its URL's path
    QString sha256;   // lower-case hex
    qint64 size = -1; // bytes
};

// The exact bytes a release signature covers, built the same way by the signing tool:
//
//   torvane-release/1\n
//   version=1.7.0\n
//   build=43\n
//   force=true\n
//   file=Torvane-windows-1.7.0.exe\n
//   sha256=<64 lower-case hex digits>\n
//   size=<decimal bytes>\n
//
// in UTF-8, in that order. None when a value cannot be written unambiguously: an empty version
// or file name, a control character in either, a SHA-256 that is not 64 hex digits, a negative
// size. The first line keeps an installer signature from ever passing for a statement's.
[[nodiscard]] std::optional<QByteArray> releaseStatementText(const ReleaseStatement &release);

// The raw bytes of strict base64 text (surrounding blanks allowed); none when it is not base64.
[[nodiscard]] std::optional<QByteArray> decodeBase64Text(const QString &text);

// Whether `signature` (64 raw bytes) is the Ed25519 signature of `message` by `publicKey`
// (32 raw bytes). A key or signature of the wrong size never verifies.
[[nodiscard]] bool verifyEd25519(QByteArrayView publicKey, QByteArrayView message,
                                 QByteArrayView signature);
