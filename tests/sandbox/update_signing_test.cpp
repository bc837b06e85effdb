// Signing an update folder: the manifest gets the installer's checksum and size and a signature
// of the release statement that the client, reading the same manifest, accepts with the matching
// public key; a folder that cannot be signed is left as it was.
#include "support/release_key.h"

#include "core/services/update_rules.h"
#include "core/services/update_signature.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

#include "sandbox/http/update_signing.h"

#include <stdexcept>

namespace {

// An unopenable file reads as empty, so a manifest that has vanished shows up as a failed
// comparison in the caller and needs no check of its own.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

// Creates the parent folders first, because rows name installers such as "files/setup.exe" whose
// folder does not exist yet. Any failure ends the whole run through qFatal: with a fixture
// missing, the rows that expect signing to fail could pass for the wrong reason.
void writeFile(const QString &path, const QByteArray &content)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
        qFatal("cannot write %s", qPrintable(path));
}

} // namespace

class UpdateSigningTest final : public QObject
{
    Q_OBJECT

    ReleaseKey m_key;

private Q_SLOTS:
    // Each row pairs a manifest with the installer's path on disk and the four values the signed
    // statement must hold. The path and the "file" column differ when the installer lies in a
    // subfolder, since the statement carries only the last part of the name.
    void signsTheNamedInstaller_data()
    {
        QTest::addColumn<QByteArray>("manifest");
        QTest::addColumn<QString>("installer"); // inside the folder
        // What the statement says.
        QTest::addColumn<QString>("version");
        QTest::addColumn<qint64>("build");
        QTest::addColumn<bool>("force");
        QTest::addColumn<QString>("file");
        // The query is no part of the file name: "files/setup.exe?channel=stable" has to find
        // files/setup.exe on disk and put "setup.exe" in the statement.
        QTest::newRow("windowsUrl with a query")
            << QByteArray(R"({"version":"1.7.0","buildNumber":43,"force":true,
                              "windowsUrl":"files/setup.exe?channel=stable"})")
            << "files/setup.exe"
            << "1.7.0" << qint64(43) << true << "setup.exe";
        // Members left out have defaults in the statement: no buildNumber counts as 0 and no force
        // as false.
        QTest::newRow("windowsExe")
            << QByteArray(R"({"version":"1.7.0","windowsExe":"a.exe"})") << "a.exe"
            << "1.7.0" << qint64(0) << false << "a.exe";
        // With neither windowsUrl nor windowsExe the installer's name is built from the version
        // text, so 1.7.0 leads to Torvane-windows-1.7.0.exe.
        QTest::newRow("the name from the version")
            << QByteArray(R"({"version":"1.7.0","buildNumber":43})") << "Torvane-windows-1.7.0.exe"
            << "1.7.0" << qint64(43) << false << "Torvane-windows-1.7.0.exe";
        // The old checksum, size and signatures are all wrong for the installer written here, so
        // the row passes only if signing overwrites the four of them.
        QTest::newRow("a signature replaced")
            << QByteArray(R"({"version":"1.7.0","sha256":"00","signature":"AAAA",
                              "releaseSignature":"AAAA","size":1})")
            << "Torvane-windows-1.7.0.exe"
            << "1.7.0" << qint64(0) << false << "Torvane-windows-1.7.0.exe";
        // Spaces are trimmed and a leading "v" dropped: " v1.7.0 " is signed as 1.7.0, the text "
        // 43 " as build 43 and " Yes " as true. Signer and client have to agree on this, or the
        // client would build another statement and refuse the signature.
        QTest::newRow("lenient members read as the client reads them")
            << QByteArray(R"({"version":" v1.7.0 ","buildNumber":" 43 ","force":" Yes ",
                              "windowsUrl":" files/setup.exe "})")
            << "files/setup.exe"
            << "1.7.0" << qint64(43) << true << "setup.exe";
        // 43.5 is not a whole number and counts as build 0, while a force of 1 counts as true. The
        // "V" is dropped in the statement's version but stays in the file name, which uses the
        // version as the manifest writes it.
        QTest::newRow("a fractional build and a numeric force")
            << QByteArray(R"({"version":"V1.7.0","buildNumber":43.5,"force":1})")
            << "Torvane-windows-V1.7.0.exe"
            << "1.7.0" << qint64(0) << true << "Torvane-windows-V1.7.0.exe";
        // 43.0 is whole, so it is build 43. The text "on" is not among the accepted words for
        // true, unlike "Yes" above.
        QTest::newRow("a whole build written as a fraction, force as text on")
            << QByteArray(R"({"version":"1.7.0","buildNumber":43.0,"force":"on"})")
            << "Torvane-windows-1.7.0.exe"
            << "1.7.0" << qint64(43) << false << "Torvane-windows-1.7.0.exe";
    }

    void signsTheNamedInstaller()
    {
        QFETCH(QByteArray, manifest);
        QFETCH(QString, installer);
        QFETCH(QString, version);
        QFETCH(qint64, build);
        QFETCH(bool, force);
        QFETCH(QString, file);
        QTemporaryDir dir;
        const QString folder = dir.path() + QStringLiteral("/updates");
        // 71683 bytes, which is more than 64 KiB and no multiple of it, so code that hashes or
        // signs in blocks has to get a short last block right.
        const QByteArray bytes(70 * 1024 + 3, 's');
        writeFile(folder + QStringLiteral("/update.json"), manifest);
        writeFile(folder + QLatin1Char('/') + installer, bytes);
        // The private key lies beside the update folder, not inside it, so it is never among the
        // files to publish.
        writeFile(dir.path() + QStringLiteral("/key.pem"), m_key.privateKeyPem());

        const sandbox::SignedRelease release = sandbox::signUpdateFolder(
            folder.toStdString(), (dir.path() + QStringLiteral("/key.pem")).toStdString());
        // Canonical paths are compared because the temporary folder may be reached through a
        // symbolic link, which would make two spellings of the same file differ.
        QCOMPARE(QFileInfo(QString::fromStdString(release.installer.string())).canonicalFilePath(),
                 QFileInfo(folder + QLatin1Char('/') + installer).canonicalFilePath());

        const QJsonObject before = QJsonDocument::fromJson(manifest).object();
        const QJsonObject after =
            QJsonDocument::fromJson(readAll(folder + QStringLiteral("/update.json"))).object();
        const QStringList written{QStringLiteral("sha256"), QStringLiteral("size"),
                                  QStringLiteral("signature"), QStringLiteral("releaseSignature")};
        // Members that signing does not own must survive with value and type intact. A dropped
        // member reads as undefined and fails here too; " 43 " must stay text and not become 43.
        for (auto it = before.begin(); it != before.end(); ++it) {
            if (!written.contains(it.key()))
                QCOMPARE(after.value(it.key()), it.value());
        }
        const QString sha256 = QString::fromLatin1(
            QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
        QCOMPARE(after.value(QStringLiteral("sha256")).toString(), sha256);
        // A size that is missing or written as text reads as 0 and so cannot match the 71683
        // bytes.
        QCOMPARE(after.value(QStringLiteral("size")).toInteger(), bytes.size());

        // The statement is the one written out in the tests' own words...
        const QByteArray statement =
            releaseStatement(PublishedRelease{version, build, force, file, bytes});
        QCOMPARE(QByteArray::fromStdString(release.statement), statement);
        const std::optional<QByteArray> releaseSignature =
            decodeBase64Text(after.value(QStringLiteral("releaseSignature")).toString());
        // QVERIFY returns from the test on failure, so the lines below dereference the optional
        // only when it holds a value.
        QVERIFY(releaseSignature);
        QVERIFY(verifyEd25519(m_key.publicKey(), statement, *releaseSignature));
        // A second, newly made key must reject the same signature; without this a verifier that
        // accepts everything would pass.
        QVERIFY(!verifyEd25519(ReleaseKey().publicKey(), statement, *releaseSignature));
        // ...and the one the client builds from the signed manifest.
        const QUrl base(QStringLiteral("https://updates.example.com/torvane/"));
        const AppVersionInfo offered = parseVersionInfo(after, QStringLiteral("no version"));
        // Built from the signed manifest with the client's own parsing functions, not from the
        // row's columns. In the first row the address resolves to
        // .../torvane/files/setup.exe?channel=stable, whose fileName() is "setup.exe". An
        // unreadable size becomes -1, which cannot equal the signed one.
        const std::optional<QByteArray> clientStatement = releaseStatementText(
            ReleaseStatement{offered.version, offered.buildNumber,
                             manifestBool(after.value(QStringLiteral("force"))),
                             resolveDownloadUrl(base, after).fileName(), sha256,
                             manifestInt(after.value(QStringLiteral("size"))).value_or(-1)});
        QVERIFY(clientStatement);
        QCOMPARE(*clientStatement, statement);

        // Clients that check only the installer keep working with the folder.
        const std::optional<QByteArray> signature =
            decodeBase64Text(after.value(QStringLiteral("signature")).toString());
        QVERIFY(signature);
        // "signature" covers the installer's bytes, while "releaseSignature" covers the statement;
        // both come from the same key.
        QVERIFY(verifyEd25519(m_key.publicKey(), bytes, *signature));
    }

    // An empty key column stands for the valid test key, so a row breaks either the manifest or
    // the key, not both.
    void foldersThatCannotBeSignedStayAsTheyWere_data()
    {
        QTest::addColumn<QByteArray>("manifest");
        QTest::addColumn<QByteArray>("key");
        const QByteArray named = R"({"version":"1.7.0","windowsUrl":"setup.exe"})";
        // outside.exe does exist one level up, so it is the location that must be refused, not a
        // missing file.
        QTest::newRow("installer outside the folder")
            << QByteArray(R"({"version":"1.7.0","windowsUrl":"../outside.exe"})") << QByteArray();
        QTest::newRow("installer on another server")
            << QByteArray(
                   "{\"version\":\"1.7.0\",\"windowsUrl\":\"https://example.com/setup.exe\"}")
            << QByteArray();
        QTest::newRow("installer missing")
            << QByteArray(R"({"version":"1.7.0","windowsUrl":"missing.exe"})") << QByteArray();
        QTest::newRow("no installer and no version")
            << QByteArray(R"({"force":true})") << QByteArray();
        QTest::newRow("manifest not JSON") << QByteArray("not json") << QByteArray();
        QTest::newRow("key file without a key") << named << QByteArray("not a key\n");
        // The installer named here exists, which leaves the version as the only cause of failure;
        // the same holds for the next row.
        QTest::newRow("a version that is no version")
            << QByteArray(R"({"version":"1.7.0/../x","windowsUrl":"setup.exe"})") << QByteArray();
        QTest::newRow("no version") << QByteArray(R"({"windowsUrl":"setup.exe"})") << QByteArray();
    }

    void foldersThatCannotBeSignedStayAsTheyWere()
    {
        QFETCH(QByteArray, manifest);
        QFETCH(QByteArray, key);
        QTemporaryDir dir;
        const QString folder = dir.path() + QStringLiteral("/updates");
        writeFile(folder + QStringLiteral("/update.json"), manifest);
        writeFile(folder + QStringLiteral("/setup.exe"), "installer");
        writeFile(dir.path() + QStringLiteral("/outside.exe"), "outside");
        writeFile(dir.path() + QStringLiteral("/key.pem"),
                  key.isEmpty() ? m_key.privateKeyPem() : key);

        // Only std::runtime_error or a type derived from it passes; another exception or a normal
        // return fails the row.
        QVERIFY_THROWS_EXCEPTION(
            std::runtime_error,
            sandbox::signUpdateFolder(folder.toStdString(),
                                      (dir.path() + QStringLiteral("/key.pem")).toStdString()));
        // Compares bytes, not parsed JSON, so even a manifest rewritten with the same content but
        // other spacing would fail.
        QCOMPARE(readAll(folder + QStringLiteral("/update.json")), manifest);
        // Shows that no temporary or extra file stays behind. QDir sorts by name by default, hence
        // the fixed order of the expected list.
        QCOMPARE(QDir(folder).entryList(QDir::Files),
                 (QStringList{QStringLiteral("setup.exe"), QStringLiteral("update.json")}));
    }
};

QTEST_GUILESS_MAIN(UpdateSigningTest)
#include "update_signing_test.moc"
