/*
 * Builds key records from JSON objects, putting every member through jsonText so that each is held
 * as text.
 */
#include "core/models/api_key.h"

#include "core/utils/json_text.h"

#include <QJsonArray>

ApiKey ApiKey::fromJson(const QJsonObject &json)
{
    auto text = [&json](const char *key) {
        return jsonText(json.value(QLatin1StringView(key)));
    };
    ApiKey k;
    k.id = text("id");
    k.name = text("name");
    k.exchange = text("exchange");
    k.apiKey = text("api_key");
    // Must follow the reading of api_key: k.apiKey is the fallback when the reply has no masked
    // form.
    k.apiKeyMasked =
        hasValue(json, QLatin1StringView("apiKeyMasked")) ? text("apiKeyMasked") : k.apiKey;
    k.secretKey = text("secret_key");
    return k;
}

QList<ApiKey> ApiKey::listFromJson(const QJsonArray &items)
{
    QList<ApiKey> out;
    for (const QJsonValue &item : items) {
        if (item.isObject())
            out << fromJson(item.toObject());
    }
    return out;
}
