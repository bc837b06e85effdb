#include "core/services/app_update_service.h"

#include "core/build_config.h"
#include "core/services/update_signature.h"
#include "core/utils/json_text.h"
#include "core/utils/url_policy.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QProcess>
#include <QSaveFile>
#include <QSettings>
#include <QStandardPaths>
#include <QTimer>

#include <QCoro/QCoroNetworkReply>

namespace {

const QString kManifestInvalid = QStringLiteral("Update manifest format is invalid");
const QString kManifestFailed = QStringLiteral("Failed to load update manifest");
const QString kVersionTxtFailed = QStringLiteral("Failed to load version.txt");
const QString kDownloadFailed = QStringLiteral("Failed to download the update package");
const QString kChecksumMismatch = QStringLiteral("Update package checksum mismatch");
const QString kSizeMismatch = QStringLiteral("Update package size mismatch");
const QString kReleaseUnsigned = QStringLiteral("Update release signature invalid");
const QString kNotNewer = QStringLiteral("Update release is not newer than the running version");
const QString kTooLarge = QStringLiteral("Update package exceeds the 1 GiB limit");
const QString kInsecureUrl = QStringLiteral("Update package URL must use https");
const QString kConnectTimedOut = QStringLiteral("Connection timed out");
const QString kInsecureRedirect = QStringLiteral("Refused a redirect to an insecure address");
// The most that is kept of an error reply's body, far more than any message it can carry.
constexpr qsizetype kMaxErrorBodyBytes = 64 * 1024;
// What the network thread may hold of a download before this thread has written it out.
constexpr qint64 kDownloadBufferBytes = 1024 * 1024;
// Why a reply was aborted by this service rather than by the network.
const char *const kAbortReason = "torvaneAbortReason";

int statusOf(const QNetworkReply *reply)
{
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    return status.isValid() ? status.toInt() : 0;
}

QString descriptionOf(const QNetworkReply *reply)
{
    const QString reason = reply->property(kAbortReason).toString();
    if (!reason.isEmpty())
        return reason;
    return reply->error() == QNetworkReply::NoError ? QString() : reply->errorString();
}

bool isAborting(const QNetworkReply *reply)
{
    return !reply->property(kAbortReason).toString().isEmpty();
}

// The abort itself runs from the event loop, never inside one of the reply's own signals: the
// coroutine waiting for the reply would otherwise resume, and may end, within that handler.
void abortWith(QNetworkReply *reply, const QString &reason)
{
    if (isAborting(reply))
        return;
    reply->setProperty(kAbortReason, reason);
    QMetaObject::invokeMethod(reply, &QNetworkReply::abort, Qt::QueuedConnection);
}

} // namespace

struct AppUpdateService::Fetched
{
    int status = 0; // 0 when the server did not answer
    QByteArray body;
    QString description;
    bool tooLarge = false; // cut off past kMaxManifestBytes; `body` is then empty
};

AppUpdateConfig AppUpdateConfig::fromBuild()
{
    AppUpdateConfig config;
    config.baseUrl = QUrl(QString::fromUtf8(BuildConfig::updateBaseUrl));
    config.updatesDir = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation) +
                        QStringLiteral("/updates");
    config.running =
        AppVersionInfo{QString::fromUtf8(BuildConfig::appVersion), BuildConfig::appBuild};
    config.launcher = systemLauncher();
    config.updatePublicKey =
        decodeBase64Text(QString::fromLatin1(BuildConfig::updatePublicKey)).value_or(QByteArray());
    return config;
}

AppUpdateConfig::Launcher AppUpdateConfig::systemLauncher()
{
#ifdef Q_OS_WIN
    return [](const QString &path) -> std::optional<QString> {
        QProcess process;
        process.setProgram(path);
        process.setArguments({});
        if (process.startDetached())
            return std::nullopt;
        const QString reason = process.errorString().trimmed();
        return reason.isEmpty() ? QStringLiteral("无法启动进程") : reason;
    };
#else
    // The published installers are Windows programs. Here the package is kept for the user to
    // take to a Windows machine; it is never run, and nothing claims it was installed.
    return [](const QString &path) -> std::optional<QString> {
        return QStringLiteral("此系统无法运行 Windows 安装程序，安装包已保存到 %1")
            .arg(QDir::toNativeSeparators(path));
    };
#endif
}

namespace {
AppUpdateService *g_instance = nullptr;
} // namespace

AppUpdateService &AppUpdateService::instance()
{
    if (!g_instance)
        g_instance = new AppUpdateService(AppUpdateConfig::fromBuild()); // lives until the end
    return *g_instance;
}

void AppUpdateService::configureInstance(AppUpdateConfig config)
{
    if (!g_instance) {
        g_instance = new AppUpdateService(std::move(config));
        return;
    }
    g_instance->m_config = std::move(config);
}

AppUpdateService::AppUpdateService(AppUpdateConfig config, QObject *parent)
    : QObject(parent)
    , m_config(std::move(config))
    , m_network(new QNetworkAccessManager(this))
{
    // Redirects are checked one by one in startGet.
    m_network->setRedirectPolicy(QNetworkRequest::UserVerifiedRedirectPolicy);
}

AppUpdateService::~AppUpdateService() = default;

QUrl AppUpdateService::baseUri() const
{
    return folderUri(m_config.baseUrl);
}

std::unique_ptr<QSettings> AppUpdateService::settings() const
{
    if (m_config.settingsFile.isEmpty()) {
        return std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope,
                                           QStringLiteral("Torvane"), QStringLiteral("Torvane"));
    }
    return std::make_unique<QSettings>(m_config.settingsFile, QSettings::IniFormat);
}

QNetworkReply *AppUpdateService::startGet(const QUrl &url)
{
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute,
                         QNetworkRequest::AlwaysNetwork);
    // The update server gets no cookies and may set none.
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    request.setTransferTimeout(static_cast<int>(m_config.receiveTimeout.count()));
    QNetworkReply *reply = m_network->get(request);

    // A redirect must not lead into clear text beyond loopback.
    connect(reply, &QNetworkReply::redirected, reply, [reply](const QUrl &target) {
        if (isSecureOrLoopback(target))
            Q_EMIT reply->redirectAllowed();
        else
            abortWith(reply, kInsecureRedirect);
    });

    // Qt's own time-out covers inactivity; connecting has a shorter limit of its own.
    auto *connectTimer = new QTimer(reply);
    connectTimer->setSingleShot(true);
    connect(connectTimer, &QTimer::timeout, reply,
            [reply]() { abortWith(reply, kConnectTimedOut); });
    connect(reply, &QNetworkReply::requestSent, connectTimer, &QTimer::stop);
    connect(reply, &QNetworkReply::metaDataChanged, connectTimer, &QTimer::stop);
    connectTimer->start(m_config.connectTimeout);
    return reply;
}

QCoro::Task<AppUpdateService::Fetched> AppUpdateService::fetch(QUrl url)
{
    const QString tooLarge = QStringLiteral("%1 exceeds the %2 KiB limit")
                                 .arg(url.fileName())
                                 .arg(kMaxManifestBytes / 1024);
    QNetworkReply *reply = startGet(url);
    // Unbounded, Qt's network thread takes in whatever the server sends while the abort below
    // waits for its turn here: tens of megabytes of a fast body without a length. Bounded, the
    // network thread stops just past the limit until the body is read, and the abort comes.
    reply->setReadBufferSize(kMaxManifestBytes + 1);
    Fetched out;
    // Read as it arrives, so that a reply that never ends is cut off at the limit instead of
    // filling memory.
    auto collect = [&out, reply, tooLarge]() {
        if (isAborting(reply))
            return;
        out.body += reply->readAll();
        if (out.body.size() > kMaxManifestBytes)
            abortWith(reply, tooLarge);
    };
    connect(reply, &QNetworkReply::metaDataChanged, reply, [reply, tooLarge]() {
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid() && length.toLongLong() > kMaxManifestBytes)
            abortWith(reply, tooLarge);
    });
    connect(reply, &QNetworkReply::readyRead, reply, collect);

    co_await reply;
    // The handlers above refer to this frame; nothing may reach them from now on.
    reply->disconnect(reply);
    reply->deleteLater();
    if (reply->error() == QNetworkReply::NoError)
        collect();
    out.status = statusOf(reply);
    out.description = descriptionOf(reply);
    if (out.description == tooLarge) {
        out.tooLarge = true;
        out.body.clear();
    }
    co_return out;
}

QCoro::Task<AppVersionInfo> AppUpdateService::getCurrentVersionInfo()
{
    co_return AppVersionInfo{normalizeVersion(m_config.running.version),
                             m_config.running.buildNumber};
}

QCoro::Task<AppVersionInfo> AppUpdateService::getLatestVersionInfo()
{
    const QJsonObject manifest = co_await loadManifest();
    co_return parseVersionInfo(manifest, QStringLiteral("服务器版本信息无效"));
}

QCoro::Task<QJsonObject> AppUpdateService::loadManifest()
{
    const Fetched reply =
        co_await fetch(withCacheBuster(baseUri().resolved(QUrl(QStringLiteral("update.json")))));
    if (reply.status == 404)
        co_return co_await loadVersionFallback();
    if (reply.tooLarge)
        throw AppUpdateError(reply.description);
    const bool success = reply.status >= 200 && reply.status < 300;
    // A reply cut off after a good status is a network failure, not a malformed manifest.
    if (reply.status == 0 || reply.status >= 500 || (success && !reply.description.isEmpty()))
        throw AppUpdateError(
            httpFailureMessage(reply.status, reply.body, reply.description, kManifestFailed));
    if (!success)
        throw AppUpdateError(kManifestFailed + QStringLiteral(" (%1)").arg(reply.status));
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(reply.body, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        throw AppUpdateError(kManifestInvalid);
    co_return doc.object();
}

QCoro::Task<QJsonObject> AppUpdateService::loadVersionFallback()
{
    const Fetched reply =
        co_await fetch(withCacheBuster(baseUri().resolved(QUrl(QStringLiteral("version.txt")))));
    if (reply.tooLarge)
        throw AppUpdateError(reply.description);
    if (reply.status == 0 || reply.status >= 400 || !reply.description.isEmpty())
        throw AppUpdateError(
            httpFailureMessage(reply.status, reply.body, reply.description, kVersionTxtFailed));
    const QString version = normalizeVersion(QString::fromUtf8(reply.body));
    if (version.isEmpty())
        throw AppUpdateError(QStringLiteral("version.txt is empty"));
    co_return QJsonObject{{QStringLiteral("version"), version}};
}

QCoro::Task<std::optional<AppUpdateInfo>> AppUpdateService::checkForUpdate()
{
    const AppVersionInfo current = co_await getCurrentVersionInfo();
    const QJsonObject manifest = co_await loadManifest();
    const AppVersionInfo latest =
        parseVersionInfo(manifest, QStringLiteral("Update manifest is missing a valid version"));
    const QUrl downloadUrl = resolveDownloadUrl(baseUri(), manifest);
    if (compareRelease(latest.version, latest.buildNumber, current.version, current.buildNumber) <=
        0)
        co_return std::nullopt;
    AppUpdateInfo info;
    info.current = current;
    info.version = latest.version;
    info.buildNumber = latest.buildNumber;
    info.downloadUrl = downloadUrl;
    info.force = manifestBool(manifest.value(QLatin1String("force")));
    info.sha256 = jsonText(manifest.value(QLatin1String("sha256"))).trimmed().toLower();
    info.size = manifestInt(manifest.value(QLatin1String("size"))).value_or(-1);
    info.releaseSignature = jsonText(manifest.value(QLatin1String("releaseSignature"))).trimmed();
    // Checked before anything is offered: whoever can write to the update folder could otherwise
    // offer any installer the key once signed as a newer release, or make it forced.
    if (!isVouchedFor(info))
        throw AppUpdateError(kReleaseUnsigned);
    co_return info;
}

bool AppUpdateService::isVouchedFor(const AppUpdateInfo &info) const
{
    if (m_config.updatePublicKey.isEmpty())
        return true;
    const std::optional<QByteArray> statement =
        releaseStatementText(ReleaseStatement{info.version, info.buildNumber, info.force,
                                              info.downloadUrl.fileName(), info.sha256, info.size});
    const std::optional<QByteArray> signature = decodeBase64Text(info.releaseSignature);
    return statement && signature &&
           verifyEd25519(m_config.updatePublicKey, *statement, *signature);
}

QCoro::Task<QString> AppUpdateService::downloadUpdate(AppUpdateInfo info, Progress onProgress)
{
    const QString name = targetFileName(info.version, info.buildNumber);
    if (!isSecureOrLoopback(info.downloadUrl))
        throw AppUpdateError(kInsecureUrl);
    // The release asked for is checked again here, not only when it was offered: this is where
    // an installer is fetched that is then started.
    if (!m_config.updatePublicKey.isEmpty()) {
        if (!isVouchedFor(info))
            throw AppUpdateError(kReleaseUnsigned);
        const AppVersionInfo running = co_await getCurrentVersionInfo();
        if (compareRelease(info.version, info.buildNumber, running.version, running.buildNumber) <=
            0)
            throw AppUpdateError(kNotNewer);
    }

    const QDir folder(m_config.updatesDir);
    if (!folder.mkpath(QStringLiteral(".")))
        throw AppUpdateError(QStringLiteral("Cannot create the updates folder %1")
                                 .arg(QDir::toNativeSeparators(folder.absolutePath())));
    const QString target = folder.absoluteFilePath(name);
    if (QFileInfo::exists(target) && !QFile::remove(target))
        throw AppUpdateError(
            QStringLiteral("Cannot replace %1").arg(QDir::toNativeSeparators(target)));

    // Written under a temporary name and renamed only once complete and its size and checksum
    // verified, so a failed, cancelled or tampered download never leaves a file that looks like an
    // installer.
    QSaveFile file(target);
    if (!file.open(QIODevice::WriteOnly))
        throw AppUpdateError(QStringLiteral("Cannot write %1: %2")
                                 .arg(QDir::toNativeSeparators(target), file.errorString()));

    QCryptographicHash hash(QCryptographicHash::Sha256);
    QNetworkReply *reply = startGet(withCacheBuster(info.downloadUrl, info.releaseId()));
    // As for the manifest: what Qt holds ahead of this thread stays bounded, so the limits below
    // are checked as the bytes come, however fast they come.
    reply->setReadBufferSize(kDownloadBufferBytes);
    const qint64 limit = m_config.maxDownloadBytes;
    int status = 0;
    qint64 received = 0;
    qint64 expected = -1; // the announced length; unknown without one
    QByteArray errorBody;
    bool writeFailed = false;

    auto consume = [&](const QByteArray &chunk) {
        if (chunk.isEmpty() || isAborting(reply))
            return;
        if (status >= 400) {
            // Kept as far as a message can reach; past that nothing more is read, or an error
            // body that never ends would hold the download open for good.
            errorBody += chunk.left(kMaxErrorBodyBytes - errorBody.size());
            if (errorBody.size() >= kMaxErrorBodyBytes)
                abortWith(reply, kDownloadFailed);
            return;
        }
        received += chunk.size();
        if (received > limit) {
            abortWith(reply, kTooLarge);
            return;
        }
        if (info.size >= 0 && received > info.size) {
            abortWith(reply, kSizeMismatch);
            return;
        }
        hash.addData(chunk);
        if (file.write(chunk) != chunk.size()) {
            writeFailed = true;
            abortWith(reply, file.errorString());
            return;
        }
        // Reported per chunk: Qt's own progress signal is held back between quick arrivals.
        if (onProgress)
            onProgress(received, expected);
    };
    connect(reply, &QNetworkReply::metaDataChanged, reply, [&]() {
        status = statusOf(reply);
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        // A length counts the bytes on the wire; a body decoded on the way in has another size.
        const QByteArray coding = reply->rawHeader("Content-Encoding").trimmed().toLower();
        const bool decoded = !coding.isEmpty() && coding != "identity";
        expected = length.isValid() && !decoded ? length.toLongLong() : -1;
        if (status < 400 && expected > limit) {
            abortWith(reply, kTooLarge);
            return;
        }
        // Only the final answer's length is the package's; a redirect's is its own.
        const bool answered = status >= 200 && status < 300;
        if (answered && expected >= 0 && info.size >= 0 && expected != info.size)
            abortWith(reply, kSizeMismatch);
    });
    connect(reply, &QNetworkReply::readyRead, reply, [&]() { consume(reply->readAll()); });

    co_await reply;
    // The handlers above refer to this frame; nothing may reach them from now on.
    reply->disconnect(reply);
    reply->deleteLater();
    status = statusOf(reply);
    if (reply->error() == QNetworkReply::NoError)
        consume(reply->readAll());

    const QString reason = reply->property(kAbortReason).toString();
    if (writeFailed)
        throw AppUpdateError(
            QStringLiteral("Cannot write %1: %2").arg(QDir::toNativeSeparators(target), reason));
    if (reason == kTooLarge || reason == kSizeMismatch)
        throw AppUpdateError(reason);
    if (reply->error() != QNetworkReply::NoError || status == 0 || status >= 400)
        throw AppUpdateError(
            httpFailureMessage(status, errorBody, descriptionOf(reply), kDownloadFailed));
    // A connection closed before the announced length can end without an error from the network
    // layer; such a package is cut off, whatever the status says.
    if (expected >= 0 && received != expected)
        throw AppUpdateError(QStringLiteral("Update package incomplete: %1 of %2 bytes received")
                                 .arg(received)
                                 .arg(expected));
    if (info.size >= 0 && received != info.size)
        throw AppUpdateError(kSizeMismatch);
    // With a release key the expected checksum is the signed statement's, so this is what ties
    // the downloaded bytes to the release the key vouched for.
    if (!info.sha256.isEmpty() &&
        QString::fromLatin1(hash.result().toHex()) != info.sha256.toLower())
        throw AppUpdateError(kChecksumMismatch);
    if (!file.commit())
        throw AppUpdateError(QStringLiteral("Cannot save %1: %2")
                                 .arg(QDir::toNativeSeparators(target), file.errorString()));
    co_return target;
}

QCoro::Task<> AppUpdateService::installDownloaded(QString path)
{
    const AppUpdateConfig::Launcher launcher =
        m_config.launcher ? m_config.launcher : AppUpdateConfig::systemLauncher();
    if (const std::optional<QString> reason = launcher(path))
        throw AppUpdateError(QStringLiteral("启动安装程序失败: ") + *reason);
    co_return;
}

void AppUpdateService::rememberDismissedRelease(const QString &releaseId)
{
    settings()->setValue(kDismissedKey, releaseId);
}

bool AppUpdateService::isReleaseDismissed(const QString &releaseId) const
{
    const QVariant stored = settings()->value(kDismissedKey);
    return stored.isValid() && stored.toString() == releaseId;
}

void AppUpdateService::clearDismissedRelease()
{
    settings()->remove(kDismissedKey);
}
