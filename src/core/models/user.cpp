/*
 * Builds a user from two JSON members, each read through jsonText.
 */
#include "core/models/user.h"

#include "core/utils/json_text.h"

User User::fromJson(const QJsonObject &json)
{
    return User{jsonText(json.value(QLatin1StringView("uid"))),
                jsonText(json.value(QLatin1StringView("username")))};
}
