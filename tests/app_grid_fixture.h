// Shared pieces of the grid screen tests: a window like the real one (key selection, navigator,
// notices), a loopback server that signs like the account service and answers the bot routes,
// and strategy records in the bot services' shape.
#pragma once

#include "core/models/api_key.h"
#include "core/providers/key_provider.h"
#include "core/services/api_client.h"
#include "support/await.h"
#include "support/test_server.h"
#include "app/utils/app_scope.h"
#include "app/widgets/navigator.h"
#include "app/widgets/notice_area.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEvent>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QNetworkReply>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

#include <functional>
#include <memory>

// Every wait of these tests ends after this long at most.
inline constexpr int kGridWaitMs = 10000;

// Counts the notices shown in a window, also those replaced before anyone looked.
class NoticeLog final : public QObject
{
public:
    explicit NoticeLog(NoticeArea *area) { area->installEventFilter(this); }

    [[nodiscard]] QStringList all() const { return m_texts; }
    [[nodiscard]] qsizetype count() const { return m_texts.size(); }
    [[nodiscard]] QString last() const { return m_texts.isEmpty() ? QString() : m_texts.last(); }
    [[nodiscard]] QString lastKind() const
    {
        return m_kinds.isEmpty() ? QString() : m_kinds.last();
    }
    void clear()
    {
        m_texts.clear();
        m_kinds.clear();
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // A notice is polished once, when first shown: its text and kind are set by then.
        if (event->type() == QEvent::ChildPolished) {
            auto *label = qobject_cast<QLabel *>(static_cast<QChildEvent *>(event)->child());
            if (label && label->objectName() == QLatin1String("notice")) {
                m_texts << label->text();
                m_kinds << label->property("kind").toString();
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QStringList m_texts;
    QStringList m_kinds;
};

// A window with its own key selection, a navigator over `root` and a notice area.
struct GridWindow
{
    explicit GridWindow(QWidget *rootPage = nullptr)
        : root(rootPage ? rootPage : new QWidget)
        , scope(new AppScope(&window))
        , navigator(new Navigator(root, &window))
        , notices(new NoticeArea(&window))
        , log(notices)
    {
        auto *column = new QVBoxLayout(&window);
        column->setContentsMargins(0, 0, 0, 0);
        column->addWidget(navigator);
        window.resize(420, 760);
    }

    void show()
    {
        window.show();
        QApplication::setActiveWindow(&window);
        Q_UNUSED(QTest::qWaitForWindowExposed(&window));
    }

    [[nodiscard]] KeyProvider &keys() const { return scope->keys(); }

    QWidget window;
    QWidget *root;
    AppScope *scope;
    Navigator *navigator;
    NoticeArea *notices;
    NoticeLog log;
};

inline ApiKey gridKey(const QString &id, const QString &exchange, const QString &name,
                      const QString &apiKey = QStringLiteral("AK-1234567890"))
{
    return ApiKey::fromJson(
        QJsonObject{{QStringLiteral("id"), id},
                    {QStringLiteral("exchange"), exchange},
                    {QStringLiteral("name"), name},
                    {QStringLiteral("api_key"), apiKey},
                    {QStringLiteral("apiKeyMasked"), apiKey.left(4) + QStringLiteral("****")}});
}

// A loopback server standing in for the account service's signing and the two bot services.
// The "signed" envelope carries the key id and the data, so a bot route sees what was signed.
class GridServer final
{
public:
    // What a bot route receives: the key id it was signed for and the data.
    using BotHandler = std::function<CannedReply(const QString &keyId, const QJsonObject &data)>;

    GridServer()
    {
        server.on(QStringLiteral("POST"), QStringLiteral("/cfapi/torvane/sign"),
                  [](const RecordedRequest &request) {
                      const QJsonObject body = QJsonDocument::fromJson(request.body).object();
                      return CannedReply::json(200, QJsonObject{{QStringLiteral("signed"), body}});
                  });
    }

    // Points the process-wide client at this server (once per test program).
    void initSharedClient()
    {
        if (!ApiClient::shared().isInitialised())
            await(ApiClient::shared().init(
                ApiClientConfig{server.baseUrl(), cookies.path() + QStringLiteral("/.cookies/"),
                                std::chrono::milliseconds(5000)}));
    }

    void onBot(const QString &path, BotHandler handler)
    {
        server.on(QStringLiteral("POST"), path, [handler](const RecordedRequest &request) {
            const QJsonObject envelope = QJsonDocument::fromJson(request.body).object();
            return handler(envelope.value(QLatin1String("key_id")).toString(),
                           envelope.value(QLatin1String("data")).toObject());
        });
    }
    void onBot(const QString &path, const QJsonObject &reply, int status = 200)
    {
        server.on(QStringLiteral("POST"), path, CannedReply::json(status, reply));
    }

    // The data of every signed request that reached `path`, in order.
    [[nodiscard]] QList<QJsonObject> botCalls(const QString &path) const
    {
        QList<QJsonObject> out;
        for (const RecordedRequest &request : server.requestsTo(path))
            out << QJsonDocument::fromJson(request.body)
                       .object()
                       .value(QLatin1String("data"))
                       .toObject();
        return out;
    }
    [[nodiscard]] QStringList botKeyIds(const QString &path) const
    {
        QStringList out;
        for (const RecordedRequest &request : server.requestsTo(path))
            out << QJsonDocument::fromJson(request.body)
                       .object()
                       .value(QLatin1String("key_id"))
                       .toString();
        return out;
    }

    TestServer server;
    QTemporaryDir cookies;
};

// True once every request of the shared client has been answered and its reply handled: the
// awaiting coroutines resume as a reply finishes, and the reply is deleted only after that.
inline bool sharedClientIdle()
{
    return ApiClient::shared().findChildren<QNetworkReply *>().isEmpty();
}

inline QJsonObject okReply(const QJsonValue &data = QJsonValue())
{
    QJsonObject reply{{QStringLiteral("code"), 0}};
    if (!data.isUndefined() && !data.isNull())
        reply.insert(QStringLiteral("data"), data);
    return reply;
}

// A grid strategy as the list replies give it.
inline QJsonObject strategyJson(const QString &key, const QString &instId, int status,
                                double todayBuy = 0, double todaySell = 0, double total = 0)
{
    return QJsonObject{
        {QStringLiteral("key"), key},
        {QStringLiteral("instId"), instId},
        {QStringLiteral("status"), status},
        {QStringLiteral("currentAsk"), 101.5},
        {QStringLiteral("config"), QJsonObject{{QStringLiteral("basePrice"), 100},
                                               {QStringLiteral("stepRatio"), 0.002},
                                               {QStringLiteral("profitRatio"), 0.004}}},
        {QStringLiteral("tradeStats"), QJsonObject{{QStringLiteral("totalTradeMoney"), total}}},
        {QStringLiteral("profitReport"),
         QJsonObject{{QStringLiteral("todayBuyMoney"), todayBuy},
                     {QStringLiteral("todaySellMoney"), todaySell}}},
    };
}

inline QString botPath(bool okx, const char *path)
{
    return (okx ? QStringLiteral("/okxbot") : QStringLiteral("/bnbot")) + QString::fromLatin1(path);
}

template <typename T = QWidget> T *findIn(const QObject *root, const QString &name)
{
    return root->findChild<T *>(name);
}

// Clicks the middle of a widget, as a user would.
inline void tap(QWidget *widget)
{
    QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
}

// What a screen opened through the navigator handed back, once it has closed.
struct OpenedScreen
{
    bool done = false;
    Screen::Result result;
};

inline std::shared_ptr<OpenedScreen> openScreen(const GridWindow &w, Screen *screen)
{
    auto outcome = std::make_shared<OpenedScreen>();
    [](QCoro::Task<Screen::Result> task, std::shared_ptr<OpenedScreen> out) -> QCoro::Task<> {
        out->result = co_await std::move(task);
        out->done = true;
    }(Navigator::open(w.root, screen), outcome);
    return outcome;
}
