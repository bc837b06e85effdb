// Shared pieces of the account screen tests (start-up gates, login, API keys): canned replies of
// the account service in its own shape, on top of the window-test support.
#pragma once

#include "support/test_server.h"
#include "support/window.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

inline QJsonObject keyJson(const QString &id, const QString &exchange, const QString &name,
                           const QString &apiKey = QStringLiteral("AK-1234567890"))
{
    return QJsonObject{{QStringLiteral("id"), id},
                       {QStringLiteral("exchange"), exchange},
                       {QStringLiteral("name"), name},
                       {QStringLiteral("api_key"), apiKey},
                       {QStringLiteral("apiKeyMasked"), apiKey.left(4) + QStringLiteral("****")}};
}

inline CannedReply captchaReply(const QString &token, const QString &letters)
{
    const QString svg = QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"116\" "
                                       "height=\"42\"><text x=\"10\" y=\"30\">%1</text></svg>")
                            .arg(letters);
    return CannedReply::json(
        200, QJsonObject{{QStringLiteral("token"), token}, {QStringLiteral("svg"), svg}});
}

inline QJsonObject bodyOf(const RecordedRequest &request)
{
    return QJsonDocument::fromJson(request.body).object();
}
