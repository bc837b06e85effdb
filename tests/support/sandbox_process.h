// Runs the built torvane-sandbox server as a child process for tests: a loopback port of its
// own, a fresh (or given) state folder and a demo account with a random password (or the one
// the server keeps in its state folder).
#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QUrl>

#include <chrono>
#include <memory>

class SandboxProcess final
{
public:
    struct Options
    {
        QString stateDir; // empty: a temporary folder that is removed afterwards
        QString demoUser = QStringLiteral("demo");
        QString demoPassword; // empty: a random one
        QStringList extraArguments;
    };

    SandboxProcess();
    explicit SandboxProcess(Options options);
    ~SandboxProcess(); // stops the process
    SandboxProcess(const SandboxProcess &) = delete;
    SandboxProcess &operator=(const SandboxProcess &) = delete;

    // Starts the server without --demo-password, so that it uses the password kept in its state
    // folder (made there on a first start); demoPassword() then reads that file once started.
    void useStoredDemoPassword() { m_storedPassword = true; }

    // Starts the server and waits, at most `timeout`, for it to report its address. Started again
    // after stop(), it comes back on the same port with the same state folder, as a hosted service
    // does after a restart: its clients' sessions and stored records are still there.
    [[nodiscard]] bool start(std::chrono::milliseconds timeout = std::chrono::seconds(20));
    // Asks the server to stop (SIGTERM), waits at most `timeout`, then kills it. True when it
    // ended by itself with exit code 0.
    bool stop(std::chrono::milliseconds timeout = std::chrono::seconds(15));
    // Kills the server outright (SIGKILL), as a crash or a power cut would end it, and waits for
    // it to be gone; start() may then run it again on the same state folder.
    void kill();

    [[nodiscard]] bool isRunning() const
    {
        return m_process && m_process->state() != QProcess::NotRunning;
    }
    [[nodiscard]] QUrl baseUrl() const { return m_baseUrl; }
    [[nodiscard]] QString host() const { return m_baseUrl.host(); }
    [[nodiscard]] int port() const { return m_baseUrl.port(); }
    [[nodiscard]] QString demoUser() const { return m_options.demoUser; }
    [[nodiscard]] QString demoPassword() const { return m_options.demoPassword; }
    // Where the server keeps the demo password it made.
    [[nodiscard]] QString demoPasswordFile() const;
    [[nodiscard]] QString stateDir() const { return m_options.stateDir; }
    // The server's request log (its standard error), kept in the state folder.
    [[nodiscard]] QString logFile() const;
    [[nodiscard]] QByteArray log() const;
    // Why start() failed.
    [[nodiscard]] QString errorString() const { return m_error; }

    // Path of the sandbox executable under test.
    [[nodiscard]] static QString executable();

private:
    Options m_options;
    bool m_storedPassword = false;
    std::unique_ptr<QTemporaryDir> m_tempDir;
    std::unique_ptr<QProcess> m_process;
    QUrl m_baseUrl;
    QString m_error;
};
