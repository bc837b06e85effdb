// The Whale OI detail screen against the scripted loopback server: a running strategy with
// LiqFade armed and its bar log, an open long, an opening short and closed trades, shown from
// the top of the list to its last chart; a paused one with LiqFade triggered; and a reply with
// nothing to show.
#include "screenshots/shots.h"

#include "app/whaleoi/whaleoi_detail_page.h"

#include <QJsonArray>
#include <QScrollArea>
#include <QScrollBar>

#include <cmath>

namespace {

// Builds one detail reply from fixed formulas, serves it, and photographs the screen that comes
// up, once for each of three strategy states. Bar times, log times and the current bar are offsets
// from this fixed instant, 2023-11-14T22:13:20Z in milliseconds, and no clock or random source is
// used in building them, so the served data is the same in every run. The payload is assembled
// from the small JSON builders, and shoot() then serves it, opens the page, scrolls through it and
// returns to the root screen, which lets the three calls share one window.
constexpr qint64 kNow = 1'700'000'000'000;
constexpr qint64 kMinute = 60'000;

// The di1h value depends on the timestamp alone: a sine of height 3.2 with a period of 2π × 47,
// about 295 minutes, so a day of bars shows nearly five swings through positive and negative
// values. Left out, both liquidation amounts are 0, as in the current bar.
QJsonObject bar(qint64 ts, double close, double oiQty, double cvdCum, double liqShort = 0,
                double liqLong = 0)
{
    return QJsonObject{{QStringLiteral("ts"), double(ts)},
                       {QStringLiteral("close"), close},
                       {QStringLiteral("oiQty"), oiQty},
                       {QStringLiteral("cvdCum"), cvdCum},
                       {QStringLiteral("fundingRate"), 0.00012},
                       {QStringLiteral("liqShortVal"), liqShort},
                       {QStringLiteral("liqLongVal"), liqLong},
                       {QStringLiteral("di1h"), 3.2 * std::sin(ts / double(47 * kMinute))}};
}

// A wavering rise: a drift with two slower swings over it.
double wave(int i, double drift, double swing)
{
    // The swings repeat about every 57 and 145 steps and together stay within 1.6 × swing of the
    // drift line. Step 0 is not flat: the phase of 1.0 adds about 0.505 × swing, so the first
    // five-minute close is 0.5120 + 0.0020 = 0.5140.
    return i * drift + swing * (std::sin(i / 9.0) + 0.6 * std::sin(i / 23.0 + 1.0));
}

QJsonObject logEntry(qint64 ts, double netPct, const QString &result)
{
    return QJsonObject{{QStringLiteral("ts"), double(ts)},
                       {QStringLiteral("netPct"), netPct},
                       {QStringLiteral("result"), result}};
}

// Only the status and the LiqFade state vary with the arguments; prices, positions, stats and
// history are the same for a running and a paused strategy.
QJsonObject payload(bool running, const QJsonObject &liqFadeState)
{
    QJsonArray bars5m;
    for (int i = 0; i < 288; ++i) {
        // True for i = 5, 42, 79 and so on up to 264: eight bars whose short liquidations are 20
        // times the ordinary 120,000.
        const bool squeeze = i % 37 == 5;
        // Bars run oldest first, from 24 hours before kNow to 5 minutes before it. Ordinary short
        // liquidations skip every third bar and long ones come on every fourth, so bar 0 has only
        // longs, bar 1 only shorts, bar 4 both and bar 3 neither.
        bars5m.append(bar(kNow - (288 - i) * 5 * kMinute, 0.5120 + wave(i, 0.0001, 0.004),
                          8.1e8 + wave(i, 2e5, 6e6), -2e6 + wave(i, 1e4, 4e5),
                          squeeze ? 2.4e6 : (i % 3 ? 1.2e5 : 0), i % 4 ? 0 : 9e4));
    }
    QJsonArray bars1m;
    // The last hour, ending one minute before kNow, with its own base values and smaller swings.
    // Spikes fall on i = 3, 20, 37 and 54; otherwise odd bars have short liquidations and even
    // ones have none.
    for (int i = 0; i < 60; ++i)
        bars1m.append(bar(kNow - (60 - i) * kMinute, 0.5390 + wave(i, 0.00005, 0.0008),
                          8.6e8 + wave(i, 1e5, 1.5e6), 8e5 + wave(i, 2e3, 6e4),
                          i % 17 == 3 ? 1.9e6 : (i % 2 ? 6e4 : 0), i % 5 ? 0 : 4e4));
    const auto position = [](const QString &side, double entry, double qty, const QString &status,
                             qint64 orderId) {
        return QJsonObject{{QStringLiteral("side"), side},
                           {QStringLiteral("entryPrice"), entry},
                           {QStringLiteral("qty"), qty},
                           {QStringLiteral("status"), status},
                           {QStringLiteral("orderId"), double(orderId)},
                           {QStringLiteral("entryTime"), QStringLiteral("2023-11-14T21:58:00Z")}};
    };
    // Each trade has a quantity of 200, and pnl has to be passed to fit the prices: the first
    // short gives (0.5480 - 0.5391) × 200 = 1.78. Three gains and one loss match the counts in
    // stats, which are typed in separately.
    const auto closed = [](const QString &side, const QString &result, double entry, double exit,
                           const QString &held, double pnl) {
        return QJsonObject{
            {QStringLiteral("side"), side},       {QStringLiteral("qty"), 200.0},
            {QStringLiteral("result"), result},   {QStringLiteral("entryPrice"), entry},
            {QStringLiteral("closePrice"), exit}, {QStringLiteral("holdTime"), held},
            {QStringLiteral("pnlUsdt"), pnl}};
    };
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
        {QStringLiteral("positions"),
         QJsonArray{
             position(QStringLiteral("BUY"), 0.5312, 200, QStringLiteral("open"), 81001),
             position(QStringLiteral("SELL"), 0.5440, 180, QStringLiteral("opening"), 81002)}},
        {QStringLiteral("stats"), QJsonObject{{QStringLiteral("winCount"), 3},
                                              {QStringLiteral("lossCount"), 1},
                                              {QStringLiteral("totalTrades"), 4},
                                              {QStringLiteral("totalPnl"), 7.42}}},
        {QStringLiteral("history"),
         QJsonArray{closed(QStringLiteral("SELL"), QStringLiteral("tp"), 0.5480, 0.5391,
                           QStringLiteral("18m"), 1.78),
                    closed(QStringLiteral("BUY"), QStringLiteral("sl"), 0.5402, 0.5350,
                           QStringLiteral("42m"), -1.04),
                    closed(QStringLiteral("BUY"), QStringLiteral("tp"), 0.5210, 0.5388,
                           QStringLiteral("2h 5m"), 3.56),
                    closed(QStringLiteral("SELL"), QStringLiteral("manual"), 0.5530, 0.5474,
                           QStringLiteral("9m"), 1.12)}},
    };
}

// Expects the navigator at its root and leaves it there. shownState is the object name of the
// widget that proves the reply has been displayed.
void shoot(Shots &shots, TestWindow &w, const QJsonObject &reply, const QString &name,
           const QString &shownState)
{
    shots.grid().onBot(QStringLiteral("/bnbot/v1/whaleoi/detail"), reply);
    auto *page = new WhaleOIDetailPage(
        gridKey(QStringLiteral("bn-1"), QStringLiteral("binance"), QStringLiteral("BN main")),
        QStringLiteral("w-wld"));
    openScreen(w, page);
    // The widget is looked up again on each poll, since it may not exist yet, and must be visible,
    // since a hidden one would end the wait too early.
    shots.waitUntil([page, shownState]() {
        auto *body = page->findChild<QWidget *>(shownState);
        return body && body->isVisible();
    });
    shots.save(w.window, name);
    // The rest of the list, a window's height at a time.
    if (auto *list = page->findChild<QScrollArea *>(QStringLiteral("detailList"));
        list && list->isVisible()) {
        QScrollBar *bar = list->verticalScrollBar();
        // Each step keeps 40 pixels of the previous view. With a 700 pixel viewport and a maximum
        // of 1500 the bar stops at 660, 1320 and 1500, saved as -2, -3 and -4. The scroll bar
        // clamps the last step to its maximum, which ends the loop; the viewport must be taller
        // than 40 pixels or the value would never advance.
        for (int part = 2; bar->value() < bar->maximum(); ++part) {
            bar->setValue(bar->value() + list->viewport()->height() - 40);
            shots.save(w.window, name + QStringLiteral("-%1").arg(part));
        }
    }
    w.navigator->back();
    shots.waitForRoot(*w.navigator);
}

} // namespace

void shootWhaleOIDetail(Shots &shots)
{
    shots.useSharedClient();
    TestWindow w;
    w.show();
    // The log steps in five-minute bars up to kNow, and its two waiting entries agree with
    // barsWaited.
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

    // This state has no peakLiq or barsWaited, and its log adds a negative and a zero net
    // percentage.
    const QJsonObject triggered{
        {QStringLiteral("phase"), QStringLiteral("triggered")},
        {QStringLiteral("barLogs"),
         QJsonArray{logEntry(kNow - 15 * kMinute, 0.3012, QStringLiteral("spike")),
                    logEntry(kNow - 10 * kMinute, -0.0420, QStringLiteral("triggered")),
                    logEntry(kNow - 5 * kMinute, 0.1100, QStringLiteral("interrupted")),
                    logEntry(kNow, 0.0, QStringLiteral("timeout"))}}};
    shoot(shots, w, okReply(payload(false, triggered)), QStringLiteral("paused-triggered"),
          QStringLiteral("detailList"));

    // The data here is an empty array instead of an object, so the wait is for the empty state and
    // not for the list.
    shoot(shots, w, okReply(QJsonArray{}), QStringLiteral("no-data"), QStringLiteral("emptyState"));
}
