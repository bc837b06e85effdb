// The grid detail screen of both exchanges: the status rule and the key fallback, one notice per
// failure streak, the actions and their confirmations and failures, history paging, the pending
// quantities, the back handling of the sub-views, the edit screen that closes the detail too, the
// exchange's accent on the spinners, the controls' place and a slow detail reply.
#include "support/export_dialog.h"
#include "support/grid_support.h"

#include "app/theme/app_theme.h"
#include "app/widgets/header_bar.h"
#include "app/widgets/icon_button.h"
#include "app/widgets/spinner.h"
#include "app/widgets/stat_row.h"

#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>

#include <atomic>
#include <future>

namespace {

// These paths serve twice: they register the canned reply with `onBot` and later pick out the
// recorded requests with `requestsTo`, so both uses must stay the same string.
const QString kBnDetail = QStringLiteral("/bnbot/v1/grid/detail");
const QString kOkxDetail = QStringLiteral("/okxbot/v1/grid/detail");

// Opens one detail page in a window of its own and gives the tests short lookups into it. The
// constructor already starts the page, and with it the first detail request, so a test has to
// register its replies on the server before it creates this object.
struct DetailScreen
{
    // Both exchanges get a key whichever one is shown, so a page that picked the wrong exchange's
    // key would be caught by the key id checked in `actions`. The client defaults to the shared
    // one that `initTestCase` prepares; `actionsThatThrowAreReported` passes its own to make
    // requests throw.
    DetailScreen(bool okx, const QJsonObject &passed, ApiClient &client = ApiClient::shared())
    {
        w.keys().setOkxKey(
            gridKey(QStringLiteral("okx-1"), QStringLiteral("okx"), QStringLiteral("OKX main")));
        w.keys().setBnKey(
            gridKey(QStringLiteral("bn-1"), QStringLiteral("binance"), QStringLiteral("BN main")));
        w.show();
        const Strategy strategy = Strategy::fromJson(passed);
        page =
            new GridDetailBody(okx ? Exchange::okx : Exchange::binance, strategy, nullptr, client);
        outcome = openScreen(w, page);
    }

    // Looks the widget up afresh on each call, so a test sees what exists at that moment. Tests
    // dereference the result directly for controls they expect to be there.
    [[nodiscard]] QWidget *widget(const char *name) const
    {
        return child(page.data(), QString::fromLatin1(name));
    }
    // A missing label yields a marker text instead of a null dereference. That keeps the polling
    // comparisons usable while a label does not exist yet, and makes a failed one readable.
    [[nodiscard]] QString text(const char *name) const
    {
        auto *label = child<QLabel>(page.data(), QString::fromLatin1(name));
        return label ? label->text() : QStringLiteral("<missing>");
    }
    // Unlike `text`, this hands the pointer on unchecked, because the absence of a row is itself a
    // result: `theExchangesDiffer` expects no `paramSymbol` row on OKX.
    [[nodiscard]] StatRow *row(const char *name) const
    {
        return child<StatRow>(page.data(), QString::fromLatin1(name));
    }
    // Searches from the window rather than from the page, which is how the tests find the
    // confirmation dialog. A null result means that no such dialog is open.
    [[nodiscard]] QWidget *overlay(const char *name) const
    {
        return child(&w.window, QString::fromLatin1(name));
    }

    // Declared first, so the window is built before the page and destroyed after the other
    // members. The `QPointer` does not own the page and turns null once the page is deleted, while
    // `outcome` stays readable after the screen has closed.
    TestWindow w;
    QPointer<GridDetailBody> page;
    std::shared_ptr<OpenedScreen> outcome;
};

// The fixed key `k-passed` is what `actions` expects in the request body when the detail brings no
// usable key. Status 1 stands for a running strategy and 0 for one that is not.
QJsonObject passedStrategy(int status, const QString &instId = QStringLiteral("BTCUSDT"))
{
    return strategyJson(QStringLiteral("k-passed"), instId, status);
}

// Sides alternate starting with BUY, and each order is one millisecond older than the one before.
// `orders(2)` gives a BUY at 1700000000000 and a SELL at 1699999999999, the two times the CSV test
// expects.
QJsonArray orders(int count)
{
    QJsonArray out;
    for (int i = 0; i < count; ++i)
        out.append(QJsonObject{
            {QStringLiteral("side"), i % 2 ? QStringLiteral("SELL") : QStringLiteral("BUY")},
            {QStringLiteral("price"), QStringLiteral("100")},
            {QStringLiteral("executedQty"), QStringLiteral("1")},
            {QStringLiteral("updateTime"), 1700000000000LL - i}});
    return out;
}

} // namespace

class GridDetailTest final : public QObject
{
    Q_OBJECT

private:
    // One server answers every test in the class, so requests and replies are not separated by
    // test. Each test sets the replies it depends on itself.
    GridServer grid;

private Q_SLOTS:
    // Runs once before all tests. The dark theme has to be applied here because the expected
    // colours in the data tables are read from `AppTheme::dark()`, and the shared client has to
    // point at the local server before a page uses it by default.
    void initTestCase()
    {
        AppTheme::dark().apply(*qApp);
        initSharedClient(grid.server.baseUrl(), grid.cookies);
    }

    // Qt Test calls this before each data row, not just before each test function. Checks such as
    // "exactly one request" or `botCalls(path).value(0)` rely on the record starting empty.
    void init() { grid.server.clearRequests(); }

    // The detail's status wins over the passed one when it is 1 or 2. A 0 or an absent status
    // leaves the passed one in force: passed 1 with detail 0 still runs, passed 0 without a status
    // stays paused. A null `QJsonValue` stands for the absent field.
    void theStatusRule_data()
    {
        QTest::addColumn<int>("passed");
        QTest::addColumn<QJsonValue>("detailed");
        QTest::addColumn<bool>("running");
        QTest::newRow("detail 0 keeps running") << 1 << QJsonValue(0) << true;
        QTest::newRow("detail without status keeps paused") << 0 << QJsonValue() << false;
        QTest::newRow("detail 1 runs") << 0 << QJsonValue(1) << true;
        QTest::newRow("detail 2 pauses") << 1 << QJsonValue(2) << false;
    }

    void theStatusRule()
    {
        QFETCH(int, passed);
        QFETCH(QJsonValue, detailed);
        QFETCH(bool, running);
        QJsonObject detail{{QStringLiteral("key"), QStringLiteral("k-passed")},
                           {QStringLiteral("currentAsk"), 200}};
        // The field is left out altogether for the null row, so the page sees a reply without
        // `status` rather than one holding a JSON null.
        if (!detailed.isNull())
            detail.insert(QStringLiteral("status"), detailed);
        grid.onBot(kBnDetail, okReply(detail));
        DetailScreen s(false, passedStrategy(passed));
        // The price tells that the reply has been applied: the passed strategy shows $101.50 until
        // the detail brings 200. Without this wait the checks below could read the state from
        // before the reply. The other tests wait on a detail value for the same reason.
        QTRY_COMPARE_WITH_TIMEOUT(s.text("detailPrice"), QStringLiteral("$200.00"), kWaitMs);
        QCOMPARE(s.page->isRunning(), running);
        // Pausing is offered while the strategy runs; starting, editing and deleting are offered
        // while it does not. Tests that tap one of these buttons must therefore pass in the
        // matching status.
        QCOMPARE(s.widget("stopButton")->isVisible(), running);
        QCOMPARE(s.widget("startButton")->isVisible(), !running);
        QCOMPARE(s.widget("editButton")->isVisible(), !running);
        QCOMPARE(s.widget("deleteButton")->isVisible(), !running);
    }

    // An empty question means that the action goes out without a dialog. The status of each row is
    // chosen so that its button is visible: 1 for pause, 0 for start and delete.
    void actions_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("question");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("handedBack");
        QTest::newRow("start asks nothing") << 0 << "startButton"
                                            << ""
                                            << "/bnbot/v1/grid/start"
                                            << "策略已启动";
        QTest::newRow("pause asks") << 1 << "stopButton"
                                    << "确认暂停这个策略吗？"
                                    << "/bnbot/v1/grid/stop"
                                    << "策略已暂停";
        QTest::newRow("delete asks") << 0 << "deleteButton"
                                     << "确认删除这个策略吗？所有活动挂单都会被取消。"
                                     << "/bnbot/v1/grid/delete"
                                     << "策略已删除";
    }

    void actions()
    {
        QFETCH(int, status);
        QFETCH(QString, button);
        QFETCH(QString, question);
        QFETCH(QString, path);
        QFETCH(QString, handedBack);
        // The detail has no key of its own: actions use the key of the strategy passed in.
        grid.onBot(kBnDetail, okReply(QJsonObject{{QStringLiteral("key"), QStringLiteral("  ")},
                                                  {QStringLiteral("currentAsk"), 200}}));
        // The path comes from the row, so an action sent to another endpoint leaves this one
        // without a recorded call and the checks at the end fail.
        grid.onBot(path, okReply());
        DetailScreen s(false, passedStrategy(status));
        QTRY_COMPARE_WITH_TIMEOUT(s.text("detailPrice"), QStringLiteral("$200.00"), kWaitMs);
        // The temporary byte array lives until the end of the full expression, so the pointer
        // stays valid during the lookup. Storing `constData()` in a variable first would leave it
        // dangling.
        tap(s.widget(button.toLatin1().constData()));
        if (!question.isEmpty()) {
            QTRY_VERIFY_WITH_TIMEOUT(s.overlay("confirmDialog"), kWaitMs);
            QCOMPARE(
                child<QLabel>(s.overlay("confirmDialog"), QStringLiteral("dialogText"))->text(),
                question);
            // Opening the dialog must not send anything yet; the request may leave only after the
            // confirm button is tapped.
            QCOMPARE(grid.server.requestsTo(path).size(), 0);
            tap(child(s.overlay("confirmDialog"), QStringLiteral("dialogConfirm")));
        } else {
            QVERIFY(!s.overlay("confirmDialog"));
        }
        // A successful action closes the screen and hands the message back as its result, so the
        // caller can show it.
        QTRY_VERIFY_WITH_TIMEOUT(s.outcome->done, kWaitMs);
        QCOMPARE(s.outcome->result, std::optional(handedBack));
        // Comparing the whole object also catches extra fields in the body. `value(0)` returns an
        // empty object when no call was recorded, which fails the comparison instead of asserting
        // on an index.
        QCOMPARE(grid.botCalls(path).value(0),
                 (QJsonObject{{QStringLiteral("key"), QStringLiteral("k-passed")}}));
        QCOMPARE(grid.botKeyIds(path), QStringList{QStringLiteral("bn-1")});
    }

    // The counterpart of `actions`: the bot answers with an `error` text, which is shown as it
    // came, and the screen stays open so that the user can try again.
    void aFailedActionKeepsTheScreen()
    {
        grid.onBot(kOkxDetail, okReply(QJsonObject{{QStringLiteral("currentAsk"), 200}}));
        grid.onBot(QStringLiteral("/okxbot/v1/grid/start"),
                   QJsonObject{{QStringLiteral("error"), QStringLiteral("exchange refused")}});
        DetailScreen s(true, passedStrategy(0, QStringLiteral("BTC-USDT-SWAP")));
        QTRY_COMPARE_WITH_TIMEOUT(s.text("detailPrice"), QStringLiteral("$200.00"), kWaitMs);
        tap(s.widget("startButton"));
        QTRY_COMPARE_WITH_TIMEOUT(s.w.log.last(), QStringLiteral("exchange refused"), kWaitMs);
        QVERIFY(!s.outcome->done);
    }

    void actionsThatThrowAreReported_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("button");
        QTest::addColumn<bool>("asks");
        QTest::newRow("start") << 0 << "startButton" << false;
        QTest::newRow("pause") << 1 << "stopButton" << true;
        QTest::newRow("delete") << 0 << "deleteButton" << true;
    }

    void actionsThatThrowAreReported()
    {
        QFETCH(int, status);
        QFETCH(QString, button);
        QFETCH(bool, asks);
        // A client that was never prepared throws on every request instead of answering.
        ApiClient unprepared;
        // `unprepared` is declared before the screen, so it is destroyed after it and the page's
        // client reference stays valid throughout. The passed strategy decides which buttons show,
        // since no detail ever arrives.
        DetailScreen s(false, passedStrategy(status), unprepared);
        // This first notice comes from the page's own detail load, which throws as soon as the
        // screen opens. Its text is kept as the reference for the action's failure.
        QTRY_COMPARE_WITH_TIMEOUT(s.w.log.count(), 1, kWaitMs);
        const QString thrown = s.w.log.last();
        QVERIFY(!thrown.isEmpty());
        tap(s.widget(button.toLatin1().constData()));
        if (asks) {
            QTRY_VERIFY_WITH_TIMEOUT(s.overlay("confirmDialog"), kWaitMs);
            tap(child(s.overlay("confirmDialog"), QStringLiteral("dialogConfirm")));
        }
        // The second entry can be put down to the action: the detail load reports once per failure
        // streak, and its streak began with the first notice.
        QTRY_COMPARE_WITH_TIMEOUT(s.w.log.count(), 2, kWaitMs);
        QCOMPARE(s.w.log.last(), thrown);
        QCOMPARE(s.w.log.lastKind(), QStringLiteral("error"));
        QVERIFY(!s.outcome->done);
    }

    // A refresh tick that comes while a detail request is still under way must be skipped. The
    // server holds its reply back, the timer is sped up to tick several times meanwhile, and the
    // request count has to stay at one.
    void aSlowDetailDoesNotStackTheNextLoads()
    {
        std::promise<void> release;
        const std::shared_future<void> held = release.get_future().share();
        // The lambda takes its own copy of the shared future, and every request would wait on the
        // same release. A stacked load would thus be recorded as a second request.
        grid.onBot(kBnDetail, [held](const QString &, const QJsonObject &) {
            CannedReply reply =
                CannedReply::json(200, okReply(QJsonObject{{QStringLiteral("currentAsk"), 300}}));
            reply.heldUntil = held;
            return reply;
        });
        DetailScreen s(false, passedStrategy(1));
        // The first request must have reached the server before the ticks are counted, so that the
        // ticks really fall into the time it is held.
        QTRY_COMPARE_WITH_TIMEOUT(grid.server.requestsTo(kBnDetail).size(), 1, kWaitMs);
        auto *timer = child<QTimer>(s.page.data(), QStringLiteral("detailRefreshTimer"));
        QSignalSpy ticks(timer, &QTimer::timeout);
        timer->setInterval(20);
        QTRY_VERIFY_WITH_TIMEOUT(ticks.count() >= 3, kWaitMs);
        // Stopped before the release: once the reply is in, a further tick would rightly send a
        // new request and spoil the count.
        timer->stop();
        release.set_value();
        QTRY_COMPARE_WITH_TIMEOUT(s.text("detailPrice"), QStringLiteral("$300.00"), kWaitMs);
        // Waits until the client has nothing left to do, so a load that had been queued behind the
        // held one would show up in the count below.
        QTRY_VERIFY_WITH_TIMEOUT(sharedClientIdle(), kWaitMs);
        QCOMPARE(grid.server.requestsTo(kBnDetail).size(), 1);
    }

    void theExchangeAccentAndTheBackArrow_data()
    {
        QTest::addColumn<bool>("okx");
        QTest::addColumn<QColor>("accent");
        QTest::newRow("Binance in amber") << false << AppTheme::dark().colors.amber;
        QTest::newRow("OKX in blue") << true << AppTheme::dark().colors.accent;
    }

    void theExchangeAccentAndTheBackArrow()
    {
        QFETCH(bool, okx);
        QFETCH(QColor, accent);
        grid.onBot(okx ? kOkxDetail : kBnDetail, okReply(QJsonObject{}));
        DetailScreen s(okx, passedStrategy(1));
        // Both spinners are checked although the history is not opened here, so the page has to
        // build the history view's spinner up front.
        for (const char *view : {"detailSpinner", "historySpinner"}) {
            auto *spinner = child<Spinner>(s.widget(view), QString());
            // The view's name is the failure message, which tells which of the two loop passes
            // found no spinner.
            QVERIFY2(spinner, view);
            QCOMPARE(spinner->colour(), accent);
        }
        QCOMPARE(child<IconButton>(s.page.data(), QStringLiteral("backButton"))->iconSize(),
                 QSize(16, 16));
    }

    void thePauseButtonStandsAtTheRightEdge()
    {
        grid.onBot(kBnDetail, okReply(QJsonObject{{QStringLiteral("currentAsk"), 100}}));
        DetailScreen s(false, passedStrategy(1));
        QTRY_COMPARE_WITH_TIMEOUT(s.text("detailPrice"), QStringLiteral("$100.00"), kWaitMs);
        // The button and the card may have different parents, so their own x positions cannot be
        // compared. Mapping the point at x = width into the page puts both right edges in one
        // coordinate system.
        const auto rightEdge = [&s](const char *name) {
            QWidget *widget = s.widget(name);
            return widget->mapTo(s.page.data(), QPoint(widget->width(), 0)).x();
        };
        QVERIFY(s.widget("stopButton")->isVisible());
        // Compared to the exact pixel, and polled because the layout may settle a little after the
        // price has changed.
        QTRY_COMPARE_WITH_TIMEOUT(rightEdge("stopButton"), rightEdge("paramCard"), kWaitMs);
    }

    // Walks through a failure streak, a recovery and a second streak. Repeated failures stay
    // silent after the first notice, and a successful load in between arms the notice again, so
    // the log count goes 1, 1, 2.
    void detailFailuresAreAnnouncedOnce()
    {
        bool failing = true;
        grid.onBot(kBnDetail, [&failing](const QString &, const QJsonObject &) {
            return failing ? CannedReply::json(502, QJsonObject{{QStringLiteral("msg"),
                                                                 QStringLiteral("bot away")}})
                           : CannedReply::json(
                                 200, okReply(QJsonObject{{QStringLiteral("currentAsk"), 300}}));
        });
        DetailScreen s(false, passedStrategy(1));
        QTRY_COMPARE_WITH_TIMEOUT(s.w.log.count(), 1, kWaitMs);
        QCOMPARE(s.w.log.last(), QStringLiteral("bot away"));
        // The strategy passed in stays on screen.
        QCOMPARE(s.text("detailPrice"), QStringLiteral("$101.50"));
        auto *timer = child<QTimer>(s.page.data(), QStringLiteral("detailRefreshTimer"));
        // Checks the normal refresh period of 8 seconds before shortening it, so the speed-up
        // below cannot hide a changed default.
        QCOMPARE(timer->interval(), 8000);
        timer->setInterval(40);
        // The target is counted from the moment of the call, so loads that are already recorded do
        // not satisfy the wait.
        const auto waitForLoads = [&](qsizetype more) {
            const qsizetype target = grid.server.requestsTo(kBnDetail).size() + more;
            QTRY_VERIFY_WITH_TIMEOUT(grid.server.requestsTo(kBnDetail).size() >= target, kWaitMs);
        };
        waitForLoads(3);
        QCOMPARE(s.w.log.count(), 1);
        failing = false;
        // The new price proves that a good reply was applied and the streak has ended. Setting
        // `failing` again before that could join both streaks into one and leave the count at 1.
        QTRY_COMPARE_WITH_TIMEOUT(s.text("detailPrice"), QStringLiteral("$300.00"), kWaitMs);
        failing = true;
        QTRY_COMPARE_WITH_TIMEOUT(s.w.log.count(), 2, kWaitMs);
        timer->stop();
    }

    // Net is the pending buy amount minus the pending sell amount, and its sign picks the colour.
    // The money is its size times the price without a sign: 0.5 - 1.0 = -0.5, times 100 gives
    // $50.00 in the loss colour.
    void netExposure_data()
    {
        QTest::addColumn<double>("buy");
        QTest::addColumn<double>("sell");
        QTest::addColumn<QString>("net");
        QTest::addColumn<QColor>("colour");
        QTest::addColumn<QString>("money");
        const ColorRoles &c = AppTheme::dark().colors;
        QTest::newRow("flat") << 1.0 << 1.0 << "0.0000" << c.text << "$0.00";
        QTest::newRow("short") << 0.5 << 1.0 << "-0.5000" << c.loss << "$50.00";
        QTest::newRow("long") << 2.0 << 0.0 << "2.0000" << c.profit << "$200.00";
    }

    void netExposure()
    {
        QFETCH(double, buy);
        QFETCH(double, sell);
        QFETCH(QString, net);
        QFETCH(QColor, colour);
        QFETCH(QString, money);
        grid.onBot(kBnDetail, okReply(QJsonObject{
                                  {QStringLiteral("currentAsk"), 100},
                                  {QStringLiteral("profitReport"),
                                   QJsonObject{{QStringLiteral("pendingBuyAmount"), buy},
                                               {QStringLiteral("pendingSellAmount"), sell}}}}));
        DetailScreen s(false, passedStrategy(1));
        QTRY_COMPARE_WITH_TIMEOUT(s.text("detailPrice"), QStringLiteral("$100.00"), kWaitMs);
        QCOMPARE(s.text("netValue"), net);
        QCOMPARE(labelColor(child<QLabel>(s.page.data(), QStringLiteral("netValue"))), colour);
        QCOMPARE(s.text("netMoney"), money);
    }

    // Feeds both screens the same detail, so each difference comes from the exchange alone:
    // Binance lists the symbol as a parameter row, OKX has no such row and carries it in the
    // title. A ratio of 0.002 reads as 0.20%.
    void theExchangesDiffer()
    {
        const QJsonObject detail{
            {QStringLiteral("instId"), QStringLiteral("ETH-USDT-SWAP")},
            {QStringLiteral("currentAsk"), 250},
            {QStringLiteral("config"),
             QJsonObject{{QStringLiteral("instId"), QStringLiteral("ETH-USDT-SWAP")},
                         {QStringLiteral("stepRatio"), 0.002},
                         {QStringLiteral("stepAmount"), 2}}}};
        grid.onBot(kOkxDetail, okReply(detail));
        grid.onBot(kBnDetail, okReply(detail));
        DetailScreen okx(true, passedStrategy(0, QStringLiteral("ETH-USDT-SWAP")));
        QTRY_COMPARE_WITH_TIMEOUT(okx.text("detailPrice"), QStringLiteral("$250.00"), kWaitMs);
        QCOMPARE(okx.row("paramStepRatio")->value(), QStringLiteral("0.20%"));
        QCOMPARE(okx.row("paramStepAmount")->value(), QStringLiteral("2.0"));
        QVERIFY(!okx.row("paramSymbol"));
        QCOMPARE(child<HeaderBar>(okx.page.data(), QString())->title(),
                 QStringLiteral("ETH-USDT-SWAP"));
        DetailScreen bn(false, passedStrategy(0, QStringLiteral("ETH-USDT-SWAP")));
        QTRY_COMPARE_WITH_TIMEOUT(bn.text("detailPrice"), QStringLiteral("$250.00"), kWaitMs);
        QCOMPARE(bn.row("paramSymbol")->value(), QStringLiteral("ETH-USDT-SWAP"));
    }

    // Each exchange's file, with the quantities its history cards count.
    void historyExportsTheOrdersShown_data()
    {
        // Each order fills 1. For an OKX swap that is a number of contracts, multiplied by
        // `ctVal`: 1 × 0.01 = 0.01. OKX spot and Binance keep the 1. The file name follows
        // `symbol` on Binance and the config's `instId` on OKX, which is why the reply carries
        // both in different spellings.
        QTest::addColumn<bool>("okx");
        QTest::addColumn<QString>("instType");
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QString>("quantity");
        QTest::newRow("Binance counts amounts") << false << "SWAP"
                                                << "BTCUSDT-trade-history.csv"
                                                << "1";
        QTest::newRow("OKX swap counts contracts") << true << "SWAP"
                                                   << "BTC-USDT-SWAP-trade-history.csv"
                                                   << "0.01";
        QTest::newRow("OKX spot counts coins") << true << "SPOT"
                                               << "BTC-USDT-SWAP-trade-history.csv"
                                               << "1";
    }

    void historyExportsTheOrdersShown()
    {
        QFETCH(bool, okx);
        QFETCH(QString, instType);
        QFETCH(QString, fileName);
        QFETCH(QString, quantity);
        // Created before the screen, so it is in place before the page or the save dialog looks
        // for a folder, and it is removed after the screen is gone.
        const TemporaryHome home;
        grid.onBot(okx ? kOkxDetail : kBnDetail,
                   okReply(QJsonObject{
                       {QStringLiteral("symbol"), QStringLiteral("BTCUSDT")},
                       {QStringLiteral("currentAsk"), 100},
                       {QStringLiteral("ctVal"), 0.01},
                       {QStringLiteral("config"),
                        QJsonObject{{QStringLiteral("instId"), QStringLiteral("BTC-USDT-SWAP")},
                                    {QStringLiteral("instType"), instType}}}}));
        grid.onBot(okx ? QStringLiteral("/okxbot/v1/grid/history")
                       : QStringLiteral("/bnbot/v1/grid/history"),
                   okReply(orders(2)));
        DetailScreen s(okx, passedStrategy(1));
        QTRY_COMPARE_WITH_TIMEOUT(s.text("detailPrice"), QStringLiteral("$100.00"), kWaitMs);
        // Export belongs to the history view: hidden on the main view, shown once the orders are
        // there, and hidden again after going back.
        QVERIFY(!s.widget("exportButton")->isVisible());
        tap(s.widget("historyEntry"));
        QTRY_COMPARE_WITH_TIMEOUT(
            s.page->findChildren<QWidget *>(QStringLiteral("historyCard")).size(), 2, kWaitMs);
        QVERIFY(s.widget("exportButton")->isVisible());

        QFileDialog *dialog = openSaveDialog(s.page.data());
        QVERIFY(dialog);
        QCOMPARE(child<QLineEdit>(dialog, QStringLiteral("fileNameEdit"))->text(), fileName);
        // The name is typed without a suffix, and the file is expected as `trades.csv`, so the
        // ending has to be added on saving.
        saveAs(dialog, QStringLiteral("trades"));
        const QString path = QDir(home.documents()).filePath(QStringLiteral("trades.csv"));
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(path), kWaitMs);
        QCOMPARE(fileContent(path), twoOrdersCsv(1700000000000, 1700000000000 - 1, quantity));

        s.w.navigator->back();
        QVERIFY(!s.widget("exportButton")->isVisible());
    }

    // There is no offset or cursor: each further page asks again from the start with a limit
    // raised by 50, and the reply replaces the list. The server has 73 orders, so limit 50 returns
    // a full page and a later, larger limit returns all 73.
    void historyPagesByGrowingLimit()
    {
        int failNext = 0;
        grid.onBot(kBnDetail,
                   okReply(QJsonObject{{QStringLiteral("symbol"), QStringLiteral("BTCUSDT")},
                                       {QStringLiteral("currentAsk"), 100}}));
        grid.onBot(QStringLiteral("/bnbot/v1/grid/history"),
                   [&failNext](const QString &, const QJsonObject &data) {
                       // Counts down, so setting `failNext` to 1 fails exactly the next history
                       // request and lets the one after it through.
                       if (failNext > 0) {
                           --failNext;
                           return CannedReply::json(500, QJsonObject{});
                       }
                       const int limit = data.value(QLatin1String("limit")).toInt();
                       return CannedReply::json(200, okReply(orders(qMin(limit, 73))));
                   });
        DetailScreen s(false, passedStrategy(1));
        QTRY_COMPARE_WITH_TIMEOUT(s.text("detailPrice"), QStringLiteral("$100.00"), kWaitMs);
        tap(s.widget("historyEntry"));
        QCOMPARE(s.page->view(), GridDetailBody::View::history);
        auto cards = [&s]() {
            return s.page->findChildren<QWidget *>(QStringLiteral("historyCard")).size();
        };
        // 50 orders for a limit of 50 is a full page, which means there may be more, so the button
        // has to appear.
        QTRY_COMPARE_WITH_TIMEOUT(cards(), 50, kWaitMs);
        QCOMPARE(grid.botCalls(QStringLiteral("/bnbot/v1/grid/history")).value(0),
                 (QJsonObject{{QStringLiteral("symbol"), QStringLiteral("BTCUSDT")},
                              {QStringLiteral("limit"), 50}}));
        auto *more = child<QPushButton>(s.page.data(), QStringLiteral("loadMoreButton"));
        QTRY_VERIFY_WITH_TIMEOUT(more->isVisible(), kWaitMs);
        QCOMPARE(more->text(), QStringLiteral("加载更多"));

        // A failed page leaves the list, keeps the raised limit and the button.
        failNext = 1;
        tap(more);
        QTRY_COMPARE_WITH_TIMEOUT(s.w.log.count(), 1, kWaitMs);
        // The button coming back to life marks the end of the failed request. Tapping it while
        // disabled would have no effect.
        QTRY_VERIFY_WITH_TIMEOUT(more->isEnabled(), kWaitMs);
        QCOMPARE(cards(), 50);
        // The limit went from 50 to 100 with the failed tap and is not taken back. The next tap
        // therefore asks for 150, as checked below.
        QCOMPARE(s.page->historyLimit(), 100);
        QVERIFY(more->isVisible());

        tap(more);
        QTRY_COMPARE_WITH_TIMEOUT(cards(), 73, kWaitMs);
        QCOMPARE(grid.botCalls(QStringLiteral("/bnbot/v1/grid/history")).last(),
                 (QJsonObject{{QStringLiteral("symbol"), QStringLiteral("BTCUSDT")},
                              {QStringLiteral("limit"), 150}}));
        // 73 orders for a limit of 150 is less than a full page, so the list is complete: the
        // button goes and the closing line with the total takes its place.
        QVERIFY(!more->isVisible());
        QCOMPARE(s.text("historyEnd"), QStringLiteral("已加载全部 73 条记录"));
        QCOMPARE(s.text("orderSide"), QStringLiteral("买入"));

        // Back leaves the history for the main view, not the screen.
        s.w.navigator->back();
        QCOMPARE(s.page->view(), GridDetailBody::View::main);
        QVERIFY(!s.outcome->done);
        s.w.navigator->back();
        QTRY_VERIFY_WITH_TIMEOUT(s.outcome->done, kWaitMs);
        // Leaving by back hands over no message, unlike a successful start, pause or delete.
        QCOMPARE(s.outcome->result, std::nullopt);
    }

    // The order fills 3 at a price of 100. An OKX swap multiplies by `ctVal`: 3 × 0.01 = 0.03,
    // worth $3.00. OKX spot takes the 3 as coins, worth $300.00, and Binance does the same even
    // with `SWAP` and a `ctVal` in the reply.
    void pendingQuantities_data()
    {
        QTest::addColumn<bool>("okx");
        QTest::addColumn<QString>("instType");
        QTest::addColumn<QString>("quantity");
        QTest::addColumn<QString>("money");
        QTest::newRow("OKX swap counts contracts") << true << "SWAP"
                                                   << "0.0300"
                                                   << "$3.00";
        QTest::newRow("OKX spot counts coins") << true << "SPOT"
                                               << "3.0000"
                                               << "$300.00";
        QTest::newRow("Binance ignores ctVal") << false << "SWAP"
                                               << "3.0000"
                                               << "$300.00";
    }

    void pendingQuantities()
    {
        QFETCH(bool, okx);
        QFETCH(QString, instType);
        QFETCH(QString, quantity);
        QFETCH(QString, money);
        const QJsonObject detail{
            {QStringLiteral("currentAsk"), 100},
            {QStringLiteral("ctVal"), 0.01},
            {QStringLiteral("config"), QJsonObject{{QStringLiteral("instType"), instType}}},
            {QStringLiteral("doneBuyOrders"),
             QJsonArray{QJsonObject{{QStringLiteral("px"), QStringLiteral("100")},
                                    {QStringLiteral("accFillSz"), QStringLiteral("3")},
                                    {QStringLiteral("uTime"), QStringLiteral("1700000000000")}}}}};
        grid.onBot(okx ? kOkxDetail : kBnDetail, okReply(detail));
        DetailScreen s(okx, passedStrategy(1));
        // One finished buy is waiting to be sold, hence 1 and 0. The text depends on the detail
        // reply, so it also serves as the sign that the reply was applied.
        QTRY_COMPARE_WITH_TIMEOUT(s.text("pendingEntrySub"), QStringLiteral("待卖 1 / 待买 0"),
                                  kWaitMs);
        tap(s.widget("pendingEntry"));
        // Read without polling: the view has to switch during the tap itself, with no request in
        // between.
        QCOMPARE(s.page->view(), GridDetailBody::View::pending);
        QCOMPARE(child<HeaderBar>(s.page.data(), QString())->title(), QStringLiteral("待处理订单"));
        QCOMPARE(s.text("pendingBuyHeading"), QStringLiteral("买入待卖 (1)"));
        QCOMPARE(s.text("orderQuantity"), quantity);
        QCOMPARE(s.text("orderMoney"), money);
        QCOMPARE(s.text("orderPrice"), QStringLiteral("$100.00"));
        s.w.navigator->back();
        QCOMPARE(s.page->view(), GridDetailBody::View::main);
    }

    void leavingTheEditScreenClosesTheDetail()
    {
        grid.onBot(kBnDetail, okReply(QJsonObject{{QStringLiteral("currentAsk"), 100}}));
        // Status 0 is required, because the edit button is hidden while a strategy runs.
        DetailScreen s(false, passedStrategy(0));
        QTRY_COMPARE_WITH_TIMEOUT(s.text("detailPrice"), QStringLiteral("$100.00"), kWaitMs);
        tap(s.widget("editButton"));
        QTRY_VERIFY_WITH_TIMEOUT(topGridScreen<GridForm>(s.w.navigator, Exchange::binance),
                                 kWaitMs);
        QVERIFY(topGridScreen<GridForm>(s.w.navigator, Exchange::binance)->isEdit());
        // A single step back from the form has to close the detail beneath it too, so the
        // navigator ends up empty instead of showing values from before the edit.
        s.w.navigator->back();
        QTRY_VERIFY_WITH_TIMEOUT(s.outcome->done, kWaitMs);
        QCOMPARE(s.outcome->result, std::nullopt);
        QTRY_COMPARE_WITH_TIMEOUT(s.w.navigator->depth(), 0, kWaitMs);
    }

    // The header's arrow and Escape step back through the views one at a time, then close. The
    // keyboard alone opens a view too: Tab to its card, then Enter or Space.
    void backClosesOneViewAtATime_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<int>("view");
        QTest::addColumn<QString>("title");
        QTest::addColumn<bool>("escape");
        QTest::addColumn<int>("openKey"); // 0: a tap
        // The views are stored as plain integers in the table, so the test casts the page's
        // current view back to `int` before comparing.
        const auto pending = static_cast<int>(GridDetailBody::View::pending);
        const auto history = static_cast<int>(GridDetailBody::View::history);
        QTest::newRow("pending, by the arrow")
            << "pendingEntry" << pending << "待处理订单" << false << 0;
        QTest::newRow("pending, by Escape")
            << "pendingEntry" << pending << "待处理订单" << true << 0;
        QTest::newRow("history, by the arrow")
            << "historyEntry" << history << "成交历史" << false << 0;
        QTest::newRow("history, by Escape") << "historyEntry" << history << "成交历史" << true << 0;
        QTest::newRow("pending, keyboard only")
            << "pendingEntry" << pending << "待处理订单" << true << int(Qt::Key_Return);
        QTest::newRow("history, keyboard only")
            << "historyEntry" << history << "成交历史" << true << int(Qt::Key_Space);
    }

    void backClosesOneViewAtATime()
    {
        QFETCH(QString, entry);
        QFETCH(int, view);
        QFETCH(QString, title);
        QFETCH(bool, escape);
        QFETCH(int, openKey);
        grid.onBot(kBnDetail, okReply(QJsonObject{{QStringLiteral("currentAsk"), 100}}));
        grid.onBot(QStringLiteral("/bnbot/v1/grid/history"), okReply(orders(3)));
        DetailScreen s(false, passedStrategy(1));
        QTRY_COMPARE_WITH_TIMEOUT(s.text("detailPrice"), QStringLiteral("$100.00"), kWaitMs);
        auto *header = child<HeaderBar>(s.page.data(), QString());
        // Taken before a view is opened, as the header is shared and its title changes with the
        // view; the first step back must restore this text.
        const QString mainTitle = header->title();
        const auto goBack = [&]() {
            // Three ways to go back. Keyboard rows send Escape to the window, where the focus left
            // by opening the view decides who gets it; the other Escape rows send it straight to
            // the navigator; the rest tap the arrow. A row with an `openKey` needs `escape` set
            // too, or it would fall through to the arrow.
            if (escape && openKey)
                press(&s.w.window, Qt::Key_Escape);
            else if (escape)
                QTest::keyClick(s.w.navigator, Qt::Key_Escape);
            else
                tap(child(header, QStringLiteral("backButton")));
        };
        if (openKey) {
            // Reaching the card by Tab proves that it takes keyboard focus; Enter or Space must
            // then act on it like a tap.
            QVERIFY(tabTo(&s.w.window, s.widget(entry.toLatin1().constData())));
            press(&s.w.window, static_cast<Qt::Key>(openKey));
        } else {
            tap(s.widget(entry.toLatin1().constData()));
        }
        QCOMPARE(static_cast<int>(s.page->view()), view);
        QCOMPARE(header->title(), title);
        goBack();
        QCOMPARE(s.page->view(), GridDetailBody::View::main);
        QCOMPARE(header->title(), mainTitle);
        QTest::qWait(50); // fixed: room for a close that must not happen, nothing to wait for
        QVERIFY(!s.outcome->done);
        // With the main view showing, the same gesture now closes the screen.
        goBack();
        QTRY_VERIFY_WITH_TIMEOUT(s.outcome->done, kWaitMs);
        QCOMPARE(s.outcome->result, std::nullopt);
    }

    // Reopening the history asks again; the reply to the earlier request, slower, is dropped.
    void theNewestHistoryRequestWins()
    {
        std::promise<void> release;
        const std::shared_future<void> held = release.get_future().share();
        // Counted on the server's thread, and only for this strategy's market: a request of an
        // earlier test may still arrive.
        std::atomic<int> asked = 0;
        const QString market = QStringLiteral("SOLUSDT");
        grid.onBot(kBnDetail, okReply(QJsonObject{{QStringLiteral("currentAsk"), 100},
                                                  {QStringLiteral("symbol"), market}}));
        grid.onBot(QStringLiteral("/bnbot/v1/grid/history"),
                   [&asked, held, market](const QString &, const QJsonObject &data) {
                       if (data.value(QLatin1String("symbol")).toString() != market)
                           return CannedReply::json(200, okReply(QJsonArray{}));
                       // Incremented and read in one step, so the size of the reply and the choice
                       // of which one to hold use the same number. The first request gets 2 orders
                       // and the second 4, so the card count tells whose reply is on screen.
                       const int count = ++asked;
                       CannedReply reply = CannedReply::json(200, okReply(orders(count * 2)));
                       if (count == 1)
                           reply.heldUntil = held;
                       return reply;
                   });
        DetailScreen s(false, passedStrategy(1));
        QTRY_COMPARE_WITH_TIMEOUT(s.text("detailPrice"), QStringLiteral("$100.00"), kWaitMs);
        auto cards = [&s]() {
            return s.page->findChildren<QWidget *>(QStringLiteral("historyCard")).size();
        };
        tap(s.widget("historyEntry"));
        // The first request must have arrived before the view is left; otherwise the numbering on
        // the server would not tell the abandoned request from the new one.
        QTRY_COMPARE_WITH_TIMEOUT(asked.load(), 1, kWaitMs);
        s.w.navigator->back();
        tap(s.widget("historyEntry"));
        QTRY_COMPARE_WITH_TIMEOUT(cards(), 4, kWaitMs);
        // Released only after the 4 cards are up, so the older reply is certain to arrive last.
        release.set_value();
        // Once the client is idle the late reply has been dealt with. Had it been accepted, the
        // list would have shrunk to 2 cards.
        QTRY_VERIFY_WITH_TIMEOUT(sharedClientIdle(), kWaitMs);
        QCOMPARE(asked.load(), 2);
        QCOMPARE(cards(), 4);
    }
};

// The `Q_OBJECT` class is defined in a .cpp file, so the generated moc code has to be included
// below it. Without that the build lacks the class's meta-object, through which Qt Test finds the
// slots to run.
QTEST_MAIN(GridDetailTest)
#include "app_grid_detail_test.moc"
