// The update service against a scriptable loopback server: manifests and their fallback, which
// release is offered, installer URLs, downloads with their checks, and the declined release.
#include "support/await.h"
#include "support/release_key.h"
#include "support/test_server.h"

#include "core/services/app_update_service.h"

#include <QCryptographicHash>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QUrlQuery>

#include <memory>

namespace {

// These are paths as the server sees them. config() gives the service a base URL that ends in
// "/updates", so a request reaches these replies only if the service puts exactly one "/" between
// folder and file name. The same constants serve to register a reply and to count requests, and
// the "t" query that the service adds does not hinder either.
const QString kManifest = QStringLiteral("/updates/update.json");
const QString kVersionTxt = QStringLiteral("/updates/version.txt");

// Text that is not a JSON object gives an empty object and no error, so a typing slip in a test
// row shows up as a manifest without a version.
QJsonObject parse(const QByteArray &json)
{
    return QJsonDocument::fromJson(json).object();
}

// The failure text of a task that must fail; "" when it did not.
template <typename T> QString failureOf(QCoro::Task<T> task)
{
    // Only AppUpdateError is turned into text; an exception of another type passes through and
    // fails the test. A result of the task is dropped. Since "" stands for success, a test that
    // expects a failure has to compare with a text or check that the result is not empty.
    try {
        await(std::move(task));
    } catch (const AppUpdateError &error) {
        return error.message();
    }
    return {};
}

QStringList filesIn(const QString &dir)
{
    // Hidden and system files are listed too, so a leftover temporary file cannot go unnoticed. A
    // folder that does not exist gives an empty list, so callers need not know whether the service
    // has created it yet.
    return QDir(dir).entryList(QDir::Files | QDir::Hidden | QDir::System);
}

// An HTTP/1.0 server written byte by byte: a reply without Content-Length whose body ends when
// the server closes the connection, which no HTTP library in the tests sends on its own. Each
// file it knows gets its status and body, or with `endless` that body repeated for as long as the
// client reads; any other file is 404. It runs on a thread of its own, so that it sends as fast as
// the client takes the bytes in, whatever the test's thread is doing.
class CloseDelimitedServer final
{
public:
    // One canned reply. With `endless` unset the body is sent once and the connection is closed;
    // with it set, the body is the block that gets repeated.
    struct File
    {
        QByteArray body;
        bool endless = false;
        // Goes into the status line right after "HTTP/1.0 ", so it holds both the code and the
        // reason, as in "404 Not Found".
        QByteArray status = "200 OK";
    };

    // The thread must be running before the blocking call below, because that call waits for the
    // thread's event loop to carry it out and would otherwise wait for good. Once the constructor
    // returns, the server is listening and url() can be used.
    explicit CloseDelimitedServer(QHash<QByteArray, File> files)
        : m_files(std::move(files))
    {
        m_thread.start();
        m_server.moveToThread(&m_thread);
        // Listening happens on the server's own thread, since a Qt socket object has to be used
        // from the thread it belongs to. The blocking call also orders the two threads: m_port is
        // written before the constructor goes on and is not changed later, so url() can read it
        // without a lock. Port 0 lets the system pick a free one.
        QMetaObject::invokeMethod(
            &m_server,
            [this]() {
                QObject::connect(&m_server, &QTcpServer::newConnection, &m_server,
                                 [this]() { accept(); });
                m_server.listen(QHostAddress::LocalHost, 0);
                m_port = m_server.serverPort();
            },
            Qt::BlockingQueuedConnection);
    }

    ~CloseDelimitedServer()
    {
        // Shutdown runs on the server's thread, because sockets must be deleted where they live
        // and an object can be moved to another thread only from its current one. The server is
        // handed back to the application's thread so that it can be destroyed as a member after
        // its own thread has ended. This also breaks off endless replies still being sent.
        QMetaObject::invokeMethod(
            &m_server,
            [this]() {
                m_server.close();
                qDeleteAll(m_server.findChildren<QTcpSocket *>());
                m_server.moveToThread(QCoreApplication::instance()->thread());
            },
            Qt::BlockingQueuedConnection);
        // The thread must have finished before the members are destroyed, as destroying a QThread
        // that still runs aborts the program. quit() only asks the event loop to end, so wait()
        // has to follow.
        m_thread.quit();
        m_thread.wait();
    }

    [[nodiscard]] QUrl url() const
    {
        // Ends in "/", so a test can append a file name directly, and so that the service also
        // meets a base URL with the slash, unlike the one from config().
        return QUrl(QStringLiteral("http://127.0.0.1:%1/updates/").arg(m_port));
    }

private:
    void accept()
    {
        // One newConnection signal may stand for several waiting connections, so the queue is
        // emptied each time.
        while (QTcpSocket *socket = m_server.nextPendingConnection()) {
            socket->setParent(&m_server);
            // The request may arrive in pieces, so the bytes are gathered across several readyRead
            // signals. The buffer is shared because the lambda cannot change what it captures by
            // value; it is released together with the connection when the socket is deleted.
            auto request = std::make_shared<QByteArray>();
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, request]() {
                // Once the blank line after the headers has been seen the request is complete, and
                // later bytes are ignored. This keeps the server from answering twice on one
                // connection.
                if (request->contains("\r\n\r\n"))
                    return;
                *request += socket->readAll();
                if (request->contains("\r\n\r\n"))
                    answer(socket, *request);
            });
        }
    }

    void answer(QTcpSocket *socket, const QByteArray &request)
    {
        // The first line "GET /updates/update.json?t=17 HTTP/1.1" gives the target
        // "/updates/update.json?t=17" and from it the name "update.json". Folder and query play no
        // part in the choice of file.
        const QByteArray target = request.left(request.indexOf("\r\n")).split(' ').value(1);
        const QByteArray name = target.split('?').value(0).split('/').last();
        const auto file = m_files.constFind(name);
        if (file == m_files.cend()) {
            // This reply does state its length, so a client sees a complete 404. With only
            // version.txt in the table, update.json gets this answer, which sends the service on
            // to version.txt.
            socket->write("HTTP/1.0 404 Not Found\r\nContent-Length: 0\r\n\r\n");
            socket->disconnectFromHost();
            return;
        }
        // No Content-Length is sent, so the client cannot know the size beforehand and learns the
        // end of the body only from the closed connection.
        socket->write("HTTP/1.0 " + file->status +
                      "\r\nContent-Type: application/octet-stream\r\n\r\n");
        if (!file->endless) {
            socket->write(file->body);
            socket->disconnectFromHost(); // once what is written has gone out
            return;
        }
        // Refilled as the bytes go out, so the server holds no more than a few chunks itself.
        const QByteArray chunk = file->body;
        // Tops up the send buffer until four chunks wait in it: 16 KiB for a 4 KiB chunk, 1 MiB
        // for one of 256 KiB. The state check ends the loop when the client has gone; writes then
        // no longer fill the buffer, and the size test alone would never be met.
        auto refill = [socket, chunk]() {
            while (socket->state() == QAbstractSocket::ConnectedState &&
                   socket->bytesToWrite() < 4 * chunk.size())
                socket->write(chunk);
        };
        // Each time bytes leave, the buffer is filled again, so the client's reading sets the
        // pace. The socket is the context object, so the refilling stops when it is deleted.
        QObject::connect(socket, &QTcpSocket::bytesWritten, socket, refill);
        refill();
    }

    // Never changed after construction, so the server's thread can look files up without a lock.
    const QHash<QByteArray, File> m_files;
    // Declared before m_server and so destroyed after it.
    QThread m_thread;
    QTcpServer m_server;
    quint16 m_port = 0;
};

} // namespace

// Each test scripts replies on m_server, builds one or more services from config(), and checks
// what they return, which requests arrived and which files lie in m_dir. init() renews this state
// before each test and each data row, so rows do not influence one another. The release key is the
// exception: it stays the same for the whole run, which lets a data function sign manifests that
// the test function later checks with the matching public key.
class UpdateServiceTest final : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestServer> m_server;
    std::unique_ptr<QTemporaryDir> m_dir;
    // Paths the service asked to have started, in order. The launcher in config() only records
    // them; no installer runs.
    QStringList m_launched;
    // What the launcher reports: no value means the installer started, a text is the reason it did
    // not.
    std::optional<QString> m_launchFailure;
    // The release key of these tests; made once, as generating keys per row adds nothing.
    ReleaseKey m_releaseKey;

    // init() does not create this folder, so its presence after a test shows that the service or
    // the test made it.
    [[nodiscard]] QString updatesDir() const { return m_dir->path() + QStringLiteral("/updates"); }
    [[nodiscard]] QString settingsFile() const
    {
        // Lies beside the updates folder, not in it, so the checks that the updates folder is
        // empty are not disturbed by saved settings.
        return m_dir->path() + QStringLiteral("/prefs.ini");
    }
    [[nodiscard]] QString updatesUrl() const
    {
        return m_server->baseUrl().toString() + QStringLiteral("/updates/");
    }

    // Without the trailing "/", which the service must add itself.
    AppUpdateConfig config()
    {
        AppUpdateConfig c;
        c.baseUrl = QUrl(m_server->baseUrl().toString() + QStringLiteral("/updates"));
        c.updatesDir = updatesDir();
        c.settingsFile = settingsFile();
        // The running release that the expectations are measured against: 1.6.8 with build 42,
        // written "1.6.8+42" as a release id.
        c.running = AppVersionInfo{QStringLiteral("1.6.8"), 42};
        c.connectTimeout = std::chrono::milliseconds(5000);
        c.receiveTimeout = std::chrono::milliseconds(5000);
        // Reads m_launchFailure at the moment of the launch, so a test can change the outcome
        // after the service has been built. It holds a pointer to this object, so the service must
        // not outlive the test object.
        c.launcher = [this](const QString &path) -> std::optional<QString> {
            m_launched << path;
            return m_launchFailure;
        };
        return c;
    }

    void serveManifest(const QJsonObject &manifest)
    {
        // A later call replaces the earlier manifest, which latestVersionAndItsOwnFailureText
        // relies on to change the answer for a service already in use.
        m_server->on(QStringLiteral("GET"), kManifest, CannedReply::json(200, manifest));
    }

    // Takes the release through a real check, so that a download test gets the info just as the
    // service parsed it. It throws when nothing is offered, because the QtTest macros leave a
    // function with a plain return and cannot be used in one that returns a value.
    AppUpdateInfo offered(const QJsonObject &manifest)
    {
        serveManifest(manifest);
        AppUpdateService service(config());
        const auto info = await(service.checkForUpdate());
        if (!info)
            throw std::runtime_error("no update offered");
        return *info;
    }

private Q_SLOTS:
    // Qt Test calls this before each test and, for a test with data, before each row. A fresh
    // server and folder mean that request counts start at zero and no file is left from the row
    // before.
    void init()
    {
        m_server = std::make_unique<TestServer>();
        m_dir = std::make_unique<QTemporaryDir>();
        m_launched.clear();
        m_launchFailure.reset();
    }

    void manifestOffers_data()
    {
        // The data function runs before init() has set up the server for its rows, so the rows
        // cannot contain the server's address. They give download paths relative to the update
        // folder, and the test adds the address.
        QTest::addColumn<QByteArray>("manifest");
        QTest::addColumn<QString>("releaseId"); // "" when nothing is offered
        QTest::addColumn<QString>("download");  // relative to the update folder, or absolute
        QTest::addColumn<bool>("force");

        QTest::newRow("same release") << QByteArray(R"({"version":"1.6.8","buildNumber":42})") << ""
                                      << "" << false;
        // With equal versions the build decides: 43 is above the running 42. The default installer
        // name is made from the version alone, so the build does not appear in it.
        QTest::newRow("newer build")
            << QByteArray(R"({"version":"1.6.8","buildNumber":43})") << "1.6.8+43"
            << "Torvane-windows-1.6.8.exe" << false;
        QTest::newRow("build as text")
            << QByteArray(R"({"version":"1.6.8","buildNumber":"43"})") << "1.6.8+43"
            << "Torvane-windows-1.6.8.exe" << false;
        // A build that is not a whole number becomes 0, and 1.6.8 with build 0 is not newer than
        // build 42. Cutting 43.5 down to 43 would offer the release, so the row tells the two
        // readings apart.
        QTest::newRow("fractional build counts as 0")
            << QByteArray(R"({"version":"1.6.8","buildNumber":43.5})") << ""
            << "" << false;
        QTest::newRow("build text 43.0 counts as 0")
            << QByteArray(R"({"version":"1.6.8","buildNumber":"43.0"})") << ""
            << "" << false;
        QTest::newRow("fourth version part") << QByteArray(R"({"version":"1.6.8.1"})") << "1.6.8.1"
                                             << "Torvane-windows-1.6.8.1.exe" << false;
        // The version is compared before the build, so build 99 cannot make up for the older
        // 1.6.7.
        QTest::newRow("older version, higher build")
            << QByteArray(R"({"version":"1.6.7","buildNumber":99})") << ""
            << "" << false;
        // The spaces go from both, but the "v" goes only from the release id: the default file
        // name keeps it, as "Torvane-windows-v1.7.0.exe". The fallback through version.txt differs
        // here, as its "v1.7.0" leads to a file name without the "v".
        QTest::newRow("v prefix and spaces") << QByteArray(R"({"version":"  v1.7.0 "})") << "1.7.0"
                                             << "Torvane-windows-v1.7.0.exe" << false;
        QTest::newRow("relative windowsUrl")
            << QByteArray(R"({"version":"1.7.0","windowsUrl":"files/setup.exe"})") << "1.7.0"
            << "files/setup.exe" << false;
        QTest::newRow("absolute windowsUrl")
            << QByteArray(
                   "{\"version\":\"1.7.0\",\"windowsUrl\":\"https://cdn.example.com/t/setup.exe\"}")
            << "1.7.0"
            << "https://cdn.example.com/t/setup.exe" << false;
        // A blank value counts as absent. The order is windowsUrl, then windowsExe, then the name
        // made from the version.
        QTest::newRow("blank windowsUrl uses windowsExe")
            << QByteArray(R"({"version":"1.7.0","windowsUrl":"  ","windowsExe":"b/s.exe"})")
            << "1.7.0"
            << "b/s.exe" << false;
        QTest::newRow("force true") << QByteArray(R"({"version":"1.7.0","force":true})") << "1.7.0"
                                    << "Torvane-windows-1.7.0.exe" << true;
        // Text is accepted whatever its case and surrounding spaces, but only certain words count
        // as true; "on" in the last row does not.
        QTest::newRow("force text Yes")
            << QByteArray(R"({"version":"1.7.0","force":" Yes "})") << "1.7.0"
            << "Torvane-windows-1.7.0.exe" << true;
        QTest::newRow("force number 1") << QByteArray(R"({"version":"1.7.0","force":1})") << "1.7.0"
                                        << "Torvane-windows-1.7.0.exe" << true;
        QTest::newRow("force text on is false")
            << QByteArray(R"({"version":"1.7.0","force":"on"})") << "1.7.0"
            << "Torvane-windows-1.7.0.exe" << false;
    }

    void manifestOffers()
    {
        QFETCH(QByteArray, manifest);
        QFETCH(QString, releaseId);
        QFETCH(QString, download);
        QFETCH(bool, force);
        serveManifest(parse(manifest));
        AppUpdateService service(config());
        const std::optional<AppUpdateInfo> info = await(service.checkForUpdate());
        // An empty expected id stands for "no offer", and such a row ends after this comparison;
        // its download and force columns are not looked at.
        QCOMPARE(info.has_value(), !releaseId.isEmpty());
        if (!info)
            return;
        QCOMPARE(info->releaseId(), releaseId);
        QCOMPARE(info->current.releaseId(), QStringLiteral("1.6.8+42"));
        const QString expected =
            download.startsWith(QLatin1String("https://")) ? download : updatesUrl() + download;
        QCOMPARE(info->downloadUrl.toString(), expected);
        QCOMPARE(info->force, force);
    }

    void versionTxtStandsInForAMissingManifest()
    {
        // It is the 404 that makes the service turn to version.txt. Other statuses, such as the
        // 403 and 503 among the manifestFailures rows, end the check at once.
        m_server->on(QStringLiteral("GET"), kManifest, CannedReply::json(404, QJsonObject{}));
        m_server->on(QStringLiteral("GET"), kVersionTxt,
                     CannedReply::raw(200, "v1.7.0\n", QStringLiteral("text/plain")));
        AppUpdateService service(config());
        const std::optional<AppUpdateInfo> info = await(service.checkForUpdate());
        QVERIFY(info);
        QCOMPARE(info->version, QStringLiteral("1.7.0"));
        // version.txt holds a version and nothing else, so the build is 0, the id has no "+" part
        // and the release is not forced.
        QCOMPARE(info->buildNumber, qint64(0));
        QCOMPARE(info->releaseId(), QStringLiteral("1.7.0"));
        QCOMPARE(info->downloadUrl.toString(),
                 updatesUrl() + QStringLiteral("Torvane-windows-1.7.0.exe"));
        QVERIFY(!info->force);
        // Both files are asked for past any cache, with the time as the buster.
        for (const QString &path : {kManifest, kVersionTxt}) {
            const auto requests = m_server->requestsTo(path);
            QCOMPARE(requests.size(), 1);
            const QString t = QUrlQuery(QUrl(requests.first().target).query())
                                  .queryItemValue(QStringLiteral("t"));
            // Only a time in milliseconds passes this bound. A count of seconds is a thousand
            // times smaller, and a missing "t" turns into 0, so both would fail.
            QVERIFY2(t.toLongLong() > 1600000000000LL, qPrintable(requests.first().target));
        }
    }

    void manifestFailures_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("contentType");
        QTest::addColumn<int>("versionTxtStatus"); // 0: not asked for
        QTest::addColumn<QByteArray>("versionTxtBody");
        QTest::addColumn<QString>("message");
        const QString json = QStringLiteral("application/json");
        const QString text = QStringLiteral("text/plain");

        // The error text depends on the reply: this row expects the fixed text with the status
        // although the body says "denied", while the next two expect the server's own words,
        // trimmed of spaces and line end.
        QTest::newRow("403") << 403 << QByteArray(R"({"error":"denied"})") << json << 0
                             << QByteArray() << "Failed to load update manifest (403)";
        QTest::newRow("503 with msg") << 503 << QByteArray(R"({"code":7,"msg":" 维护中 "})") << json
                                      << 0 << QByteArray() << "维护中";
        QTest::newRow("503 with a short text")
            << 503 << QByteArray("down for maintenance\n") << text << 0 << QByteArray()
            << "down for maintenance";
        // This is valid JSON, but a list and not an object, so it is refused like text that is no
        // JSON at all.
        QTest::newRow("a list") << 200 << QByteArray(R"([{"version":"1.7.0"}])") << json << 0
                                << QByteArray() << "Update manifest format is invalid";
        QTest::newRow("not JSON") << 200 << QByteArray("version 1.7.0") << text << 0 << QByteArray()
                                  << "Update manifest format is invalid";
        QTest::newRow("no version") << 200 << QByteArray(R"({"version":"  "})") << json << 0
                                    << QByteArray() << "Update manifest is missing a valid version";
        QTest::newRow("empty version.txt")
            << 404 << QByteArray() << json << 200 << QByteArray(" \n") << "version.txt is empty";
        // When both files fail, the message comes from the reply for version.txt, and its JSON is
        // read even though it is sent as plain text.
        QTest::newRow("version.txt missing too")
            << 404 << QByteArray() << json << 404 << QByteArray(R"({"error":"gone"})") << "gone";
    }

    void manifestFailures()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, contentType);
        QFETCH(int, versionTxtStatus);
        QFETCH(QByteArray, versionTxtBody);
        QFETCH(QString, message);
        m_server->on(QStringLiteral("GET"), kManifest, CannedReply::raw(status, body, contentType));
        // With 0 no reply is registered for version.txt, and the last line of the test proves that
        // the service did not ask for it.
        if (versionTxtStatus != 0) {
            m_server->on(
                QStringLiteral("GET"), kVersionTxt,
                CannedReply::raw(versionTxtStatus, versionTxtBody, QStringLiteral("text/plain")));
        }
        AppUpdateService service(config());
        QCOMPARE(failureOf(service.checkForUpdate()), message);
        // The message alone would not show a needless second request. The count also rules out
        // repeated tries: a manifest that is 404 leads to exactly one request for version.txt.
        QCOMPARE(m_server->requestsTo(kVersionTxt).size(), versionTxtStatus != 0 ? 1 : 0);
    }

    // A file of `size` bytes that holds version 1.7.0 ("endless": one that never ends).
    static CannedReply sized(const QString &path, const QString &size)
    {
        // Qt Test runs only slots without parameters that return void, so this helper may stand
        // among the tests without being taken for one.
        const bool json = path == kManifest;
        // The padding lies inside a string member, so the file remains valid JSON whatever its
        // size. In version.txt the padding is blanks after the version, which the service trims.
        const QByteArray head = json ? QByteArray(R"({"version":"1.7.0","pad":")") : "1.7.0";
        const QByteArray tail = json ? QByteArray(R"("})") : "\n";
        const QString type =
            json ? QStringLiteral("application/json") : QStringLiteral("text/plain");
        const char fill = json ? 'x' : ' ';
        // The endless one goes out as plain bytes: the server would compress a JSON or text
        // stream of one repeated letter, and that reaches the client only in rare large blocks,
        // so the test would measure how fast the server compresses under load.
        if (size == QLatin1String("endless"))
            return CannedReply::endless(200, head, QByteArray(4096, fill),
                                        QStringLiteral("application/octet-stream"));
        // At the 64 KiB limit "limit" gives 65536 bytes and any other word, such as "beyond",
        // 65537. For update.json the head takes 26 bytes and the tail 2, so 65508 fill bytes bring
        // the file to exactly the limit.
        const qint64 total = AppUpdateService::kMaxManifestBytes + (size == "limit" ? 0 : 1);
        return CannedReply::raw(
            200, head + QByteArray(total - head.size() - tail.size(), fill) + tail, type);
    }

    void oversizedManifestFilesAreCutOff_data()
    {
        QTest::addColumn<QString>("manifest");   // "endless", "limit", "beyond" or "missing"
        QTest::addColumn<QString>("versionTxt"); // the same, or "" when not served
        QTest::addColumn<QString>("message");    // "" when 1.7.0 is offered

        const QString manifestTooLarge = QStringLiteral("update.json exceeds the 64 KiB limit");
        const QString versionTooLarge = QStringLiteral("version.txt exceeds the 64 KiB limit");
        QTest::newRow("update.json that never ends") << "endless"
                                                     << "" << manifestTooLarge;
        QTest::newRow("update.json announced beyond the limit") << "beyond"
                                                                << "" << manifestTooLarge;
        // The limit itself is still allowed: 65536 bytes are read in full and the release is
        // offered. Together with the "beyond" row this pins the bound to a single byte.
        QTest::newRow("update.json of exactly the limit") << "limit"
                                                          << ""
                                                          << "";
        QTest::newRow("version.txt that never ends") << "missing"
                                                     << "endless" << versionTooLarge;
        QTest::newRow("version.txt announced beyond the limit") << "missing"
                                                                << "beyond" << versionTooLarge;
        QTest::newRow("version.txt of exactly the limit") << "missing"
                                                          << "limit"
                                                          << "";
    }

    void oversizedManifestFilesAreCutOff()
    {
        QFETCH(QString, manifest);
        QFETCH(QString, versionTxt);
        QFETCH(QString, message);
        // "missing" serves a 404, the only way to bring the service to version.txt, whose size is
        // then what the row tests.
        m_server->on(QStringLiteral("GET"), kManifest,
                     manifest == QLatin1String("missing") ? CannedReply::json(404, QJsonObject{})
                                                          : sized(kManifest, manifest));
        if (!versionTxt.isEmpty())
            m_server->on(QStringLiteral("GET"), kVersionTxt, sized(kVersionTxt, versionTxt));
        AppUpdateService service(config());
        if (!message.isEmpty()) {
            QCOMPARE(failureOf(service.checkForUpdate()), message);
            return;
        }
        const std::optional<AppUpdateInfo> info = await(service.checkForUpdate());
        QVERIFY(info);
        QCOMPARE(info->releaseId(), QStringLiteral("1.7.0"));
    }

    // The same limit when the reply announces no length and its body ends only when the server
    // closes the connection (HTTP/1.0): the check ends with its message.
    void oversizedFilesWithoutALengthAreCutOff_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<bool>("endless");
        QTest::addColumn<QString>("message"); // "" when 1.7.0 is offered

        const QString manifestTooLarge = QStringLiteral("update.json exceeds the 64 KiB limit");
        const QString versionTooLarge = QStringLiteral("version.txt exceeds the 64 KiB limit");
        // The blanks alone fill the limit, and the object begins just after it. A reader that
        // quietly stopped at the limit would see blanks and complain about the format, so the
        // message proves that the excess was noticed.
        QTest::newRow("update.json: 64 KiB of blanks, then the object")
            << QByteArray("update.json") << false << manifestTooLarge;
        QTest::newRow("update.json that never ends")
            << QByteArray("update.json") << true << manifestTooLarge;
        QTest::newRow("update.json just within the limit")
            << QByteArray("update.json") << false << "";
        QTest::newRow("version.txt: 64 KiB of blanks, then the version")
            << QByteArray("version.txt") << false << versionTooLarge;
        QTest::newRow("version.txt that never ends")
            << QByteArray("version.txt") << true << versionTooLarge;
        QTest::newRow("version.txt just within the limit")
            << QByteArray("version.txt") << false << "";
    }

    void oversizedFilesWithoutALengthAreCutOff()
    {
        QFETCH(QByteArray, file);
        QFETCH(bool, endless);
        QFETCH(QString, message);
        // The content is the smallest that offers 1.7.0 for this file. Blanks in front of it harm
        // neither the JSON nor the trimmed version text, so the size can be set freely.
        const bool json = file == "update.json";
        const QByteArray content = json ? QByteArray(R"({"version":"1.7.0"})") : "1.7.0";
        const qint64 limit = AppUpdateService::kMaxManifestBytes;
        CloseDelimitedServer::File served;
        // An expected success makes blanks and content together exactly the limit; an expected
        // failure puts a full 64 KiB of blanks before the content. The endless body repeats a
        // block of 256 KiB, four times the limit.
        served.endless = endless;
        served.body =
            endless ? QByteArray(256 * 1024, ' ')
                    : QByteArray(message.isEmpty() ? limit - content.size() : limit, ' ') + content;
        // Declared before the service, so it is destroyed after it and is there for as long as the
        // service may use it. It knows only the one file; for version.txt the manifest is
        // therefore a 404.
        CloseDelimitedServer server({{file, served}});

        AppUpdateConfig c = config();
        c.baseUrl = server.url();
        AppUpdateService service(c);
        if (message.isEmpty()) {
            const std::optional<AppUpdateInfo> info = await(service.checkForUpdate());
            QVERIFY(info);
            QCOMPARE(info->releaseId(), QStringLiteral("1.7.0"));
            return;
        }
        QCOMPARE(failureOf(service.checkForUpdate()), message);
    }

    void latestVersionAndItsOwnFailureText()
    {
        AppUpdateService service(config());
        serveManifest(parse(R"({"version":"v1.7.0","buildNumber":"43"})"));
        // The "v" is dropped and the build given as text is read as a number, just as in
        // checkForUpdate().
        QCOMPARE(await(service.getLatestVersionInfo()).releaseId(), QStringLiteral("1.7.0+43"));
        QCOMPARE(await(service.getCurrentVersionInfo()).releaseId(), QStringLiteral("1.6.8+42"));
        serveManifest(parse(R"({"buildNumber":43})"));
        // The manifest has no version. checkForUpdate() reports a lacking version in English,
        // while this method has its own text for it.
        QCOMPARE(failureOf(service.getLatestVersionInfo()), QStringLiteral("服务器版本信息无效"));
    }

    void anUnreachableServerFailsWithTheNetworkText()
    {
        AppUpdateConfig c = config();
        // Nothing listens on this port, so the connection is refused at once and the test need not
        // wait for a timeout.
        c.baseUrl = QUrl(QStringLiteral("http://127.0.0.1:%1/updates/").arg(unusedLoopbackPort()));
        AppUpdateService service(c);
        const QString message = failureOf(service.checkForUpdate());
        QVERIFY(!message.isEmpty());
        // The wording comes from the network layer, so only the word that shows the cause is
        // looked for, in any case.
        QVERIFY2(message.contains(QLatin1String("refused"), Qt::CaseInsensitive),
                 qPrintable(message));
    }

    void theUpdateServerGetsNoCookies()
    {
        CannedReply reply =
            CannedReply::json(200, parse(R"({"version":"1.6.8","buildNumber":42})"));
        reply.setCookies << "sid=abc; Path=/";
        m_server->on(QStringLiteral("GET"), kManifest, reply);
        // Both checks must go through the same service. A second service would start without
        // cookies anyway, and the test would prove nothing.
        AppUpdateService service(config());
        await(service.checkForUpdate());
        await(service.checkForUpdate());
        const auto requests = m_server->requestsTo(kManifest);
        // The second check must reach the server as well; if it were answered from a cache, there
        // would be no second request to look at.
        QCOMPARE(requests.size(), 2);
        QVERIFY(requests.at(1).cookies().isEmpty());
    }

    void downloadSavesTheInstallerWithProgress()
    {
        const QByteArray installer(300 * 1024, 'x');
        const QByteArray sum = QCryptographicHash::hash(installer, QCryptographicHash::Sha256);
        QJsonObject manifest = parse(R"({"version":"1.7.0","buildNumber":43,
                                         "windowsUrl":"files/setup.exe?channel=stable"})");
        // The checksum is written in capitals, so the download succeeds only if the comparison
        // ignores the case of the hex digits.
        manifest.insert(QStringLiteral("sha256"), QString::fromLatin1(sum.toHex().toUpper()));
        const AppUpdateInfo info = offered(manifest);
        m_server->on(QStringLiteral("GET"), QStringLiteral("/updates/files/setup.exe"),
                     CannedReply::raw(200, installer, QStringLiteral("application/octet-stream")));
        // An older download of the same name is replaced.
        QDir().mkpath(updatesDir());
        // The local name comes from version and build and not from the URL: 1.7.0 with build 43
        // gives "torvane-1.7.0-43.exe", although the server calls the file setup.exe.
        const QString target = updatesDir() + QStringLiteral("/torvane-1.7.0-43.exe");
        {
            // The inner block closes the file before the download starts. Its content is then on
            // disk, and on Windows no open handle stands in the way of replacing it.
            QFile old(target);
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write("old");
        }

        AppUpdateService service(config());
        QList<QPair<qint64, qint64>> progress;
        const QString path = await(service.downloadUpdate(info, [&](qint64 received, qint64 total) {
            progress.append({received, total});
        }));
        QCOMPARE(QFileInfo(path).absoluteFilePath(), QFileInfo(target).absoluteFilePath());
        QFile saved(path);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        QCOMPARE(saved.readAll(), installer);
        // The installer must be the only file, so a temporary file used during the download has to
        // be gone by the time the path is returned.
        QCOMPARE(filesIn(updatesDir()), QStringList{QStringLiteral("torvane-1.7.0-43.exe")});
        QVERIFY(!progress.isEmpty());
        // The last report has to be complete, 307200 of 307200 bytes, so that a progress bar
        // reaches its end. How many reports come before it is left open.
        QCOMPARE(progress.last(), qMakePair(qint64(installer.size()), qint64(installer.size())));

        // Each release has its own stable URL; the manifest's own query stays.
        const auto requests = m_server->requestsTo(QStringLiteral("/updates/files/setup.exe"));
        QCOMPARE(requests.size(), 1);
        const QUrlQuery query(QUrl(requests.first().target).query());
        // QUrlQuery does not turn "+" into a space, and the full decoding resolves "%2B", so
        // either spelling of the release id in the URL passes.
        QCOMPARE(query.queryItemValue(QStringLiteral("t"), QUrl::FullyDecoded),
                 QStringLiteral("1.7.0+43"));
        QCOMPARE(query.queryItemValue(QStringLiteral("channel")), QStringLiteral("stable"));
    }

    void downloadFailuresLeaveNoFile_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("sha256");
        QTest::addColumn<QString>("version");
        QTest::addColumn<QString>("url"); // "" for the test server's installer
        QTest::addColumn<QString>("message");
        // 64 KiB stays below the 100 KiB limit that the test sets, so rows with this payload do
        // not fail because of their size.
        const QByteArray payload(64 * 1024, 'p');
        const QString right = QString::fromLatin1(
            QCryptographicHash::hash(payload, QCryptographicHash::Sha256).toHex());
        // It has the length and the digits of a SHA-256 in hex, so the row fails on the comparison
        // and not on the form of the checksum.
        const QString wrong = QString(64, QLatin1Char('0'));

        QTest::newRow("404 with the server's text")
            << 404 << QByteArray(R"({"error":"installer missing"})") << ""
            << "1.7.0"
            << ""
            << "installer missing";
        QTest::newRow("500 with a message")
            << 500 << QByteArray(R"({"message":"storage offline"})") << ""
            << "1.7.0"
            << ""
            << "storage offline";
        QTest::newRow("checksum mismatch") << 200 << payload << wrong << "1.7.0"
                                           << ""
                                           << "Update package checksum mismatch";
        // The body of 200 KiB is over the test's limit of 100 KiB. The message is a fixed text and
        // names 1 GiB even when the limit is set lower.
        QTest::newRow("larger than allowed") << 200 << QByteArray(200 * 1024, 'b') << ""
                                             << "1.7.0"
                                             << ""
                                             << "Update package exceeds the 1 GiB limit";
        // Payload and checksum are right in this row and the two after it, so nothing but the
        // version or the URL can be the cause of the failure.
        QTest::newRow("version climbing out of the folder")
            << 200 << payload << right << "../../../escaped"
            << ""
            << "Update version cannot be used as a file name";
        QTest::newRow("version with a separator")
            << 200 << payload << right << "1.7.0/../../escaped"
            << ""
            << "Update version cannot be used as a file name";
        // Plain http is accepted for loopback, which the other downloads in these tests depend on.
        // This host is not loopback, so the URL is refused.
        QTest::newRow("plain http beyond loopback") << 200 << payload << right << "1.7.0"
                                                    << "http://updates.example.com/setup.exe"
                                                    << "Update package URL must use https";
    }

    void downloadFailuresLeaveNoFile()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, sha256);
        QFETCH(QString, version);
        QFETCH(QString, url);
        QFETCH(QString, message);
        m_server->on(QStringLiteral("GET"), QStringLiteral("/updates/setup.exe"),
                     CannedReply::raw(status, body,
                                      status < 400 ? QStringLiteral("application/octet-stream")
                                                   : QStringLiteral("application/json")));
        // The info is filled in by hand, so that versions and URLs which a check might not let
        // through still reach downloadUpdate().
        AppUpdateInfo info;
        info.current = AppVersionInfo{QStringLiteral("1.6.8"), 42};
        info.version = version;
        info.downloadUrl = QUrl(url.isEmpty() ? updatesUrl() + QStringLiteral("setup.exe") : url);
        info.sha256 = sha256;
        AppUpdateConfig c = config();
        // Lowers the limit so that a body of 200 KiB can exceed it and no huge file has to be
        // sent.
        c.maxDownloadBytes = 100 * 1024;
        AppUpdateService service(c);
        QCOMPARE(failureOf(service.downloadUpdate(info)), message);
        QVERIFY2(filesIn(updatesDir()).isEmpty(),
                 qPrintable(filesIn(updatesDir()).join(QLatin1Char(','))));
        // Nothing was written beside the updates folder either.
        QCOMPARE(QDir(m_dir->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                 QDir(updatesDir()).exists() ? QStringList{QStringLiteral("updates")}
                                             : QStringList{});
        QVERIFY(!QFileInfo::exists(m_dir->path() + QStringLiteral("/escaped")));
    }

    // An error reply is read only as far as its message can reach; one whose body never ends
    // fails the download instead of holding it open for good, however the body is framed.
    void anEndlessErrorBodyEndsTheDownload_data()
    {
        QTest::addColumn<bool>("chunked"); // else without a length, ended by closing
        QTest::newRow("chunked") << true;
        QTest::newRow("closed by the server") << false;
    }

    void anEndlessErrorBodyEndsTheDownload()
    {
        QFETCH(bool, chunked);
        // The bytes are neither JSON nor a short message, so no text can be drawn from the body
        // and the service has to fall back on its fixed one.
        const QByteArray chunk(4096, 'e');
        m_server->on(QStringLiteral("GET"), QStringLiteral("/updates/setup.exe"),
                     CannedReply::endless(404, QByteArray(), chunk,
                                          QStringLiteral("application/octet-stream")));
        CloseDelimitedServer::File served;
        served.body = chunk;
        served.endless = true;
        served.status = "404 Not Found";
        // Both servers are set up in each row, and only the URL below decides which one is used.
        // This one sends the same 404 without a length, while the other sends it in chunks.
        CloseDelimitedServer closing({{QByteArray("setup.exe"), served}});
        AppUpdateInfo info;
        info.current = AppVersionInfo{QStringLiteral("1.6.8"), 42};
        info.version = QStringLiteral("1.7.0");
        info.downloadUrl =
            QUrl((chunked ? updatesUrl() : closing.url().toString()) + QStringLiteral("setup.exe"));
        AppUpdateService service(config());
        QCOMPARE(failureOf(service.downloadUpdate(info)),
                 QStringLiteral("Failed to download the update package"));
        QVERIFY2(filesIn(updatesDir()).isEmpty(),
                 qPrintable(filesIn(updatesDir()).join(QLatin1Char(','))));
    }

    // A server that closes the connection before the announced length may or may not make the
    // network layer report an error, depending on how the close races the last read; repeated so
    // that the quiet case, the dangerous one, comes up on every run.
    void aCutOffDownloadIsNeverTakenAsComplete()
    {
        // The full length is 131074 bytes, of which 65537 are sent. The info below carries neither
        // checksum nor size, so the announced length is the only thing that can show that the file
        // is cut short.
        const QByteArray installer = QByteArray("MZ") + QByteArray(128 * 1024, 'i');
        m_server->on(QStringLiteral("GET"), QStringLiteral("/updates/setup.exe"),
                     CannedReply::cutOff(200, installer, installer.size() / 2,
                                         QStringLiteral("application/octet-stream")));
        AppUpdateInfo info;
        info.current = AppVersionInfo{QStringLiteral("1.6.8"), 42};
        info.version = QStringLiteral("1.7.0");
        info.downloadUrl = QUrl(updatesUrl() + QStringLiteral("setup.exe"));
        AppUpdateService service(config());
        // An empty failure text means that the half file was accepted. The folder is checked after
        // each attempt, so a leftover is tied to the attempt that made it.
        for (int attempt = 0; attempt < 40; ++attempt) {
            QVERIFY2(
                !failureOf(service.downloadUpdate(info)).isEmpty(),
                qPrintable(
                    QStringLiteral("attempt %1 took a cut-off download as complete").arg(attempt)));
            QVERIFY2(filesIn(updatesDir()).isEmpty(),
                     qPrintable(filesIn(updatesDir()).join(QLatin1Char(','))));
        }
    }

    // With a release key built in, a release is offered only with a valid signature of its
    // statement, and its installer is kept only when it matches that statement; without a key
    // the statement is not looked at, and the manifest's checksum alone is checked as before.
    void signedReleases_data()
    {
        QTest::addColumn<bool>("keyConfigured");
        QTest::addColumn<QJsonObject>("manifest");
        QTest::addColumn<QByteArray>("served");
        QTest::addColumn<QString>("message"); // "" when the installer is kept, "none": no offer
        // The installer is 98311 bytes long, not a multiple of a usual block size, so a last block
        // that is only partly filled is hashed and saved too.
        const PublishedRelease release{QStringLiteral("1.7.0"), 43, false,
                                       QStringLiteral("setup.exe"), QByteArray(96 * 1024 + 7, 'i')};
        const QJsonObject good = m_releaseKey.signedManifest(release);
        const QString invalid = QStringLiteral("Update release signature invalid");
        // Copies the well-signed manifest and changes one member, leaving the signature as it was
        // unless that is the member. Each row thus has a single flaw. An undefined value removes
        // the member.
        const auto with = [&good](const char *member, const QJsonValue &value) {
            QJsonObject out = good;
            if (value.isUndefined())
                out.remove(QLatin1String(member));
            else
                out.insert(QLatin1String(member), value);
            return out;
        };
        QByteArray altered = release.installer;
        // One byte differs and the length stays the same, so the size check passes and only the
        // checksum can notice the change.
        altered[4000] = 'j';
        QByteArray flipped = QByteArray::fromBase64(
            good.value(QLatin1String("releaseSignature")).toString().toLatin1());
        // One flipped bit leaves a signature of the right length that is still proper base64, so
        // only the verification itself can refuse it.
        flipped[10] = static_cast<char>(flipped[10] ^ 0x01);
        // An older release, correctly signed in its day, with an installer of its own.
        const PublishedRelease older{QStringLiteral("1.6.0"), 30, false,
                                     QStringLiteral("setup.exe"), QByteArray(80 * 1024, 'o')};

        QTest::newRow("valid") << true << good << release.installer << "";
        QTest::newRow("no release signature")
            << true << with("releaseSignature", QJsonValue::Undefined) << release.installer
            << invalid;
        QTest::newRow("version raised")
            << true << with("version", QStringLiteral("9.9.9")) << release.installer << invalid;
        QTest::newRow("force flipped")
            << true << with("force", true) << release.installer << invalid;
        QTest::newRow("build changed")
            << true << with("buildNumber", 44) << release.installer << invalid;
        QTest::newRow("file name changed")
            << true << with("windowsUrl", QStringLiteral("other.exe")) << release.installer
            << invalid;
        // The checksum in the manifest and the installer served agree with each other here. A
        // check of the checksum alone would accept them; the signature refuses them, as it was
        // made for the other checksum.
        QTest::newRow("checksum changed")
            << true
            << with("sha256",
                    QString::fromLatin1(
                        QCryptographicHash::hash(altered, QCryptographicHash::Sha256).toHex()))
            << altered << invalid;
        QTest::newRow("size changed")
            << true << with("size", release.installer.size() + 1) << release.installer << invalid;
        QTest::newRow("no checksum")
            << true << with("sha256", QJsonValue::Undefined) << release.installer << invalid;
        QTest::newRow("altered signature")
            << true << with("releaseSignature", QString::fromLatin1(flipped.toBase64()))
            << release.installer << invalid;
        // The statement is the same and the signature is well made, but with a key pair created
        // just for this row.
        QTest::newRow("signed by another key")
            << true << ReleaseKey().signedManifest(release) << release.installer << invalid;
        QTest::newRow("the installer's signature instead of the statement's")
            << true << with("releaseSignature", m_releaseKey.sign(release.installer))
            << release.installer << invalid;
        QTest::newRow("not base64")
            << true << with("releaseSignature", QStringLiteral("not*base64!")) << release.installer
            << invalid;
        // Forty characters are still whole base64 groups and decode to 30 bytes, so the row tests
        // a signature that is too short, not one that cannot be decoded.
        QTest::newRow("cut short")
            << true
            << with("releaseSignature",
                    good.value(QLatin1String("releaseSignature")).toString().left(40))
            << release.installer << invalid;
        QTest::newRow("altered installer")
            << true << good << altered << "Update package checksum mismatch";
        // The other installer has 81920 bytes where 98311 are signed. The message shows that the
        // size is reported before the checksum, which would not match either.
        QTest::newRow("installer swapped for another signed one")
            << true << good << older.installer << "Update package size mismatch";
        // The signature is valid, so the check raises no error; 1.6.0 is simply not newer than the
        // running 1.6.8, and nothing is offered.
        QTest::newRow("an older signed release republished")
            << true << m_releaseKey.signedManifest(older) << older.installer << "none";
        // The release is signed as forced, and even so the running release is not offered to
        // itself.
        QTest::newRow("the running release republished")
            << true
            << m_releaseKey.signedManifest(PublishedRelease{QStringLiteral("1.6.8"), 42, true,
                                                            QStringLiteral("setup.exe"),
                                                            release.installer})
            << release.installer << "none";
        // With neither a key nor a checksum there is nothing to hold the file against, so whatever
        // is served is kept.
        QTest::newRow("no key: unsigned kept")
            << false << parse(R"({"version":"1.7.0","buildNumber":43,"windowsUrl":"setup.exe"})")
            << altered << "";
        // The same manifest that is refused as "version raised" when a key is set. Without one the
        // stale signature has no effect, and the checksum, which still fits, lets the installer
        // through.
        QTest::newRow("no key: the statement is not looked at")
            << false << with("version", QStringLiteral("9.9.9")) << release.installer << "";
        QTest::newRow("no key: the checksum still counts")
            << false << with("releaseSignature", QJsonValue::Undefined) << altered
            << "Update package checksum mismatch";
    }

    void signedReleases()
    {
        QFETCH(bool, keyConfigured);
        QFETCH(QJsonObject, manifest);
        QFETCH(QByteArray, served);
        QFETCH(QString, message);
        serveManifest(manifest);
        m_server->on(QStringLiteral("GET"), QStringLiteral("/updates/setup.exe"),
                     CannedReply::raw(200, served, QStringLiteral("application/octet-stream")));
        AppUpdateConfig c = config();
        if (keyConfigured)
            c.updatePublicKey = m_releaseKey.publicKey();
        AppUpdateService service(c);

        // The check is awaited here and not through failureOf(), because the info it returns is
        // needed for the download further down.
        std::optional<AppUpdateInfo> info;
        QString failure;
        try {
            info = await(service.checkForUpdate());
        } catch (const AppUpdateError &error) {
            failure = error.message();
        }
        // Covers the two ways to end without an offer: an error, compared by its text, and a quiet
        // "no update", which is turned into "none". A row that expected the installer to be kept
        // has "" as its message and so fails here.
        if (!failure.isEmpty() || !info) {
            QCOMPARE(info ? QString() : (failure.isEmpty() ? QStringLiteral("none") : failure),
                     message);
            // Nothing was offered, so nothing was fetched.
            QVERIFY(m_server->requestsTo(QStringLiteral("/updates/setup.exe")).isEmpty());
            return;
        }
        if (message.isEmpty()) {
            const QString path = await(service.downloadUpdate(*info));
            QFile saved(path);
            QVERIFY(saved.open(QIODevice::ReadOnly));
            QCOMPARE(saved.readAll(), served);
            return;
        }
        // The offer has gone through by now, so the expected message must come from the download:
        // its size or its checksum.
        QCOMPARE(failureOf(service.downloadUpdate(*info)), message);
        QVERIFY2(filesIn(updatesDir()).isEmpty(),
                 qPrintable(filesIn(updatesDir()).join(QLatin1Char(','))));
        // Fetching a release must not start it; that is left to installDownloaded().
        QVERIFY(m_launched.isEmpty());
    }

    // The download checks the release it is given once more, so a release the key did not vouch
    // for, or one that is not newer than the running build, is never fetched, whoever built it.
    void aDownloadTakesOnlyAVouchedNewerRelease_data()
    {
        QTest::addColumn<QString>("version");
        QTest::addColumn<qint64>("build");
        QTest::addColumn<bool>("force");       // as the download is asked for
        QTest::addColumn<bool>("signedForce"); // as the statement says
        QTest::addColumn<QString>("message");
        const QString notNewer =
            QStringLiteral("Update release is not newer than the running version");
        // In the first three rows the signature fits the release given to the download, so only
        // the comparison with the running 1.6.8+42 can refuse it.
        QTest::newRow("older release") << "1.6.0" << qint64(30) << false << false << notNewer;
        QTest::newRow("the running release") << "1.6.8" << qint64(42) << false << false << notNewer;
        // Forced and correctly signed as such, yet build 41 is below 42: the flag does not open a
        // way back to an earlier build.
        QTest::newRow("an earlier build") << "1.6.8" << qint64(41) << true << true << notNewer;
        QTest::newRow("forced where the statement is not")
            << "1.7.0" << qint64(43) << true << false << "Update release signature invalid";
    }

    void aDownloadTakesOnlyAVouchedNewerRelease()
    {
        QFETCH(QString, version);
        QFETCH(qint64, build);
        QFETCH(bool, force);
        QFETCH(bool, signedForce);
        QFETCH(QString, message);
        const QByteArray installer(10 * 1024, 'i');
        // The statement takes signedForce while the info below takes force. They differ only in
        // the last row, where the signature then no longer fits what is asked for.
        const PublishedRelease release{version, build, signedForce, QStringLiteral("setup.exe"),
                                       installer};
        m_server->on(QStringLiteral("GET"), QStringLiteral("/updates/setup.exe"),
                     CannedReply::raw(200, installer, QStringLiteral("application/octet-stream")));
        AppUpdateInfo info;
        info.current = AppVersionInfo{QStringLiteral("1.6.8"), 42};
        info.version = version;
        info.buildNumber = build;
        info.force = force;
        info.downloadUrl = QUrl(updatesUrl() + QStringLiteral("setup.exe"));
        // Checksum and size are the true ones, so the file itself would pass and the refusal must
        // come from the checks on the release.
        info.sha256 = QString::fromLatin1(
            QCryptographicHash::hash(installer, QCryptographicHash::Sha256).toHex());
        info.size = installer.size();
        info.releaseSignature = m_releaseKey.sign(releaseStatement(release));
        AppUpdateConfig c = config();
        c.updatePublicKey = m_releaseKey.publicKey();
        AppUpdateService service(c);
        QCOMPARE(failureOf(service.downloadUpdate(info)), message);
        // An error text alone could also follow a finished transfer. The count shows that the
        // release was refused before anything was requested.
        QVERIFY(m_server->requestsTo(QStringLiteral("/updates/setup.exe")).isEmpty());
        QVERIFY(filesIn(updatesDir()).isEmpty());
    }

    void installDownloadedStartsTheFileOrSaysWhyNot()
    {
        AppUpdateService service(config());
        // The launcher only records the path, so no such file has to exist, and the path must
        // arrive there unchanged.
        await(service.installDownloaded(QStringLiteral("/tmp/torvane-1.7.0.exe")));
        QCOMPARE(m_launched, QStringList{QStringLiteral("/tmp/torvane-1.7.0.exe")});
        // Set after the service was built, which works because the launcher reads it at each
        // launch. The service puts its own text before the reason it is given.
        m_launchFailure = QStringLiteral("permission denied");
        QCOMPARE(failureOf(service.installDownloaded(QStringLiteral("/tmp/x.exe"))),
                 QStringLiteral("启动安装程序失败: permission denied"));
    }

    void theDeclinedReleaseIsRememberedAcrossARestart()
    {
        {
            // This service is destroyed at the end of the block, so the next one can know the
            // choice only from the settings file that both are given.
            AppUpdateService first(config());
            QVERIFY(!first.isReleaseDismissed(QStringLiteral("1.7.0")));
            // While nothing has been declined, an empty id must not match the empty setting.
            QVERIFY(!first.isReleaseDismissed(QString()));
            first.rememberDismissedRelease(QStringLiteral("1.7.0+43"));
        }
        AppUpdateService second(config());
        QVERIFY(second.isReleaseDismissed(QStringLiteral("1.7.0+43")));
        // The whole id is compared, including the build: declining 1.7.0+43 does not silence 1.7.0
        // or another build of it.
        QVERIFY(!second.isReleaseDismissed(QStringLiteral("1.7.0")));
        QVERIFY(!second.isReleaseDismissed(QStringLiteral("1.7.1")));
        second.clearDismissedRelease();
        // A third service has to read the settings anew, so this shows that clearing reached the
        // stored value and not just the memory of the second one.
        QVERIFY(!AppUpdateService(config()).isReleaseDismissed(QStringLiteral("1.7.0+43")));
    }
};

// Creates a QCoreApplication without any window system. The network code and the coroutines need
// its event loop, and the destructor of CloseDelimitedServer asks it for its thread.
QTEST_GUILESS_MAIN(UpdateServiceTest)
#include "update_service_test.moc"
