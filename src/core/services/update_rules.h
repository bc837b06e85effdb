// The pure rules of updates: version texts and how releases compare, what a manifest's lenient
// members mean, where its installer lies, and the installer's file name. No network, no files.
#pragma once

#include <QJsonObject>
#include <QString>
#include <QUrl>

#include <optional>
#include <stdexcept>

// A version record: `version` normalised (trimmed, no leading "v"), build 0 when unknown.
struct AppVersionInfo
{
    QString version;
    qint64 buildNumber = 0;

    // "1.6.8" without a build, "1.6.8+42" with one.
    [[nodiscard]] QString releaseId() const;
};

// A published release that is newer than the running one.
struct AppUpdateInfo
{
    AppVersionInfo current;
    QString version;
    qint64 buildNumber = 0;
    QUrl downloadUrl;
    bool force = false;
    // The expected SHA-256 of the installer in lower-case hex; empty when the manifest has none.
    QString sha256;
    // The expected size of the installer in bytes; -1 when the manifest gives none.
    qint64 size = -1;
    // The base64 Ed25519 signature of the release statement (update_signature.h) of this
    // release; empty when the manifest has none.
    QString releaseSignature;

    [[nodiscard]] QString releaseId() const;
};

// Every failure of the update service: one text meant for the user.
class AppUpdateError final : public std::runtime_error
{
public:
    explicit AppUpdateError(const QString &message)
        : std::runtime_error(message.toStdString())
        , m_message(message)
    {}

    [[nodiscard]] const QString &message() const { return m_message; }

private:
    QString m_message;
};

// The version alone below build 1, else version + "+" + build.
[[nodiscard]] QString releaseIdOf(const QString &version, qint64 buildNumber);

// Trimmed, without one leading "v" or "V".
[[nodiscard]] QString normalizeVersion(const QString &text);

// Dotted parts compared by their first run of digits (none, or too large, is 0); missing parts
// are 0. -1, 0 or 1.
[[nodiscard]] int compareVersionStrings(const QString &a, const QString &b);

// By version, then by build.
[[nodiscard]] int compareRelease(const QString &versionA, qint64 buildA, const QString &versionB,
                                 qint64 buildB);

// A manifest's whole number: a whole JSON number, or a text holding one; none otherwise.
[[nodiscard]] std::optional<qint64> manifestInt(const QJsonValue &value);

// A manifest's flag: a boolean as it is; "1", "true" and "yes" in any case, trimmed, are true.
[[nodiscard]] bool manifestBool(const QJsonValue &value);

// The published version of a manifest; throws AppUpdateError(message) when it names none.
[[nodiscard]] AppVersionInfo parseVersionInfo(const QJsonObject &manifest, const QString &message);

// `url` with its "t" parameter set to `token`, or to the current time in milliseconds.
[[nodiscard]] QUrl withCacheBuster(const QUrl &url, const std::optional<QString> &token = {});

// The update folder's URL with a trailing "/", so relative names resolve inside it.
[[nodiscard]] QUrl folderUri(const QUrl &baseUrl);

// The installer of a manifest: "windowsUrl", else "windowsExe", absolute or inside the folder;
// else the default name built from the version as sent. Empty when there is no version either.
[[nodiscard]] QUrl resolveDownloadUrl(const QUrl &folder, const QJsonObject &manifest);

// The installer's file name in the updates folder; throws AppUpdateError when the version text
// could make it leave that folder or is not a usable file name.
[[nodiscard]] QString targetFileName(const QString &version, qint64 buildNumber);

// The message of a failed request: the server's own words when it gave any (a JSON body's
// "error", "msg", "message" or "detail", else a short text body), else the HTTP layer's
// description, else the fallback. `status` is 0 when the server did not answer.
[[nodiscard]] QString httpFailureMessage(int status, const QByteArray &body,
                                         const QString &description, const QString &fallback);
