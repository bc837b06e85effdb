// The Whale OI monitor in a window of its own: without a key, the gainers (tracked and not), the
// positions tab with running and paused strategies and its totals, and the force-add question.
#include "screenshots/shots.h"
#include "support/grid_support.h"

#include "app/whaleoi/whaleoi_list_page.h"

namespace {

// Scripts the monitor's ticker and strategy lists and photographs the page in three separate
// windows: without a key, with full lists, and with empty ones. In the second window one page is
// driven from the gainers to the positions tab and back, and then to the question raised by
// tapping a coin that is not tracked. A gainer counts as tracked exactly when it is given a
// strategy key, so its active flag and key cannot disagree. The replies have to be in place before
// a window is shown, and they are swapped for empty ones only after the second window has gone.
QJsonObject gainer(const QString &symbol, double change, const QString &price, double volume,
                   const QString &key = {})
{
    return QJsonObject{
        {QStringLiteral("symbol"), symbol},         {QStringLiteral("changePct"), change},
        {QStringLiteral("lastPrice"), price},       {QStringLiteral("quoteVol"), volume},
        {QStringLiteral("active"), !key.isEmpty()}, {QStringLiteral("key"), key}};
}

QJsonObject position(const QString &key, const QString &symbol, int status, int open, int trades,
                     double winRate, double pnl)
{
    return QJsonObject{
        {QStringLiteral("key"), key},
        {QStringLiteral("symbol"), symbol},
        {QStringLiteral("status"), status},
        {QStringLiteral("detail"),
         QJsonObject{{QStringLiteral("config"), QJsonObject{{QStringLiteral("symbol"), symbol}}},
                     {QStringLiteral("openPositions"), open},
                     {QStringLiteral("totalTrades"), trades},
                     {QStringLiteral("winRate"), winRate},
                     {QStringLiteral("totalPnl"), pnl}}},
    };
}

WhaleOIListPage *newMonitor()
{
    // The callback for switching strategy type does nothing, as no shot leaves this monitor.
    return new WhaleOIListPage(StrategyType::whaleoi, [](StrategyType) {});
}

} // namespace

void shootWhaleOIMonitor(Shots &shots)
{
    GridServer &grid = shots.grid();
    shots.useSharedClient();
    // Three coins are tracked and three are not, with a rise, a zero and a fall among the changes.
    // Prices are strings, so 0.00001234 is sent digit for digit.
    grid.onBot(QStringLiteral("/bnbot/v1/whaleoi/tickers"),
               okReply(QJsonArray{
                   gainer(QStringLiteral("ORDIUSDT"), 18.42, QStringLiteral("42.315"), 2.4e9,
                          QStringLiteral("w-ordi")),
                   gainer(QStringLiteral("WIFUSDT"), 12.07, QStringLiteral("2.8841"), 987.6e6,
                          QStringLiteral("w-wif")),
                   gainer(QStringLiteral("PEPEUSDT"), 9.5, QStringLiteral("0.00001234"), 1.5e9),
                   gainer(QStringLiteral("SOLUSDT"), 4.21, QStringLiteral("142.35"), 3.2e9,
                          QStringLiteral("w-sol")),
                   gainer(QStringLiteral("TIAUSDT"), 0, QStringLiteral("11.02"), 210e6),
                   gainer(QStringLiteral("APTUSDT"), -1.35, QStringLiteral("9.114"), 150.2e6),
               }));
    // The first three add up to 3 open positions, 14 trades and a profit of 23.61 - 12.34 - 6.5 =
    // 4.77. The idle one has only zeros and leaves these sums alone. One symbol is in lower case,
    // to show how the page writes it.
    grid.onBot(
        QStringLiteral("/bnbot/v1/whaleoi/list"),
        okReply(QJsonArray{
            position(QStringLiteral("w-sol"), QStringLiteral("SOLUSDT"), 1, 1, 7, 57.14, 23.61),
            position(QStringLiteral("w-ordi"), QStringLiteral("ORDIUSDT"), 1, 2, 3, 49.96, -12.34),
            position(QStringLiteral("w-wif"), QStringLiteral("wifusdt"), 2, 0, 4, 25, -6.5),
            position(QStringLiteral("w-idle"), QStringLiteral("DOGEUSDT"), 1, 0, 0, 0, 0),
        }));
    const ApiKey key = gridKey(QStringLiteral("bn-1"), QStringLiteral("binance"),
                               QStringLiteral("币安 主账户"), QStringLiteral("Bx91kq0za77w"));
    {
        auto *page = newMonitor();
        TestWindow w(page);
        w.show();
        shots.save(w.window, QStringLiteral("no-key"));
    }
    {
        auto *page = newMonitor();
        TestWindow w(page);
        // Set before the window is shown, so the page never appears here without a key.
        w.keys().setBnKey(key);
        w.show();
        shots.waitUntil([page] { return page->tickerCards().size() == 6; });
        shots.save(w.window, QStringLiteral("gainers"));
        tap(child(page, QStringLiteral("positionsTabButton")));
        // Four strategies are served but three cards are awaited: the idle one, with no open
        // position and no trade, is not expected to get a card. Adding a strategy above means
        // changing this count.
        shots.waitUntil([page] { return page->strategyCards().size() == 3; });
        shots.save(w.window, QStringLiteral("positions"));
        tap(child(page, QStringLiteral("gainersTabButton")));
        shots.waitUntil([page] { return !page->tickerCards().isEmpty(); });
        // This coin was served without a strategy key, which is what leads to the force-add
        // question rather than to an existing strategy.
        tap(child(page, QStringLiteral("tickerCard_PEPEUSDT")));
        // The dialog is searched for from the window, not from the page.
        shots.waitUntil([&w] { return child(&w.window, QStringLiteral("confirmDialog")); });
        shots.save(w.window, QStringLiteral("force-add"));
    }
    grid.onBot(QStringLiteral("/bnbot/v1/whaleoi/tickers"), okReply(QJsonArray{}));
    grid.onBot(QStringLiteral("/bnbot/v1/whaleoi/list"), okReply(QJsonArray{}));
    {
        auto *page = newMonitor();
        TestWindow w(page);
        w.keys().setBnKey(key);
        w.show();
        // With empty lists there are no cards to count, so the end of loading is the signal.
        shots.waitUntil([page] { return !page->isLoading(); });
        shots.save(w.window, QStringLiteral("gainers-empty"));
        tap(child(page, QStringLiteral("positionsTabButton")));
        shots.save(w.window, QStringLiteral("positions-empty"));
    }
}
