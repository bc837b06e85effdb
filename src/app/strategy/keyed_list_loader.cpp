#include "app/strategy/keyed_list_loader.h"

namespace {

// Between the parts of an identity; never part of a key id or a strategy key.
constexpr QChar kIdentitySeparator(u'\x1f');

} // namespace

namespace keyed_list {

QString identityOf(const QString &keyId, const QString &recordKey)
{
    // The "key" and "at" tags keep a record whose key is "2" apart from the record at place 2.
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
