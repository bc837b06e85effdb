/*
 * Holds members in a vector, in insertion order, and renders them as compact JSON. Every insert
 * function wraps its value in one of the three kinds of Value and passes it to put, which keeps
 * keys unique; write picks the rendering by kind and recurses into nested bodies. toObject and
 * equality both work on the output of toJson, so bodies with equal members in a different order
 * compare unequal.
 */
#include "core/utils/json_body.h"

#include "core/utils/number_text.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <cmath>

namespace {

// Qt writes a lone value only inside an array or object; take the array's single element back.
QByteArray plainValueJson(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::Object:
        // Members of a plain QJsonObject come out in Qt's order; only a nested JsonBody keeps
        // insertion order.
        return QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact);
    case QJsonValue::Array:
        return QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact);
    case QJsonValue::Undefined:
        return QByteArrayLiteral("null");
    default: {
        const QByteArray wrapped = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
        // Drops the brackets: ["a"] becomes "a" with its quotes and escapes intact.
        return wrapped.mid(1, wrapped.size() - 2);
    }
    }
}

QByteArray realJson(double value)
{
    if (!std::isfinite(value))
        return QByteArrayLiteral("null"); // JSON has no infinities
    return shortestDecimal(value).toLatin1();
}

} // namespace

JsonBody JsonBody::fromObject(const QJsonObject &object)
{
    JsonBody body;
    for (auto it = object.constBegin(); it != object.constEnd(); ++it)
        body.insert(it.key(), it.value());
    return body;
}

JsonBody &JsonBody::put(const QString &key, Value value)
{
    // Replacing keeps the position: adding a, b and then a again still writes a before b.
    for (auto &m : m_members) {
        if (m.key == key) {
            m.value = std::move(value);
            return *this;
        }
    }
    m_members.push_back({key, std::move(value)});
    return *this;
}

JsonBody &JsonBody::insert(const QString &key, const QJsonValue &value)
{
    return put(key, value);
}

JsonBody &JsonBody::insert(const QString &key, const JsonBody &value)
{
    // The nested body is copied, so later changes to the argument do not show here. Copies of the
    // outer body share it, which works because it is const.
    return put(key, std::make_shared<const JsonBody>(value));
}

JsonBody &JsonBody::insertReal(const QString &key, double value)
{
    // Kept as a separate kind because Qt would write 65000.0 as 65000.
    return put(key, Real{value});
}

QStringList JsonBody::keys() const
{
    QStringList out;
    out.reserve(static_cast<qsizetype>(m_members.size()));
    for (const auto &m : m_members)
        out << m.key;
    return out;
}

void JsonBody::write(QByteArray &out) const
{
    out += '{';
    bool first = true;
    for (const auto &m : m_members) {
        if (!first)
            out += ',';
        first = false;
        // Keys go through the same writer as values, which adds their quotes and escapes.
        out += plainValueJson(m.key);
        out += ':';
        if (const auto *plain = std::get_if<QJsonValue>(&m.value))
            out += plainValueJson(*plain);
        else if (const auto *real = std::get_if<Real>(&m.value))
            out += realJson(real->value);
        else
            std::get<std::shared_ptr<const JsonBody>>(m.value)->write(out);
    }
    out += '}';
}

QByteArray JsonBody::toJson() const
{
    QByteArray out;
    write(out);
    return out;
}

QJsonObject JsonBody::toObject() const
{
    // The round trip gives up what toJson preserves: insertion order and the fraction of 65000.0.
    return QJsonDocument::fromJson(toJson()).object();
}
