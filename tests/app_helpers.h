// Shared pieces of the window tests: the shared client pointed at a loopback server, canned
// account-service replies, and finding widgets by name.
#pragma once

#include "core/services/api_client.h"
#include "support/await.h"
#include "support/test_server.h"
#include "app/widgets/notice_area.h"

#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

// Every wait of these tests ends after this long at most.
inline constexpr int kWaitMs = 10000;

// Points the process-wide client at `baseUrl`; later start-up gates find it ready.
inline void initSharedClient(const QUrl &baseUrl, const QTemporaryDir &cookies)
{
    await(ApiClient::shared().init(ApiClientConfig{
        baseUrl, cookies.path() + QStringLiteral("/.cookies/"), std::chrono::milliseconds(5000)}));
}

template <typename T = QWidget> T *child(const QObject *root, const QString &name)
{
    return root->findChild<T *>(name);
}

// The text of the notice shown in the window of `from`, or "" when none is shown.
inline QString shownNotice(const QWidget *from)
{
    NoticeArea *area = NoticeArea::of(from);
    if (!area || !area->isVisible() || !area->currentNotice())
        return {};
    return area->currentNotice()->text();
}

inline QString shownNoticeKind(const QWidget *from)
{
    NoticeArea *area = NoticeArea::of(from);
    return area && area->currentNotice() ? area->currentNotice()->property("kind").toString()
                                         : QString();
}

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
