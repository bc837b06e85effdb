// Start-up and shutdown of the sandbox server under test.
#include "support/sandbox_process.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>

namespace {

// Launches the server and learns its address by scanning standard output for the line that starts
// with this text. start() settles the state folder, runs the process and parses the URL. stop()
// and kill() drop only the process object; folder, password and URL stay in the members, which is
// what lets a later start() resume where the server left off. A failed launch can leave the
// process object set, so call stop() or kill() before trying again.
const QByteArray kListening = QByteArrayLiteral("torvane-sandbox listening on ");

QString randomPassword()
{
    // Leaves out the look-alikes l, o, I, O, 0 and 1.
    static const QString alphabet =
        QStringLiteral("abcdefghijkmnpqrstuvwxyzABCDEFGHJKLMNPQRSTUVWXYZ23456789");
    QString out;
    // bounded() excludes its upper limit, so each index stays inside the alphabet.
    for (int i = 0; i < 20; ++i)
        out += alphabet.at(QRandomGenerator::system()->bounded(alphabet.size()));
    return out;
}

} // namespace

SandboxProcess::SandboxProcess()
    : SandboxProcess(Options{})
{}

SandboxProcess::SandboxProcess(Options options)
    : m_options(std::move(options))
{
    // Chosen once here rather than in start(), so that a restart passes the same password again.
    if (m_options.demoPassword.isEmpty())
        m_options.demoPassword = randomPassword();
}

SandboxProcess::~SandboxProcess()
{
    // Runs before the members are destroyed, so the server is stopped before its temporary folder
    // is removed. This can block for as long as stop() waits.
    stop();
}

QString SandboxProcess::executable()
{
#ifdef TORVANE_SANDBOX_PATH
    return QStringLiteral(TORVANE_SANDBOX_PATH);
#else
    return {};
#endif
}

QString SandboxProcess::logFile() const
{
    return m_options.stateDir + QStringLiteral("/sandbox.log");
}

QString SandboxProcess::demoPasswordFile() const
{
    return m_options.stateDir + QStringLiteral("/demo-password");
}

QByteArray SandboxProcess::log() const
{
    QFile file(logFile());
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

bool SandboxProcess::start(std::chrono::milliseconds timeout)
{
    // Tests the object, not the process state: a server that ended by itself still counts as
    // started until stop() or kill() is called.
    if (m_process) {
        m_error = QStringLiteral("already started");
        return false;
    }
    if (executable().isEmpty()) {
        m_error = QStringLiteral("the sandbox was not built (TORVANE_SANDBOX_PATH is not set)");
        return false;
    }
    if (m_options.stateDir.isEmpty()) {
        m_tempDir = std::make_unique<QTemporaryDir>();
        if (!m_tempDir->isValid()) {
            m_error = QStringLiteral("cannot make a temporary folder: ") + m_tempDir->errorString();
            return false;
        }
        // Stored in the options, so the next start finds a folder set and skips this branch
        // instead of making a new one.
        m_options.stateDir = m_tempDir->path() + QStringLiteral("/state");
    }

    // The folder must exist for the log file; the sandbox restricts it to its owner itself.
    if (!QDir().mkpath(m_options.stateDir)) {
        m_error = QStringLiteral("cannot make the state folder ") + m_options.stateDir;
        return false;
    }

    m_process = std::make_unique<QProcess>();
    // The log goes to a file rather than a pipe: a pipe nobody drains while a test blocks in
    // a request would fill up and stall the server.
    m_process->setStandardErrorFile(logFile(), QIODevice::Append);
    // Standard output keeps a pipe of its own, because the loop below reads the address from it.
    m_process->setProcessChannelMode(QProcess::SeparateChannels);
    // The first start takes a free port; a start after a stop asks for the same one again.
    const int port = m_baseUrl.isValid() ? m_baseUrl.port() : 0;
    QStringList arguments{
        QStringLiteral("--listen"),    QStringLiteral("127.0.0.1:") + QString::number(port),
        QStringLiteral("--state"),     m_options.stateDir,
        QStringLiteral("--demo-user"), m_options.demoUser};
    if (!m_storedPassword)
        arguments += {QStringLiteral("--demo-password"), m_options.demoPassword};
    arguments += m_options.extraArguments;
    m_process->start(executable(), arguments);

    const QDeadlineTimer deadline(timeout);
    QByteArray output;
    // Waits in slices of at most 200 ms, so an early exit or the deadline is noticed even when the
    // server prints nothing. Output is accumulated because the line may arrive in pieces.
    while (!deadline.hasExpired()) {
        if (m_process->state() == QProcess::NotRunning) {
            m_error = QStringLiteral("the sandbox ended early: ") + m_process->errorString() +
                      QStringLiteral("\n") + QString::fromUtf8(log());
            return false;
        }
        m_process->waitForReadyRead(
            static_cast<int>(std::min<qint64>(deadline.remainingTime(), 200)));
        output += m_process->readAllStandardOutput();
        const qsizetype at = output.indexOf(kListening);
        const qsizetype end = at < 0 ? -1 : output.indexOf('\n', at);
        if (end >= 0) {
            m_baseUrl = QUrl(QString::fromUtf8(
                output.mid(at + kListening.size(), end - at - kListening.size())));
            if (!m_baseUrl.isValid() || m_baseUrl.port() <= 0) {
                m_error = QStringLiteral("unreadable start-up line: ") + QString::fromUtf8(output);
                return false;
            }
            if (m_storedPassword) {
                QFile file(demoPasswordFile());
                if (!file.open(QIODevice::ReadOnly)) {
                    m_error = QStringLiteral("no demo password kept: ") + file.errorString();
                    return false;
                }
                // Trimming removes the line ending, which is not part of the password.
                m_options.demoPassword = QString::fromUtf8(file.readLine()).trimmed();
            }
            return true;
        }
    }
    m_error = QStringLiteral("the sandbox did not report its address in time");
    return false;
}

bool SandboxProcess::stop(std::chrono::milliseconds timeout)
{
    if (!m_process)
        return false;
    // Stays false when the process had already ended before this call, whatever its exit code was.
    bool clean = false;
    if (m_process->state() != QProcess::NotRunning) {
        m_process->terminate();
        if (m_process->waitForFinished(static_cast<int>(timeout.count()))) {
            // The exit code means something only after a normal exit, so the status is tested
            // first.
            clean = m_process->exitStatus() == QProcess::NormalExit && m_process->exitCode() == 0;
        } else {
            m_process->kill();
            m_process->waitForFinished(5000);
        }
    }
    m_process.reset();
    return clean;
}

void SandboxProcess::kill()
{
    if (!m_process)
        return;
    m_process->kill();
    // Waiting here keeps a following start() from meeting the old process on the same port and
    // state folder.
    m_process->waitForFinished(10000);
    m_process.reset();
}
