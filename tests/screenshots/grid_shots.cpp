// The grid screens in a window of their own: the list in its states, the account sheet, the
// detail views and the forms of both exchanges.
#include "screenshots/shots.h"
#include "support/grid_support.h"

#include "app/grid/grid_list_page.h"

namespace {

// Builds one strategy as the bot servers' list and detail answers carry it. Most figures are
// derived from `today` and `price`, so that they fit together on the screen; `status` is 1 for the
// strategies used as running and 0 for the paused ones, and also picks the signs of the profits.
QJsonObject rich(const QString &key, const QString &inst, int status, double today, double price,
                 const QString &instType = QStringLiteral("SWAP"))
{
    // For a `today` of 18250 the three amounts are 10950, 7300 and 675250; for 0 all three are 0.
    // The inserts below add to this object and replace a member of the same name.
    QJsonObject s = strategyJson(key, inst, status, today * 0.6, today * 0.4, today * 37);
    s.insert(QStringLiteral("currentAsk"), price);
    s.insert(QStringLiteral("ctVal"), 0.01);
    // Prices under 10 get four decimals, so that 0.1234 keeps all its digits, while 65432.1 gets
    // two.
    s.insert(QStringLiteral("pricePrecision"), price < 10 ? 4 : 2);
    s.insert(QStringLiteral("buyLiveN"), 2);
    s.insert(QStringLiteral("sellLiveN"), 2);
    s.insert(QStringLiteral("doneBuyN"), status ? 1 : 0);
    // The limits lie 20% either side of the price and the base price 1% below it: 65432.1 gives a
    // base of about 64777.78 in a range from 52345.68 to 78518.52.
    s.insert(QStringLiteral("config"), QJsonObject{{QStringLiteral("instId"), inst},
                                                   {QStringLiteral("symbol"), inst},
                                                   {QStringLiteral("instType"), instType},
                                                   {QStringLiteral("basePrice"), price * 0.99},
                                                   {QStringLiteral("stepRatio"), 0.002},
                                                   {QStringLiteral("profitRatio"), 0.004},
                                                   {QStringLiteral("stepAmount"), 0.001},
                                                   {QStringLiteral("minPrice"), price * 0.8},
                                                   {QStringLiteral("maxPrice"), price * 1.2},
                                                   {QStringLiteral("orderNum"), 3},
                                                   {QStringLiteral("feeRatio"), 0.0002}});
    // The money fields roughly agree with amount times average price: 1.2345 × 0.99 is about 1.22
    // times the price for the buys, and 1.1 × 1.01 about 1.11 times for the sells. `profit` and
    // `positionLoss` have opposite signs, and swap them with `status`, so that the pictures show a
    // gain and a loss in either field.
    s.insert(QStringLiteral("profitReport"),
             QJsonObject{{QStringLiteral("todayBuyMoney"), today * 0.6},
                         {QStringLiteral("todaySellMoney"), today * 0.4},
                         {QStringLiteral("buyAmount"), 1.2345},
                         {QStringLiteral("buyAvgPrice"), price * 0.99},
                         {QStringLiteral("buyMoney"), price * 1.22},
                         {QStringLiteral("sellAmount"), 1.1},
                         {QStringLiteral("sellAvgPrice"), price * 1.01},
                         {QStringLiteral("sellMoney"), price * 1.11},
                         {QStringLiteral("profit"), status ? 12.34 : -3.2},
                         {QStringLiteral("positionLoss"), status ? -4.5 : 1.25},
                         {QStringLiteral("fee"), 0.87},
                         {QStringLiteral("pendingBuyAmount"), 0.3},
                         {QStringLiteral("pendingSellAmount"), 0.1}});
    QJsonArray buys;
    QJsonArray sells;
    // Two buys, newest first and a minute apart, the second lower by 0.2% of the price, the same
    // figure as `stepRatio`. QString::number keeps six significant digits, so at 65432.1 the
    // prices read 64777.8 and 64646.9.
    for (int i = 0; i < 2; ++i) {
        buys.append(
            QJsonObject{{QStringLiteral("px"), QString::number(price * (0.99 - i * 0.002))},
                        {QStringLiteral("accFillSz"), QStringLiteral("3")},
                        {QStringLiteral("side"), QStringLiteral("buy")},
                        {QStringLiteral("uTime"), QString::number(1717000000000LL - i * 60000)}});
    }
    // The one sell is 1% above the price and 10000 seconds older than the newest buy, so it comes
    // before both buys in time.
    sells.append(QJsonObject{{QStringLiteral("px"), QString::number(price * 1.01)},
                             {QStringLiteral("accFillSz"), QStringLiteral("3")},
                             {QStringLiteral("side"), QStringLiteral("sell")},
                             {QStringLiteral("uTime"), QStringLiteral("1716990000000")}});
    s.insert(QStringLiteral("doneBuyOrders"), buys);
    s.insert(QStringLiteral("doneSellOrders"), sells);
    s.insert(QStringLiteral("buyLiveOrdIds"), QJsonArray{QStringLiteral("a"), QStringLiteral("b")});
    s.insert(QStringLiteral("sellLiveOrdIds"), QJsonArray{QStringLiteral("c")});
    return s;
}

// Makes `count` filled orders, newest first and ten minutes apart, each priced 1 above the one
// before. Every third row from row 0 is a buy and the others are sells. With 50 rows from 65400
// the prices run to 65449 and the times go back 490 minutes.
QJsonArray history(int count, double price)
{
    QJsonArray out;
    for (int i = 0; i < count; ++i)
        out.append(QJsonObject{
            {QStringLiteral("side"), i % 3 ? QStringLiteral("SELL") : QStringLiteral("BUY")},
            {QStringLiteral("price"), QString::number(price + i)},
            {QStringLiteral("executedQty"), QStringLiteral("2")},
            {QStringLiteral("updateTime"), 1717000000000LL - i * 600000}});
    return out;
}

// Sets the keys of both exchanges on every call: false passes nullopt for that exchange instead of
// leaving its key as it was.
void keys(TestWindow &w, bool okx, bool bn)
{
    w.keys().setOkxKey(
        okx ? std::optional(gridKey(QStringLiteral("okx-1"), QStringLiteral("okx"),
                                    QStringLiteral("OKX 主账户"), QStringLiteral("7d3f9a2b11c4")))
            : std::nullopt);
    w.keys().setBnKey(
        bn ? std::optional(gridKey(QStringLiteral("bn-1"), QStringLiteral("binance"),
                                   QStringLiteral("币安 套利"), QStringLiteral("Bx91kq0za77w")))
           : std::nullopt);
}

} // namespace

void shootGrid(Shots &shots)
{
    GridServer &grid = shots.grid();
    shots.useSharedClient();
    // One running and one paused strategy for each exchange, used for the list's cards and again
    // for the detail views. Between them they cover a day without any profit, a price under 10 and
    // a spot instrument.
    const QJsonObject btc =
        rich(QStringLiteral("b1"), QStringLiteral("BTCUSDT"), 1, 18250, 65432.1);
    const QJsonObject eth = rich(QStringLiteral("b2"), QStringLiteral("ETHUSDT"), 0, 0, 3456.78);
    const QJsonObject okxSwap =
        rich(QStringLiteral("o1"), QStringLiteral("SOL-USDT-SWAP"), 1, 9120, 142.35);
    const QJsonObject okxSpot = rich(QStringLiteral("o2"), QStringLiteral("DOGE-USDT"), 0, 310,
                                     0.1234, QStringLiteral("SPOT"));

    {
        // Each state of the list gets a page and a window of its own, gone at the end of the
        // block, so that every page loads afresh under the answers scripted for it.
        auto *page = new GridListPage(StrategyType::grid, [](StrategyType) {});
        TestWindow w(page);
        w.show();
        shots.save(w.window, QStringLiteral("list-no-key"));
    }
    {
        // One delayed answer serves two pictures: the list is still loading when the first is
        // taken after the default 400 ms, and is empty once the answer arrives at 3000 ms. The
        // Binance key alone is set, to match the one list path scripted here.
        CannedReply slow = CannedReply::json(200, okReply(QJsonArray{}));
        slow.delayMs = 3000;
        grid.server.on(QStringLiteral("POST"), QStringLiteral("/bnbot/v1/grid/list"), slow);
        auto *page = new GridListPage(StrategyType::grid, [](StrategyType) {});
        TestWindow w(page);
        keys(w, false, true);
        w.show();
        shots.save(w.window, QStringLiteral("list-loading"));
        shots.waitUntil([page] { return !page->isLoading(); });
        shots.save(w.window, QStringLiteral("list-empty"));
    }
    // From here on both lists answer without the delay, with two strategies each.
    grid.onBot(QStringLiteral("/bnbot/v1/grid/list"), okReply(QJsonArray{btc, eth}));
    grid.onBot(QStringLiteral("/okxbot/v1/grid/list"), okReply(QJsonArray{okxSwap, okxSpot}));
    {
        auto *page = new GridListPage(StrategyType::grid, [](StrategyType) {});
        TestWindow w(page);
        keys(w, true, true);
        w.show();
        // Two cards from each exchange: a count of four means that both lists have arrived, in
        // whichever order.
        shots.waitUntil([page] { return page->cards().size() == 4; });
        shots.save(w.window, QStringLiteral("list-cards"));
        tap(child(page, QStringLiteral("createButton")));
        shots.waitUntil(
            [&w] { return child(&w.window, QStringLiteral("bottomSheet")) != nullptr; });
        shots.save(w.window, QStringLiteral("account-sheet"));
    }
    {
        // Only the OKX list fails; the Binance one keeps the answer set above, so the picture
        // shows the page with one of its two lists in error.
        grid.onBot(QStringLiteral("/okxbot/v1/grid/list"),
                   QJsonObject{{QStringLiteral("msg"), QStringLiteral("OKX 接口超时")},
                               {QStringLiteral("code"), 50001}});
        auto *page = new GridListPage(StrategyType::grid, [](StrategyType) {});
        TestWindow w(page);
        keys(w, true, true);
        w.show();
        shots.waitUntil([&w] { return w.log.count() == 1; });
        shots.save(w.window, QStringLiteral("list-error"));
    }
    for (const bool okx : {false, true}) {
        const QString prefix = okx ? QStringLiteral("okx") : QStringLiteral("bn");
        const QJsonObject running = okx ? okxSwap : btc;
        const QJsonObject paused = okx ? okxSpot : eth;
        // Both detail views of an exchange ask the same path, so the answer is chosen by the key
        // in the request: the running strategy for its own key and the paused one for any other.
        grid.onBot(botPath(okx, "/v1/grid/detail"), [&](const QString &, const QJsonObject &data) {
            return CannedReply::json(
                200, okReply(data.value(QLatin1String("key")) == running.value(QLatin1String("key"))
                                 ? running
                                 : paused));
        });
        grid.onBot(botPath(okx, "/v1/grid/history"), okReply(history(50, okx ? 142 : 65400)));
        TestWindow w;
        keys(w, true, true);
        w.show();
        // Makes a new screen at each call, since a screen that has been closed is deleted and
        // cannot be opened again.
        auto detailOf = [okx](const QJsonObject &json) -> Screen * {
            const Strategy s = Strategy::fromJson(json);
            return new GridDetailBody(okx ? Exchange::okx : Exchange::binance, s);
        };
        openScreen(w, detailOf(running));
        shots.save(w.window, QStringLiteral("detail-%1-main-running").arg(prefix), 650);
        // The top screen is asked for anew before each tap, because opening an entry puts another
        // screen on top and going back uncovers the detail view again.
        tap(child(w.navigator->top(), QStringLiteral("pendingEntry")));
        shots.save(w.window, QStringLiteral("detail-%1-pending").arg(prefix));
        w.navigator->back();
        tap(child(w.navigator->top(), QStringLiteral("historyEntry")));
        shots.save(w.window, QStringLiteral("detail-%1-history").arg(prefix), 650);
        // Two steps back: the first leaves the history, the second the running strategy's detail
        // view.
        w.navigator->back();
        w.navigator->back();
        openScreen(w, detailOf(paused));
        shots.save(w.window, QStringLiteral("detail-%1-main-paused").arg(prefix), 650);
        w.navigator->back();
        // Going back does not delete a screen at once. Waiting for that lets the form open on a
        // navigator that holds no other screen.
        shots.waitForRoot(*w.navigator);
        openScreen(w, new GridForm(okx ? Exchange::okx : Exchange::binance));
        shots.save(w.window, QStringLiteral("form-%1-create").arg(prefix));
        w.navigator->back();
        shots.waitForRoot(*w.navigator);
        // Given a strategy the form opens for editing; without one, as above, it opens for a new
        // strategy.
        const Strategy edited = Strategy::fromJson(running);
        openScreen(w, new GridForm(okx ? Exchange::okx : Exchange::binance, edited));
        shots.save(w.window, QStringLiteral("form-%1-edit").arg(prefix));
        w.navigator->back();
    }
}
