// Finding, downloading and starting a newer release published in the update folder, and the
// memory of the release the user declined. Talks only to the update server, never to the back end.
#pragma once

#include <QJsonObject>
#include <QObject>
#include <QString>
#include <QUrl>

#include <QCoro/QCoroTask>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>

class QNetworkAccessManager;
class QNetworkReply;
class QSettings;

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

    [[nodiscard]] QString releaseId() const;
};

// Every failure of the service: one text meant for the user.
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

struct AppUpdateConfig
{
    // Starts the installer at `path` without waiting for it; the reason when it cannot.
    using Launcher = std::function<std::optional<QString>(const QString &path)>;

    QUrl baseUrl;
    QString updatesDir;
    // The preference file; empty means the user's native preference store of the program.
    QString settingsFile;
    AppVersionInfo running;
    std::chrono::milliseconds connectTimeout{15000};
    std::chrono::milliseconds receiveTimeout{120000};
    qint64 maxDownloadBytes = 1024LL * 1024 * 1024;
    Launcher launcher;

    // The build's update server and version, the per-user updates folder and the platform's
    // way of starting an installer.
    [[nodiscard]] static AppUpdateConfig fromBuild();
    // On Windows a detached process; elsewhere the installer is kept and never run.
    [[nodiscard]] static Launcher systemLauncher();
};

class AppUpdateService final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AppUpdateService)

public:
    using Progress = std::function<void(qint64 received, qint64 total)>;

    static inline const QString kDismissedKey = QStringLiteral("dismissed_update_release_id");
    // The most that is read of "update.json" or "version.txt"; a longer reply is cut off.
    static constexpr qint64 kMaxManifestBytes = 64 * 1024;

    // The one service of the process, created on first use from the build's settings.
    static AppUpdateService &instance();
    // Points the process-wide service at other settings (another server, folder or preference
    // file), creating it when needed. Used by tests and tools, before checks are started.
    static void configureInstance(AppUpdateConfig config);

    explicit AppUpdateService(AppUpdateConfig config, QObject *parent = nullptr);
    ~AppUpdateService() override;

    [[nodiscard]] const AppUpdateConfig &config() const { return m_config; }

    QCoro::Task<AppVersionInfo> getCurrentVersionInfo();
    QCoro::Task<AppVersionInfo> getLatestVersionInfo();
    // None when nothing newer is published.
    QCoro::Task<std::optional<AppUpdateInfo>> checkForUpdate();
    // The path of the downloaded installer.
    QCoro::Task<QString> downloadUpdate(AppUpdateInfo info, Progress onProgress = {});
    QCoro::Task<> installDownloaded(QString path);

    void rememberDismissedRelease(const QString &releaseId);
    [[nodiscard]] bool isReleaseDismissed(const QString &releaseId) const;
    void clearDismissedRelease();

    // The rules of the manifest, public so they can be checked case by case.
    [[nodiscard]] static QString normalizeVersion(const QString &text);
    [[nodiscard]] static int compareVersionStrings(const QString &a, const QString &b);
    [[nodiscard]] static int compareRelease(const QString &versionA, qint64 buildA,
                                            const QString &versionB, qint64 buildB);
    [[nodiscard]] static AppVersionInfo parseVersionInfo(const QJsonObject &manifest,
                                                         const QString &message);
    [[nodiscard]] static QUrl withCacheBuster(const QUrl &url,
                                              const std::optional<QString> &token = {});
    [[nodiscard]] static bool toBool(const QJsonValue &value);
    [[nodiscard]] static std::optional<qint64> toInt(const QJsonValue &value);
    // The installer's file name in the updates folder; throws when the version text could make
    // it leave that folder or is not a usable file name.
    [[nodiscard]] static QString targetFileName(const QString &version, qint64 buildNumber);

    [[nodiscard]] QUrl baseUri() const;
    [[nodiscard]] QUrl resolveDownloadUrl(const QJsonObject &manifest) const;

private:
    struct Fetched;
    QCoro::Task<Fetched> fetch(QUrl url);
    QCoro::Task<QJsonObject> loadManifest();
    QCoro::Task<QJsonObject> loadVersionFallback();
    QNetworkReply *startGet(const QUrl &url);
    [[nodiscard]] std::unique_ptr<QSettings> settings() const;

    AppUpdateConfig m_config;
    QNetworkAccessManager *m_network;
};
