#include "core/services/api_client.h"

#include "core/build_config.h"
#include "core/services/cookie_store.h"
#include "core/services/http_failure.h"
#include "core/utils/json_text.h"
#include "core/utils/url_policy.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QStandardPaths>

#include <QCoro/QCoroNetworkReply>

#include <algorithm>
#include <array>
#include <stdexcept>

struct ApiClient::RawReply
{
    bool ok = false;   // a 2xx reply
    int status = 0;    // 0 when the server did not answer
    QString errorText; // the HTTP layer's description of a failure
    QJsonValue body;   // decoded body; undefined when there is none
    QByteArray bytes;  // the body as it arrived
};

namespace {

std::optional<QByteArray> encoded(const std::optional<JsonBody> &data)
{
    if (!data)
        return std::nullopt;
    return data->toJson();
}

// Plain concatenation keeps the path of the base, which resolving an absolute path would replace:
// a base ending in /api/ and the path /me give /api/me. The path must bring its own leading slash
// and be properly encoded, since strict mode yields an invalid URL rather than repairing it.
QUrl joinUrl(const QUrl &base, const QString &path)
{
    QString root = base.toString(QUrl::FullyEncoded);
    while (root.endsWith(QLatin1Char('/')))
        root.chop(1);
    return QUrl(root + path, QUrl::StrictMode);
}

} // namespace

ApiClientConfig ApiClientConfig::fromBuild()
{
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (documents.isEmpty())
        throw std::runtime_error("The documents directory cannot be found");
    return ApiClientConfig{QUrl(QString::fromUtf8(BuildConfig::serverBaseUrl)),
                           documents + QStringLiteral("/.cookies/"),
                           std::chrono::milliseconds(15000)};
}

ApiClient &ApiClient::shared()
{
    // Because it is never deleted, references held elsewhere stay valid and no destructor runs
    // after the application object is gone.
    static ApiClient *instance = new ApiClient; // lives until the process ends
    return *instance;
}

ApiClient::ApiClient(QObject *parent)
    : QObject(parent)
{}

ApiClient::~ApiClient() = default;

QCoro::Task<> ApiClient::init()
{
    // Tested here as well as in the overload, so that a repeated call does not evaluate fromBuild,
    // which can throw.
    if (m_initialised)
        co_return;
    co_await init(ApiClientConfig::fromBuild());
}

QCoro::Task<> ApiClient::init(ApiClientConfig config)
{
    if (m_initialised)
        co_return;
    // Comes before anything is created. The members are set only at the end, so an init that
    // throws leaves the client uninitialised and can be tried again.
    if (!isSecureOrLoopback(config.baseUrl)) {
        throw std::runtime_error(
            "The server base URL must use https (plain http only on loopback): " +
            config.baseUrl.toString().toStdString());
    }
    auto *cookies = new CookieStore(config.cookieDirectory); // throws when the folder is unusable
    auto *network = new QNetworkAccessManager(this);
    network->setCookieJar(cookies); // takes ownership
    // A redirect elsewhere would carry the request body (a password, an envelope) and the
    // session to a server this client was never pointed at.
    network->setRedirectPolicy(QNetworkRequest::SameOriginRedirectPolicy);
    network->setTransferTimeout(static_cast<int>(config.timeout.count()));
    m_config = std::move(config);
    m_network = network;
    m_cookies = cookies;
    m_initialised = true;
}

QCoro::Task<ApiClient::RawReply> ApiClient::send(QString method, QString path,
                                                 std::optional<QByteArray> body)
{
    if (!m_initialised)
        throw std::logic_error("ApiClient used before init");

    QNetworkRequest req(joinUrl(m_config.baseUrl, path));
    req.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    req.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                     QNetworkRequest::SameOriginRedirectPolicy);
    req.setTransferTimeout(static_cast<int>(m_config.timeout.count()));

    QNetworkReply *reply =
        m_network->sendCustomRequest(req, method.toLatin1(), body.value_or(QByteArray()));

    // Refuse oversized bodies as soon as they announce or reveal themselves: by their announced
    // length, or by the running count of what arrived, whether the body is sent with a length,
    // in chunks or until the connection closes. The body is taken out as it arrives, so what is
    // counted is what it costs here: the decoded bytes of a compressed body too.
    bool tooLarge = false;
    QByteArray received;
    // The abort runs from the event loop, never inside one of the reply's own signals: the
    // coroutine waiting for the reply would otherwise resume, and may end, within that handler.
    auto refuse = [&tooLarge, &received, reply]() {
        if (tooLarge)
            return;
        tooLarge = true;
        received.clear();
        QMetaObject::invokeMethod(reply, &QNetworkReply::abort, Qt::QueuedConnection);
    };
    connect(reply, &QNetworkReply::metaDataChanged, reply, [reply, refuse]() {
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid() && length.toLongLong() > kMaxReplyBytes)
            refuse();
    });
    connect(reply, &QIODevice::readyRead, reply, [reply, refuse, &tooLarge, &received]() {
        if (tooLarge)
            return;
        received += reply->read(kMaxReplyBytes + 1 - received.size());
        if (received.size() > kMaxReplyBytes)
            refuse();
    });

    co_await reply;
    reply->disconnect(reply); // the size checks above capture locals of this frame
    reply->deleteLater();
    if (!tooLarge) {
        received += reply->read(kMaxReplyBytes + 1 - received.size());
        tooLarge = received.size() > kMaxReplyBytes;
    }

    RawReply out;
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    out.status = status.isValid() ? status.toInt() : 0;
    if (tooLarge) {
        out.errorText = reply_decoding::tooLargeText();
        co_return out;
    }
    out.bytes = std::move(received);
    const QString contentType = reply->header(QNetworkRequest::ContentTypeHeader).toString();
    const QNetworkReply::NetworkError error = reply->error();
    const QString errorString = reply->errorString();
    reply_decoding::Decoded decoded =
        co_await reply_decoding::decodeBodyAsync(out.bytes, contentType);
    if (decoded.refusal) {
        out.bytes.clear();
        out.errorText = *decoded.refusal;
        co_return out;
    }
    out.body = std::move(decoded.value);
    out.ok = error == QNetworkReply::NoError && out.status >= 200 && out.status < 300;
    if (!out.ok) {
        out.errorText = errorString;
        if (error == QNetworkReply::NoError && out.errorText.isEmpty())
            out.errorText = QStringLiteral("HTTP status %1").arg(out.status);
    }
    co_return out;
}

QCoro::Task<QJsonObject> ApiClient::request(QString method, QString path,
                                            std::optional<JsonBody> data)
{
    co_return normalise(co_await send(std::move(method), std::move(path), encoded(data)));
}

QCoro::Task<ApiClient::Reply> ApiClient::requestWithBody(QString method, QString path,
                                                         std::optional<JsonBody> data)
{
    RawReply reply = co_await send(std::move(method), std::move(path), encoded(data));
    // normalise does not use the raw bytes, so they can be moved out to the caller.
    co_return Reply{normalise(reply), std::move(reply.bytes)};
}

QCoro::Task<QJsonObject> ApiClient::requestJsonText(QString method, QString path, QByteArray json)
{
    co_return normalise(co_await send(std::move(method), std::move(path), std::move(json)));
}

QCoro::Task<ApiClient::Reply> ApiClient::requestJsonTextWithBody(QString method, QString path,
                                                                 QByteArray json)
{
    RawReply reply = co_await send(std::move(method), std::move(path), std::move(json));
    co_return Reply{normalise(reply), std::move(reply.bytes)};
}

QJsonObject ApiClient::normalise(const RawReply &reply)
{
    if (reply.ok) {
        // Passed on unmarked, so a caller has to look inside for an error the server reports with
        // a 2xx status.
        if (reply.body.isObject())
            return reply.body.toObject();
        // An undefined value would not be stored in the object, so an empty reply becomes {"data":
        // null}.
        QJsonValue payload = reply.body.isUndefined() ? QJsonValue(QJsonValue::Null) : reply.body;
        return QJsonObject{{QStringLiteral("data"), payload}};
    }

    if (reply.body.isObject()) {
        // The server's own text takes precedence over the HTTP description: a 400 with {"msg":
        // "Bad captcha"} gains only the statusCode.
        QJsonObject result = reply.body.toObject();
        static constexpr std::array ownTextKeys{"error", "msg", "message"};
        const bool hasOwnText =
            std::any_of(ownTextKeys.begin(), ownTextKeys.end(),
                        [&](const char *k) { return hasValue(result, QLatin1StringView(k)); });
        if (!hasOwnText && !reply.errorText.isEmpty())
            result.insert(QStringLiteral("error"), reply.errorText);
        if (reply.status != 0)
            result.insert(QStringLiteral("statusCode"), reply.status);
        return result;
    }

    // A body that is not an object is dropped here. Without a statusCode the caller can tell that
    // no HTTP answer came.
    QJsonObject result{{QStringLiteral("error"), reply.errorText.isEmpty()
                                                     ? QStringLiteral("Network error")
                                                     : reply.errorText}};
    if (reply.status != 0)
        result.insert(QStringLiteral("statusCode"), reply.status);
    return result;
}

QCoro::Task<QJsonValue> ApiClient::getPlain(QString path)
{
    const RawReply reply = co_await send(QStringLiteral("GET"), std::move(path), std::nullopt);
    // The body is attached only if the server answered; otherwise the exception carries a null
    // value.
    if (!reply.ok)
        throw HttpFailure(reply.errorText, reply.status,
                          reply.status != 0 ? reply.body : QJsonValue());
    co_return reply.body.isUndefined() ? QJsonValue(QJsonValue::Null) : reply.body;
}

QCoro::Task<> ApiClient::clearCookies()
{
    // Before init there is no store and the call does nothing.
    if (m_cookies)
        m_cookies->clear();
    co_return;
}
