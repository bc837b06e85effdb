// The Whale OI detail screen against the scripted loopback server: a running strategy with
// LiqFade armed and its bar log, a paused one with LiqFade triggered, and a reply with nothing to
// show.
#include "screenshots/shots.h"

#include "app/whaleoi/whaleoi_detail_page.h"

#include <QJsonArray>

namespace {

constexpr qint64 kNow = 1'700'000'000'000;
constexpr qint64 kMinute = 60'000;

QJsonObject bar(qint64 ts, double close, double oiQty, double cvdCum)
{
    return QJsonObject{{QStringLiteral("ts"), double(ts)},       {QStringLiteral("close"), close},
                       {QStringLiteral("oiQty"), oiQty},         {QStringLiteral("cvdCum"), cvdCum},
                       {QStringLiteral("fundingRate"), 0.00012}, {QStringLiteral("liqShortVal"), 0},
                       {QStringLiteral("liqLongVal"), 0}};
}

QJsonObject logEntry(qint64 ts, double netPct, const QString &result)
{
    return QJsonObject{{QStringLiteral("ts"), double(ts)},
                       {QStringLiteral("netPct"), netPct},
                       {QStringLiteral("result"), result}};
}

QJsonObject payload(bool running, const QJsonObject &liqFadeState)
{
    QJsonArray bars5m;
    for (int i = 0; i < 288; ++i)
        bars5m.append(bar(kNow - (288 - i) * 5 * kMinute, 0.5120 + i * 0.0001, 8.1e8 + i * 2e5,
                          -2e6 + i * 1e4));
    QJsonArray bars1m;
    for (int i = 0; i < 60; ++i)
        bars1m.append(
            bar(kNow - (60 - i) * kMinute, 0.5390 + i * 0.00005, 8.6e8 + i * 1e5, 8e5 + i * 2e3));
    return QJsonObject{
        {QStringLiteral("config"),
         QJsonObject{{QStringLiteral("symbol"), QStringLiteral("WLDUSDT")}}},
        {QStringLiteral("status"), running ? 1 : 0},
        {QStringLiteral("current"), bar(kNow, 0.5436, 8.72e8, 9.4e5)},
        {QStringLiteral("bars5m"), bars5m},
        {QStringLiteral("bars1m"), bars1m},
        {QStringLiteral("currentDi1h"), 2.84},
        {QStringLiteral("currentDi30m"), -1.37},
        {QStringLiteral("liqFadeConfig"), QJsonObject{{QStringLiteral("enabled"), true}}},
        {QStringLiteral("liqFadeState"), liqFadeState},
        {QStringLiteral("positions"), QJsonArray{}},
        {QStringLiteral("history"), QJsonArray{}},
    };
}

void shoot(Shots &shots, TestWindow &w, const QJsonObject &reply, const QString &name,
           const QString &shownState)
{
    shots.grid().onBot(QStringLiteral("/bnbot/v1/whaleoi/detail"), reply);
    auto *page = new WhaleOIDetailPage(
        gridKey(QStringLiteral("bn-1"), QStringLiteral("binance"), QStringLiteral("BN main")),
        QStringLiteral("w-wld"));
    openScreen(w, page);
    shots.waitUntil([page, shownState]() {
        auto *body = page->findChild<QWidget *>(shownState);
        return body && body->isVisible();
    });
    shots.save(w.window, name);
    w.navigator->back();
    QTest::qWait(100);
}

} // namespace

void shootWhaleOIDetail(Shots &shots)
{
    shots.useSharedClient();
    TestWindow w;
    w.show();
    const QJsonObject armed{
        {QStringLiteral("phase"), QStringLiteral("armed")},
        {QStringLiteral("peakLiq"), 1'834'500},
        {QStringLiteral("barsWaited"), 2},
        {QStringLiteral("barLogs"),
         QJsonArray{logEntry(kNow - 10 * kMinute, 0.2154, QStringLiteral("spike")),
                    logEntry(kNow - 5 * kMinute, 0.0831, QStringLiteral("waiting")),
                    logEntry(kNow, 0.0127, QStringLiteral("waiting"))}}};
    shoot(shots, w, okReply(payload(true, armed)), QStringLiteral("armed"),
          QStringLiteral("detailList"));

    const QJsonObject triggered{
        {QStringLiteral("phase"), QStringLiteral("triggered")},
        {QStringLiteral("barLogs"),
         QJsonArray{logEntry(kNow - 15 * kMinute, 0.3012, QStringLiteral("spike")),
                    logEntry(kNow - 10 * kMinute, -0.0420, QStringLiteral("triggered")),
                    logEntry(kNow - 5 * kMinute, 0.1100, QStringLiteral("interrupted")),
                    logEntry(kNow, 0.0, QStringLiteral("timeout"))}}};
    shoot(shots, w, okReply(payload(false, triggered)), QStringLiteral("paused-triggered"),
          QStringLiteral("detailList"));

    shoot(shots, w, okReply(QJsonArray{}), QStringLiteral("no-data"), QStringLiteral("emptyState"));
}
