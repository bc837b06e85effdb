// Shared pieces of the update flow and Me tab tests: a window with a notice area, the update
// service pointed at a loopback server with a launcher that only records, and a server whose
// download the test releases step by step.
#pragma once

#include "support/test_server.h"
#include "support/window.h"

#include "core/services/app_update_service.h"
#include "app/theme/app_theme.h"
#include "app/widgets/notice_area.h"

#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>

// A window of phone size with a notice area, as the main window has.
struct UpdateHost
{
    QWidget window;
    QWidget *screen;

    UpdateHost()
        : screen(new QWidget(&window))
    {
        window.setObjectName(QStringLiteral("hostWindow"));
        screen->setObjectName(QStringLiteral("hostScreen"));
        window.resize(420, 780);
        new NoticeArea(&window);
        window.show();
    }

    [[nodiscard]] bool isOpen(const QString &name) const
    {
        QWidget *w = child(&window, name);
        return w && w->isVisible();
    }
};

// What the flow asked the system to do instead of starting installers and quitting.
struct LaunchRecord
{
    QStringList started;
    std::optional<QString> failure;
};

inline AppUpdateConfig updateConfig(const QUrl &server, const QTemporaryDir &dir,
                                    std::shared_ptr<LaunchRecord> launches)
{
    AppUpdateConfig c;
    c.baseUrl = QUrl(server.toString() + QStringLiteral("/updates/"));
    c.updatesDir = dir.path() + QStringLiteral("/updates");
    c.settingsFile = dir.path() + QStringLiteral("/prefs.ini");
    c.running = AppVersionInfo{QStringLiteral("1.6.8"), 42};
    c.connectTimeout = std::chrono::milliseconds(5000);
    c.receiveTimeout = std::chrono::milliseconds(kWaitMs);
    c.launcher = [launches](const QString &path) -> std::optional<QString> {
        launches->started << path;
        return launches->failure;
    };
    return c;
}

// Answers one download at a time, sending what the test tells it when it tells it, so that a
// test can look at the progress dialog between two parts of the body.
class StepServer final : public QObject
{
public:
    StepServer()
    {
        m_server.listen(QHostAddress::LocalHost, 0);
        connect(&m_server, &QTcpServer::newConnection, this, [this]() {
            // The client may open spare connections; the one that asks is the one answered.
            while (QTcpSocket *socket = m_server.nextPendingConnection()) {
                connect(socket, &QTcpSocket::readyRead, this, [this, socket]() {
                    if (m_client != socket) {
                        m_client = socket;
                        m_request.clear();
                    }
                    m_request += socket->readAll();
                });
            }
        });
    }

    [[nodiscard]] QUrl url(const QString &path) const
    {
        return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(m_server.serverPort()).arg(path));
    }
    [[nodiscard]] bool hasRequest() const { return m_client && m_request.contains("\r\n\r\n"); }
    [[nodiscard]] QByteArray request() const { return m_request; }

    // Headers with a length, or without one (the body then ends when the connection closes).
    void sendHeaders(std::optional<qint64> length)
    {
        QByteArray head = "HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\n";
        if (length)
            head += "Content-Length: " + QByteArray::number(*length) + "\r\n";
        head += "Connection: close\r\n\r\n";
        send(head);
    }
    void send(const QByteArray &bytes)
    {
        if (m_client) {
            m_client->write(bytes);
            m_client->flush();
        }
    }
    void finish()
    {
        if (m_client)
            m_client->disconnectFromHost();
    }

private:
    QTcpServer m_server;
    QPointer<QTcpSocket> m_client;
    QByteArray m_request;
};
