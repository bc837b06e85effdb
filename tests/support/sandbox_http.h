// Plain HTTP helpers for tests that talk to the sandbox on the wire: a client with its own
// session cookie, captcha sign-in, exchange keys and signed bot envelopes.
#pragma once

#include "support/sandbox_process.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <httplib.h>

#include <string>
#include <utility>

struct HttpReply
{
    int status = 0; // 0 when no reply arrived
    QJsonValue json;
    std::string contentType;
    httplib::Headers headers;

    [[nodiscard]] QJsonObject object() const { return json.toObject(); }
    [[nodiscard]] QString error() const
    {
        return object().value(QLatin1String("error")).toString();
    }
};

// One plain HTTP client with a session cookie of its own.
class Http final
{
public:
    explicit Http(const SandboxProcess &sandbox)
        : m_client(sandbox.host().toStdString(), sandbox.port())
    {
        m_client.set_connection_timeout(std::chrono::seconds(5));
        m_client.set_read_timeout(std::chrono::seconds(30));
        m_client.set_write_timeout(std::chrono::seconds(30));
    }

    HttpReply get(const std::string &path) { return wrap(m_client.Get(path, headers())); }
    HttpReply del(const std::string &path) { return wrap(m_client.Delete(path, headers())); }
    HttpReply post(const std::string &path, const std::string &body)
    {
        return wrap(m_client.Post(path, headers(), body, "application/json"));
    }
    HttpReply post(const std::string &path, const QJsonValue &body)
    {
        const QByteArray text = body.isArray()
                                    ? QJsonDocument(body.toArray()).toJson(QJsonDocument::Compact)
                                    : QJsonDocument(body.toObject()).toJson(QJsonDocument::Compact);
        return post(path, text.toStdString());
    }
    HttpReply send(const std::string &method, const std::string &path, const std::string &body)
    {
        httplib::Request req;
        req.method = method;
        req.path = path;
        req.headers = headers();
        req.body = body;
        if (!body.empty())
            req.set_header("Content-Type", "application/json");
        return wrap(m_client.send(req));
    }

    void setCookie(std::string cookie) { m_cookie = std::move(cookie); }
    [[nodiscard]] const std::string &cookie() const { return m_cookie; }

private:
    httplib::Headers headers() const
    {
        httplib::Headers h;
        if (!m_cookie.empty())
            h.emplace("Cookie", m_cookie);
        return h;
    }

    static HttpReply wrap(const httplib::Result &result)
    {
        HttpReply reply;
        if (!result)
            return reply;
        reply.status = result->status;
        reply.contentType = result->get_header_value("Content-Type");
        reply.headers = result->headers;
        QJsonParseError error{};
        const QByteArray bytes = QByteArray::fromStdString(result->body);
        const QJsonDocument doc = QJsonDocument::fromJson(bytes, &error);
        if (error.error == QJsonParseError::NoError)
            reply.json = doc.isArray() ? QJsonValue(doc.array()) : QJsonValue(doc.object());
        return reply;
    }

    httplib::Client m_client;
    std::string m_cookie;
};

// The code from the first <text> element of a captcha picture, read the way the client reads it.
[[nodiscard]] QString captchaCode(const QString &svg);
[[nodiscard]] QJsonObject loginBody(const QString &user, const QString &password,
                                    const QString &token, const QString &code);
// A new captcha's token and its code.
[[nodiscard]] std::pair<QString, QString> freshCaptcha(Http &http);
// The session cookie ("name=value") from a reply's Set-Cookie header.
[[nodiscard]] std::string sessionCookie(const HttpReply &reply);
// Signs in and keeps the session cookie in `http`; false when that did not work.
bool signIn(Http &http, const QString &user, const QString &password);

// The bodies that add an OKX and a Binance key.
[[nodiscard]] QJsonObject okxKey(const QString &secret = QStringLiteral("okx-secret-7c41d0e9aa"));
[[nodiscard]] QJsonObject binanceKey();
// Adds a key and returns its id, or -1.
qint64 addKey(Http &http, const QJsonObject &key);
// Signs `data` for a key; returns the envelope, or an empty object.
[[nodiscard]] QJsonObject sign(Http &http, const QJsonValue &keyId, const QJsonObject &data);
// The body of a strategy list request for the key that `key` (a body of addKey) added.
[[nodiscard]] QJsonObject apiKeyData(const QJsonObject &key = okxKey());
