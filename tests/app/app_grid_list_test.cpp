// The grid list: both keys merged and sorted, the totals, the error announced once per failure
// streak, pause and start from a card, the account sheet, the way back from a detail screen, the
// reaction to a change of keys, overlapping loads, drags that start on a card, one card per
// strategy, a long list whose cards are built only around what it shows and re-used as it
// scrolls, and the same paths with the keyboard alone.
#include "support/grid_support.h"

#include "app/grid/grid_list_page.h"
#include "app/grid/strategy_card.h"
#include "app/strategy/card_rows.h"
#include "app/theme/app_theme.h"
#include "app/widgets/bottom_sheet.h"
#include "app/widgets/chip.h"
#include "app/widgets/elided_label.h"
#include "app/widgets/pull_to_refresh.h"
#include "app/widgets/refresh_bar.h"
#include "app/widgets/summary_bar.h"

#include <QPushButton>
#include <QScrollBar>
#include <QStackedWidget>

#include <atomic>
#include <future>

using namespace std::chrono_literals;

namespace {

// Canned replies, request counts and body checks for the list go through these two constants,
// which keeps a stub and the check on it on the same path.
const QString kOkxList = QStringLiteral("/okxbot/v1/grid/list");
const QString kBnList = QStringLiteral("/bnbot/v1/grid/list");

// A list long enough to scroll: "s000", "s001"... in that order (today's money falls), each on
// its own market, all running.
constexpr int kLongList = 200;

// Pads the row to three digits: row 7 gives "s007". The fixed width also makes the keys sort as
// text in row order for the 200 rows used here.
QString longKey(int row)
{
    return QStringLiteral("s%1").arg(row, 3, 10, QLatin1Char('0'));
}

// A market of its own for each row, row 7 giving "C007-USDT-SWAP". A card or dialog that shows the
// wrong strategy is then caught by its market as well as by its key.
QString longMarket(int row)
{
    return QStringLiteral("C%1-USDT-SWAP").arg(row, 3, 10, QLatin1Char('0'));
}

// The inverse of longKey: it drops the one-letter prefix and reads the rest in base ten, "s042"
// giving 42. Text that is not a number would come back as 0 and look like the first row, so pass
// it only keys made by longKey.
int rowOfKey(const QString &key)
{
    return key.mid(1).toInt();
}

// Today's money falls by one per row, from 1000 at row 0 to 801 at row 199. With no ties, sorting
// by it must reproduce the row order. The ask is the same on all rows, and a different one changes
// the figures without moving a card.
QJsonArray longList(int count, double ask = 101.5)
{
    QJsonArray out;
    for (int row = 0; row < count; ++row) {
        QJsonObject json = strategyJson(longKey(row), longMarket(row), 1, 1000 - row);
        // Inserting replaces a value already stored under this name. The card shows it in its
        // priceValue label, where 222.5 reads "$222.50".
        json.insert(QStringLiteral("currentAsk"), ask);
        out << json;
    }
    return out;
}

// Gives the shared list fixture this page's object names. The card prefix has to match the name
// the page gives its cards, prefix plus strategy key, such as "strategyCard_s007".
struct ListScreen : KeyedListScreen<GridListPage, StrategyCard>
{
    ListScreen()
        : KeyedListScreen(StrategyType::grid, QStringLiteral("strategyCard_"),
                          QStringLiteral("gridBody"), QStringLiteral("gridSummary"))
    {}

    // Found by object name on each call; no pointer is kept. The scroll bar and the viewport
    // rectangle in the tests below both come from here.
    [[nodiscard]] QAbstractScrollArea *list() const
    {
        return child<QAbstractScrollArea>(page, QStringLiteral("strategyList"));
    }

    [[nodiscard]] QScrollBar *scrollBar() const { return list()->verticalScrollBar(); }
};

// Searches from the window, not from the list page. The tests read a null result as "nothing is
// open", and wait for that after closing a sheet or a dialog.
QWidget *overlay(const TestWindow &w, const char *name)
{
    return child(&w.window, QString::fromLatin1(name));
}

} // namespace

// Qt Test runs the private slots one by one. Each test builds its own ListScreen on the stack, so
// page and window end with the test, while the server and the client set up in initTestCase serve
// all of them.
class GridListTest final : public QObject
{
    Q_OBJECT

private:
    // Shared by all tests in the class. Whatever a test needs from the list, stop or start paths
    // it sets itself, before it shows its screen.
    GridServer grid;

private Q_SLOTS:
    // Runs once, before the first test. The dark theme is applied before a window exists, and
    // later checks compare colours with that same theme. The client is pointed at the local server
    // here because the screens load as soon as they are shown with a key.
    void initTestCase()
    {
        AppTheme::dark().apply(*qApp);
        initSharedClient(grid.server.baseUrl(), grid.cookies);
    }

    // Runs before each test function, and again for each row of a data-driven one.
    void init()
    {
        // Request counts start from zero in each test. Checks such as "exactly one stop" or "no
        // OKX request" depend on it.
        grid.server.clearRequests();
        // Several tests open a detail screen only to leave it again. An empty successful reply on
        // both exchanges gives that screen an answer without a stub in each test.
        grid.onBot(QStringLiteral("/okxbot/v1/grid/detail"), okReply(QJsonObject{}));
        grid.onBot(QStringLiteral("/bnbot/v1/grid/detail"), okReply(QJsonObject{}));
    }

    // Four strategies over two keys, with values picked so that order, rounding and the running
    // count each have one possible outcome. The fifth entry is a plain string in place of an
    // object.
    void bothKeysMergeSortAndTotal()
    {
        grid.onBot(kOkxList, okReply(QJsonArray{
                                 strategyJson(QStringLiteral("o1"), QStringLiteral("BTC-USDT-SWAP"),
                                              1, 300, 200, 1000.4),
                                 strategyJson(QStringLiteral("o2"), QStringLiteral("ETH-USDT-SWAP"),
                                              0, 0, 0, 0),
                             }));
        grid.onBot(
            kBnList,
            okReply(QJsonArray{
                strategyJson(QStringLiteral("b1"), QStringLiteral("BTCUSDT"), 1, 600, 300, 0.2),
                strategyJson(QStringLiteral("b2"), QStringLiteral("ETHUSDT"), 2, 0.6, 0, 0),
                QStringLiteral("not a strategy"),
            }));
        ListScreen s;
        s.useKeys(true, true);
        s.w.show();
        // Five entries were sent and four cards are expected: the string is skipped without
        // costing its neighbours their cards.
        QTRY_COMPARE_WITH_TIMEOUT(s.cardKeys().size(), 4, kWaitMs);
        // Today's money decides, whichever key the strategy came from.
        QCOMPARE(s.cardKeys(), (QStringList{QStringLiteral("b1"), QStringLiteral("o1"),
                                            QStringLiteral("b2"), QStringLiteral("o2")}));
        // The sum is rounded, not its parts: 1000.4 + 0.2 = 1000.6, shown as $1,001. Rounding each
        // strategy first would give 1000 + 0 and show $1,000.
        QCOMPARE(s.summary()->valueText(0), QStringLiteral("$1,001"));
        // Two figures of each strategy are added: 300 + 200 for o1, 600 + 300 for b1 and 0.6 for
        // b2 make 1400.6, shown as $1,401.
        QCOMPARE(s.summary()->valueText(1), QStringLiteral("$1,401"));
        // Only status 1 counts as running, here o1 and b1. Status 0 (o2) and status 2 (b2) count
        // in the total alone.
        QCOMPARE(s.summary()->valueText(2), QStringLiteral("2/4"));
        QCOMPARE(s.summary()->valueColor(2), AppTheme::dark().colors.profit);

        // value(0) yields an empty object when no call was recorded, so a missing request fails
        // the comparison instead of reading past the end of the list.
        QCOMPARE(grid.botCalls(kOkxList).value(0),
                 (QJsonObject{{QStringLiteral("apiKey"), QStringLiteral("OKXAPIKEY")}}));
        // Comparing with a one-element list checks two things at once: the right key was used, and
        // the list was asked for once under it.
        QCOMPARE(grid.botKeyIds(kOkxList), QStringList{QStringLiteral("okx-1")});
        QCOMPARE(grid.botKeyIds(kBnList), QStringList{QStringLiteral("bn-1")});

        // The first chip holds the exchange and the second the label of the key. Together they
        // tell apart cards that were merged from two accounts.
        auto chipsOf = [&s](const QString &key) {
            return QStringList{child<Chip>(s.card(key), QStringLiteral("cardChip0"))->text(),
                               child<Chip>(s.card(key), QStringLiteral("cardChip1"))->text()};
        };
        QCOMPARE(chipsOf(QStringLiteral("b1")),
                 (QStringList{QStringLiteral("BN"), QStringLiteral("BN main")}));
        QCOMPARE(chipsOf(QStringLiteral("o2")),
                 (QStringList{QStringLiteral("OKX"), QStringLiteral("OKX main")}));
        QVERIFY(child(s.page, QStringLiteral("gridRefreshBar")));
        // The skipped entry is not treated as a failed load, so no notice is raised for it.
        QCOMPARE(s.w.log.count(), 0);
    }

    // The first load puts b1 (10) above b2 (5). The handler reads the variable at each request, so
    // lowering it to 1 makes the next load reverse the order.
    void aReloadUpdatesTheCardsInPlace()
    {
        double today = 10;
        grid.onBot(kBnList, [&today](const QString &, const QJsonObject &) {
            return CannedReply::json(
                200, okReply(QJsonArray{
                         strategyJson(QStringLiteral("b1"), QStringLiteral("BTCUSDT"), 1, today),
                         strategyJson(QStringLiteral("b2"), QStringLiteral("ETHUSDT"), 1, 5)}));
        });
        ListScreen s;
        s.useKeys(false, true);
        s.w.show();
        QTRY_COMPARE_WITH_TIMEOUT(s.cardKeys().size(), 2, kWaitMs);
        // A QPointer turns null when its object is deleted. Had the reload replaced the card, the
        // comparison below would fail even if the new card happened to get the old address.
        QPointer<StrategyCard> first = s.card(QStringLiteral("b1"));
        today = 1;
        auto *bar = child<RefreshBar>(s.page, QStringLiteral("gridRefreshBar"));
        // The reload comes from the bar's own countdown, shortened from its normal length. The
        // restart makes the countdown begin again with the new interval.
        bar->setInterval(50ms);
        bar->restart();
        QTRY_COMPARE_WITH_TIMEOUT(s.cardKeys().first(), QStringLiteral("b2"), kWaitMs);
        // The same card moved; nothing was rebuilt.
        QCOMPARE(s.card(QStringLiteral("b1")), first.data());
        QCOMPARE(child<QLabel>(first, QStringLiteral("todayTradeValue"))->text(),
                 QStringLiteral("$1"));
    }

    // With one account there is no OKX traffic and no account sheet. The test also covers the way
    // back from the create form, which loads the list again.
    void onlyABinanceKey()
    {
        grid.onBot(kBnList, okReply(QJsonArray{
                                strategyJson(QStringLiteral("b1"), QStringLiteral("BTCUSDT"), 1)}));
        ListScreen s;
        s.useKeys(false, true);
        s.w.show();
        QTRY_COMPARE_WITH_TIMEOUT(s.cardKeys().size(), 1, kWaitMs);
        QCOMPARE(grid.server.requestsTo(kOkxList).size(), 0);
        QCOMPARE(child<Chip>(s.card(QStringLiteral("b1")), QStringLiteral("cardChip0"))->text(),
                 QStringLiteral("BN"));
        // The plus button goes straight to the Binance form: there is no account to choose.
        tap(child(s.page, QStringLiteral("createButton")));
        QTRY_VERIFY_WITH_TIMEOUT(topGridScreen<GridForm>(s.w.navigator, Exchange::binance),
                                 kWaitMs);
        QVERIFY(!overlay(s.w, "bottomSheet"));
        // Counted while the form is still open, so that the increase awaited below can be put down
        // to the return to the list.
        const auto before = grid.server.requestsTo(kBnList).size();
        s.w.navigator->back();
        QTRY_VERIFY_WITH_TIMEOUT(grid.server.requestsTo(kBnList).size() > before, kWaitMs);
        QCOMPARE(s.w.log.count(), 0);
    }

    // Both lists are empty but loaded, which leaves the create button as the thing to test. The
    // sheet is opened twice: dismissing it once must not keep the button from working again.
    void theAccountSheetListsOkxFirst()
    {
        grid.onBot(kOkxList, okReply(QJsonArray{}));
        grid.onBot(kBnList, okReply(QJsonArray{}));
        ListScreen s;
        s.useKeys(true, true);
        s.w.show();
        QTRY_COMPARE_WITH_TIMEOUT(s.state(), QStringLiteral("emptyState"), kWaitMs);
        tap(child(s.page, QStringLiteral("createButton")));
        QTRY_VERIFY_WITH_TIMEOUT(overlay(s.w, "bottomSheet"), kWaitMs);
        QWidget *sheet = overlay(s.w, "bottomSheet");
        // Reads the first elided label inside the row, which is its title. The sheet pointer is
        // captured by value, so the lambda is of use only while that sheet is open.
        auto titleOf = [sheet](const char *row) {
            return child(sheet, QString::fromLatin1(row))
                ->findChildren<ElidedLabel *>()
                .first()
                ->text();
        };
        QCOMPARE(titleOf("sheetRow0"), QStringLiteral("OKX main"));
        QCOMPARE(titleOf("sheetRow1"), QStringLiteral("BN main"));
        QCOMPARE(child<Chip>(child(sheet, QStringLiteral("sheetRow0")), QString())->text(),
                 QStringLiteral("OKX"));
        // Closing the sheet opens nothing.
        QTest::keyClick(sheet, Qt::Key_Escape);
        QTRY_VERIFY_WITH_TIMEOUT(!overlay(s.w, "bottomSheet"), kWaitMs);
        QTest::qWait(50); // fixed: room for a screen that must not open, nothing to wait for
        // Depth 0 means that no screen lies over the list.
        QCOMPARE(s.w.navigator->depth(), 0);

        tap(child(s.page, QStringLiteral("createButton")));
        QTRY_VERIFY_WITH_TIMEOUT(overlay(s.w, "bottomSheet"), kWaitMs);
        tap(child(overlay(s.w, "bottomSheet"), QStringLiteral("sheetRow1")));
        QTRY_VERIFY_WITH_TIMEOUT(topGridScreen<GridForm>(s.w.navigator, Exchange::binance),
                                 kWaitMs);
    }

    // The two keys fail in different ways: OKX with status 500 and a message, Binance with a
    // successful status whose data is a number and not a list. Both count as failures of the same
    // load.
    void anErrorIsAnnouncedOncePerFailureStreak()
    {
        bool failing = true;
        grid.onBot(kOkxList, [&failing](const QString &, const QJsonObject &) {
            return failing ? CannedReply::json(500, QJsonObject{{QStringLiteral("msg"),
                                                                 QStringLiteral("okx down")}})
                           : CannedReply::json(200, okReply(QJsonArray{}));
        });
        grid.onBot(kBnList, [&failing](const QString &, const QJsonObject &) {
            return failing ? CannedReply::json(200, QJsonObject{{QStringLiteral("code"), 0},
                                                                {QStringLiteral("data"), 7}})
                           : CannedReply::json(200, okReply(QJsonArray{}));
        });
        ListScreen s;
        s.useKeys(true, true);
        s.w.show();
        // Two failing keys still make one notice, and its text is the message the OKX reply
        // carried.
        QTRY_COMPARE_WITH_TIMEOUT(s.w.log.count(), 1, kWaitMs);
        QCOMPARE(s.w.log.last(), QStringLiteral("okx down"));
        QCOMPARE(s.w.log.lastKind(), QStringLiteral("error"));

        auto *bar = child<RefreshBar>(s.page, QStringLiteral("gridRefreshBar"));
        bar->setInterval(60ms);
        bar->restart();
        // Waits until the given number of further list requests has reached the server, counted
        // from the moment of the call. QTRY_VERIFY returns from the enclosing function on failure,
        // here only from the lambda: the failure is recorded and the test body runs on.
        const auto waitForLoads = [&](qsizetype more) {
            const qsizetype target = grid.server.requestsTo(kBnList).size() + more;
            QTRY_VERIFY_WITH_TIMEOUT(grid.server.requestsTo(kBnList).size() >= target, kWaitMs);
        };
        // A countdown that ends during a load starts no second one, so by the time the third
        // request is seen the two before it have been dealt with. They failed as well and must add
        // no notice.
        waitForLoads(3);
        QCOMPARE(s.w.log.count(), 1);

        failing = false;
        // Two loads and not one: the second request shows that the first success has been handled,
        // which is what ends the streak. With one, the flag could flip back before the page had
        // seen a success.
        waitForLoads(2);
        QCOMPARE(s.w.log.count(), 1);
        failing = true;
        QTRY_COMPARE_WITH_TIMEOUT(s.w.log.count(), 2, kWaitMs);
        // The long interval keeps further failing loads from starting while the test winds down.
        bar->setInterval(10s);
        bar->restart();
    }

    // The results of the keys stand on their own: the OKX card appears although the Binance part
    // of the same load failed.
    void aFailingKeyDoesNotHideTheOther()
    {
        grid.onBot(kOkxList, okReply(QJsonArray{strategyJson(QStringLiteral("o1"),
                                                             QStringLiteral("BTC-USDT-SWAP"), 1)}));
        // Success without a list, and no message of its own: the fallback names the key.
        grid.onBot(kBnList, QJsonObject{{QStringLiteral("code"), 0}, {QStringLiteral("data"), 7}});
        ListScreen s;
        s.useKeys(true, true);
        s.w.show();
        QTRY_COMPARE_WITH_TIMEOUT(s.cardKeys(), QStringList{QStringLiteral("o1")}, kWaitMs);
        QTRY_COMPARE_WITH_TIMEOUT(s.w.log.last(), QStringLiteral("加载 BN main 的策略失败"),
                                  kWaitMs);
    }

    // Walks one card through cancel and confirm, then starts another. Pausing needs an answer in
    // the dialog, starting does not, and only a pause that succeeded loads the list again.
    void pauseAsksFirstStartDoesNot()
    {
        // The pause dialog's request is built inside the await that shows it: this is where a
        // miscompiled temporary was read after it had been freed.
        auto paused = std::make_shared<std::atomic<bool>>(false);
        // The handler holds its own reference to the flag, which therefore lives as long as the
        // handler does. It is atomic so that it can be read and set from different threads.
        grid.onBot(kOkxList, [paused](const QString &, const QJsonObject &) {
            return CannedReply::json(
                200,
                okReply(QJsonArray{
                    strategyJson(QStringLiteral("run"), QStringLiteral("BTC-USDT-SWAP"),
                                 *paused ? 0 : 1, 10),
                    strategyJson(QStringLiteral("rest"), QStringLiteral("ETH-USDT-SWAP"), 0, 5)}));
        });
        // The flag is set before the reply is returned. The page reloads after a successful stop,
        // and that reload must already find status 0 in place of 1.
        grid.onBot(QStringLiteral("/okxbot/v1/grid/stop"),
                   [paused](const QString &, const QJsonObject &) {
                       *paused = true;
                       return CannedReply::json(200, okReply());
                   });
        // A failure code without a message. The page has to make up its own text, and the code
        // ends up in it: "启动策略失败 (5)".
        grid.onBot(QStringLiteral("/okxbot/v1/grid/start"),
                   QJsonObject{{QStringLiteral("code"), 5}});
        ListScreen s;
        s.useKeys(true, false);
        s.w.show();
        QTRY_COMPARE_WITH_TIMEOUT(s.cardKeys().size(), 2, kWaitMs);
        auto toggleOf = [&s](const char *key) {
            return child(s.card(QString::fromLatin1(key)), QStringLiteral("toggleButton"));
        };

        tap(toggleOf("run"));
        QTRY_VERIFY_WITH_TIMEOUT(overlay(s.w, "confirmDialog"), kWaitMs);
        QCOMPARE(child<QLabel>(overlay(s.w, "confirmDialog"), QStringLiteral("dialogText"))->text(),
                 QStringLiteral("确认暂停 BTC-USDT-SWAP 吗？"));
        tap(child(overlay(s.w, "confirmDialog"), QStringLiteral("dialogCancel")));
        QTRY_VERIFY_WITH_TIMEOUT(!overlay(s.w, "confirmDialog"), kWaitMs);
        QTest::qWait(100); // fixed: room for a request that must not be sent, nothing to wait for
        QCOMPARE(grid.server.requestsTo(QStringLiteral("/okxbot/v1/grid/stop")).size(), 0);
        QVERIFY(s.card(QStringLiteral("run"))->isRunning());

        // Taken before the confirmation, because the reload it should cause may come quickly.
        const auto listed = grid.server.requestsTo(kOkxList).size();
        tap(toggleOf("run"));
        QTRY_VERIFY_WITH_TIMEOUT(overlay(s.w, "confirmDialog"), kWaitMs);
        tap(child(overlay(s.w, "confirmDialog"), QStringLiteral("dialogConfirm")));
        QTRY_COMPARE_WITH_TIMEOUT(s.w.log.last(), QStringLiteral("策略已暂停"), kWaitMs);
        const QList<QJsonObject> stops = grid.botCalls(QStringLiteral("/okxbot/v1/grid/stop"));
        QCOMPARE(stops.size(), 1);
        // Both actions share one button. A running strategy must lead to a stop request and to no
        // start request.
        QCOMPARE(grid.server.requestsTo(QStringLiteral("/okxbot/v1/grid/start")).size(), 0);
        QCOMPARE(stops.first(), (QJsonObject{{QStringLiteral("key"), QStringLiteral("run")}}));
        QCOMPARE(grid.botKeyIds(QStringLiteral("/okxbot/v1/grid/stop")),
                 QStringList{QStringLiteral("okx-1")});
        QTRY_VERIFY_WITH_TIMEOUT(grid.server.requestsTo(kOkxList).size() > listed, kWaitMs);
        // Waited for separately, since the request counted above only shows that the reload began.
        // The card is looked up by key again and not kept from before.
        QTRY_VERIFY_WITH_TIMEOUT(!s.card(QStringLiteral("run"))->isRunning(), kWaitMs);
        QCOMPARE(
            child<QLabel>(s.card(QStringLiteral("run")), QStringLiteral("statusBadge"))->text(),
            QStringLiteral("已暂停"));

        // Starting goes out at once; its failure is reported and nothing reloads.
        QTRY_VERIFY_WITH_TIMEOUT(sharedClientIdle(), kWaitMs); // the reload above is over
        // Counted only once the client is idle. A request still on its way from the pause would
        // otherwise be taken for a reload caused by the failed start.
        const auto listedAgain = grid.server.requestsTo(kOkxList).size();
        tap(toggleOf("rest"));
        QVERIFY(!overlay(s.w, "confirmDialog"));
        QTRY_COMPARE_WITH_TIMEOUT(s.w.log.last(), QStringLiteral("启动策略失败 (5)"), kWaitMs);
        QCOMPARE(grid.botCalls(QStringLiteral("/okxbot/v1/grid/start")).size(), 1);
        QTest::qWait(100); // fixed: room for a reload that must not come, nothing to wait for
        QCOMPARE(grid.server.requestsTo(kOkxList).size(), listedAgain);
    }

    // The same open, cancel and pause paths as with the mouse, but driven by key presses sent to
    // the window. What is acted on depends on where the focus stands, so each step first tabs to
    // its target.
    void theKeyboardOpensACardPausesItAndComesBack()
    {
        auto paused = std::make_shared<std::atomic<bool>>(false);
        grid.onBot(kOkxList, [paused](const QString &, const QJsonObject &) {
            return CannedReply::json(
                200,
                okReply(QJsonArray{
                    strategyJson(QStringLiteral("run"), QStringLiteral("BTC-USDT-SWAP"),
                                 *paused ? 0 : 1, 10),
                    strategyJson(QStringLiteral("rest"), QStringLiteral("ETH-USDT-SWAP"), 0, 5)}));
        });
        grid.onBot(QStringLiteral("/okxbot/v1/grid/stop"),
                   [paused](const QString &, const QJsonObject &) {
                       *paused = true;
                       return CannedReply::json(200, okReply());
                   });
        ListScreen s;
        s.useKeys(true, false);
        s.w.show();
        QTRY_COMPARE_WITH_TIMEOUT(s.cardKeys().size(), 2, kWaitMs);
        QWidget *window = &s.w.window;
        StrategyCard *run = s.card(QStringLiteral("run"));
        QWidget *toggle = child(run, QStringLiteral("toggleButton"));

        // Tab meets each card and then its own toggle, in the order of the list.
        QVERIFY(tabTo(window, run));
        QCOMPARE(s.w.keyboard->ringTarget(), run);
        // From the focused card, the next three stops are its own toggle, the second card and that
        // card's toggle.
        QCOMPARE(tabOrder(window, 3),
                 (QStringList{QStringLiteral("toggleButton"), QStringLiteral("strategyCard_rest"),
                              QStringLiteral("toggleButton")}));
        // Both toggles carry the same object name, so the list of names cannot tell them apart.
        // The parent shows that the last stop belongs to the second card.
        QCOMPARE(keyTarget(window)->parentWidget(), s.card(QStringLiteral("rest")));

        // Enter opens the focused card; Escape comes back.
        QVERIFY(tabTo(window, run));
        press(window, Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(topGridScreen<GridDetailBody>(s.w.navigator, Exchange::okx),
                                 kWaitMs);
        press(window, Qt::Key_Escape);
        QTRY_COMPARE_WITH_TIMEOUT(s.w.navigator->depth(), 0, kWaitMs);

        // Enter on the toggle asks; Escape keeps the strategy running.
        QVERIFY(tabTo(window, toggle));
        press(window, Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(overlay(s.w, "confirmDialog"), kWaitMs);
        press(window, Qt::Key_Escape);
        QTRY_VERIFY_WITH_TIMEOUT(!overlay(s.w, "confirmDialog"), kWaitMs);
        QTest::qWait(100); // fixed: room for a request that must not be sent, nothing to wait for
        QCOMPARE(grid.server.requestsTo(QStringLiteral("/okxbot/v1/grid/stop")).size(), 0);
        QCOMPARE(QApplication::focusWidget(), toggle); // back where the question came from

        // Space asks again; Enter pauses.
        press(window, Qt::Key_Space);
        QTRY_VERIFY_WITH_TIMEOUT(overlay(s.w, "confirmDialog"), kWaitMs);
        press(window, Qt::Key_Return);
        QTRY_COMPARE_WITH_TIMEOUT(s.w.log.last(), QStringLiteral("策略已暂停"), kWaitMs);
        // Comparing the whole list shows that exactly one stop went out, for this key, and that
        // the earlier question answered with Escape left nothing behind.
        QCOMPARE(grid.botCalls(QStringLiteral("/okxbot/v1/grid/stop")),
                 QList<QJsonObject>{(QJsonObject{{QStringLiteral("key"), QStringLiteral("run")}})});
        QTRY_VERIFY_WITH_TIMEOUT(!s.card(QStringLiteral("run"))->isRunning(), kWaitMs);
    }

    // Tab walks a list longer than the window card by card, scrolling to each.
    void tabScrollsTheLongListToTheFocusedCard()
    {
        grid.onBot(kOkxList, okReply(longList(kLongList)));
        ListScreen s;
        s.useKeys(true, false);
        s.w.show();
        QTRY_VERIFY_WITH_TIMEOUT(s.card(longKey(0)), kWaitMs);
        QWidget *window = &s.w.window;
        QVERIFY(tabTo(window, s.card(longKey(0))));
        // Each turn starts on the card before: one Tab goes to its toggle and the next leaves it
        // for the new card. Thirty cards are more than the window shows, so the focus must also
        // reach cards that had not been built at the start.
        for (int row = 1; row <= 30; ++row) {
            press(window, Qt::Key_Tab); // the toggle of the card before
            press(window, Qt::Key_Tab);
            QWidget *card = s.card(longKey(row));
            // The lookup is null when no card has been built for the row. The message names the
            // row, which a bare check inside a loop would not.
            QVERIFY2(card, qPrintable(longKey(row)));
            QCOMPARE(QApplication::focusWidget(), card);
            // The card's rectangle in viewport coordinates. Containment is stricter than overlap:
            // a focused card that is cut off at an edge fails.
            const QRect shown(card->mapTo(s.list()->viewport(), QPoint(0, 0)), card->size());
            QVERIFY2(s.list()->viewport()->rect().contains(shown), qPrintable(longKey(row)));
        }
        QVERIFY(s.scrollBar()->value() > 0);
        // From card 30, Shift+Tab goes back to the toggle of card 29 and then to card 29 itself,
        // the forward order reversed.
        press(window, Qt::Key_Tab, Qt::ShiftModifier);
        press(window, Qt::Key_Tab, Qt::ShiftModifier);
        QCOMPARE(QApplication::focusWidget(), s.card(longKey(29)));
    }

    void backFromADetailReloadsWithoutANotice()
    {
        grid.onBot(kOkxList, okReply(QJsonArray{strategyJson(QStringLiteral("o1"),
                                                             QStringLiteral("BTC-USDT-SWAP"), 1)}));
        ListScreen s;
        s.useKeys(true, false);
        s.w.show();
        QTRY_COMPARE_WITH_TIMEOUT(s.cardKeys().size(), 1, kWaitMs);
        // The tap lands on the price label, not on the card itself. A press on a plain part of a
        // card has to open the strategy just the same.
        tap(child(s.card(QStringLiteral("o1")), QStringLiteral("priceValue")));
        QTRY_VERIFY_WITH_TIMEOUT(topGridScreen<GridDetailBody>(s.w.navigator, Exchange::okx),
                                 kWaitMs);
        const auto before = grid.server.requestsTo(kOkxList).size();
        s.w.navigator->back();
        QTRY_VERIFY_WITH_TIMEOUT(grid.server.requestsTo(kOkxList).size() > before, kWaitMs);
        QCOMPARE(s.w.navigator->depth(), 0);
        QCOMPARE(s.w.log.count(), 0);
    }

    // Runs through no key, OKX only, Binance only and no key again on one page, without rebuilding
    // it. What a former selection left behind must not survive the next one.
    void followsTheKeySelection()
    {
        grid.onBot(kOkxList, okReply(QJsonArray{strategyJson(QStringLiteral("o1"),
                                                             QStringLiteral("BTC-USDT-SWAP"), 1)}));
        grid.onBot(kBnList, okReply(QJsonArray{}));
        ListScreen s;
        s.w.show();
        QTRY_COMPARE_WITH_TIMEOUT(s.state(), QStringLiteral("noKeyState"), kWaitMs);
        QVERIFY(!s.summary()->isVisible());
        // The refresh bar is absent without a key, while the summary bar stays in place and is
        // only hidden. That is why one is looked up and the other asked for its visibility.
        QVERIFY(!child(s.page, QStringLiteral("gridRefreshBar")));
        // With no account to create a strategy for, the button leads to a notice.
        tap(child(s.page, QStringLiteral("createButton")));
        QTRY_COMPARE_WITH_TIMEOUT(s.w.log.last(), QStringLiteral("请先在 API 页面选择账户"),
                                  kWaitMs);

        s.useKeys(true, false);
        QTRY_COMPARE_WITH_TIMEOUT(s.cardKeys().size(), 1, kWaitMs);
        QVERIFY(s.summary()->isVisible());
        QVERIFY(child(s.page, QStringLiteral("gridRefreshBar")));

        s.useKeys(false, true);
        QTRY_COMPARE_WITH_TIMEOUT(s.state(), QStringLiteral("emptyState"), kWaitMs);
        // The OKX card has to go along with its key, even though the new key brings nothing to
        // replace it.
        QCOMPARE(s.cardKeys().size(), 0);

        s.useKeys(false, false);
        QTRY_COMPARE_WITH_TIMEOUT(s.state(), QStringLiteral("noKeyState"), kWaitMs);
        QVERIFY(!s.summary()->isVisible());
        // Waited for, unlike the summary's visibility, as the bar may be removed a little later
        // than the state changes.
        QTRY_VERIFY_WITH_TIMEOUT(!child(s.page, QStringLiteral("gridRefreshBar")), kWaitMs);
    }

    void aSlowReplyForTheFormerKeyLosesToTheNewKey()
    {
        std::promise<void> release;
        const std::shared_future<void> held = release.get_future().share();
        // Both keys use the same path, so the handler tells them apart by key id. Only the reply
        // for the old key is held back until the promise is fulfilled; the new key is answered at
        // once.
        grid.onBot(kBnList, [held](const QString &keyId, const QJsonObject &) {
            if (keyId == QLatin1String("bn-old")) {
                CannedReply reply = CannedReply::json(
                    200, okReply(QJsonArray{
                             strategyJson(QStringLiteral("old1"), QStringLiteral("BTCUSDT"), 1)}));
                reply.heldUntil = held;
                return reply;
            }
            return CannedReply::json(
                200, okReply(QJsonArray{
                         strategyJson(QStringLiteral("new1"), QStringLiteral("ETHUSDT"), 1)}));
        });
        ListScreen s;
        s.w.keys().setBnKey(
            gridKey(QStringLiteral("bn-old"), QStringLiteral("binance"), QStringLiteral("BN old")));
        s.w.show();
        // The old key's request must have reached the server before the key changes. Otherwise
        // there might be no overlapping load and the test would show nothing.
        QTRY_COMPARE_WITH_TIMEOUT(grid.botKeyIds(kBnList), QStringList{QStringLiteral("bn-old")},
                                  kWaitMs);
        s.w.keys().setBnKey(
            gridKey(QStringLiteral("bn-new"), QStringLiteral("binance"), QStringLiteral("BN new")));
        // This passes while the old reply is still held: a change of key starts its own load and
        // does not wait for the running one, whereas a countdown tick would be skipped.
        QTRY_COMPARE_WITH_TIMEOUT(s.cardKeys(), QStringList{QStringLiteral("new1")}, kWaitMs);

        // The former key's reply arrives last and is dropped.
        release.set_value();
        // An idle client means that the old reply has come through too. Only then does an
        // unchanged list show that it was ignored.
        QTRY_VERIFY_WITH_TIMEOUT(sharedClientIdle(), kWaitMs);
        QCOMPARE(s.cardKeys(), QStringList{QStringLiteral("new1")});
        QCOMPARE(s.w.log.count(), 0);

        // Nor is a reply for a key that is no longer selected announced afterwards.
        std::promise<void> releaseAgain;
        const std::shared_future<void> heldAgain = releaseAgain.get_future().share();
        // The second half holds back a failure for a key that is then deselected, where the thing
        // to avoid is a notice and not a wrong card.
        grid.onBot(kBnList, [heldAgain](const QString &, const QJsonObject &) {
            CannedReply reply = CannedReply::json(
                500, QJsonObject{{QStringLiteral("msg"), QStringLiteral("late failure")}});
            reply.heldUntil = heldAgain;
            return reply;
        });
        const auto asked = grid.server.requestsTo(kBnList).size();
        PullToRefresh *pull = child<PullToRefresh>(s.page, QStringLiteral("pullToRefresh"));
        // A pull starts the load at once, without waiting for the countdown.
        pull->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(grid.server.requestsTo(kBnList).size() > asked, kWaitMs);
        s.w.keys().setBnKey(std::nullopt);
        QTRY_COMPARE_WITH_TIMEOUT(s.state(), QStringLiteral("noKeyState"), kWaitMs);
        releaseAgain.set_value();
        QTRY_VERIFY_WITH_TIMEOUT(sharedClientIdle(), kWaitMs);
        QCOMPARE(s.w.log.count(), 0);
    }

    // Holds the first reply while several countdowns run out, then counts the requests. One
    // request in all means that the ticks in between were dropped and not saved up for later.
    void aTickSkipsWhileTheLastLoadRuns()
    {
        std::promise<void> release;
        const std::shared_future<void> held = release.get_future().share();
        grid.onBot(kBnList, [held](const QString &, const QJsonObject &) {
            CannedReply reply =
                CannedReply::json(200, okReply(QJsonArray{strategyJson(
                                           QStringLiteral("b1"), QStringLiteral("BTCUSDT"), 1)}));
            reply.heldUntil = held;
            return reply;
        });
        // Declared before the screen and so destroyed after it. The lambda that counts through a
        // reference cannot outlive the counter.
        int ticks = 0;
        ListScreen s;
        s.useKeys(false, true);
        s.w.show();
        QTRY_COMPARE_WITH_TIMEOUT(grid.server.requestsTo(kBnList).size(), 1, kWaitMs);
        auto *bar = child<RefreshBar>(s.page, QStringLiteral("gridRefreshBar"));
        // Counts the countdowns that end, which shows that the ticks really happened. Without it,
        // a single request could also mean that the bar had stood still.
        connect(bar->findChild<RefreshCountdown *>(), &RefreshCountdown::finished, bar,
                [&ticks]() { ++ticks; });
        bar->setInterval(30ms);
        bar->restart();
        QTRY_VERIFY_WITH_TIMEOUT(ticks >= 3, kWaitMs);
        // Lengthened before the reply is released: once the load is over, another short tick would
        // be free to start a second request and spoil the count.
        bar->setInterval(10s);
        bar->restart();

        release.set_value();
        QTRY_COMPARE_WITH_TIMEOUT(s.cardKeys(), QStringList{QStringLiteral("b1")}, kWaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(sharedClientIdle(), kWaitMs);
        QCOMPARE(grid.server.requestsTo(kBnList).size(), 1);
    }

    // A press on a card can become a tap or a pull. Here the pointer moves 90 pixels down, which
    // must refresh the list and must not open the card where the button is let go.
    void aDragFromACardRefreshesAndOpensNothing()
    {
        grid.onBot(kBnList, okReply(QJsonArray{
                                strategyJson(QStringLiteral("b1"), QStringLiteral("BTCUSDT"), 1)}));
        ListScreen s;
        s.useKeys(false, true);
        s.w.show();
        QTRY_COMPARE_WITH_TIMEOUT(s.cardKeys().size(), 1, kWaitMs);
        // The first load has to be over, so that the request seen after the drag belongs to the
        // drag.
        QTRY_VERIFY_WITH_TIMEOUT(sharedClientIdle(), kWaitMs);
        StrategyCard *card = s.card(QStringLiteral("b1"));
        QWidget *price = child(card, QStringLiteral("priceValue"));
        // These points are relative to the price label, which receives all the mouse events,
        // including those that end outside it.
        const QPoint from = price->rect().center();
        const QPoint to = from + QPoint(0, 90);
        // The pull ends on the card itself.
        QVERIFY(card->rect().contains(price->mapTo(card, to)));
        const auto before = grid.server.requestsTo(kBnList).size();

        QTest::mousePress(price, Qt::LeftButton, {}, from);
        QTest::mouseMove(price, from + QPoint(0, 30));
        QTest::mouseMove(price, to);
        QTest::mouseRelease(price, Qt::LeftButton, {}, to);
        // Checked at once and again after the reload, as a screen could also open late.
        QCOMPARE(s.w.navigator->depth(), 0);
        QTRY_VERIFY_WITH_TIMEOUT(grid.server.requestsTo(kBnList).size() > before, kWaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(sharedClientIdle(), kWaitMs);
        QCOMPARE(s.w.navigator->depth(), 0);
    }

    // Two strategies have no key at all and two share "dup". A page that told cards apart by key
    // alone would merge them or mix them up.
    void strategiesSharingAKeyKeepTheirOwnCards()
    {
        // Removes the entry, so the reply lacks the field altogether and does not merely hold an
        // empty one.
        auto withoutKey = [](const char *instId, double today) {
            QJsonObject json = strategyJson(QString(), QString::fromLatin1(instId), 1, today);
            json.remove(QStringLiteral("key"));
            return json;
        };
        grid.onBot(kOkxList,
                   okReply(QJsonArray{
                       withoutKey("BTC-USDT-SWAP", 40),
                       withoutKey("ETH-USDT-SWAP", 30),
                       strategyJson(QStringLiteral("dup"), QStringLiteral("SOL-USDT-SWAP"), 1, 20),
                       strategyJson(QStringLiteral("dup"), QStringLiteral("XRP-USDT-SWAP"), 1, 10),
                   }));
        ListScreen s;
        s.useKeys(true, false);
        s.w.show();
        const QStringList markets{QStringLiteral("BTC-USDT-SWAP"), QStringLiteral("ETH-USDT-SWAP"),
                                  QStringLiteral("SOL-USDT-SWAP"), QStringLiteral("XRP-USDT-SWAP")};
        // Names the cards by market, the one value that differs between all four. Their order
        // follows today's money: 40, 30, 20, 10.
        const auto shownMarkets = [&s]() {
            QStringList out;
            for (StrategyCard *card : s.page->cards())
                out << card->strategy().displayId();
            return out;
        };
        QTRY_COMPARE_WITH_TIMEOUT(shownMarkets(), markets, kWaitMs);

        // Each card acts on its own strategy, also after a reload kept the cards.
        const QList<StrategyCard *> cards = s.page->cards();
        child<PullToRefresh>(s.page, QStringLiteral("pullToRefresh"))->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(
            !child<PullToRefresh>(s.page, QStringLiteral("pullToRefresh"))->isRefreshing(),
            kWaitMs);
        // Same pointers in the same order: the reload matched each strategy to its former card
        // despite the missing and repeated keys.
        QCOMPARE(s.page->cards(), cards);
        // The market in the dialog shows which strategy the toggle would act on. Cancelling leaves
        // the strategies as they are for the next turn.
        for (int i = 0; i < cards.size(); ++i) {
            tap(child(cards.at(i), QStringLiteral("toggleButton")));
            QTRY_VERIFY_WITH_TIMEOUT(overlay(s.w, "confirmDialog"), kWaitMs);
            QCOMPARE(
                child<QLabel>(overlay(s.w, "confirmDialog"), QStringLiteral("dialogText"))->text(),
                QStringLiteral("确认暂停 ") + markets.at(i) + QStringLiteral(" 吗？"));
            tap(child(overlay(s.w, "confirmDialog"), QStringLiteral("dialogCancel")));
            QTRY_VERIFY_WITH_TIMEOUT(!overlay(s.w, "confirmDialog"), kWaitMs);
        }
    }

    // A long list builds cards only around what it shows; wherever it is scrolled, the cards built
    // are a run of neighbouring strategies that covers the viewport, each named after its own.
    void aLongListBuildsTheCardsItShows_data()
    {
        QTest::addColumn<double>("at"); // where the list is scrolled, as a part of its length
        QTest::newRow("top") << 0.0;
        QTest::newRow("middle") << 0.5;
        QTest::newRow("end") << 1.0;
    }

    void aLongListBuildsTheCardsItShows()
    {
        QFETCH(double, at);
        grid.onBot(kOkxList, okReply(longList(kLongList)));
        ListScreen s;
        s.useKeys(true, false);
        s.w.show();
        QScrollBar *bar = s.scrollBar();
        // A maximum above zero means that the list has been laid out and is taller than its
        // viewport. Before that, setting a scroll position would have no effect.
        QTRY_VERIFY_WITH_TIMEOUT(bar->maximum() > 0, kWaitMs);
        // The cards are read straight after this, with no wait: moving the scroll bar has to bring
        // them up to date within the call.
        bar->setValue(qRound(bar->maximum() * at));

        const QList<StrategyCard *> cards = s.page->cards();
        QVERIFY(!cards.isEmpty());
        QVERIFY(cards.size() < 20);
        // The other cards are checked against this row. If the first one is s090, the fourth must
        // be s093, which rules out gaps, repeats and a wrong order.
        const int first = rowOfKey(cards.first()->strategy().key);
        for (int i = 0; i < cards.size(); ++i) {
            QCOMPARE(cards.at(i)->strategy().key, longKey(first + i));
            QCOMPARE(cards.at(i)->strategy().displayId(), longMarket(first + i));
            // A card that is re-used must take the new strategy's name too, since lookups by key
            // go through the object name.
            QCOMPARE(cards.at(i)->objectName(),
                     QStringLiteral("strategyCard_") + longKey(first + i));
            QVERIFY(cards.at(i)->isVisible());
            // Measured without a card, the height is the one the card's own layout asks for.
            QCOMPARE(cards.at(i)->height(), cards.at(i)->heightForWidth(cards.at(i)->width()));
        }
        const int viewport = s.list()->viewport()->height();
        // The first strategy starts below the list's top margin; any other run starts above the
        // top.
        QVERIFY(first == 0 ? cards.first()->geometry().top() >= 0
                           : cards.first()->geometry().top() <= 0);
        // The run of cards has to reach the bottom edge of the viewport, give or take 20 pixels.
        QVERIFY(cards.last()->geometry().bottom() >= viewport - 20);
        // The value comes unchanged from the data row, so the exact comparison holds. At the end
        // of the list the last card must be s199.
        if (at == 1.0)
            QCOMPARE(cards.last()->strategy().key, longKey(kLongList - 1));
        // Once the run starts further down, the first strategy has no card left. That shows cards
        // are limited at both ends.
        if (first > 0)
            QVERIFY(!s.card(longKey(0)));
    }

    // Each card is as tall as its own content at every width a narrowing window passes: titles
    // that fitted on one line and then need two get both lines, and a card whose title fits is
    // not given the room of one measured before it, on either exchange's cards.
    void aNarrowerWindowMeasuresTheCardsAgain()
    {
        const auto titled = [](const QString &key, const QString &market, double profit) {
            QJsonObject json = strategyJson(key, market, 1);
            // toObject returns a copy. The changed config has to be put back into the strategy
            // below, or the new ratio would be lost.
            QJsonObject config = json.value(QStringLiteral("config")).toObject();
            config.insert(QStringLiteral("profitRatio"), profit);
            json.insert(QStringLiteral("config"), config);
            return json;
        };
        grid.onBot(kOkxList,
                   okReply(QJsonArray{titled(QStringLiteral("o1"), "BTC-USDT", 0.004),
                                      titled(QStringLiteral("o2"), "SOL-USDT-SWAP", 0.0125)}));
        grid.onBot(kBnList,
                   okReply(QJsonArray{titled(QStringLiteral("b1"), "BTCUSDT", 0.004),
                                      titled(QStringLiteral("b2"), "1000PEPEUSDT", 0.0125)}));
        ListScreen s;
        s.useKeys(true, true);
        s.w.window.resize(700, 1400);
        s.w.show();
        QTRY_COMPARE_WITH_TIMEOUT(s.page->cards().size(), 4, kWaitMs);
        for (StrategyCard *card : s.page->cards()) {
            auto *title = child<CardTitle>(card, QStringLiteral("cardTitle"));
            // At 700 pixels each title takes one line. This is the starting point from which the
            // narrower widths must make some of them wrap.
            QCOMPARE(title->height(), title->fontMetrics().lineSpacing());
        }

        // Narrower step by step, through the widths where a title just fits and just does not.
        for (int width = 440; width >= 300; width -= 4) {
            s.w.window.resize(width, 1400);
            // Waits until the cards have taken on the new viewport width; measuring earlier would
            // compare heights of the former layout.
            QTRY_COMPARE_WITH_TIMEOUT(s.page->cards().first()->width(),
                                      s.list()->viewport()->width(), kWaitMs);
            for (StrategyCard *card : s.page->cards()) {
                auto *title = child<CardTitle>(card, QStringLiteral("cardTitle"));
                const QString at = QStringLiteral("%1 at %2").arg(card->objectName()).arg(width);
                QVERIFY2(card->height() == card->heightForWidth(card->width()), qPrintable(at));
                QVERIFY2(title->height() == title->heightForWidth(title->width()), qPrintable(at));
            }
        }
        // Guards the loop above: if no title had wrapped by 300 pixels, its checks would have
        // passed on single lines alone.
        int twoLines = 0;
        for (StrategyCard *card : s.page->cards()) {
            auto *title = child<CardTitle>(card, QStringLiteral("cardTitle"));
            twoLines += title->height() > title->fontMetrics().lineSpacing() ? 1 : 0;
        }
        QVERIFY(twoLines >= 2);
    }

    // Follows one card object from the top of the list to the end and checks its dialog, its stop
    // request and the screen it opens. Each must use s199, the strategy shown now, and nothing
    // kept from the earlier one.
    void aRecycledCardActsOnTheStrategyItShows()
    {
        grid.onBot(kOkxList, okReply(longList(kLongList)));
        grid.onBot(QStringLiteral("/okxbot/v1/grid/stop"), okReply());
        ListScreen s;
        s.useKeys(true, false);
        s.w.show();
        QScrollBar *bar = s.scrollBar();
        QTRY_VERIFY_WITH_TIMEOUT(bar->maximum() > 0, kWaitMs);
        // Kept as pointers, to recognise the same objects after the scroll.
        const QList<StrategyCard *> atTop = s.page->cards();
        bar->setValue(bar->maximum());

        const QString last = longKey(kLongList - 1);
        StrategyCard *card = s.card(last);
        QVERIFY(card);
        QVERIFY(atTop.contains(card)); // built for a strategy near the top, now showing the last
        tap(child(card, QStringLiteral("toggleButton")));
        QTRY_VERIFY_WITH_TIMEOUT(overlay(s.w, "confirmDialog"), kWaitMs);
        QCOMPARE(child<QLabel>(overlay(s.w, "confirmDialog"), QStringLiteral("dialogText"))->text(),
                 QStringLiteral("确认暂停 ") + longMarket(kLongList - 1) + QStringLiteral(" 吗？"));
        tap(child(overlay(s.w, "confirmDialog"), QStringLiteral("dialogConfirm")));
        QTRY_COMPARE_WITH_TIMEOUT(grid.botCalls(QStringLiteral("/okxbot/v1/grid/stop")).size(), 1,
                                  kWaitMs);
        QCOMPARE(grid.botCalls(QStringLiteral("/okxbot/v1/grid/stop")).first(),
                 (QJsonObject{{QStringLiteral("key"), last}}));

        // Opening a card is a path of its own beside the toggle, so the detail request is checked
        // for the key as well.
        tap(child(card, QStringLiteral("priceValue")));
        QTRY_VERIFY_WITH_TIMEOUT(topGridScreen<GridDetailBody>(s.w.navigator, Exchange::okx),
                                 kWaitMs);
        // While no request has arrived, value(0) gives an empty object, which lets the comparison
        // be retried until the detail screen has asked.
        QTRY_COMPARE_WITH_TIMEOUT(grid.botCalls(QStringLiteral("/okxbot/v1/grid/detail")).value(0),
                                  (QJsonObject{{QStringLiteral("key"), last}}), kWaitMs);
    }

    // A reload keeps the place in the list and the cards there; a card scrolled out and back in
    // shows the figures of the latest load.
    void aReloadKeepsTheScrollPositionAndCardsShowTheLatestFigures()
    {
        double ask = 101.5;
        // Reads the ask at each request. Since today's money does not change with it, a reload
        // brings new figures but the same order, so cards and keys can be compared one to one.
        grid.onBot(kOkxList, [&ask](const QString &, const QJsonObject &) {
            return CannedReply::json(200, okReply(longList(kLongList, ask)));
        });
        ListScreen s;
        s.useKeys(true, false);
        s.w.show();
        QScrollBar *bar = s.scrollBar();
        QTRY_VERIFY_WITH_TIMEOUT(bar->maximum() > 0, kWaitMs);
        bar->setValue(bar->maximum() / 2);
        // Read back from the bar and not computed again, since halving the maximum is integer
        // division.
        const int position = bar->value();
        const QList<StrategyCard *> shown = s.page->cards();
        const QStringList keys = s.cardKeys();

        ask = 222.5;
        auto *pull = child<PullToRefresh>(s.page, QStringLiteral("pullToRefresh"));
        pull->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(!pull->isRefreshing(), kWaitMs);
        QCOMPARE(bar->value(), position);
        QCOMPARE(s.page->cards(), shown);
        QCOMPARE(s.cardKeys(), keys);
        for (StrategyCard *card : shown)
            QCOMPARE(child<QLabel>(card, QStringLiteral("priceValue"))->text(),
                     QStringLiteral("$222.50"));

        // The list stood halfway down during the reload, so the card for the first strategy is
        // filled only now. It must take the figures of the last load, not the 101.5 it had when
        // the list was first shown.
        bar->setValue(0);
        StrategyCard *top = s.card(longKey(0));
        QVERIFY(top);
        QCOMPARE(child<QLabel>(top, QStringLiteral("priceValue"))->text(),
                 QStringLiteral("$222.50"));
    }
};

// Supplies main, with the QApplication that widgets need. The include after it pulls in the moc
// output, which is required because the Q_OBJECT class is defined in this source file and not in a
// header.
QTEST_MAIN(GridListTest)
#include "app_grid_list_test.moc"
