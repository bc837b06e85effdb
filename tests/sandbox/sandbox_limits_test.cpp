// The sandbox's HTTP layer under hostile traffic, spoken over raw sockets: header floods, byte
// ranges, bodies whose size the head does not bound or that pass their route's limit, clients that
// send half a request and wait, and one address that holds more connections than the server takes.
// Every wait is bounded, so a server that hangs fails instead of stalling the run.
#include "support/sandbox_http.h"
#include "support/sandbox_process.h"

#include <QJsonDocument>
#include <QTest>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// One TCP connection to the sandbox, written and read byte for byte.
class RawConnection final
{
public:
    // `from` is the loopback address to connect from (all of 127.0.0.0/8 is this host), or
    // empty for the one the system picks.
    explicit RawConnection(const SandboxProcess &sandbox, const QString &from = QString())
        : m_fd(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0))
    {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<std::uint16_t>(sandbox.port()));
        ::inet_pton(AF_INET, sandbox.host().toLatin1().constData(), &address.sin_addr);
        bool bound = true;
        if (m_fd >= 0 && !from.isEmpty()) {
            sockaddr_in source{};
            source.sin_family = AF_INET;
            ::inet_pton(AF_INET, from.toLatin1().constData(), &source.sin_addr);
            bound = ::bind(m_fd, reinterpret_cast<const sockaddr *>(&source), sizeof source) == 0;
        }
        m_connected =
            m_fd >= 0 && bound &&
            ::connect(m_fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0;
    }
    ~RawConnection()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    RawConnection(const RawConnection &) = delete;
    RawConnection &operator=(const RawConnection &) = delete;

    [[nodiscard]] bool connected() const { return m_connected; }

    // Sends all of `data`; false once the server has closed or reset the connection, or has
    // answered already (the answer is kept for reply()).
    bool send(std::string_view data)
    {
        while (!data.empty()) {
            pollfd p{m_fd, POLLOUT | POLLIN, 0};
            if (::poll(&p, 1, 5000) <= 0)
                return false;
            if (p.revents & POLLIN)
                return false;
            const ssize_t n = ::send(m_fd, data.data(), data.size(), MSG_NOSIGNAL);
            if (n <= 0)
                return false;
            data.remove_prefix(static_cast<std::size_t>(n));
        }
        return true;
    }

    // Reads one reply: its head and as much body as its Content-Length announces, or whatever
    // came before the connection closed or `timeout` passed.
    std::string reply(std::chrono::milliseconds timeout = std::chrono::seconds(5))
    {
        const auto deadline = Clock::now() + timeout;
        std::string text;
        while (true) {
            const std::size_t headEnd = text.find("\r\n\r\n");
            if (headEnd != std::string::npos) {
                const std::size_t length = contentLength(text.substr(0, headEnd));
                if (text.size() >= headEnd + 4 + length)
                    return text;
            }
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
            pollfd p{m_fd, POLLIN, 0};
            if (left.count() <= 0 || ::poll(&p, 1, static_cast<int>(left.count())) <= 0)
                return text;
            char buffer[65536];
            const ssize_t n = ::recv(m_fd, buffer, sizeof buffer, 0);
            if (n <= 0)
                return text;
            text.append(buffer, static_cast<std::size_t>(n));
        }
    }

    // True once the server has closed or reset the connection, looked for up to `timeout`.
    bool closedByServer(std::chrono::milliseconds timeout)
    {
        pollfd p{m_fd, POLLIN, 0};
        if (::poll(&p, 1, static_cast<int>(timeout.count())) <= 0)
            return false;
        char byte = 0;
        return ::recv(m_fd, &byte, 1, MSG_PEEK | MSG_DONTWAIT) <= 0;
    }

    static std::size_t contentLength(const std::string &head)
    {
        const QByteArray lower = QByteArray::fromStdString(head).toLower();
        const qsizetype at = lower.indexOf("\r\ncontent-length:");
        if (at < 0)
            return 0;
        return static_cast<std::size_t>(
            lower.mid(at + 17, 20).trimmed().split('\r').front().toULongLong());
    }

private:
    int m_fd;
    bool m_connected = false;
};

QByteArray statusLine(const std::string &reply)
{
    return QByteArray::fromStdString(reply.substr(0, reply.find("\r\n")));
}

std::string bodyOf(const std::string &reply)
{
    const std::size_t headEnd = reply.find("\r\n\r\n");
    return headEnd == std::string::npos ? std::string() : reply.substr(headEnd + 4);
}

} // namespace

class SandboxLimitsTest final : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void headerFloodRefused_data();
    void headerFloodRefused();
    void rangesServedOnlyFromFiles_data();
    void rangesServedOnlyFromFiles();
    void unboundedBodiesRefused_data();
    void unboundedBodiesRefused();
    void bodyLimitOfEachRoute_data();
    void bodyLimitOfEachRoute();
    void halfSentRequestsDoNotStarveOthers();
    void heldHeadsLeaveRoom_data();
    void heldHeadsLeaveRoom();

private:
    [[nodiscard]] bool answersNormally() const;

    std::unique_ptr<SandboxProcess> m_sandbox;
};

void SandboxLimitsTest::initTestCase()
{
    m_sandbox = std::make_unique<SandboxProcess>();
    QVERIFY2(m_sandbox->start(), qPrintable(m_sandbox->errorString()));
}

void SandboxLimitsTest::cleanupTestCase()
{
    if (m_sandbox)
        QVERIFY2(m_sandbox->stop(), "the sandbox did not stop cleanly on SIGTERM");
}

bool SandboxLimitsTest::answersNormally() const
{
    Http http(*m_sandbox);
    return http.get("/cfapi/captcha").status == 200;
}

void SandboxLimitsTest::headerFloodRefused_data()
{
    QTest::addColumn<int>("lines");
    QTest::addColumn<int>("lineBytes");
    QTest::newRow("a flood of short lines") << 40000 << 12;
    QTest::newRow("more lines than allowed, few bytes") << 150 << 8;
    QTest::newRow("one line longer than every header together") << 1 << 64 * 1024;
}

void SandboxLimitsTest::headerFloodRefused()
{
    QFETCH(int, lines);
    QFETCH(int, lineBytes);
    RawConnection connection(*m_sandbox);
    QVERIFY(connection.connected());
    std::string head = "GET /cfapi/captcha HTTP/1.1\r\nHost: sandbox\r\n";
    for (int i = 0; i < lines; ++i)
        head += "X-" + std::to_string(i) + ": " +
                std::string(static_cast<std::size_t>(lineBytes), 'v') + "\r\n";
    head += "\r\n";
    connection.send(head); // the server may answer, and stop reading, before the end
    const std::string reply = connection.reply();
    QCOMPARE(statusLine(reply), QByteArray("HTTP/1.1 431 Request Header Fields Too Large"));
    QVERIFY2(bodyOf(reply).find("request headers too large") != std::string::npos, reply.c_str());
    QVERIFY(answersNormally());
}

void SandboxLimitsTest::rangesServedOnlyFromFiles_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("range");
    QTest::addColumn<QByteArray>("status");
    QTest::addColumn<QByteArray>("body"); // empty: a JSON reply, checked as such

    QTest::newRow("JSON reply, overlapping ranges")
        << "/okxbot/v1/funding/rates"
        << "bytes=0-,0-" << QByteArray("HTTP/1.1 200 OK") << QByteArray();
    QTest::newRow("JSON reply, one range")
        << "/bnbot/v1/funding/rates"
        << "bytes=0-3" << QByteArray("HTTP/1.1 200 OK") << QByteArray();
    QTest::newRow("file, one range")
        << "/updates/version.txt"
        << "bytes=0-2" << QByteArray("HTTP/1.1 206 Partial Content") << QByteArray("1.6");
    QTest::newRow("file, last bytes")
        << "/updates/version.txt"
        << "bytes=-2" << QByteArray("HTTP/1.1 206 Partial Content") << QByteArray("8\n");
    QTest::newRow("file, overlapping ranges")
        << "/updates/version.txt"
        << "bytes=0-,0-" << QByteArray("HTTP/1.1 416 Range Not Satisfiable")
        << QByteArray(R"({"error":"range not satisfiable"})");
    QTest::newRow("file, two ranges")
        << "/updates/version.txt"
        << "bytes=0-0,2-3" << QByteArray("HTTP/1.1 416 Range Not Satisfiable")
        << QByteArray(R"({"error":"range not satisfiable"})");
    QTest::newRow("file, past the end")
        << "/updates/version.txt"
        << "bytes=10-" << QByteArray("HTTP/1.1 416 Range Not Satisfiable")
        << QByteArray(R"({"error":"range not satisfiable"})");
}

void SandboxLimitsTest::rangesServedOnlyFromFiles()
{
    QFETCH(QString, path);
    QFETCH(QString, range);
    QFETCH(QByteArray, status);
    QFETCH(QByteArray, body);
    const std::string get = "GET " + path.toStdString() + " HTTP/1.1\r\nHost: sandbox\r\n";

    RawConnection plain(*m_sandbox);
    QVERIFY(plain.connected());
    QVERIFY(plain.send(get + "Connection: close\r\n\r\n"));
    const std::string whole = bodyOf(plain.reply());
    QVERIFY(!whole.empty());

    RawConnection ranged(*m_sandbox);
    QVERIFY(ranged.connected());
    QVERIFY(ranged.send(get + "Range: " + range.toStdString() + "\r\nConnection: close\r\n\r\n"));
    const std::string reply = ranged.reply();
    QCOMPARE(statusLine(reply), status);
    const std::string content = bodyOf(reply);
    if (body.isEmpty()) {
        // The whole JSON reply once, never one copy per range. The rates move between the two
        // requests, so their lengths are compared with room for that.
        QVERIFY(!QJsonDocument::fromJson(QByteArray::fromStdString(content)).isNull());
        QVERIFY2(content.size() <= whole.size() + whole.size() / 10,
                 qPrintable(QString::number(content.size())));
    } else {
        QCOMPARE(QByteArray::fromStdString(content), body);
    }
}

void SandboxLimitsTest::unboundedBodiesRefused_data()
{
    QTest::addColumn<QByteArray>("head");
    QTest::addColumn<int>("bodyBytes");
    QTest::addColumn<bool>("chunked");
    QTest::addColumn<QByteArray>("status");

    QTest::newRow("chunked, 2 MiB")
        << QByteArray("Transfer-Encoding: chunked\r\n") << 2 * 1024 * 1024 << true
        << QByteArray("HTTP/1.1 413 Payload Too Large");
    QTest::newRow("identity, no length")
        << QByteArray("Transfer-Encoding: identity\r\n") << 64 * 1024 << false
        << QByteArray("HTTP/1.1 411 Length Required");
    QTest::newRow("gzip body") << QByteArray("Content-Encoding: gzip\r\nContent-Length: 65536\r\n")
                               << 64 * 1024 << false
                               << QByteArray("HTTP/1.1 415 Unsupported Media Type");
    QTest::newRow("gzip transfer coding")
        << QByteArray("Transfer-Encoding: gzip, chunked\r\n") << 64 * 1024 << true
        << QByteArray("HTTP/1.1 415 Unsupported Media Type");
}

void SandboxLimitsTest::unboundedBodiesRefused()
{
    QFETCH(QByteArray, head);
    QFETCH(int, bodyBytes);
    QFETCH(bool, chunked);
    QFETCH(QByteArray, status);
    RawConnection connection(*m_sandbox);
    QVERIFY(connection.connected());
    const auto started = Clock::now();
    bool sending = connection.send("POST /cfapi/login HTTP/1.1\r\nHost: sandbox\r\n"
                                   "Content-Type: application/json\r\n" +
                                   head.toStdString() + "\r\n");
    const std::string piece(16 * 1024, 'x');
    for (int sent = 0; sending && sent < bodyBytes; sent += static_cast<int>(piece.size())) {
        sending = chunked ? connection.send("4000\r\n" + piece + "\r\n") : connection.send(piece);
    }
    if (sending && chunked)
        connection.send("0\r\n\r\n");
    const std::string reply = connection.reply();
    QCOMPARE(statusLine(reply), status);
    QVERIFY(QJsonDocument::fromJson(QByteArray::fromStdString(bodyOf(reply))).isObject());
    // A liveness bound, not a speed figure: a server that reads such a body to its end, or
    // waits for the connection to close, takes far longer.
    QVERIFY(Clock::now() - started < std::chrono::seconds(5));
    QVERIFY(answersNormally());
}

void SandboxLimitsTest::bodyLimitOfEachRoute_data()
{
    QTest::addColumn<QByteArray>("requestLine");
    QTest::addColumn<int>("bodyBytes");
    // "length": announced and sent; "chunked": sent in chunks; "announced": announced, not sent
    QTest::addColumn<QByteArray>("framing");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("error"); // the route's answer, or the HTTP layer's refusal

    constexpr int kSmall = 16 * 1024;
    constexpr int kEnvelope = 64 * 1024;
    const QString tooLarge = QStringLiteral("request body too large");
    const QString tooLargeChinese = QStringLiteral("请求内容过大");
    const QString notSignedIn = QStringLiteral("登录已失效，请重新登录");
    const QByteArray login = "POST /cfapi/login";
    QTest::newRow("sign-in at the limit")
        << login << kSmall << QByteArray("length") << 400 << QStringLiteral("bad captcha");
    QTest::newRow("sign-in a byte above")
        << login << kSmall + 1 << QByteArray("length") << 413 << tooLarge;
    QTest::newRow("sign-in, 1 MiB announced")
        << login << 1024 * 1024 << QByteArray("announced") << 413 << tooLarge;
    QTest::newRow("sign-in at the limit in chunks")
        << login << kSmall << QByteArray("chunked") << 400 << QStringLiteral("bad captcha");
    QTest::newRow("sign-in, 64 KiB in chunks")
        << login << 4 * kSmall << QByteArray("chunked") << 413 << tooLarge;
    QTest::newRow("captcha with a body above") << QByteArray("GET /cfapi/captcha") << kSmall + 1
                                               << QByteArray("length") << 413 << tooLarge;
    QTest::newRow("add key at the limit")
        << QByteArray("POST /cfapi/torvane/keys") << kSmall << QByteArray("length") << 401
        << QStringLiteral("not signed in");
    QTest::newRow("add key a byte above") << QByteArray("POST /cfapi/torvane/keys") << kSmall + 1
                                          << QByteArray("length") << 413 << tooLarge;
    QTest::newRow("signing at the limit") << QByteArray("POST /cfapi/torvane/sign") << kSmall
                                          << QByteArray("length") << 401 << notSignedIn;
    QTest::newRow("signing, 1 MiB announced")
        << QByteArray("POST /cfapi/torvane/sign") << 1024 * 1024 << QByteArray("announced") << 413
        << tooLargeChinese;
    QTest::newRow("bot request at the envelope limit")
        << QByteArray("POST /okxbot/v1/grid/list") << kEnvelope << QByteArray("length") << 401
        << notSignedIn;
    QTest::newRow("bot request a byte above")
        << QByteArray("POST /okxbot/v1/grid/list") << kEnvelope + 1 << QByteArray("length") << 413
        << tooLargeChinese;
    QTest::newRow("bot request, 1 MiB in chunks")
        << QByteArray("POST /bnbot/v1/grid/create") << 1024 * 1024 << QByteArray("chunked") << 413
        << tooLargeChinese;
}

void SandboxLimitsTest::bodyLimitOfEachRoute()
{
    // Each route takes bodies up to what it can need; above that the HTTP layer refuses the
    // request before any of it is parsed: from the announced length before a body byte is read,
    // and from the chunks as soon as they pass the limit.
    QFETCH(QByteArray, requestLine);
    QFETCH(int, bodyBytes);
    QFETCH(QByteArray, framing);
    QFETCH(int, status);
    QFETCH(QString, error);
    // A JSON object of exactly `bodyBytes` bytes.
    const std::string body = "{" + std::string(static_cast<std::size_t>(bodyBytes) - 2, ' ') + "}";
    const bool chunked = framing == "chunked";
    RawConnection connection(*m_sandbox);
    QVERIFY(connection.connected());
    bool sending =
        connection.send(requestLine.toStdString() +
                        " HTTP/1.1\r\nHost: sandbox\r\nContent-Type: application/json\r\n" +
                        (chunked ? std::string("Transfer-Encoding: chunked\r\n")
                                 : "Content-Length: " + std::to_string(bodyBytes) + "\r\n") +
                        "\r\n");
    if (framing != "announced") {
        constexpr std::size_t kPiece = 4096;
        for (std::size_t at = 0; sending && at < body.size(); at += kPiece) {
            const std::string piece = body.substr(at, kPiece);
            char size[16];
            std::snprintf(size, sizeof size, "%zx\r\n", piece.size());
            sending = chunked ? connection.send(size + piece + "\r\n") : connection.send(piece);
        }
        if (sending && chunked)
            connection.send("0\r\n\r\n");
    }
    const std::string reply = connection.reply();
    QCOMPARE(statusLine(reply).split(' ').value(1).toInt(), status);
    const QJsonObject answer =
        QJsonDocument::fromJson(QByteArray::fromStdString(bodyOf(reply))).object();
    QCOMPARE(answer.value(QLatin1String("error")).toString(), error);
    QVERIFY(answersNormally());
}

void SandboxLimitsTest::halfSentRequestsDoNotStarveOthers()
{
    // Sixteen clients that stopped in the middle of their head, and as many that connected and
    // sent nothing, must not hold up a seventeenth.
    std::vector<std::unique_ptr<RawConnection>> stalled;
    for (int i = 0; i < 16; ++i) {
        auto halfSent = std::make_unique<RawConnection>(*m_sandbox);
        QVERIFY(halfSent->connected());
        QVERIFY(halfSent->send("POST /cfapi/login HTTP/1.1\r\nHost: sandbox\r\nContent-"));
        stalled.push_back(std::move(halfSent));
        stalled.push_back(std::make_unique<RawConnection>(*m_sandbox));
    }
    RawConnection fresh(*m_sandbox);
    QVERIFY(fresh.connected());
    QVERIFY(
        fresh.send("GET /cfapi/captcha HTTP/1.1\r\nHost: sandbox\r\nConnection: close\r\n\r\n"));
    // A liveness bound: the client's own time-out is far longer.
    const std::string reply = fresh.reply(std::chrono::seconds(2));
    QCOMPARE(statusLine(reply), QByteArray("HTTP/1.1 200 OK"));
}

void SandboxLimitsTest::heldHeadsLeaveRoom_data()
{
    QTest::addColumn<QString>("holder");
    QTest::newRow("held from another address") << QStringLiteral("127.0.0.2");
    QTest::newRow("held from the requests' own address") << QStringLiteral("127.0.0.1");
}

void SandboxLimitsTest::heldHeadsLeaveRoom()
{
    // One address opens more connections than the server takes from everyone together and
    // leaves a head unfinished on each. The server keeps only that address's share of them, so
    // requests from elsewhere are answered; and since the share's longest-waiting connection
    // gives way to a new one of the same address, so are requests from the holder's own.
    QFETCH(QString, holder);
    constexpr int kHeld = 600;  // above the server's 512 connections in all
    constexpr int kShare = 128; // one address's share of them
    std::vector<std::unique_ptr<RawConnection>> held;
    for (int i = 0; i < kHeld; ++i) {
        auto connection = std::make_unique<RawConnection>(*m_sandbox, holder);
        if (i == 0 && !connection->connected())
            QSKIP(qPrintable(QStringLiteral("this host cannot connect from ") + holder));
        QVERIFY(connection->connected());
        // The server may have closed it already; what is left open counts below.
        connection->send("POST /cfapi/login HTTP/1.1\r\nHost: sandbox\r\nContent-");
        held.push_back(std::move(connection));
    }
    for (int i = 0; i < 20; ++i) {
        Http http(*m_sandbox);
        QCOMPARE(http.get("/cfapi/captcha").status, 200);
    }
    // The server closes the connections above the share at once; a liveness bound, well below
    // the time it gives a head.
    qsizetype open = 0;
    const auto withinShare = [&held, &open]() {
        open = std::count_if(held.begin(), held.end(), [](const auto &connection) {
            return !connection->closedByServer(std::chrono::milliseconds(0));
        });
        return open <= kShare;
    };
    QVERIFY2(QTest::qWaitFor(withinShare, 3000),
             qPrintable(QStringLiteral("%1 held open").arg(open)));
}

QTEST_GUILESS_MAIN(SandboxLimitsTest)
#include "sandbox_limits_test.moc"
