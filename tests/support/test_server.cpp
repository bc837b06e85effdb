/*
 * Runs a real HTTP listener on its own thread and answers each request from a table keyed by
 * method and path. A test fills that table through on(), while handle() runs on the library's
 * threads: it records the request, looks up the handler and turns the reply into a response. Both
 * sides meet in Private, where the mutex guards the table and the record. The CannedReply
 * factories set the fields by which handle() picks a plain body, a shortened one or an endless
 * stream. The port is bound before the thread starts, and the destructor raises the stop flag
 * before it stops the listener and joins.
 */
#include "support/test_server.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpServer>

#include <httplib.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

struct TestServer::Private
{
    httplib::Server server;
    std::thread thread;
    int port = 0;
    // Atomic because endless streams read it on server threads without taking the mutex.
    std::atomic<bool> stopping{false};
    mutable std::mutex mutex;
    QMap<QString, Handler> handlers; // "METHOD path"
    QList<RecordedRequest> requests;

    void handle(const httplib::Request &req, httplib::Response &res)
    {
        RecordedRequest rec;
        rec.method = QString::fromStdString(req.method);
        rec.path = QString::fromStdString(req.path);
        rec.target = QString::fromStdString(req.target);
        // Names are lowered because header() lowers the name it looks up. If a name is repeated,
        // the value met last stays.
        for (const auto &[name, value] : req.headers)
            rec.headers.insert(QString::fromStdString(name).toLower(),
                               QString::fromStdString(value));
        rec.body = QByteArray::fromStdString(req.body);

        Handler handler;
        {
            // The lock covers only the record and the lookup. The handler is copied out and runs
            // unlocked, so it may block or call on() and requests() without a deadlock, and a test
            // sees a request while its reply is still held back.
            std::lock_guard lock(mutex);
            requests << rec;
            handler = handlers.value(rec.method + QLatin1Char(' ') + rec.path);
        }
        const CannedReply reply =
            handler ? handler(rec)
                    : CannedReply::json(
                          404, QJsonObject{{QStringLiteral("error"), QStringLiteral("no route")}});
        // A default-made future is not valid and must not be waited on.
        if (reply.heldUntil.valid())
            reply.heldUntil.wait();
        if (reply.delayMs > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(reply.delayMs));
        res.status = reply.status;
        for (const QByteArray &cookie : reply.setCookies)
            res.headers.emplace("Set-Cookie", cookie.toStdString());
        for (const auto &[name, value] : reply.headers)
            res.set_header(name.toStdString(), value.toStdString());
        // Zero counts as a cut too: the full length is announced and no body byte follows. A cut
        // takes precedence over an endless chunk.
        if (reply.cutAfter >= 0) {
            res.set_content_provider(
                static_cast<size_t>(reply.body.size()), reply.contentType.toStdString(),
                [body = reply.body, keep = static_cast<size_t>(reply.cutAfter)](
                    size_t offset, size_t, httplib::DataSink &sink) {
                    // Refusing to go on closes the connection short of the announced length.
                    if (offset >= keep)
                        return false;
                    // With a body of 10 bytes and keep = 4, the first call writes 4 bytes and the
                    // next, at offset 4, refuses.
                    return sink.write(body.constData() + offset, keep - offset);
                });
            return;
        }
        if (reply.endlessChunk.isEmpty()) {
            res.set_content(reply.body.toStdString(), reply.contentType.toStdString());
            return;
        }
        // The provider runs after handle() has returned, so it holds its own copies of the texts.
        res.set_chunked_content_provider(
            reply.contentType.toStdString(), [this, head = reply.body, chunk = reply.endlessChunk](
                                                 size_t offset, httplib::DataSink &sink) {
                if (stopping) {
                    sink.done();
                    return true;
                }
                // Offset counts the bytes already sent, so the head goes out once. With head "["
                // and chunk ",1", offsets 0, 1 and 3 send "[", ",1" and ",1".
                const QByteArray &next = offset == 0 && !head.isEmpty() ? head : chunk;
                // A failed write means the client went away: that ends the stream.
                return sink.write(next.constData(), static_cast<size_t>(next.size()));
            });
    }
};

CannedReply CannedReply::json(int status, const QJsonValue &value)
{
    // Qt writes only arrays and objects; a lone value is cut out of a one-element array.
    QByteArray text;
    if (value.isObject())
        text = QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact);
    else if (value.isArray())
        text = QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact);
    else {
        // The number 5 becomes "[5]", and dropping the first and last byte leaves "5".
        text = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
        text = text.mid(1, text.size() - 2);
    }
    // The values are positional and must follow the field order of CannedReply, here and in raw();
    // the final -1 means no cut.
    return CannedReply{status, text, QStringLiteral("application/json"), {}, 0, {}, {}, {}, -1};
}

CannedReply CannedReply::raw(int status, QByteArray body, QString contentType)
{
    return CannedReply{status, std::move(body), std::move(contentType), {}, 0, {}, {}, {}, -1};
}

CannedReply CannedReply::redirect(int status, const QString &location)
{
    CannedReply reply = raw(status, QByteArray(), QStringLiteral("text/plain"));
    reply.headers.append({QByteArrayLiteral("Location"), location.toUtf8()});
    return reply;
}

CannedReply CannedReply::cutOff(int status, QByteArray body, qsizetype keep, QString contentType)
{
    CannedReply reply = raw(status, std::move(body), std::move(contentType));
    reply.cutAfter = keep;
    return reply;
}

CannedReply CannedReply::endless(int status, QByteArray head, QByteArray chunk, QString contentType)
{
    CannedReply reply = raw(status, std::move(head), std::move(contentType));
    reply.endlessChunk = std::move(chunk);
    return reply;
}

TestServer::TestServer()
    : d(std::make_unique<Private>())
{
    auto route = [this](const httplib::Request &req, httplib::Response &res) {
        d->handle(req, res);
    };
    d->server.Get(".*", route);
    d->server.Post(".*", route);
    d->server.Put(".*", route);
    d->server.Delete(".*", route);
    d->server.Patch(".*", route);
    d->server.Options(".*", route);
    // Binding first fixes the port before the thread exists, so port() can read it without a lock.
    d->port = d->server.bind_to_any_port("127.0.0.1");
    d->thread = std::thread([this] { d->server.listen_after_bind(); });
    // stop() does nothing until the accept loop runs, so a server destroyed right after it was
    // made would otherwise keep its thread alive for ever.
    for (int i = 0; i < 5000 && !d->server.is_running(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

TestServer::~TestServer()
{
    // A reply still held by heldUntil keeps the join waiting, so a test has to release or drop its
    // promise first.
    d->stopping = true;
    d->server.stop();
    if (d->thread.joinable())
        d->thread.join();
}

QUrl TestServer::baseUrl() const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(d->port));
}

int TestServer::port() const
{
    return d->port;
}

void TestServer::on(const QString &method, const QString &path, CannedReply reply)
{
    on(method, path, Handler([reply](const RecordedRequest &) { return reply; }));
}

// The key has to equal the one handle() builds, for example "GET /updates/update.json", with the
// method in capitals as sent.
void TestServer::on(const QString &method, const QString &path, Handler handler)
{
    std::lock_guard lock(d->mutex);
    d->handlers.insert(method + QLatin1Char(' ') + path, std::move(handler));
}

QList<RecordedRequest> TestServer::requests() const
{
    // The caller gets a copy taken under the lock and can walk it while further requests arrive.
    std::lock_guard lock(d->mutex);
    return d->requests;
}

QList<RecordedRequest> TestServer::requestsTo(const QString &path) const
{
    QList<RecordedRequest> out;
    for (const RecordedRequest &r : requests()) {
        if (r.path == path)
            out << r;
    }
    return out;
}

void TestServer::clearRequests()
{
    std::lock_guard lock(d->mutex);
    d->requests.clear();
}

int unusedLoopbackPort()
{
    QTcpServer probe;
    // Port 0 lets the system choose a free port.
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort(); // closed when the probe goes away
}
