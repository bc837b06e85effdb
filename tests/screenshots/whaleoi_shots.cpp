// The Whale OI settings screen with LiqFade off and on, and the history screen with and without
// closed trades, against the scripted loopback server.
#include "screenshots/shots.h"

#include "app/whaleoi/whaleoi_create_page.h"
#include "app/whaleoi/whaleoi_history_page.h"
#include "app/widgets/toggle_switch.h"

#include <QScrollArea>
#include <QScrollBar>

namespace {

// Photographs two screens in their filled and bare forms, each function scripting its replies,
// opening the page from the root of a test window and going back when done. The settings function
// changes the form itself between shots, by a switch and by scrolling. The history function
// instead changes the server's reply and opens a second page, so the new list is fetched by a
// fresh screen. Both wait for loading to end before the first shot of a page, as the widgets would
// otherwise be caught without their data.
ApiKey binanceKey()
{
    return gridKey(QStringLiteral("bn-1"), QStringLiteral("binance"), QStringLiteral("BN main"));
}

QJsonObject closedTrade(const QString &symbol, bool buy, const QString &result, double pnl,
                        double entry, double close, const QString &entryTime,
                        const QString &closeTime, const QString &hold, double oi, double cvd,
                        double funding)
{
    return QJsonObject{
        {QStringLiteral("symbol"), symbol},
        {QStringLiteral("side"), buy ? QStringLiteral("BUY") : QStringLiteral("SELL")},
        {QStringLiteral("result"), result},
        {QStringLiteral("pnlUsdt"), pnl},
        {QStringLiteral("entryPrice"), entry},
        {QStringLiteral("closePrice"), close},
        {QStringLiteral("entryTime"), entryTime},
        {QStringLiteral("closeTime"), closeTime},
        {QStringLiteral("holdTime"), hold},
        {QStringLiteral("entryOI"), oi},
        {QStringLiteral("entryCVD"), cvd},
        {QStringLiteral("entryFunding"), funding}};
}

} // namespace

void shootWhaleOISettings(Shots &shots)
{
    GridServer &grid = shots.grid();
    shots.useSharedClient();
    // This reply is registered on the server directly, as a POST with a raw body, so the text is
    // sent exactly as typed, 15.0 included. The adjacent string pieces join into one JSON object,
    // so each piece but the last has to end with its comma.
    grid.server.on(
        QStringLiteral("POST"), QStringLiteral("/bnbot/v1/whaleoi/get_settings"),
        CannedReply::raw(200,
                         R"({"code":0,"data":{"topN":20,"orderAmount":15.0,"stopLoss":2.5,)"
                         R"("liqFade":{"enabled":false,"orderAmount":10,"stopLossPct":20,)"
                         R"("trailingCallback":10,"minLiqRatio":0.001,"spikeMultiplier":10,)"
                         R"("fadeMultiplier":5,"minConsecNetShort":4,"maxArmedBars":30,)"
                         R"("min24hVolume":250000000}}})",
                         QStringLiteral("application/json")));
    TestWindow w;
    w.show();
    auto *page = new WhaleOICreatePage(binanceKey());
    openScreen(w, page);
    shots.waitUntil([page]() { return !page->isLoading(); });
    shots.save(w.window, QStringLiteral("liqfade-off"));
    // The reply says LiqFade is disabled, so one tap turns it on. This happens only in the form:
    // the function leaves the screen without tapping anything else.
    tap(child<ToggleSwitch>(page, QStringLiteral("liqFadeSwitch")));
    shots.save(w.window, QStringLiteral("liqfade-on"));
    auto *scroll = child<QScrollArea>(page, QStringLiteral("settingsScroll"));
    // The maximum is read after the switch has been turned on, so this goes to the end of the form
    // as it stands with LiqFade on.
    scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
    shots.save(w.window, QStringLiteral("liqfade-on-end"));
    w.navigator->back();
    shots.waitForRoot(*w.navigator);
}

void shootWhaleOIHistory(Shots &shots)
{
    GridServer &grid = shots.grid();
    shots.useSharedClient();
    // Newest first, with hold times that fit the entry and close times: 01:05 to 03:40 is 2h 35m.
    // The rows cover very small prices, negative CVD and funding, and one trade whose entry
    // figures are all 0.
    const QJsonArray trades{
        closedTrade(QStringLiteral("PEPEUSDT"), false, QStringLiteral("tp"), 3.42, 0.00001234,
                    0.00001189, QStringLiteral("2024-03-07T01:05:00Z"),
                    QStringLiteral("2024-03-07T03:40:00Z"), QStringLiteral("2h 35m"), 8.5e9,
                    -1234.56, 0.0001),
        closedTrade(QStringLiteral("WIFUSDT"), true, QStringLiteral("sl"), -1.87, 2.315, 2.27,
                    QStringLiteral("2024-03-06T22:10:00Z"), QStringLiteral("2024-03-06T22:48:00Z"),
                    QStringLiteral("38m"), 4.2e7, 56789.1, -0.00025),
        closedTrade(QStringLiteral("ORDIUSDT"), false, QStringLiteral("manual"), 0.55, 61.2, 60.9,
                    QStringLiteral("2024-03-06T12:00:00Z"), QStringLiteral("2024-03-06T13:30:00Z"),
                    QStringLiteral("1h 30m"), 0, 0, 0),
        closedTrade(QStringLiteral("SOLUSDT"), true, QStringLiteral("tp"), 7.1, 128.4, 131.9,
                    QStringLiteral("2024-03-05T08:00:00Z"), QStringLiteral("2024-03-05T16:20:00Z"),
                    QStringLiteral("8h 20m"), 1.9e6, 300.4, 0.00005),
    };
    // The figures agree with the four trades: 3.42 - 1.87 + 0.55 + 7.1 = 9.2, which is also 10.6
    // gross less 1.4 in fees, and three gains out of four make 75 percent. A change to a trade's
    // result has to be carried over here by hand.
    const QJsonObject stats{
        {QStringLiteral("code"), 200},
        {QStringLiteral("data"), QJsonObject{{QStringLiteral("profit"), 9.2},
                                             {QStringLiteral("totalTrades"), 4},
                                             {QStringLiteral("winRate"), 75},
                                             {QStringLiteral("grossProfit"), 10.6},
                                             {QStringLiteral("fee"), 1.4}}}};
    grid.onBot(QStringLiteral("/bnbot/v1/whaleoi/stats"), stats);
    grid.onBot(QStringLiteral("/bnbot/v1/whaleoi/history"),
               QJsonObject{{QStringLiteral("code"), 200}, {QStringLiteral("data"), trades}});
    TestWindow w;
    w.show();
    auto *page = new WhaleOIHistoryPage(binanceKey());
    openScreen(w, page);
    shots.waitUntil([page]() { return !page->isLoading(); });
    shots.save(w.window, QStringLiteral("records"));
    w.navigator->back();
    shots.waitForRoot(*w.navigator);

    // Only the history reply is changed. The stats reply still describes four trades, so the empty
    // list is not paired with empty totals.
    grid.onBot(QStringLiteral("/bnbot/v1/whaleoi/history"),
               QJsonObject{{QStringLiteral("code"), 200}, {QStringLiteral("data"), QJsonArray{}}});
    // The variable now stands for a second page; the first one has been left through back() and
    // must not be used through it any more.
    page = new WhaleOIHistoryPage(binanceKey());
    openScreen(w, page);
    shots.waitUntil([page]() { return !page->isLoading(); });
    shots.save(w.window, QStringLiteral("no-records"));
    w.navigator->back();
    shots.waitForRoot(*w.navigator);
}
