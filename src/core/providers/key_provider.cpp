/*
 * Holds one selected key per exchange and ties the selection to a user. beginSession drops the
 * keys of a different user, then autoLoadKeys fills the gaps from the server's list.
 */
#include "core/providers/key_provider.h"

#include <QJsonArray>
#include <QPointer>

KeyProvider::KeyProvider(ApiClient &client, QObject *parent)
    : QObject(parent)
    , m_client(client)
{}

void KeyProvider::setBnKey(std::optional<ApiKey> key)
{
    m_bnKey = std::move(key);
    Q_EMIT changed();
}

void KeyProvider::setOkxKey(std::optional<ApiKey> key)
{
    m_okxKey = std::move(key);
    Q_EMIT changed();
}

void KeyProvider::beginSession(const User &user)
{
    // With no owner recorded yet, keys that were set before the first sign-in are kept.
    const bool keep = !m_owner || *m_owner == user;
    m_owner = user;
    if (keep)
        return;
    m_bnKey.reset();
    m_okxKey.reset();
    Q_EMIT changed();
}

QCoro::Task<> KeyProvider::autoLoadKeys()
{
    QPointer self(this);
    QJsonValue list;
    try {
        list = co_await CfApi(m_client).listKeys();
    } catch (...) {
        co_return;
    }
    // Unlike the normal end, this exit emits nothing.
    if (!self || !list.isArray())
        co_return;
    const QList<ApiKey> keys = ApiKey::listFromJson(list.toArray());
    // The server's order decides between several keys of one exchange; without a match the
    // selection stays empty.
    auto firstOf = [&keys](const char *exchange) -> std::optional<ApiKey> {
        for (const ApiKey &k : keys) {
            if (k.exchange == QLatin1String(exchange))
                return k;
        }
        return std::nullopt;
    };
    // Only selections still empty when the reply arrives are filled.
    if (!m_okxKey)
        m_okxKey = firstOf("okx");
    if (!m_bnKey)
        m_bnKey = firstOf("binance");
    Q_EMIT changed();
}
