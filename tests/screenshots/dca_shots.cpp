// The DCA screens in a window of their own: the list in its states, the account sheet, the detail
// views of both exchanges (running and paused) and the form in create and edit mode. OKX answers
// with its figures as texts inside "detail", Binance with numbers at the top level.
#include "screenshots/shots.h"
#include "support/grid_support.h"

#include "app/dca/dca_create_page.h"
#include "app/dca/dca_detail_page.h"
#include "app/dca/dca_list_page.h"

#include <QComboBox>
#include <QScrollArea>
#include <QScrollBar>

#include <cmath>

namespace {

// One made-up strategy from which the list item, the detail reply and the order lists are all
// computed, so that the screens agree with each other. The samples fill it by position, so a new
// field or another order here means changing each of them.
struct Sample
{
    QString key;
    QString market;
    QString instType;
    // 1 is running and 0 is paused; besides the state itself it selects the period, the profit
    // figures and whether there are orders.
    int status;
    double price;
    // bought, sold and the two today fields are sums of money; quantities are derived from them by
    // dividing by the price.
    double bought;
    double sold;
    double todayBought;
    double todaySold;
};

// With a price of 65432.1, OKX sends the text "65432.100000" and Binance the number 65432.1, which
// lets the shots cover both ways of parsing.
QJsonValue figure(bool okx, double value)
{
    return okx ? QJsonValue(QString::number(value, 'f', 6)) : QJsonValue(value);
}

// `value` to the number of decimals a price of about `price` shows.
double rounded(double value, double price)
{
    // Below 10 four decimals are kept, otherwise two: 0.1234 * 1.1 = 0.13574 becomes 0.1357, and
    // 65432.1 * 1.1 stays 71975.31. The limit of 10 is the same one figures() uses for
    // pricePrecision, so change them together.
    const double scale = price < 10 ? 10000 : 100;
    return std::round(value * scale) / scale;
}

// The strategy's figures, as both the list item and the detail reply carry them.
QJsonObject figures(bool okx, const Sample &s)
{
    // The price is also a divisor for the traded quantities below, so a sample must not have a
    // price of 0.
    const double p = s.price;
    // The settings are plain numbers for both exchanges; only the live figures further down go
    // through figure() and become texts for OKX.
    QJsonObject config{
        {QStringLiteral("instType"), s.instType},
        {QStringLiteral("period"), s.status ? QStringLiteral("1d") : QStringLiteral("7d")},
        {QStringLiteral("minAmount"), 50.0},
        {QStringLiteral("maxAmount"), 200.0},
        {QStringLiteral("maxDip"), 0.05},
        {QStringLiteral("minOrderAmount"), 10.0},
        {QStringLiteral("maxBuyPrice"), rounded(p * 1.1, p)},
        {QStringLiteral("minSellPrice"), rounded(p * 0.9, p)},
        {QStringLiteral("minSellQty"), 0.01},
        {QStringLiteral("maxSellQty"), 0.5},
        {QStringLiteral("maxRise"), 0.08},
        {QStringLiteral("feeRatio"), 0.0005},
        {QStringLiteral("profitRatio"), 0.03}};
    // The market goes by another name on each exchange: "instId" for OKX and "symbol" for Binance.
    config.insert(okx ? QStringLiteral("instId") : QStringLiteral("symbol"), s.market);
    // Status and sums steer the values so that the shots show different cases. A running sample
    // has a profit of 23.45 with a position loss of -8.9, a paused one -6.7 and 3.1, so both signs
    // appear in each figure. A sellBasePrice of 0 goes with a paused strategy, and a sellAvgPrice
    // of 0 with one that has sold nothing.
    return QJsonObject{
        {QStringLiteral("currentAsk"), figure(okx, p)},
        {QStringLiteral("currentBid"), figure(okx, p - 0.01)},
        {QStringLiteral("pricePrecision"), p < 10 ? 4 : 2},
        {QStringLiteral("config"), config},
        {QStringLiteral("cycleState"),
         QJsonObject{{QStringLiteral("buyBasePrice"), figure(okx, p * 1.012)},
                     {QStringLiteral("sellBasePrice"), figure(okx, s.status ? p * 0.985 : 0)},
                     {QStringLiteral("periodLow"), figure(okx, p * 0.97)},
                     {QStringLiteral("periodHigh"), figure(okx, p * 1.03)},
                     {QStringLiteral("accBuyAmount"), figure(okx, 120)},
                     {QStringLiteral("cycledBuyAmount"), figure(okx, 45.5)},
                     {QStringLiteral("accSellQty"), figure(okx, 0.25)},
                     {QStringLiteral("cycledSellQty"), figure(okx, 0.05)}}},
        {QStringLiteral("profitReport"),
         QJsonObject{{QStringLiteral("buyAmount"), figure(okx, s.bought / p)},
                     {QStringLiteral("buyAvgPrice"), figure(okx, p * 0.99)},
                     {QStringLiteral("buyMoney"), figure(okx, s.bought)},
                     {QStringLiteral("sellAmount"), figure(okx, s.sold / p)},
                     {QStringLiteral("sellAvgPrice"), figure(okx, s.sold > 0 ? p * 1.02 : 0)},
                     {QStringLiteral("sellMoney"), figure(okx, s.sold)},
                     {QStringLiteral("profit"), figure(okx, s.status ? 23.45 : -6.7)},
                     {QStringLiteral("positionLoss"), figure(okx, s.status ? -8.9 : 3.1)},
                     {QStringLiteral("fee"), figure(okx, 1.23)},
                     {QStringLiteral("pendingBuyAmount"), figure(okx, 0)},
                     {QStringLiteral("pendingSellAmount"), figure(okx, 0)},
                     {QStringLiteral("todayBuyMoney"), figure(okx, s.todayBought)},
                     {QStringLiteral("todaySellMoney"), figure(okx, s.todaySold)}}},
        {QStringLiteral("buyLiveN"), s.status ? 1 : 0},
        {QStringLiteral("sellLiveN"), 0},
    };
}

// A list item: OKX marks it by its type and nests the figures, Binance by its shape.
QJsonObject listItem(bool okx, const Sample &s)
{
    QJsonObject item{{QStringLiteral("key"), s.key}, {QStringLiteral("status"), s.status}};
    // Only OKX items carry the type, with which their list tells a DCA strategy from other kinds.
    if (okx)
        item.insert(QStringLiteral("strategyType"), QStringLiteral("DCA"));
    item.insert(QStringLiteral("detail"), figures(okx, s));
    return item;
}

// Orders run from newest to oldest, each in the member names and value types of its exchange. A
// count of 0 gives an empty array, as used for paused strategies.
QJsonArray filledOrders(bool okx, const Sample &s, bool buy, int count)
{
    QJsonArray out;
    for (int i = 0; i < count; ++i) {
        // Buys start 1% below the price and fall by 0.4% of it per order (0.99, 0.986, 0.982),
        // sells start 1.5% above and rise by the same step. For OKX, QString::number keeps six
        // significant digits, so 64777.779 is sent as "64777.8".
        const double px = s.price * (buy ? 0.99 - i * 0.004 : 1.015 + i * 0.004);
        // Counts back one hour (3600000 ms) per order from a fixed moment instead of the current
        // time, so the replies are the same on each run.
        const qint64 time = 1717000000000LL - i * 3600000LL;
        if (okx)
            out.append(QJsonObject{{QStringLiteral("px"), QString::number(px)},
                                   {QStringLiteral("accFillSz"), QStringLiteral("5")},
                                   {QStringLiteral("side"), buy ? "buy" : "sell"},
                                   {QStringLiteral("uTime"), QString::number(time)}});
        else
            out.append(QJsonObject{{QStringLiteral("price"), px},
                                   {QStringLiteral("executedQty"), 0.002},
                                   {QStringLiteral("side"), buy ? "BUY" : "SELL"},
                                   {QStringLiteral("updateTime"), time}});
    }
    return out;
}

// The detail reply's data: the figures with the contract value and the filled orders.
QJsonObject detailData(bool okx, const Sample &s)
{
    QJsonObject data = figures(okx, s);
    data.insert(QStringLiteral("status"), s.status);
    // Only OKX swaps are counted in contracts and need the value of one; a spot market has none,
    // so the member is left out.
    if (okx && s.instType == QLatin1String("SWAP"))
        data.insert(QStringLiteral("ctVal"), QStringLiteral("0.01"));
    // A running strategy has three filled buys, one filled sell and a live buy order; a paused one
    // has none of these, which brings up the empty states.
    const bool orders = s.status == 1;
    data.insert(QStringLiteral("doneBuyOrders"), filledOrders(okx, s, true, orders ? 3 : 0));
    data.insert(QStringLiteral("doneSellOrders"), filledOrders(okx, s, false, orders ? 1 : 0));
    data.insert(QStringLiteral("buyLiveOrdId"), orders ? QStringLiteral("81920") : QString());
    return data;
}

// The longer list behind the history view, in the same two formats as filledOrders() but with buys
// and sells mixed.
QJsonArray history(bool okx, const Sample &s, int count)
{
    QJsonArray out;
    for (int i = 0; i < count; ++i) {
        // Every third order is a sale, starting with the second: buy, sell, buy, buy, sell, buy.
        const bool buy = i % 3 != 1;
        // i % 7 - 3 runs from -3 to 3, so prices climb in steps of 0.3% from 0.991 to 1.009 times
        // the price and then start over.
        const double px = s.price * (1 + (i % 7 - 3) * 0.003);
        const qint64 time = 1717000000000LL - i * 1800000LL;
        if (okx)
            out.append(QJsonObject{{QStringLiteral("px"), QString::number(px)},
                                   {QStringLiteral("accFillSz"), QStringLiteral("4")},
                                   {QStringLiteral("side"), buy ? "buy" : "sell"},
                                   {QStringLiteral("uTime"), QString::number(time)}});
        else
            out.append(QJsonObject{{QStringLiteral("price"), px},
                                   {QStringLiteral("executedQty"), 0.003},
                                   {QStringLiteral("side"), buy ? "BUY" : "SELL"},
                                   {QStringLiteral("updateTime"), time}});
    }
    return out;
}

// The key is built anew on each call, with the same id and texts, so a page opened with it matches
// the key that keys() puts in the provider.
ApiKey okxKey()
{
    return gridKey(QStringLiteral("okx-1"), QStringLiteral("okx"), QStringLiteral("OKX 主账户"),
                   QStringLiteral("7d3f9a2b11c4"));
}

ApiKey bnKey()
{
    return gridKey(QStringLiteral("bn-1"), QStringLiteral("binance"), QStringLiteral("币安 定投"),
                   QStringLiteral("Bx91kq0za77w"));
}

// Sets both exchanges each time: false clears the key, so a caller states the whole set and
// nothing lingers from before.
void keys(TestWindow &w, bool okx, bool bn)
{
    w.keys().setOkxKey(okx ? std::optional(okxKey()) : std::nullopt);
    w.keys().setBnKey(bn ? std::optional(bnKey()) : std::nullopt);
}

// The page is created without an owner and has to be handed to a TestWindow. The callback for
// picking another strategy type does nothing, since only the DCA list is shown here.
DcaListPage *listPage()
{
    return new DcaListPage(StrategyType::dca, [](StrategyType) {});
}

// Scrolls the screen's scroll area `name` to its end, so that the rest of a long view shows.
void scrollToEnd(QWidget *screen, const QString &name)
{
    // A screen without that area is left as it is, so a wrong name shows up as an unscrolled
    // picture and not as a failure.
    if (auto *area = screen->findChild<QScrollArea *>(name))
        area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
}

// Scrolls the screen's scroll area `name` so that its child `top` starts at the top.
void scrollTo(QWidget *screen, const QString &name, const QString &top)
{
    auto *area = screen->findChild<QScrollArea *>(name);
    auto *widget = area ? area->widget()->findChild<QWidget *>(top) : nullptr;
    // The position is taken relative to the scrolled content, so it does not depend on how far the
    // view is scrolled already. Ten pixels stay free above the widget, and the scroll bar limits
    // the value to its range: a widget near the end stops at the last position.
    if (widget)
        area->verticalScrollBar()->setValue(widget->mapTo(area->widget(), QPoint(0, 0)).y() - 10);
}

} // namespace

// Replies registered on the grid server stay in force for the blocks that follow, so each block
// sets those it needs before its window opens.
void shootDca(Shots &shots)
{
    GridServer &grid = shots.grid();
    shots.useSharedClient();
    const Sample okxSwap{QStringLiteral("o1"),
                         QStringLiteral("BTC-USDT-SWAP"),
                         QStringLiteral("SWAP"),
                         1,
                         65432.1,
                         1520.4,
                         380.25,
                         120.5,
                         0};
    // The cheap market: a price below 10 makes the screens show four decimals. It is also the one
    // spot sample, and it is paused.
    const Sample okxSpot{QStringLiteral("o2"),
                         QStringLiteral("DOGE-USDT"),
                         QStringLiteral("SPOT"),
                         0,
                         0.1234,
                         300,
                         300,
                         0,
                         0};
    // Here more was sold than bought, and both sums for today are filled.
    const Sample bnRunning{QStringLiteral("b1"),
                           QStringLiteral("ETHUSDT"),
                           QStringLiteral("SWAP"),
                           1,
                           3456.78,
                           820,
                           1210.6,
                           40,
                           95.5};
    // A strategy that has never traded: all sums are 0, so the quantities and the average sell
    // price come out as 0 as well.
    const Sample bnPaused{QStringLiteral("b2"),
                          QStringLiteral("SOLUSDT"),
                          QStringLiteral("SWAP"),
                          0,
                          142.35,
                          0,
                          0,
                          0,
                          0};

    {
        auto *page = listPage();
        TestWindow w(page);
        w.show();
        shots.save(w.window, QStringLiteral("list-no-key"));
    }
    {
        CannedReply slow = CannedReply::json(200, okReply(QJsonArray{}));
        // Three seconds leave time to save the loading state before the empty list arrives. Only
        // the Binance key is set in this block, so only that exchange's list needs an answer.
        slow.delayMs = 3000;
        grid.server.on(QStringLiteral("POST"), QStringLiteral("/bnbot/v1/dca/list"), slow);
        auto *page = listPage();
        TestWindow w(page);
        // The keys are set before the window is shown, so the page starts out with an account and
        // does not pass through the state without a key.
        keys(w, false, true);
        w.show();
        shots.save(w.window, QStringLiteral("list-loading"));
        shots.waitUntil([page] { return !page->isLoading(); });
        shots.save(w.window, QStringLiteral("list-empty"));
    }
    // Takes effect for the next window: two strategies per exchange, one running and one paused,
    // and the slow empty Binance list gives way to a filled one.
    grid.onBot(QStringLiteral("/okxbot/v1/dca/list"),
               okReply(QJsonArray{listItem(true, okxSwap), listItem(true, okxSpot)}));
    grid.onBot(QStringLiteral("/bnbot/v1/dca/list"),
               okReply(QJsonArray{listItem(false, bnRunning), listItem(false, bnPaused)}));
    {
        auto *page = listPage();
        TestWindow w(page);
        keys(w, true, true);
        w.show();
        // Two cards come from each exchange in separate replies, so waiting for all four avoids a
        // shot of a half-filled list.
        shots.waitUntil([page] { return page->cards().size() == 4; });
        shots.save(w.window, QStringLiteral("list-cards"));
        if (auto *area = page->findChild<QAbstractScrollArea *>()) {
            area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
            shots.save(w.window, QStringLiteral("list-cards-end"));
            // Back to the top, so that the account sheet is seen over the start of the list.
            area->verticalScrollBar()->setValue(0);
        }
        tap(child(page, QStringLiteral("createButton")));
        // The sheet is searched from the window, not from the page, as it lies over the page and
        // need not be its child.
        shots.waitUntil(
            [&w] { return child(&w.window, QStringLiteral("bottomSheet")) != nullptr; });
        shots.save(w.window, QStringLiteral("account-sheet"));
    }
    for (const bool okx : {true, false}) {
        const QString prefix = okx ? QStringLiteral("okx") : QStringLiteral("bn");
        const ApiKey key = okx ? okxKey() : bnKey();
        const Sample &running = okx ? okxSwap : bnRunning;
        const Sample &paused = okx ? okxSpot : bnPaused;
        // Answers by the key asked for: for OKX, "o1" gets the running sample and any other key
        // the paused one. One handler thus serves both detail pages and the edit forms.
        grid.onBot(botPath(okx, "/v1/dca/detail"), [&](const QString &, const QJsonObject &data) {
            return CannedReply::json(
                200, okReply(detailData(
                         okx, data.value(QLatin1String("key")) == running.key ? running : paused)));
        });
        TestWindow w;
        keys(w, true, true);
        w.show();
        // Goes over pointers, so that comparing with &running tells which sample it is; copies
        // would have other addresses and always count as paused.
        for (const Sample *sample : {&running, &paused}) {
            const QString state =
                sample == &running ? QStringLiteral("running") : QStringLiteral("paused");
            // Replaced for each sample before its page opens. 50 orders make a list that has to
            // scroll, 7 a short one.
            grid.onBot(botPath(okx, "/v1/dca/history"),
                       okReply(history(okx, *sample, sample == &running ? 50 : 7)));
            // The page starts from a strategy parsed out of a list item, the same way it is
            // reached from the list, while the detail reply supplies the orders.
            auto *page = new DcaDetailPage(key, DCAStrategy::fromJson(listItem(okx, *sample)));
            openScreen(w, page);
            shots.save(w.window, QStringLiteral("detail-%1-%2-main").arg(prefix, state), 650);
            scrollTo(page, QStringLiteral("detailMain"), QStringLiteral("earningsCard"));
            shots.save(w.window, QStringLiteral("detail-%1-%2-main-middle").arg(prefix, state));
            scrollToEnd(page, QStringLiteral("detailMain"));
            shots.save(w.window, QStringLiteral("detail-%1-%2-main-end").arg(prefix, state));
            tap(child(page, QStringLiteral("pendingEntry")));
            shots.save(w.window, QStringLiteral("detail-%1-%2-pending").arg(prefix, state));
            // Closes the pending view, so that the history entry of the main view can be tapped.
            w.navigator->back();
            tap(child(page, QStringLiteral("historyEntry")));
            shots.save(w.window, QStringLiteral("detail-%1-%2-history").arg(prefix, state), 650);
            // The page keeps several scroll areas, of which only those of the open view are
            // visible; the others keep their position.
            for (QAbstractScrollArea *area : page->findChildren<QAbstractScrollArea *>()) {
                if (area->isVisible())
                    area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
            }
            shots.save(w.window, QStringLiteral("detail-%1-%2-history-end").arg(prefix, state));
            w.navigator->back();
            // The first back leaves the history and this one the detail page. The wait then lets
            // the navigator reach its root before another screen is opened on it.
            w.navigator->back();
            shots.waitForRoot(*w.navigator);
        }

        // Saves the top and the end of a form and returns to the root, so that calls can follow
        // each other in the same window. Each call needs a new page, since going back leaves the
        // one it was given.
        const auto form = [&](DcaCreatePage *page, const QString &name) {
            openScreen(w, page);
            shots.save(w.window, QStringLiteral("form-%1").arg(name));
            scrollToEnd(page, QStringLiteral("formScroll"));
            shots.save(w.window, QStringLiteral("form-%1-end").arg(name));
            w.navigator->back();
            shots.waitForRoot(*w.navigator);
        };
        if (okx) {
            form(new DcaCreatePage(key), QStringLiteral("okx-create-swap"));
            // Not done through form(), because the market type has to change between opening the
            // screen and saving it.
            auto *spot = new DcaCreatePage(key);
            openScreen(w, spot);
            auto *box = child<QComboBox>(spot, QStringLiteral("instTypeField"));
            const int index = box->findText(QStringLiteral("SPOT"));
            box->setCurrentIndex(index);
            // Changing the index from code does not emit activated, the signal for a user's
            // choice, so it is sent here for the form to switch to its spot fields.
            Q_EMIT box->activated(index);
            shots.save(w.window, QStringLiteral("form-okx-create-spot"));
            w.navigator->back();
            shots.waitForRoot(*w.navigator);
            form(new DcaCreatePage(key, DCAStrategy::fromJson(listItem(okx, okxSpot))),
                 QStringLiteral("okx-edit-spot"));
        } else {
            form(new DcaCreatePage(key), QStringLiteral("bn-create"));
        }
        // Runs for both exchanges and gives "form-okx-edit" and "form-bn-edit". It uses the
        // running sample, while the spot edit above uses the paused one.
        form(new DcaCreatePage(key, DCAStrategy::fromJson(listItem(okx, running))),
             QStringLiteral("%1-edit").arg(prefix));
    }
}
