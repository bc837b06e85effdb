// Takes the screenshots of the grid screens against a scripted loopback server: the list in its
// states, the account sheet, the detail views and the forms of both exchanges.
// scripts/grid_screenshots.sh runs it; the pictures go to the folder given.
#include "app_grid_fixture.h"
#include "app/grid/binance/bn_create_page.h"
#include "app/grid/binance/bn_detail_page.h"
#include "app/grid/grid_list_page.h"
#include "app/grid/okx/okx_create_page.h"
#include "app/grid/okx/okx_detail_page.h"
#include "app/theme/app_theme.h"
#include "app/utils/notices.h"

#include <QComboBox>
#include <QScreen>

#include <cstdio>

namespace {

// Set once in main before the first picture and read by both save functions. Nothing here creates
// the folder, so it has to exist already; otherwise each write fails and is counted.
QString g_outDir;
// Counts pictures that could not be written and waits that ran out. A failure does not stop the
// run, so the remaining pictures are still taken, and main turns the count into the exit code.
int g_failures = 0;

// Renders the widget tree of the window itself, so other windows lying over it do not matter. The
// name is given without folder or extension.
void save(QWidget &window, const QString &name)
{
    // qWait keeps the event loop running, which lets layout, painting and short animations settle
    // before the grab. The loading picture also depends on this being much shorter than the
    // delayed reply in main.
    QTest::qWait(350);
    const QString path = g_outDir + QLatin1Char('/') + name + QStringLiteral(".png");
    if (!window.grab().save(path)) {
        ++g_failures;
        return;
    }
    std::printf("%s\n", qPrintable(path));
}

// The window with the pop-ups open over it (drop-down lists, menus), which are windows of their
// own that a grab of the window leaves out.
void saveWithPopups(QWidget &window, const QString &name)
{
    QTest::qWait(300);
    const QPoint origin = window.mapToGlobal(QPoint(0, 0));
    // Window id 0 stands for the whole screen, cut here to the rectangle of the window. Whatever
    // is on the screen in that rectangle ends up in the picture, so the window has to be visible
    // and uncovered.
    const QPixmap shot =
        window.screen()->grabWindow(0, origin.x(), origin.y(), window.width(), window.height());
    const QString path = g_outDir + QLatin1Char('/') + name + QStringLiteral(".png");
    if (!shot.save(path)) {
        std::fprintf(stderr, "could not write %s\n", qPrintable(path));
        ++g_failures;
        return;
    }
    std::printf("%s\n", qPrintable(path));
}

// Builds one strategy in the shape the bot endpoints return, with its figures derived from today
// and price so that they agree with each other. With today at 18250, the buy and sell money of the
// day come to 10950 and 7300. A nonzero status gives the running variant, zero the paused one.
QJsonObject rich(const QString &key, const QString &inst, int status, double today, double price,
                 const QString &instType = QStringLiteral("SWAP"))
{
    QJsonObject s = strategyJson(key, inst, status, today * 0.6, today * 0.4, today * 37);
    s.insert(QStringLiteral("currentAsk"), price);
    s.insert(QStringLiteral("ctVal"), 0.01);
    // Cheap coins need more decimals: 0.1234 gets four, while 142.35 gets two.
    s.insert(QStringLiteral("pricePrecision"), price < 10 ? 4 : 2);
    s.insert(QStringLiteral("buyLiveN"), 2);
    s.insert(QStringLiteral("sellLiveN"), 2);
    s.insert(QStringLiteral("doneBuyN"), status ? 1 : 0);
    // The limits lie 20 percent either side of the price, so the base price at 99 percent falls
    // inside them. For 142.35 the range is 113.88 to 170.82.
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
    // Money matches amount times average price: 1.2345 at 0.99 of the price is about 1.22 times
    // the price. Profit and position loss change sign with the status, so the two detail pictures
    // show both a positive and a negative value of each.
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
    // Two buys, newest first and one minute apart, each a step lower. For a price of 65432.1 they
    // are sent as the strings 64777.8 and 64646.9, since QString::number keeps six significant
    // digits by default.
    for (int i = 0; i < 2; ++i) {
        buys.append(
            QJsonObject{{QStringLiteral("px"), QString::number(price * (0.99 - i * 0.002))},
                        {QStringLiteral("accFillSz"), QStringLiteral("3")},
                        {QStringLiteral("side"), QStringLiteral("buy")},
                        {QStringLiteral("uTime"), QString::number(1717000000000LL - i * 60000)}});
    }
    // The single sell lies above the price and is older than both buys, by about 2 hours 47
    // minutes against the newer one.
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

// Rows run from newest to oldest in steps of ten minutes, the price rising by 1 per row. Every
// third row, starting with the first, is a BUY, so 50 rows give 17 buys and 33 sells.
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

// Sets or clears the key of each exchange. The callers do this before showing the window, so that
// the page comes up with its keys already in place.
void keys(GridWindow &w, bool okx, bool bn)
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

// Polls the condition every 20 ms while the event loop runs, so that replies and timers can make
// it true. A timeout is only counted, and the caller goes on to take its picture anyway. The
// condition is evaluated repeatedly and once more at the end, so it must have no side effects.
template <typename Done> void waitFor(Done done)
{
    QDeadlineTimer deadline(kGridWaitMs);
    while (!done() && !deadline.hasExpired())
        QTest::qWait(20);
    if (!done())
        ++g_failures;
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    // Applied before any window is built, so all pictures share the dark theme.
    AppTheme::dark().apply(app);
    g_outDir = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    // Declared ahead of the windows, so it is destroyed after them and can answer for as long as
    // any of them lives.
    GridServer grid;
    grid.initSharedClient();
    const QJsonObject btc =
        rich(QStringLiteral("b1"), QStringLiteral("BTCUSDT"), 1, 18250, 65432.1);
    // Zero for today makes the day's figures of this strategy zero as well, which puts an idle
    // strategy next to the busy ones.
    const QJsonObject eth = rich(QStringLiteral("b2"), QStringLiteral("ETHUSDT"), 0, 0, 3456.78);
    const QJsonObject okxSwap =
        rich(QStringLiteral("o1"), QStringLiteral("SOL-USDT-SWAP"), 1, 9120, 142.35);
    const QJsonObject okxSpot = rich(QStringLiteral("o2"), QStringLiteral("DOGE-USDT"), 0, 310,
                                     0.1234, QStringLiteral("SPOT"));

    {
        // Neither exchange has a key in this block. Leaving the block destroys the window, so each
        // case starts with a fresh one.
        auto *page = new GridListPage(StrategyType::grid, [](StrategyType) {});
        GridWindow w(page);
        w.show();
        save(w.window, QStringLiteral("grid_list_no_key"));
    }
    {
        CannedReply slow = CannedReply::json(200, okReply(QJsonArray{}));
        // The first picture is taken after about 350 ms, well inside the 3 seconds, and so catches
        // the page still loading. The wait that follows must outlast the remaining 2.65 seconds or
        // so; then the empty array gives the empty list.
        slow.delayMs = 3000;
        grid.server.on(QStringLiteral("POST"), QStringLiteral("/bnbot/v1/grid/list"), slow);
        auto *page = new GridListPage(StrategyType::grid, [](StrategyType) {});
        GridWindow w(page);
        keys(w, false, true);
        w.show();
        save(w.window, QStringLiteral("grid_list_loading"));
        waitFor([page] { return !page->isLoading(); });
        save(w.window, QStringLiteral("grid_list_empty"));
    }
    grid.onBot(QStringLiteral("/bnbot/v1/grid/list"), okReply(QJsonArray{btc, eth}));
    grid.onBot(QStringLiteral("/okxbot/v1/grid/list"), okReply(QJsonArray{okxSwap, okxSpot}));
    {
        auto *page = new GridListPage(StrategyType::grid, [](StrategyType) {});
        GridWindow w(page);
        keys(w, true, true);
        w.show();
        // Two strategies from each exchange make four cards, so this holds only once both lists
        // have arrived.
        waitFor([page] { return page->cards().size() == 4; });
        save(w.window, QStringLiteral("grid_list_cards"));
        tap(findIn(page, QStringLiteral("createButton")));
        // The sheet is searched for from the window, not from the page.
        waitFor([&w] { return findIn(&w.window, QStringLiteral("bottomSheet")) != nullptr; });
        save(w.window, QStringLiteral("grid_account_sheet"));
    }
    {
        // Only the OKX list fails here; the Binance route keeps the reply registered above.
        grid.onBot(QStringLiteral("/okxbot/v1/grid/list"),
                   QJsonObject{{QStringLiteral("msg"), QStringLiteral("OKX 接口超时")},
                               {QStringLiteral("code"), 50001}});
        auto *page = new GridListPage(StrategyType::grid, [](StrategyType) {});
        GridWindow w(page);
        keys(w, true, true);
        w.show();
        // Waits for exactly one entry in the log, the sign that the failed reply has been handled.
        waitFor([&w] { return w.log.count() == 1; });
        save(w.window, QStringLiteral("grid_list_error"));
    }
    for (const bool okx : {false, true}) {
        const QString prefix = okx ? QStringLiteral("okx") : QStringLiteral("bn");
        const QJsonObject running = okx ? okxSwap : btc;
        const QJsonObject paused = okx ? okxSpot : eth;
        // Picks the reply by the requested key: in the Binance round b1 gets the running strategy,
        // and any other key gets the paused one.
        grid.onBot(botPath(okx, "/v1/grid/detail"), [&](const QString &, const QJsonObject &data) {
            return CannedReply::json(
                200, okReply(data.value(QLatin1String("key")) == running.value(QLatin1String("key"))
                                 ? running
                                 : paused));
        });
        // The starting price is close to that of the running strategy, so the history fits the
        // detail view it is opened from.
        grid.onBot(botPath(okx, "/v1/grid/history"), okReply(history(50, okx ? 142 : 65400)));
        GridWindow w;
        keys(w, true, true);
        w.show();
        // The casts give both branches of the conditional the common type it needs.
        auto detailOf = [okx](const QJsonObject &json) -> Screen * {
            const Strategy s = Strategy::fromJson(json);
            return okx ? static_cast<Screen *>(new OkxDetailPage(s))
                       : static_cast<Screen *>(new BnDetailPage(s));
        };
        openScreen(w, detailOf(running));
        QTest::qWait(300);
        save(w.window, QStringLiteral("grid_detail_%1_main_running").arg(prefix));
        // Looked up in the top screen, so the detail view must be on top again before the next
        // entry is tapped; hence the back after each picture.
        tap(findIn(w.navigator->top(), QStringLiteral("pendingEntry")));
        save(w.window, QStringLiteral("grid_detail_%1_pending").arg(prefix));
        w.navigator->back();
        tap(findIn(w.navigator->top(), QStringLiteral("historyEntry")));
        QTest::qWait(300);
        save(w.window, QStringLiteral("grid_detail_%1_history").arg(prefix));
        w.navigator->back();
        // The first back leaves the history, this one the detail view, so the paused strategy does
        // not open on top of the running one.
        w.navigator->back();
        openScreen(w, detailOf(paused));
        QTest::qWait(300);
        save(w.window, QStringLiteral("grid_detail_%1_main_paused").arg(prefix));
        w.navigator->back();
        QTest::qWait(100);
        // Built without a strategy, the page is the create form; further down, the same class
        // given a strategy is the edit form.
        openScreen(w, okx ? static_cast<Screen *>(new OkxCreatePage)
                          : static_cast<Screen *>(new BnCreatePage));
        save(w.window, QStringLiteral("grid_form_%1_create").arg(prefix));
        if (okx) {
            auto *type = findIn<QComboBox>(&w.window, QStringLiteral("instTypeField"));
            // The list has to stay open while the screen is grabbed and is closed again before
            // leaving the form.
            type->showPopup();
            saveWithPopups(w.window, QStringLiteral("grid_form_okx_type_popup"));
            type->hidePopup();
        }
        w.navigator->back();
        QTest::qWait(100);
        const Strategy edited = Strategy::fromJson(running);
        openScreen(w, okx ? static_cast<Screen *>(new OkxCreatePage(edited))
                          : static_cast<Screen *>(new BnCreatePage(edited)));
        save(w.window, QStringLiteral("grid_form_%1_edit").arg(prefix));
        w.navigator->back();
    }
    // Any failed write or expired wait gives exit code 1, which the calling script can check.
    return g_failures == 0 ? 0 : 1;
}
