// The one HTTP failure that is raised rather than returned: the plain key-list GET.
#pragma once

#include <QJsonValue>
#include <QString>

#include <stdexcept>

class HttpFailure final : public std::runtime_error
{
public:
    HttpFailure(QString description, int status, QJsonValue body)
        : std::runtime_error(description.toStdString())
        , m_description(std::move(description))
        , m_status(status)
        , m_body(std::move(body))
    {}

    // The HTTP layer's description of the problem ("" when it gave none).
    [[nodiscard]] const QString &description() const { return m_description; }
    // The reply's status, or 0 when the server did not answer.
    [[nodiscard]] int status() const { return m_status; }
    [[nodiscard]] bool hasReply() const { return m_status != 0; }
    // The decoded reply body; undefined when there was no reply.
    [[nodiscard]] const QJsonValue &body() const { return m_body; }

private:
    QString m_description;
    int m_status;
    QJsonValue m_body;
};
