// Shared pieces of the grid screen tests: a loopback server that signs like the account service
// and answers the bot routes, and strategy records in the bot services' shape, on top of the
// window-test support.
#pragma once

#include "support/test_server.h"
#include "support/window.h"

#include "core/models/api_key.h"
#include "core/models/strategy_kind.h"
#include "app/grid/grid_detail_body.h"
#include "app/grid/grid_form.h"
#include "app/widgets/summary_bar.h"

#include <QAbstractButton>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStackedWidget>
#include <QTemporaryDir>

#include <functional>

// The grid form or detail screen (`GridScreen`) of `exchange` when it is on top of `navigator`;
// null when another screen, or the one of the other exchange, is on top.
template <class GridScreen> GridScreen *topGridScreen(const Navigator *navigator, Exchange exchange)
{
    auto *screen = qobject_cast<GridScreen *>(navigator->top());
    return screen && screen->exchange() == exchange ? screen : nullptr;
}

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

// A strategy list page of the hub in a test window, the keys it reads, and its cards: `Page` is
// made for its own kind, its cards are named `cardPrefix` + the strategy key.
template <typename Page, typename Card> struct KeyedListScreen
{
    KeyedListScreen(StrategyType kind, QString cardPrefix, QString body, QString summaryName)
        : page(new Page(kind, [](StrategyType) {}))
        , w(page)
        , m_cardPrefix(std::move(cardPrefix))
        , m_body(std::move(body))
        , m_summary(std::move(summaryName))
    {}

    // The OKX and the Binance key of the window, each there or not.
    void useKeys(bool okx, bool bn)
    {
        w.keys().setOkxKey(
            okx ? std::optional(gridKey(QStringLiteral("okx-1"), QStringLiteral("okx"),
                                        QStringLiteral("OKX main"), QStringLiteral("OKXAPIKEY")))
                : std::nullopt);
        w.keys().setBnKey(
            bn ? std::optional(gridKey(QStringLiteral("bn-1"), QStringLiteral("binance"),
                                       QStringLiteral("BN main"), QStringLiteral("BNAPIKEY")))
               : std::nullopt);
    }

    [[nodiscard]] QStringList cardKeys() const
    {
        QStringList out;
        for (Card *card : page->cards())
            out << card->strategy().key;
        return out;
    }

    [[nodiscard]] Card *card(const QString &key) const
    {
        return child<Card>(page, m_cardPrefix + key);
    }

    // The object name of the body's state: the list, a spinner, an empty or a no-key state.
    [[nodiscard]] QString state() const
    {
        return child<QStackedWidget>(page, m_body)->currentWidget()->objectName();
    }

    [[nodiscard]] SummaryBar *summary() const { return child<SummaryBar>(page, m_summary); }

    Page *page;
    TestWindow w;

private:
    QString m_cardPrefix;
    QString m_body;
    QString m_summary;
};
