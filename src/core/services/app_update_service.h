// Finding, downloading and starting a newer release published in the update folder, and the
// memory of the release the user declined. Talks only to the update server, never to the back end.
#pragma once

#include "core/services/update_rules.h"

#include <QObject>
#include <QString>
#include <QUrl>

#include <QCoro/QCoroTask>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class QNetworkAccessManager;
class QNetworkReply;
class QSettings;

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
    // The raw 32-byte Ed25519 key that signs releases. When set, a release is offered only when
    // its statement (version, build, force, installer name, SHA-256 and size) carries a valid
    // signature, and its installer is kept only when it matches that statement; when empty, the
    // manifest's checksum and size are the only checks.
    QByteArray updatePublicKey;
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

    [[nodiscard]] QUrl baseUri() const;

private:
    struct Fetched;
    QCoro::Task<Fetched> fetch(QUrl url);
    QCoro::Task<QJsonObject> loadManifest();
    QCoro::Task<QJsonObject> loadVersionFallback();
    QNetworkReply *startGet(const QUrl &url);
    [[nodiscard]] std::unique_ptr<QSettings> settings() const;
    // Whether the release key vouches for exactly this release; true when no key is built in.
    [[nodiscard]] bool isVouchedFor(const AppUpdateInfo &info) const;

    AppUpdateConfig m_config;
    QNetworkAccessManager *m_network;
};
