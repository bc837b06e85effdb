// The sandbox's update folder: read-only static files under "/updates/" that no request path can
// leave, its default manifest, and the client's update service running against it.
#include "support/await.h"
#include "support/release_key.h"
#include "support/sandbox_process.h"

#include "core/services/app_update_service.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

namespace {

// A default-constructed reply stands for a failed exchange: status stays 0 when the connection
// fails, no full header block arrives or the status line holds no number, so it matches none of
// the codes the tests expect.
struct RawReply
{
    int status = 0;
    // Filled with insert(), so a header sent twice keeps only its last value. Look names up in
    // lower case, such as "content-type".
    QMap<QByteArray, QByteArray> headers; // names in lower case
    QByteArray body;
};

// Sends `target` exactly as written (an HTTP library would tidy "..", "//" and escapes away) and
// reads the reply until the server closes the connection.
RawReply rawRequest(const SandboxProcess &sandbox, const QByteArray &method,
                    const QByteArray &target)
{
    QTcpSocket socket;
    socket.connectToHost(sandbox.host(), static_cast<quint16>(sandbox.port()));
    if (!socket.waitForConnected(5000))
        return {};
    // "Connection: close" matters to the read loop below, which takes the end of the connection as
    // the end of the reply and doesn't use Content-Length to know when to stop.
    socket.write(method + ' ' + target + " HTTP/1.1\r\nHost: " + sandbox.host().toLatin1() +
                 "\r\nConnection: close\r\n\r\n");
    QByteArray data;
    QDeadlineTimer deadline(std::chrono::seconds(10));
    // Each wait lasts at most 200 ms, so the ten-second limit is checked often even when the
    // server sends nothing and keeps the connection open.
    while (socket.state() == QAbstractSocket::ConnectedState && !deadline.hasExpired()) {
        socket.waitForReadyRead(200);
        data += socket.readAll();
    }
    // Bytes can still be buffered once the socket has left ConnectedState, in which case the loop
    // ends or never runs; this picks them up.
    data += socket.readAll();
    RawReply reply;
    const qsizetype end = data.indexOf("\r\n\r\n");
    if (end < 0)
        return reply;
    // Splitting at '\n' leaves a '\r' on the lines, which trimmed() removes from header values. In
    // "HTTP/1.1 200 OK" the second word gives 200; value(1) yields an empty array instead of
    // failing when there is no second word.
    const QList<QByteArray> lines = data.left(end).split('\n');
    reply.status = lines.first().split(' ').value(1).toInt();
    for (qsizetype i = 1; i < lines.size(); ++i) {
        // Only the first colon separates name from value, so a value with colons in it stays
        // whole. Lines with no colon, or with nothing before it, are skipped.
        const qsizetype colon = lines.at(i).indexOf(':');
        if (colon > 0)
            reply.headers.insert(lines.at(i).left(colon).trimmed().toLower(),
                                 lines.at(i).mid(colon + 1).trimmed());
    }
    // Skips the four bytes of the blank line and keeps the rest undecoded, so a body sent in
    // chunks would still hold its chunk sizes and fail the exact comparisons.
    reply.body = data.mid(end + 4);
    return reply;
}

// Creates missing parent folders, so callers can name a file in a subfolder straight away. The
// file is closed on return, which puts the content in place before a sandbox is started on the
// folder.
void writeFile(const QString &path, const QByteArray &content)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
        QFAIL(qPrintable(QStringLiteral("cannot write ") + path));
}

} // namespace

// The folder and sandbox built in initTestCase() are shared by most tests, which must leave the
// served files unchanged. Tests that need other start arguments run a sandbox of their own and
// stop it themselves.
class UpdateSandboxTest final : public QObject
{
    Q_OBJECT

    QTemporaryDir m_root; // holds the served folder and, beside it, what must stay unreachable
    // Declared after m_root and so destroyed before it: the process object goes first, then the
    // folder it serves.
    std::unique_ptr<SandboxProcess> m_sandbox;
    // The exact bytes of the served installer. Downloads are compared with it, and the signing
    // test writes it into a second folder.
    QByteArray m_installer;

    // One level below m_root on purpose: "/updates/../secret.txt" would reach a real file if the
    // path were followed, so a refusal there means something.
    [[nodiscard]] QString served() const { return m_root.path() + QStringLiteral("/served"); }

    // Build 42 of 1.6.8 is older than the 1.7.0 build 43 that the tests publish, and equal to the
    // sandbox's default manifest; both outcomes depend on these numbers. Settings go beside
    // updatesDir, inside the caller's temporary folder, and the launcher starts nothing.
    AppUpdateConfig clientConfig(const QUrl &base, const QString &updatesDir) const
    {
        AppUpdateConfig c;
        c.baseUrl = QUrl(base.toString() + QStringLiteral("/updates/"));
        c.updatesDir = updatesDir;
        c.settingsFile = updatesDir + QStringLiteral("/../prefs.ini");
        c.running = AppVersionInfo{QStringLiteral("1.6.8"), 42};
        c.launcher = [](const QString &) -> std::optional<QString> {
            return std::nullopt;
        };
        return c;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_root.isValid());
        // 524288 bytes that run through all 256 byte values before repeating, since 7 is odd:
        // index 37 gives 259, stored as 3. Zero bytes and line ends are among them, so text
        // conversion or a cut at a NUL would show up in the comparisons.
        m_installer = QByteArray(512 * 1024, '\0');
        for (qsizetype i = 0; i < m_installer.size(); ++i)
            m_installer[i] = static_cast<char>(i * 7);
        // Taken from the same bytes that are written below; m_installer must not change after
        // this, or manifest and file would disagree.
        const QString sum = QString::fromLatin1(
            QCryptographicHash::hash(m_installer, QCryptographicHash::Sha256).toHex());
        writeFile(served() + QStringLiteral("/update.json"),
                  QJsonDocument(QJsonObject{{QStringLiteral("version"), QStringLiteral("1.7.0")},
                                            {QStringLiteral("buildNumber"), 43},
                                            {QStringLiteral("windowsUrl"),
                                             QStringLiteral("files/Torvane-windows-1.7.0.exe")},
                                            {QStringLiteral("sha256"), sum}})
                      .toJson());
        writeFile(served() + QStringLiteral("/version.txt"), "1.7.0\n");
        writeFile(served() + QStringLiteral("/files/Torvane-windows-1.7.0.exe"), m_installer);
        // The marker text is what neverLeavesTheFolder() searches replies for, so both outside
        // files must contain it.
        writeFile(m_root.path() + QStringLiteral("/secret.txt"), "SECRET-OUTSIDE");
        writeFile(m_root.path() + QStringLiteral("/outside/inner.txt"), "SECRET-OUTSIDE");
        // The link's target comes first, its own path second. Creation is verified because a
        // missing link would also answer 404 and let the refusal rows pass without testing
        // anything.
        QVERIFY(QFile::link(m_root.path() + QStringLiteral("/secret.txt"),
                            served() + QStringLiteral("/link-out.txt")));
        QVERIFY(QFile::link(m_root.path() + QStringLiteral("/outside"),
                            served() + QStringLiteral("/dir-out")));
        // This link's target lies inside the folder, so it has to be served: what counts is where
        // a link leads, not that it is one.
        QVERIFY(QFile::link(served() + QStringLiteral("/version.txt"),
                            served() + QStringLiteral("/link-in.txt")));

        SandboxProcess::Options options;
        options.extraArguments = {QStringLiteral("--updates"), served()};
        m_sandbox = std::make_unique<SandboxProcess>(options);
        QVERIFY2(m_sandbox->start(), qPrintable(m_sandbox->errorString()));
    }

    void cleanupTestCase()
    {
        // Null when initTestCase() stopped before creating the process.
        if (m_sandbox)
            m_sandbox->stop();
    }

    void servesTheFolderAsItIs_data()
    {
        QTest::addColumn<QByteArray>("target");
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QByteArray>("contentType");
        // The query must play no part in finding the file, here or in the installer row.
        QTest::newRow("manifest") << QByteArray("/updates/update.json?t=1")
                                  << QByteArray("update.json") << QByteArray("application/json");
        QTest::newRow("version.txt")
            << QByteArray("/updates/version.txt") << QByteArray("version.txt")
            << QByteArray("text/plain; charset=utf-8");
        QTest::newRow("installer in a subfolder")
            << QByteArray("/updates/files/Torvane-windows-1.7.0.exe?t=1.7.0%2B43")
            << QByteArray("files/Torvane-windows-1.7.0.exe")
            << QByteArray("application/octet-stream");
        // %76 is the letter v, so the name has to be unescaped before the lookup.
        QTest::newRow("escaped name")
            << QByteArray("/updates/%76ersion.txt") << QByteArray("version.txt")
            << QByteArray("text/plain; charset=utf-8");
        QTest::newRow("link inside the folder")
            << QByteArray("/updates/link-in.txt") << QByteArray("version.txt")
            << QByteArray("text/plain; charset=utf-8");
    }

    void servesTheFolderAsItIs()
    {
        QFETCH(QByteArray, target);
        QFETCH(QByteArray, file);
        QFETCH(QByteArray, contentType);
        QFile expected(served() + QLatin1Char('/') + QString::fromLatin1(file));
        QVERIFY(expected.open(QIODevice::ReadOnly));
        const QByteArray content = expected.readAll();
        const RawReply reply = rawRequest(*m_sandbox, "GET", target);
        QCOMPARE(reply.status, 200);
        QCOMPARE(reply.headers.value("content-type"), contentType);
        QCOMPARE(reply.headers.value("content-length").toLongLong(), content.size());
        QCOMPARE(reply.body, content);

        // HEAD has to announce the same length as GET while sending no body.
        const RawReply head = rawRequest(*m_sandbox, "HEAD", target);
        QCOMPARE(head.status, 200);
        QCOMPARE(head.headers.value("content-length").toLongLong(), content.size());
        QVERIFY(head.body.isEmpty());
    }

    void neverLeavesTheFolder_data()
    {
        QTest::addColumn<QByteArray>("target");
        QTest::newRow("dot-dot") << QByteArray("/updates/../secret.txt");
        QTest::newRow("dot-dot deeper") << QByteArray("/updates/files/../../secret.txt");
        QTest::newRow("escaped dot-dot") << QByteArray("/updates/%2e%2e/secret.txt");
        // Here the slash itself is escaped (%2f), so a search for "../" in the raw target finds
        // nothing; the check has to hold for the unescaped path.
        QTest::newRow("escaped slash") << QByteArray("/updates/..%2fsecret.txt");
        QTest::newRow("escaped dot-dot and slash") << QByteArray("/updates/%2E%2E%2Fsecret.txt");
        QTest::newRow("backslash") << QByteArray("/updates/..%5csecret.txt");
        // What remains after "/updates/" is "/etc/passwd", which replaces the base folder if the
        // two are joined as an absolute path.
        QTest::newRow("absolute path") << QByteArray("/updates//etc/passwd");
        QTest::newRow("escaped absolute path") << QByteArray("/updates/%2fetc%2fpasswd");
        // The part before %00 names an existing file, so code that ends the string at the NUL
        // would serve version.txt.
        QTest::newRow("NUL byte") << QByteArray("/updates/version.txt%00.json");
        QTest::newRow("link to a file outside") << QByteArray("/updates/link-out.txt");
        QTest::newRow("link to a folder outside") << QByteArray("/updates/dir-out/inner.txt");
        QTest::newRow("folder listing") << QByteArray("/updates/");
        QTest::newRow("subfolder") << QByteArray("/updates/files");
        // Would resolve to a file inside the folder, yet is expected to be refused: dot segments
        // are rejected, not tidied.
        QTest::newRow("dot segment") << QByteArray("/updates/./version.txt");
        QTest::newRow("missing file") << QByteArray("/updates/nothing.json");
    }

    void neverLeavesTheFolder()
    {
        QFETCH(QByteArray, target);
        const RawReply reply = rawRequest(*m_sandbox, "GET", target);
        // Either refusal will do, but status 0 from a failed exchange won't, so a sandbox that has
        // died can't pass these rows.
        QVERIFY2(reply.status == 404 || reply.status == 400,
                 qPrintable(QString::number(reply.status)));
        QVERIFY(!reply.body.contains("SECRET-OUTSIDE"));
        // The account file on Unix systems normally has an entry starting with "root:", which
        // covers the two absolute path rows.
        QVERIFY(!reply.body.contains("root:"));
    }

    void isReadOnly()
    {
        for (const char *method : {"PUT", "DELETE", "POST"}) {
            const RawReply reply = rawRequest(*m_sandbox, method, "/updates/version.txt");
            QCOMPARE(reply.status, 405);
        }
        // Read from disk, because a 405 alone wouldn't show that the file was left untouched.
        QFile version(served() + QStringLiteral("/version.txt"));
        QVERIFY(version.open(QIODevice::ReadOnly));
        QCOMPARE(version.readAll(), QByteArray("1.7.0\n"));
    }

    void theClientUpdatesFromTheSandbox()
    {
        QTemporaryDir client;
        AppUpdateService service(
            clientConfig(m_sandbox->baseUrl(), client.path() + QStringLiteral("/updates")));
        const std::optional<AppUpdateInfo> info = await(service.checkForUpdate());
        QVERIFY(info);
        QCOMPARE(info->releaseId(), QStringLiteral("1.7.0+43"));
        // Stays 0 if progress is never reported, which fails the comparison with 524288 below.
        qint64 lastTotal = 0;
        const QString path =
            await(service.downloadUpdate(*info, [&](qint64, qint64 total) { lastTotal = total; }));
        QCOMPARE(lastTotal, m_installer.size());
        QFile saved(path);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        QCOMPARE(saved.readAll(), m_installer);
        // The saved name is built from version and build number and differs from the file name in
        // the manifest's URL.
        QCOMPARE(QFileInfo(path).fileName(), QStringLiteral("torvane-1.7.0-43.exe"));
    }

    // Given the release's private key, the sandbox signs its folder on start; a client built with
    // the matching public key is offered the release and takes its installer, one built with
    // another key is offered nothing and downloads nothing.
    void aKeyGivenToTheSandboxSignsItsFolder()
    {
        QTemporaryDir dir;
        const QString folder = dir.path() + QStringLiteral("/signed");
        // Written loosely on purpose: a "v" before the version, "force" as text, and no checksum,
        // size or signature. The client must still see 1.7.0+43 with force set, and the size and
        // signature checked below can't come from this text.
        writeFile(
            folder + QStringLiteral("/update.json"),
            R"({"version":"v1.7.0","buildNumber":43,"force":"yes","windowsUrl":"setup.exe"})");
        writeFile(folder + QStringLiteral("/setup.exe"), m_installer);
        const ReleaseKey key;
        // Kept beside the served folder, not in it, so the private key isn't among the published
        // files.
        writeFile(dir.path() + QStringLiteral("/release.pem"), key.privateKeyPem());

        SandboxProcess::Options options;
        options.extraArguments = {QStringLiteral("--updates"), folder,
                                  QStringLiteral("--update-key"),
                                  dir.path() + QStringLiteral("/release.pem")};
        SandboxProcess sandbox(options);
        QVERIFY2(sandbox.start(), qPrintable(sandbox.errorString()));

        QTemporaryDir client;
        AppUpdateConfig config =
            clientConfig(sandbox.baseUrl(), client.path() + QStringLiteral("/updates"));
        config.updatePublicKey = key.publicKey();
        AppUpdateService trusting(config);
        const std::optional<AppUpdateInfo> info = await(trusting.checkForUpdate());
        QVERIFY(info);
        QCOMPARE(info->releaseId(), QStringLiteral("1.7.0+43"));
        QVERIFY(info->force);
        QVERIFY(!info->releaseSignature.isEmpty());
        QCOMPARE(info->size, m_installer.size());
        QFile saved(await(trusting.downloadUpdate(*info)));
        QVERIFY(saved.open(QIODevice::ReadOnly));
        QCOMPARE(saved.readAll(), m_installer);

        config.updatePublicKey = ReleaseKey().publicKey();
        // A separate folder, so that the final check isn't confused by the installer the first
        // client has just saved.
        config.updatesDir = client.path() + QStringLiteral("/other");
        AppUpdateService distrusting(config);
        const QString invalid = QStringLiteral("Update release signature invalid");
        // Step 0 asks for the release; step 1 passes in the info the trusting client accepted,
        // which shows that downloading verifies the signature itself and doesn't rely on an
        // earlier check.
        for (int step = 0; step < 2; ++step) {
            try {
                if (step == 0)
                    (void)await(distrusting.checkForUpdate());
                else
                    (void)await(distrusting.downloadUpdate(*info));
                QFAIL("a release signed by another key was taken");
            } catch (const AppUpdateError &error) {
                QCOMPARE(error.message(), invalid);
            }
        }
        // Also holds when the folder was never created, since listing a missing folder gives an
        // empty list.
        QVERIFY(QDir(config.updatesDir).entryList(QDir::Files).isEmpty());
        QVERIFY(sandbox.stop());
    }

    void withoutAFolderTheClientsOwnReleaseIsPublished()
    {
        SandboxProcess plain;
        QVERIFY2(plain.start(), qPrintable(plain.errorString()));
        const RawReply reply = rawRequest(plain, "GET", "/updates/update.json");
        QCOMPARE(reply.status, 200);
        const QJsonObject manifest = QJsonDocument::fromJson(reply.body).object();
        QCOMPARE(manifest.value(QLatin1String("version")).toString(), QStringLiteral("1.6.8"));
        QCOMPARE(manifest.value(QLatin1String("buildNumber")).toInt(), 42);

        QTemporaryDir client;
        AppUpdateService service(
            clientConfig(plain.baseUrl(), client.path() + QStringLiteral("/updates")));
        // The published release equals the running one, 1.6.8 build 42, so no update is offered,
        // while getLatestVersionInfo() still reports it. A change to the default manifest needs
        // the same change in clientConfig().
        QVERIFY(!await(service.checkForUpdate()));
        QCOMPARE(await(service.getLatestVersionInfo()).releaseId(), QStringLiteral("1.6.8+42"));
        QVERIFY(plain.stop());
    }
};

// Runs on QCoreApplication, so the tests need no display.
QTEST_GUILESS_MAIN(UpdateSandboxTest)
#include "update_sandbox_test.moc"
