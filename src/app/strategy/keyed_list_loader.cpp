#include "app/strategy/keyed_list_loader.h"

#include "core/providers/key_provider.h"

namespace {

// Between the parts of an identity; never part of a key id or a strategy key.
constexpr QChar kIdentitySeparator(u'\x1f');

} // namespace

namespace keyed_list {

QList<ApiKey> activeKeys(const KeyProvider &keys)
{
    QList<ApiKey> out;
    for (Exchange exchange : {Exchange::okx, Exchange::binance}) {
        if (std::optional<ApiKey> key = ExchangeProfile::of(exchange).activeKey(keys))
            out << *key;
    }
    return out;
}

QString identityOf(const QString &keyId, const QString &recordKey)
{
    return keyId + kIdentitySeparator + QStringLiteral("key") + kIdentitySeparator + recordKey;
}

QString identityAt(const QString &keyId, qsizetype index)
{
    return keyId + kIdentitySeparator + QStringLiteral("at") + kIdentitySeparator +
           QString::number(index);
}

QString loadFailedText(const ApiKey &key)
{
    return QStringLiteral("加载 ") + key.name + QStringLiteral(" 的策略失败");
}

} // namespace keyed_list
