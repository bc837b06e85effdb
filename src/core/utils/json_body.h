// Request bodies: JSON objects that keep their members in the order they were added, and write
// reals with a fraction (65000.0), as the server's contract asks.
#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QStringList>

#include <memory>
#include <variant>
#include <vector>

class JsonBody final
{
public:
    JsonBody() = default;

    // A body holding the members of an object (in the object's own order).
    [[nodiscard]] static JsonBody fromObject(const QJsonObject &object);

    // Adds a member, or replaces the value of an existing one in its place.
    JsonBody &insert(const QString &key, const QJsonValue &value);
    JsonBody &insert(const QString &key, const JsonBody &value);
    // A real number, always written with a fraction or an exponent.
    JsonBody &insertReal(const QString &key, double value);

    [[nodiscard]] bool isEmpty() const { return m_members.empty(); }
    [[nodiscard]] QStringList keys() const;
    [[nodiscard]] QByteArray toJson() const;
    [[nodiscard]] QJsonObject toObject() const;

    friend bool operator==(const JsonBody &a, const JsonBody &b)
    {
        return a.toJson() == b.toJson();
    }

private:
    struct Real
    {
        double value;
    };
    using Value = std::variant<QJsonValue, Real, std::shared_ptr<const JsonBody>>;
    struct Member
    {
        QString key;
        Value value;
    };

    JsonBody &put(const QString &key, Value value);
    void write(QByteArray &out) const;

    std::vector<Member> m_members;
};
