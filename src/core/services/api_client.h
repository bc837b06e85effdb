// The one HTTP client of the process. Every request to the server goes through it; every HTTP
// or network failure of `request` comes back as an ordinary JSON object.
#pragma once

#include "core/services/reply_decoding.h"
#include "core/utils/json_body.h"

#include <QByteArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QObject>
#include <QUrl>

#include <QCoro/QCoroTask>

#include <chrono>
#include <optional>

class QNetworkAccessManager;
class CookieStore;

struct ApiClientConfig
{
    QUrl baseUrl;
    QString cookieDirectory;
    // Applied to connecting and, as an inactivity limit, to receiving.
    std::chrono::milliseconds timeout{15000};

    // The build's server and the documents directory + "/.cookies/". Throws std::runtime_error
    // when the documents directory cannot be found.
    [[nodiscard]] static ApiClientConfig fromBuild();
};

class ApiClient final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ApiClient)

public:
    // A reply body past this many bytes is refused as it arrives, whatever its framing.
    static constexpr qint64 kMaxReplyBytes = reply_decoding::kMaxBytes;

    // The process-wide client, created on first use.
    static ApiClient &shared();

    explicit ApiClient(QObject *parent = nullptr);
    ~ApiClient() override;

    // Prepares the client with the build's settings. Throws std::runtime_error when the
    // documents directory or the cookie store cannot be prepared, or the base URL would send
    // the session in clear text over a network. A call after success does nothing.
    QCoro::Task<> init();
    QCoro::Task<> init(ApiClientConfig config);
    [[nodiscard]] bool isInitialised() const { return m_initialised; }
    [[nodiscard]] QUrl baseUrl() const { return m_config.baseUrl; }

    // Sends one request and always yields a JSON object: the reply, {"data": reply} for a reply
    // that is not an object, or a failure object with "error" (and "statusCode" when the server
    // answered). A body too large or nested too deep is refused as a failure. Throws
    // std::logic_error before init.
    QCoro::Task<QJsonObject> request(QString method, QString path,
                                     std::optional<JsonBody> data = std::nullopt);

    // What `request` yields, together with the reply body exactly as it arrived (empty when
    // there was none, or it was refused for its size or shape).
    struct Reply
    {
        QJsonObject object;
        QByteArray body;
    };
    QCoro::Task<Reply> requestWithBody(QString method, QString path,
                                       std::optional<JsonBody> data = std::nullopt);

    // As `request`, with `json`, text that is JSON already, sent as the body byte for byte.
    QCoro::Task<QJsonObject> requestJsonText(QString method, QString path, QByteArray json);
    QCoro::Task<Reply> requestJsonTextWithBody(QString method, QString path, QByteArray json);

    // A plain GET whose reply is not normalised: the decoded body as it is. An HTTP or network
    // failure is raised as HttpFailure.
    QCoro::Task<QJsonValue> getPlain(QString path);

    // Deletes every cookie, in memory and on disk.
    QCoro::Task<> clearCookies();

    [[nodiscard]] CookieStore *cookieStore() const { return m_cookies; }

private:
    struct RawReply;
    // `body` is sent as it is; absent sends none.
    QCoro::Task<RawReply> send(QString method, QString path, std::optional<QByteArray> body);
    [[nodiscard]] static QJsonObject normalise(const RawReply &reply);

    ApiClientConfig m_config;
    QNetworkAccessManager *m_network = nullptr;
    CookieStore *m_cookies = nullptr;
    bool m_initialised = false;
};
