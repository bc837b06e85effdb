// A scriptable HTTP server on loopback for tests: it answers canned replies per method and path,
// and records every request it received (method, path, headers, body, cookies).
#pragma once

#include <QByteArray>
#include <QJsonValue>
#include <QList>
#include <QMap>
#include <QString>
#include <QUrl>

#include <functional>
#include <future>
#include <memory>
#include <utility>

struct RecordedRequest
{
    QString method;
    QString path;                   // without the query
    QString target;                 // path and query exactly as sent
    QMap<QString, QString> headers; // names in lower case
    QByteArray body;

    [[nodiscard]] QString header(const QString &name) const
    {
        return headers.value(name.toLower());
    }
    [[nodiscard]] QString cookies() const { return header(QStringLiteral("cookie")); }
};

struct CannedReply
{
    int status = 200;
    QByteArray body;
    QString contentType = QStringLiteral("application/json");
    QList<QByteArray> setCookies; // Set-Cookie header values
    int delayMs = 0;
    QList<std::pair<QByteArray, QByteArray>> headers; // further headers, name and value
    // When not empty, `body` is followed by this text again and again, sent in chunks without a
    // length, until the client goes away or the server stops.
    QByteArray endlessChunk;
    // When valid, the reply is held back until this is ready or its promise is gone, so a test
    // decides which of two overlapping requests is answered last.
    std::shared_future<void> heldUntil;
    // When not negative, the reply announces the whole `body` as its length but sends only this
    // many bytes of it before the connection is closed.
    qsizetype cutAfter = -1;

    // A JSON reply of any value (object, list, text, number).
    [[nodiscard]] static CannedReply json(int status, const QJsonValue &value);
    [[nodiscard]] static CannedReply raw(int status, QByteArray body, QString contentType);
    // A redirect to `location` (absolute, or relative to the request).
    [[nodiscard]] static CannedReply redirect(int status, const QString &location);
    // `body` announced in full and cut off after its first `keep` bytes.
    [[nodiscard]] static CannedReply cutOff(int status, QByteArray body, qsizetype keep,
                                            QString contentType);
    // `head`, then `chunk` repeated without end.
    [[nodiscard]] static CannedReply endless(int status, QByteArray head, QByteArray chunk,
                                             QString contentType);
};

class TestServer final
{
public:
    using Handler = std::function<CannedReply(const RecordedRequest &)>;

    TestServer(); // listens on 127.0.0.1, on a free port
    ~TestServer();
    TestServer(const TestServer &) = delete;
    TestServer &operator=(const TestServer &) = delete;

    [[nodiscard]] QUrl baseUrl() const;
    [[nodiscard]] int port() const;

    // Replies for a method and a path (without query). Later calls replace earlier ones.
    void on(const QString &method, const QString &path, CannedReply reply);
    void on(const QString &method, const QString &path, Handler handler);

    [[nodiscard]] QList<RecordedRequest> requests() const;
    [[nodiscard]] QList<RecordedRequest> requestsTo(const QString &path) const;
    void clearRequests();

private:
    struct Private;
    std::unique_ptr<Private> d;
};

// A port on loopback that nothing listens on.
[[nodiscard]] int unusedLoopbackPort();
