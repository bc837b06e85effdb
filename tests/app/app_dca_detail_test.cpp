// The DCA detail screen on both exchanges: the figures and texts of the main view, the controls of
// a paused and a running strategy, the actions with their confirmations, successes and failures,
// the load error announced once per failure streak, the history's paging, request and failures,
// the pending quantities and reloads, the back handling and title of the sub-views, and the edit
// screen.
#include "support/export_dialog.h"
#include "support/grid_support.h"

#include "app/dca/dca_create_page.h"
#include "app/dca/dca_detail_page.h"
#include "app/theme/app_theme.h"
#include "app/widgets/header_bar.h"
#include "app/widgets/stat_row.h"
#include "app/widgets/summary_bar.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <atomic>
#include <future>

namespace {

const QString kKey = QStringLiteral("d-passed");

// Goes into the listed strategy and comes back as the expected title, as the market in the history
// request and as the start of the export's file name.
QString market(bool okx)
{
    return okx ? QStringLiteral("BTC-USDT-SWAP") : QStringLiteral("BTCUSDT");
}

// The exchanges name the market by different members. Replies and expected requests both go
// through here, so a test that covers both exchanges needs no branch of its own.
QString marketField(bool okx)
{
    return okx ? QStringLiteral("instId") : QStringLiteral("symbol");
}

// The strategy the list hands over: price $64,000.50, paused or running.
QJsonObject listedJson(bool okx, int status)
{
    // Period 7d, minAmount 10 and buyMoney 120 serve as markers: where a reply leaves them out or
    // changes them, the tests can tell whether the page still shows the list's value. Only the
    // status and the market vary between callers.
    return QJsonObject{
        {QStringLiteral("key"), kKey},
        {QStringLiteral("strategyType"), QStringLiteral("dca")},
        {QStringLiteral("status"), status},
        {QStringLiteral("detail"),
         QJsonObject{
             {QStringLiteral("currentAsk"), 64000.5},
             {QStringLiteral("config"),
              QJsonObject{{marketField(okx), market(okx)},
                          {QStringLiteral("period"), QStringLiteral("7d")},
                          {QStringLiteral("minAmount"), 10},
                          {QStringLiteral("maxBuyPrice"), 70000}}},
             {QStringLiteral("cycleState"), QJsonObject{{QStringLiteral("buyBasePrice"), 65000}}},
             {QStringLiteral("profitReport"), QJsonObject{{QStringLiteral("buyMoney"), 120}}},
             {QStringLiteral("buyLiveN"), 2},
         }},
    };
}

// A detail reply priced at $200.00, with `extra` members.
QJsonObject detailJson(const QJsonObject &extra = {})
{
    // Inserting under an existing name replaces the value, so `extra` may also override
    // currentAsk. A test that does so can no longer wait with loaded(), which looks for $200.00.
    QJsonObject detail{{QStringLiteral("currentAsk"), 200}};
    for (auto it = extra.begin(); it != extra.end(); ++it)
        detail.insert(it.key(), it.value());
    return detail;
}

// Filled orders as the OKX bot lists them, newest first, each of `size` contracts at $100.
QJsonArray orders(int count, const QString &size = QStringLiteral("1"))
{
    // Sides alternate from "buy" at index 0, whichever list the result is put into, and each order
    // is one second older than the one before: index 0 has uTime 1700000000000, index 1 has
    // 1699999999000. Prices, sizes and times are strings, not numbers.
    QJsonArray out;
    for (int i = 0; i < count; ++i)
        out.append(QJsonObject{
            {QStringLiteral("side"), i % 2 ? QStringLiteral("sell") : QStringLiteral("buy")},
            {QStringLiteral("px"), QStringLiteral("100")},
            {QStringLiteral("accFillSz"), size},
            {QStringLiteral("uTime"), QString::number(1700000000000LL - i * 1000)}});
    return out;
}

// Holds one opened page together with its window and its result. The constructor does not wait for
// the first reply, so straight after it the page can still show the list's values; call loaded()
// before checking anything that comes from a reply.
struct DetailScreen
{
    DetailScreen(bool okx, int status, ApiClient &client = ApiClient::shared())
        : okx(okx)
    {
        // A child widget counts as visible only while its window is shown, so without this the
        // isVisible() checks would fail for every control.
        w.show();
        // The ids okx-1 and bn-1 are what actionsSucceed() later expects the server to have
        // received with the request.
        const ApiKey key = okx ? gridKey(QStringLiteral("okx-1"), QStringLiteral("okx"),
                                         QStringLiteral("OKX main"))
                               : gridKey(QStringLiteral("bn-1"), QStringLiteral("binance"),
                                         QStringLiteral("BN main"));
        page =
            new DcaDetailPage(key, DCAStrategy::fromJson(listedJson(okx, status)), nullptr, client);
        // The outcome is shared with the opened screen: `done` turns true when the page closes,
        // and `result` then holds the text it handed back, or nothing if it was left by going
        // back.
        outcome = openScreen(w, page);
    }

    [[nodiscard]] QWidget *widget(const QString &name) const { return child(page.data(), name); }
    // The text of a label or of a figure row's value.
    [[nodiscard]] QString text(const QString &name) const
    {
        // Figure rows are looked up first, then plain labels under the same name. An unknown name
        // yields a text that no test expects, so the comparison fails with a readable message
        // instead of a null access.
        if (auto *row = child<StatRow>(page.data(), name))
            return row->value();
        auto *label = child<QLabel>(page.data(), name);
        return label ? label->text() : QStringLiteral("<missing>");
    }
    [[nodiscard]] QString title() const
    {
        return child<HeaderBar>(page.data(), QString())->title();
    }
    // Searched from the window, not from the page. It is null while no confirmation is open, and
    // the tests use that to check that a question was not asked or has gone.
    [[nodiscard]] QWidget *dialog() const
    {
        return child(&w.window, QStringLiteral("confirmDialog"));
    }
    // Counts the widgets of that name whether or not they are visible, at any depth below the
    // page.
    [[nodiscard]] qsizetype cards(const char *name) const
    {
        return page->findChildren<QWidget *>(QString::fromLatin1(name)).size();
    }
    // Waits until the detail reply priced at $200.00 is on screen.
    [[nodiscard]] bool loaded() const
    {
        // The list's price is on screen before the reply is, so seeing $200.00 shows that the
        // reply has been applied. On a timeout it returns false rather than failing by itself;
        // wrap the call in QVERIFY so that the calling test stops there.
        return QTest::qWaitFor(
            [this]() { return text(QStringLiteral("detailPrice")) == QStringLiteral("$200.00"); },
            kWaitMs);
    }
    [[nodiscard]] QString path(const char *route) const { return botPath(okx, route); }

    bool okx;
    TestWindow w;
    // A QPointer turns null when the page is deleted, for example after it has closed, instead of
    // being left dangling.
    QPointer<DcaDetailPage> page;
    std::shared_ptr<OpenedScreen> outcome;
};

} // namespace

// Qt Test runs initTestCase() once and init() before each row. Because the client outlives a
// screen, a request still on its way could reach the next row's log; that is why many tests end by
// waiting for sharedClientIdle(). Keep that wait in any test that leaves a load or a fast timer
// behind.
class DcaDetailTest final : public QObject
{
    Q_OBJECT

private:
    GridServer server;

private Q_SLOTS:
    void initTestCase()
    {
        // The colour checks compare against AppTheme::dark(), so this theme has to be in place
        // before a page is built.
        AppTheme::dark().apply(*qApp);
        // Points the shared client, which DetailScreen uses by default, at the local server. It
        // must happen before the first screen opens.
        initSharedClient(server.server.baseUrl(), server.cookies);
    }

    // Request counts and call lists then cover the current row alone, which checks such as "no
    // request was sent" rely on.
    void init() { server.server.clearRequests(); }

    // One OKX reply with every figure; each row reads one of them.
    void mainViewTexts_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("expected");
        // The name is both the row's tag and the object name of the widget to read. The expected
        // text goes through fromUtf8() because one row holds Chinese characters, which
        // fromLatin1() would garble.
        const auto row = [](const char *name, const char *expected) {
            QTest::newRow(name) << QString::fromLatin1(name) << QString::fromUtf8(expected);
        };
        row("detailPrice", "$64,000.5"); // the bid, as the ask is 0; precision 1
        // 0.12341 in the reply: quantities show four decimals.
        row("buyAmount", "0.1234");
        row("buyAvgPrice", "$65,000.2");
        // 1234.567 in the reply: amounts of money keep two decimals, whatever the price precision
        // of 1 says, and are grouped by thousands.
        row("buyMoney", "$1,234.57");
        row("sellAmount", "0.0500");
        row("sellAvgPrice", "$66,000.0");
        row("sellMoney", "$234.56");
        // Bought less sold: 1234.567 - 234.557 = 1000.01.
        row("netBuy", "$1,000.01");
        // 10 bought less 30 sold today gives -20. The sign stands after the dollar sign here,
        // unlike in the fee row.
        row("todayNetBuy", "$-20.00");
        row("todayBuy", "$10.00");
        row("todaySell", "$30.00");
        row("positionLoss", "$-3.25");
        // The reply has a positive 0.5; the page puts the minus in front to show it as a cost.
        row("fee", "-$0.50");
        row("profit", "$12.00");
        row("period", "1d");
        row("buyBasePrice", "$65,000.0");
        // The reply has 0 here, which counts as no price yet, just like the negative low in the
        // next row.
        row("sellBasePrice", "--");
        row("periodLow", "--"); // below 0
        row("periodHigh", "$66,000.8");
        row("accBuyAmount", "$30.00");
        row("cycledBuyAmount", "$12.30");
        row("accSellQty", "0.5000");
        row("cycledSellQty", "0.1000");
        // The first number is the length of doneBuyOrders, bought and waiting to be sold; the
        // second is the length of doneSellOrders.
        row("pendingEntrySub", "待卖 2 / 待买 1");
        row("paramInstType", "SWAP");
        row("paramMarket", "ETH-USDT-SWAP");
        row("paramMinAmount", "$10.00");
        row("paramMaxAmount", "$50.50");
        row("paramMinOrderAmount", "$6.00");
        row("paramMaxBuyPrice", "$70,000.0");
        row("paramMinSellPrice", "$80,000.0");
        row("paramMinSellQty", "0.0010");
        row("paramMaxSellQty", "0.0020");
        row("paramMaxDip", "5.00%");
        row("paramMaxRise", "1250.00%"); // fixed-point, without grouping
        // The fee ratio shows four decimals, 0.0002 as 0.0200%, while the other ratios show two,
        // 0.003 as 0.30%.
        row("paramFeeRatio", "0.0200%");
        row("paramProfitRatio", "0.30%");
    }

    void mainViewTexts()
    {
        QFETCH(QString, name);
        QFETCH(QString, expected);
        // One reply serves all rows, and each row opens its own screen on it. Nearly every figure
        // has its own value, so a row wired to the wrong member would show a different text.
        server.onBot(botPath(true, "/v1/dca/detail"),
                     okReply(QJsonObject{
                         {QStringLiteral("status"), 0},
                         {QStringLiteral("currentAsk"), 0},
                         {QStringLiteral("currentBid"), 64000.5},
                         {QStringLiteral("pricePrecision"), 1},
                         {QStringLiteral("config"),
                          QJsonObject{{QStringLiteral("instId"), QStringLiteral("ETH-USDT-SWAP")},
                                      {QStringLiteral("instType"), QStringLiteral("SWAP")},
                                      {QStringLiteral("period"), QStringLiteral("1d")},
                                      {QStringLiteral("minAmount"), 10},
                                      {QStringLiteral("maxAmount"), 50.5},
                                      {QStringLiteral("minOrderAmount"), 6},
                                      {QStringLiteral("maxBuyPrice"), 70000},
                                      {QStringLiteral("minSellPrice"), 80000},
                                      {QStringLiteral("minSellQty"), 0.001},
                                      {QStringLiteral("maxSellQty"), 0.002},
                                      {QStringLiteral("maxDip"), 0.05},
                                      {QStringLiteral("maxRise"), 12.5},
                                      {QStringLiteral("feeRatio"), 0.0002},
                                      {QStringLiteral("profitRatio"), 0.003}}},
                         {QStringLiteral("cycleState"),
                          QJsonObject{{QStringLiteral("buyBasePrice"), 65000},
                                      {QStringLiteral("sellBasePrice"), 0},
                                      {QStringLiteral("periodLow"), -5},
                                      {QStringLiteral("periodHigh"), 66000.8},
                                      {QStringLiteral("accBuyAmount"), 30},
                                      {QStringLiteral("cycledBuyAmount"), 12.3},
                                      {QStringLiteral("accSellQty"), 0.5},
                                      {QStringLiteral("cycledSellQty"), 0.1}}},
                         {QStringLiteral("profitReport"),
                          QJsonObject{{QStringLiteral("buyAmount"), 0.12341},
                                      {QStringLiteral("buyAvgPrice"), 65000.2},
                                      {QStringLiteral("buyMoney"), 1234.567},
                                      {QStringLiteral("sellAmount"), 0.05},
                                      {QStringLiteral("sellAvgPrice"), 66000},
                                      {QStringLiteral("sellMoney"), 234.557},
                                      {QStringLiteral("todayBuyMoney"), 10},
                                      {QStringLiteral("todaySellMoney"), 30},
                                      {QStringLiteral("positionLoss"), -3.25},
                                      {QStringLiteral("fee"), 0.5},
                                      {QStringLiteral("profit"), 12}}},
                         {QStringLiteral("doneBuyOrders"), orders(2)},
                         {QStringLiteral("doneSellOrders"), orders(1)},
                     }));
        DetailScreen s(true, 1);
        // This reply has no $200.00 to wait for. The list says BTC-USDT-SWAP, so the ETH title
        // appears only once the reply has been applied, and the figures can be read after that.
        QTRY_COMPARE_WITH_TIMEOUT(s.title(), QStringLiteral("ETH-USDT-SWAP"), kWaitMs);
        QCOMPARE(s.text(name), expected);
    }

    // Net buying shows in the accent, net selling in green, none in the text colour; the order
    // counts read filled buys, filled sells and the live orders of both sides.
    void netBuyColoursAndCounts_data()
    {
        QTest::addColumn<double>("buyMoney");
        QTest::addColumn<QColor>("colour");
        const ColorRoles &c = AppTheme::dark().colors;
        // The reply has 20 sold in each case, so the rows give a net of +10, -10 and 0.
        QTest::newRow("net buying") << 30.0 << c.accent;
        QTest::newRow("net selling") << 10.0 << c.profit;
        QTest::newRow("even") << 20.0 << c.text;
    }

    void netBuyColoursAndCounts()
    {
        QFETCH(double, buyMoney);
        QFETCH(QColor, colour);
        // The overall and today's figures get the same numbers, so one expected colour serves both
        // rows below.
        server.onBot(botPath(false, "/v1/dca/detail"),
                     okReply(detailJson(
                         QJsonObject{{QStringLiteral("profitReport"),
                                      QJsonObject{{QStringLiteral("buyMoney"), buyMoney},
                                                  {QStringLiteral("sellMoney"), 20},
                                                  {QStringLiteral("todayBuyMoney"), buyMoney},
                                                  {QStringLiteral("todaySellMoney"), 20}}},
                                     {QStringLiteral("doneBuyOrders"), orders(3)},
                                     {QStringLiteral("doneSellOrders"), orders(1)},
                                     {QStringLiteral("buyLiveN"), 1},
                                     {QStringLiteral("sellLiveOrdId"), QStringLiteral("abc")}})));
        DetailScreen s(false, 1);
        QVERIFY(s.loaded());
        for (const char *name : {"netBuy", "todayNetBuy"})
            QCOMPARE(child<StatRow>(s.page.data(), QString::fromLatin1(name))->valueColor(),
                     colour);
        auto *counts = child<SummaryBar>(s.page.data(), QStringLiteral("orderCounts"));
        // The third count is 2: buyLiveN brings 1, and the single sell order id adds 1 more. The
        // extra parentheses keep the macro from splitting its arguments at the commas inside the
        // braces.
        QCOMPARE((QStringList{counts->valueText(0), counts->valueText(1), counts->valueText(2)}),
                 (QStringList{QStringLiteral("3"), QStringLiteral("1"), QStringLiteral("2")}));
    }

    void headerPrice_data()
    {
        QTest::addColumn<double>("ask");
        QTest::addColumn<double>("bid");
        QTest::addColumn<QString>("expected");
        QTest::newRow("the ask") << 200.0 << 150.0 << "$200.00";
        QTest::newRow("the bid when the ask is 0") << 0.0 << 150.0 << "$150.00";
        // The list's $64,000.50 does not survive here: a reply without a usable price puts the
        // loading text in its place.
        QTest::newRow("neither above 0") << 0.0 << 0.0 << "加载中...";
        QTest::newRow("a negative ask and no bid") << -1.0 << 0.0 << "加载中...";
    }

    // Waits for the expected text itself, because loaded() would time out in the rows that never
    // show $200.00.
    void headerPrice()
    {
        QFETCH(double, ask);
        QFETCH(double, bid);
        QFETCH(QString, expected);
        server.onBot(botPath(true, "/v1/dca/detail"),
                     okReply(QJsonObject{{QStringLiteral("currentAsk"), ask},
                                         {QStringLiteral("currentBid"), bid}}));
        DetailScreen s(true, 1);
        QTRY_COMPARE_WITH_TIMEOUT(s.text("detailPrice"), expected, kWaitMs);
    }

    // OKX names the product type and the product id, Binance only the pair.
    void parametersByExchange_data()
    {
        QTest::addColumn<bool>("okx");
        QTest::addColumn<QStringList>("labels");
        QTest::newRow("OKX") << true
                             << QStringList{QStringLiteral("产品类型"), QStringLiteral("产品 ID"),
                                            QStringLiteral("最小投入/周期")};
        QTest::newRow("Binance") << false
                                 << QStringList{QStringLiteral("交易对"),
                                                QStringLiteral("最小投入/周期"),
                                                QStringLiteral("最大投入/周期")};
    }

    void parametersByExchange()
    {
        QFETCH(bool, okx);
        QFETCH(QStringList, labels);
        // The reply carries no config, so the parameters checked below can only come from the
        // listed strategy.
        server.onBot(botPath(okx, "/v1/dca/detail"), okReply(detailJson()));
        DetailScreen s(okx, 1);
        QVERIFY(s.loaded());
        // Rows are read in the order in which they were added to the card, and only as many as the
        // table has labels. A row inserted near the top of the card shifts the others and fails
        // this test.
        const QList<StatRow *> rows =
            child(s.page.data(), QStringLiteral("paramCard"))->findChildren<StatRow *>();
        QStringList shown;
        for (qsizetype i = 0; i < labels.size(); ++i)
            shown << child<QLabel>(rows.at(i), QStringLiteral("statLabel"))->text();
        QCOMPARE(shown, labels);
        // No config in the reply: the list's market and parameters stay.
        QCOMPARE(s.text("paramMarket"), market(okx));
        QCOMPARE(s.text("paramMinAmount"), QStringLiteral("$10.00"));
        QCOMPARE(s.title(), market(okx));
    }

    void controlsFollowTheStatus_data()
    {
        QTest::addColumn<int>("listed");
        QTest::addColumn<QJsonValue>("detailed");
        QTest::addColumn<bool>("running");
        // In the first two rows the list and the reply disagree, so the outcome shows that the
        // reply wins.
        QTest::newRow("paused by the reply") << 1 << QJsonValue(0) << false;
        QTest::newRow("running by the reply") << 0 << QJsonValue(1) << true;
        // Only status 1 counts as running; any other number given here leaves the strategy paused.
        QTest::newRow("status 2 is paused") << 1 << QJsonValue(2) << false;
        // A null value in this table stands for a reply without the member; the test turns it into
        // a missing key.
        QTest::newRow("no status: the list's running") << 1 << QJsonValue() << true;
        QTest::newRow("no status: the list's paused") << 0 << QJsonValue() << false;
    }

    void controlsFollowTheStatus()
    {
        QFETCH(int, listed);
        QFETCH(QJsonValue, detailed);
        QFETCH(bool, running);
        QJsonObject extra;
        // Leaves the member out altogether rather than sending it as null.
        if (!detailed.isNull())
            extra.insert(QStringLiteral("status"), detailed);
        server.onBot(botPath(false, "/v1/dca/detail"), okReply(detailJson(extra)));
        DetailScreen s(false, listed);
        QVERIFY(s.loaded());
        // Pause is offered while the strategy runs; edit, start and delete are offered while it
        // does not. The two groups are never visible together.
        QCOMPARE(s.widget(QStringLiteral("stopButton"))->isVisible(), running);
        for (const char *name : {"editButton", "startButton", "deleteButton"})
            QCOMPARE(s.widget(QString::fromLatin1(name))->isVisible(), !running);
    }

    // The status column has to match the button: pause is visible at status 1, start and delete at
    // 0. An empty question means that the action goes out without a dialog.
    void actionsSucceed_data()
    {
        QTest::addColumn<bool>("okx");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("question");
        QTest::addColumn<QString>("route");
        QTest::addColumn<QString>("handedBack");
        QTest::newRow("start asks nothing") << false << 0 << "startButton"
                                            << ""
                                            << "/v1/dca/start"
                                            << "策略已启动";
        QTest::newRow("pause asks") << true << 1 << "stopButton"
                                    << "确认暂停这个定投策略吗？"
                                    << "/v1/dca/stop"
                                    << "策略已暂停";
        QTest::newRow("delete asks") << false << 0 << "deleteButton"
                                     << "确认删除这个定投策略吗？所有活动挂单都会被取消。"
                                     << "/v1/dca/delete"
                                     << "策略已删除";
    }

    // Follows one action from the tap through the confirmation, if there is one, to the request
    // and the closing of the page. Success closes the page and hands its message back to whoever
    // opened it.
    void actionsSucceed()
    {
        QFETCH(bool, okx);
        QFETCH(int, status);
        QFETCH(QString, button);
        QFETCH(QString, question);
        QFETCH(QString, route);
        QFETCH(QString, handedBack);
        // The temporary made by toLatin1() lives until the end of this statement, so the pointer
        // stays valid for the call. Stored in a variable, it would dangle.
        const QString path = botPath(okx, route.toLatin1().constData());
        server.onBot(botPath(okx, "/v1/dca/detail"), okReply(detailJson()));
        server.onBot(path, okReply());
        DetailScreen s(okx, status);
        QVERIFY(s.loaded());
        tap(s.widget(button));
        if (!question.isEmpty()) {
            QTRY_VERIFY_WITH_TIMEOUT(s.dialog(), kWaitMs);
            QCOMPARE(child<QLabel>(s.dialog(), QStringLiteral("dialogTitle"))->text(),
                     QStringLiteral("确认操作"));
            QCOMPARE(child<QLabel>(s.dialog(), QStringLiteral("dialogText"))->text(), question);
            // The question is on screen and still nothing has been sent: the request depends on
            // the confirmation.
            QCOMPARE(server.server.requestsTo(path).size(), 0);
            tap(child(s.dialog(), QStringLiteral("dialogConfirm")));
        } else {
            // Checked directly after the tap, before the page has time to close.
            QVERIFY(!s.dialog());
        }
        QTRY_VERIFY_WITH_TIMEOUT(s.outcome->done, kWaitMs);
        QCOMPARE(s.outcome->result, std::optional(handedBack));
        // Compares the whole list of calls, which proves two things at once: the action was sent
        // exactly once, and its body holds nothing but the key.
        QCOMPARE(server.botCalls(path),
                 (QList<QJsonObject>{QJsonObject{{QStringLiteral("key"), kKey}}}));
        // The request must carry the key of the exchange account the page was opened with.
        QCOMPARE(server.botKeyIds(path),
                 QStringList{okx ? QStringLiteral("okx-1") : QStringLiteral("bn-1")});
    }

    void cancellingAConfirmationSendsNothing_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("route");
        QTest::newRow("pause") << 1 << "stopButton"
                               << "/v1/dca/stop";
        QTest::newRow("delete") << 0 << "deleteButton"
                                << "/v1/dca/delete";
    }

    // Declining must leave everything as it was: no request, no notice and the page still open.
    void cancellingAConfirmationSendsNothing()
    {
        QFETCH(int, status);
        QFETCH(QString, button);
        QFETCH(QString, route);
        const QString path = botPath(true, route.toLatin1().constData());
        server.onBot(botPath(true, "/v1/dca/detail"), okReply(detailJson()));
        // The action has a working reply as well, so a request sent despite the cancel would be
        // answered and logged like any other.
        server.onBot(path, okReply());
        DetailScreen s(true, status);
        QVERIFY(s.loaded());
        tap(s.widget(button));
        QTRY_VERIFY_WITH_TIMEOUT(s.dialog(), kWaitMs);
        tap(child(s.dialog(), QStringLiteral("dialogCancel")));
        QTRY_VERIFY_WITH_TIMEOUT(!s.dialog(), kWaitMs);
        // Waiting first gives a request that is already under way time to reach the log; counting
        // at once could miss it.
        QTRY_VERIFY_WITH_TIMEOUT(sharedClientIdle(), kWaitMs);
        QCOMPARE(server.server.requestsTo(path).size(), 0);
        QVERIFY(!s.outcome->done);
        QCOMPARE(s.w.log.count(), 0);
    }

    void failedActionsKeepTheScreen_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("route");
        QTest::addColumn<QJsonObject>("reply");
        QTest::addColumn<QString>("notice");
        // Two shapes of failure. The first brings no text to show, so the page falls back on its
        // own wording for the action; the second has a code other than 0 and a msg, which is shown
        // word for word.
        const QJsonObject silent{{QStringLiteral("error"), QString()}};
        const QJsonObject said{{QStringLiteral("code"), 1},
                               {QStringLiteral("msg"), QStringLiteral("exchange refused")}};
        QTest::newRow("start, the server's text") << 0 << "startButton"
                                                  << "/v1/dca/start" << said << "exchange refused";
        QTest::newRow("start, the fallback") << 0 << "startButton"
                                             << "/v1/dca/start" << silent << "启动策略失败";
        QTest::newRow("pause, the fallback") << 1 << "stopButton"
                                             << "/v1/dca/stop" << silent << "暂停策略失败";
        QTest::newRow("delete, the server's text")
            << 0 << "deleteButton"
            << "/v1/dca/delete" << said << "exchange refused";
        QTest::newRow("delete, the fallback") << 0 << "deleteButton"
                                              << "/v1/dca/delete" << silent << "删除策略失败";
    }

    // A failed action gives one error notice and keeps the page open with its button visible, so
    // the user can try again.
    void failedActionsKeepTheScreen()
    {
        QFETCH(int, status);
        QFETCH(QString, button);
        QFETCH(QString, route);
        QFETCH(QJsonObject, reply);
        QFETCH(QString, notice);
        server.onBot(botPath(false, "/v1/dca/detail"), okReply(detailJson()));
        server.onBot(botPath(false, route.toLatin1().constData()), reply);
        DetailScreen s(false, status);
        QVERIFY(s.loaded());
        tap(s.widget(button));
        // Start sends its request at once, so there is no dialog to confirm and waiting for one
        // would time out.
        if (button != QLatin1String("startButton")) {
            QTRY_VERIFY_WITH_TIMEOUT(s.dialog(), kWaitMs);
            tap(child(s.dialog(), QStringLiteral("dialogConfirm")));
        }
        QTRY_COMPARE_WITH_TIMEOUT(s.w.log.count(), 1, kWaitMs);
        QCOMPARE(s.w.log.last(), notice);
        QCOMPARE(s.w.log.lastKind(), QStringLiteral("error"));
        QVERIFY(!s.outcome->done);
        QVERIFY(s.widget(button)->isVisible());
    }

    // Failures are announced once per streak; the values shown before stay: the list's before
    // the first success, the last reply's after it.
    void loadErrorsOncePerStreak_data()
    {
        QTest::addColumn<int>("httpStatus");
        QTest::addColumn<QJsonObject>("failure");
        QTest::addColumn<QString>("notice");
        QTest::newRow("the server's text")
            << 200
            << QJsonObject{{QStringLiteral("code"), 1},
                           {QStringLiteral("msg"), QStringLiteral("bot away")}}
            << "bot away";
        QTest::newRow("no text") << 200 << QJsonObject{{QStringLiteral("error"), QString()}}
                                 << "加载定投策略详情失败";
        // Code 0 alone is not enough: the data must be an object, and an array counts as a failed
        // load.
        QTest::newRow("data not an object")
            << 200
            << QJsonObject{{QStringLiteral("code"), 0}, {QStringLiteral("data"), QJsonArray{}}}
            << "加载定投策略详情失败";
        // The text in the body is used even when the HTTP status itself reports the failure.
        QTest::newRow("HTTP failure with a text")
            << 502 << QJsonObject{{QStringLiteral("msg"), QStringLiteral("bot away")}}
            << "bot away";
    }

    // Takes the page through a streak of failures, a success and a second streak, flipping the
    // server between the two answers while the refresh timer keeps loading.
    void loadErrorsOncePerStreak()
    {
        QFETCH(int, httpStatus);
        QFETCH(QJsonObject, failure);
        QFETCH(QString, notice);
        // Atomic because the handler may read it on another thread while the test changes it. The
        // handler holds a reference to this local, so no request may still be running when the
        // test returns.
        std::atomic<bool> failing = true;
        server.onBot(botPath(true, "/v1/dca/detail"), [&failing, httpStatus, failure](
                                                          const QString &, const QJsonObject &) {
            return failing ? CannedReply::json(httpStatus, failure)
                           : CannedReply::json(
                                 200, okReply(detailJson(QJsonObject{
                                          {QStringLiteral("config"),
                                           QJsonObject{{QStringLiteral("minAmount"), 25}}}})));
        });
        DetailScreen s(true, 1);
        QTRY_COMPARE_WITH_TIMEOUT(s.w.log.count(), 1, kWaitMs);
        QCOMPARE(s.w.log.all(), QStringList{notice});
        // No reply has succeeded yet, so price, minimum and money bought are still the list's.
        QCOMPARE(s.text("detailPrice"), QStringLiteral("$64,000.50"));
        QCOMPARE(s.text("paramMinAmount"), QStringLiteral("$10.00"));
        QCOMPARE(s.text("buyMoney"), QStringLiteral("$120.00"));
        QVERIFY(s.widget(QStringLiteral("detailMain"))->isVisible());

        auto *timer = child<QTimer>(s.page.data(), QStringLiteral("detailRefreshTimer"));
        // The page reloads every eight seconds by itself. The test shortens that to 30 ms, so that
        // several loads fit into a short wait.
        QCOMPARE(timer->interval(), 8000);
        timer->setInterval(30);
        // The target is taken from the count at the time of the call, so it waits for that many
        // further requests. A timeout inside leaves only the lambda, though the test is still
        // marked as failed.
        const auto waitForLoads = [&](qsizetype more) {
            const qsizetype target =
                server.server.requestsTo(botPath(true, "/v1/dca/detail")).size() + more;
            QTRY_VERIFY_WITH_TIMEOUT(
                server.server.requestsTo(botPath(true, "/v1/dca/detail")).size() >= target,
                kWaitMs);
        };
        waitForLoads(3);
        // At least three more loads were asked for in the meantime, and none added a second
        // notice.
        QCOMPARE(s.w.log.count(), 1);
        // One success ends the streak, which makes the next failure news again.
        failing = false;
        QVERIFY(s.loaded());
        QCOMPARE(s.text("paramMinAmount"), QStringLiteral("$25.00"));
        failing = true;
        // The same text is announced a second time because a success lies in between.
        QTRY_COMPARE_WITH_TIMEOUT(s.w.log.count(), 2, kWaitMs);
        waitForLoads(3);
        // Stopped before the final checks so that no further load is started, which the wait for
        // an idle client at the end also needs.
        timer->stop();
        QCOMPARE(s.w.log.count(), 2);
        QCOMPARE(s.w.log.last(), notice);
        // Now the values of the last good reply stay, $200.00 and 25, and not the older ones from
        // the list.
        QCOMPARE(s.text("detailPrice"), QStringLiteral("$200.00"));
        QCOMPARE(s.text("paramMinAmount"), QStringLiteral("$25.00"));
        QTRY_VERIFY_WITH_TIMEOUT(sharedClientIdle(), kWaitMs);
    }

    // Each page asks for the whole list up to a limit 50 higher; a page as long as its limit
    // may have more behind it.
    void historyPaging_data()
    {
        QTest::addColumn<bool>("okx");
        QTest::addColumn<int>("available");
        QTest::addColumn<QString>("quantity");
        // One order is one contract of 0.01 on OKX, shown as 0.0100. Binance has no contract size,
        // so its 1 stays 1.0000.
        QTest::newRow("OKX, 49 trades") << true << 49 << "0.0100";
        QTest::newRow("Binance, 49 trades") << false << 49 << "1.0000";
        // The edge case: 50 trades fill the first page exactly, so the button appears although
        // nothing more exists. The second request asks for 100, gets 50 and so finds the end.
        QTest::newRow("OKX, 50 trades") << true << 50 << "0.0100";
        // Still unfinished after two pages: 100 trades fill a limit of 100, and the button stays.
        QTest::newRow("Binance, 120 trades") << false << 120 << "1.0000";
    }

    // Checks the first page, the state of the button while the second one loads, the result, and
    // the fresh start on reopening.
    void historyPaging()
    {
        QFETCH(bool, okx);
        QFETCH(int, available);
        QFETCH(QString, quantity);
        const QString history = botPath(okx, "/v1/dca/history");
        // Holds the second page back until set_value() is called. Without it the reply could
        // arrive before the button's loading state has been checked.
        std::promise<void> release;
        const std::shared_future<void> held = release.get_future().share();
        server.onBot(botPath(okx, "/v1/dca/detail"),
                     okReply(detailJson(okx ? QJsonObject{{QStringLiteral("ctVal"), 0.01}}
                                            : QJsonObject{})));
        // Answers like a server holding `available` trades: the limit caps the answer, and there
        // is no offset, so a later page repeats the earlier trades.
        server.onBot(history, [available, held](const QString &, const QJsonObject &data) {
            const int limit = data.value(QLatin1String("limit")).toInt();
            CannedReply reply = CannedReply::json(200, okReply(orders(qMin(limit, available))));
            // The second page waits, so the button is seen while it loads.
            if (limit > 50)
                reply.heldUntil = held;
            return reply;
        });
        DetailScreen s(okx, 1);
        QVERIFY(s.loaded());
        tap(s.widget(QStringLiteral("historyEntry")));
        QCOMPARE(s.page->view(), DcaDetailPage::View::history);
        QTRY_COMPARE_WITH_TIMEOUT(s.cards("historyCard"), qMin(available, 50), kWaitMs);
        const auto asked = [&](int limit) {
            return QJsonObject{{marketField(okx), market(okx)}, {QStringLiteral("limit"), limit}};
        };
        // Exactly one call with a limit of 50. The market goes along under the exchange's own
        // member name.
        QCOMPARE(server.botCalls(history), QList<QJsonObject>{asked(50)});
        QCOMPARE(s.text("orderQuantity"), quantity);
        auto *more = child<QPushButton>(s.page.data(), QStringLiteral("loadMoreButton"));
        // 49 is below the limit of 50, so the end is known after one request and the rest of the
        // test does not apply.
        if (available < 50) {
            QVERIFY(!more->isVisible());
            QCOMPARE(s.text("historyEnd"), QStringLiteral("已加载全部 %1 条记录").arg(available));
            return;
        }
        QVERIFY(more->isVisible());
        QCOMPARE(more->text(), QStringLiteral("加载更多"));
        QVERIFY(!s.widget(QStringLiteral("historyEnd"))->isVisible());
        tap(more);
        // Read without waiting, since the tap itself must change the text and disable the button;
        // that also keeps a second tap from asking twice.
        QCOMPARE(more->text(), QStringLiteral("加载中..."));
        QVERIFY(!more->isEnabled());
        // The request must have reached the server before it is released, so that the logged limit
        // is the held page's.
        QTRY_COMPARE_WITH_TIMEOUT(server.botCalls(history).size(), 2, kWaitMs);
        QCOMPARE(server.botCalls(history).last(), asked(100));
        release.set_value();
        QTRY_COMPARE_WITH_TIMEOUT(s.cards("historyCard"), qMin(available, 100), kWaitMs);
        // With 50 trades the card count is already right before the second page arrives, so this
        // wait is what shows that the page has been handled.
        QTRY_VERIFY_WITH_TIMEOUT(more->isEnabled(), kWaitMs);
        QCOMPARE(more->isVisible(), available >= 100);
        if (available < 100)
            QCOMPARE(s.text("historyEnd"), QStringLiteral("已加载全部 %1 条记录").arg(available));

        // Opening the history again starts over at the first page.
        s.w.navigator->back();
        // With 120 trades the view drops from 100 cards back to 50, as the limit of 100 is not
        // remembered.
        tap(s.widget(QStringLiteral("historyEntry")));
        QTRY_COMPARE_WITH_TIMEOUT(server.botCalls(history).size(), 3, kWaitMs);
        QCOMPARE(server.botCalls(history).last(), asked(50));
        QTRY_COMPARE_WITH_TIMEOUT(s.cards("historyCard"), 50, kWaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(sharedClientIdle(), kWaitMs);
    }

    // A failed history is announced each time and leaves the view empty; it is asked for the
    // market of the loaded detail.
    void historyFailures_data()
    {
        QTest::addColumn<QJsonObject>("reply");
        QTest::addColumn<QString>("notice");
        QTest::newRow("the server's text")
            << QJsonObject{{QStringLiteral("code"), 1},
                           {QStringLiteral("msg"), QStringLiteral("busy")}}
            << "busy";
        QTest::newRow("no text") << QJsonObject{{QStringLiteral("error"), QString()}}
                                 << "加载成交历史失败";
        QTest::newRow("data not a list")
            << QJsonObject{{QStringLiteral("code"), 0}, {QStringLiteral("data"), QJsonObject{}}}
            << "加载成交历史失败";
    }

    // Opens the history twice on the same failing reply. Unlike the detail's reload, the second
    // failure is announced too, because each opening is a request of the user's own.
    void historyFailures()
    {
        QFETCH(QJsonObject, reply);
        QFETCH(QString, notice);
        const QString history = botPath(true, "/v1/dca/history");
        // The loaded market differs from the list's BTC-USDT-SWAP, so the request checked at the
        // end shows which of the two was used.
        server.onBot(botPath(true, "/v1/dca/detail"),
                     okReply(detailJson(QJsonObject{
                         {QStringLiteral("config"),
                          QJsonObject{{QStringLiteral("instId"), QStringLiteral("ETH-USDT")}}}})));
        server.onBot(history, reply);
        DetailScreen s(true, 1);
        QVERIFY(s.loaded());
        for (int opened = 1; opened <= 2; ++opened) {
            tap(s.widget(QStringLiteral("historyEntry")));
            QTRY_COMPARE_WITH_TIMEOUT(s.w.log.count(), opened, kWaitMs);
            QCOMPARE(s.w.log.last(), notice);
            QCOMPARE(s.page->view(), DcaDetailPage::View::history);
            QTRY_VERIFY_WITH_TIMEOUT(s.widget(QStringLiteral("historyEmpty"))->isVisible(),
                                     kWaitMs);
            QCOMPARE(s.text("historyEmptyText"), QStringLiteral("暂无成交历史"));
            s.w.navigator->back();
        }
        // value(0) gives an empty object if there was no call, so the comparison fails cleanly
        // instead of reading past the end of the list.
        QCOMPARE(server.botCalls(history).value(0),
                 (QJsonObject{{QStringLiteral("instId"), QStringLiteral("ETH-USDT")},
                              {QStringLiteral("limit"), 50}}));
    }

    // The history's export writes the orders shown, counted as their cards count them; a file
    // that cannot be written is reported and leaves nothing behind.
    void historyExport_data()
    {
        QTest::addColumn<bool>("okx");
        QTest::addColumn<QString>("quantity"); // "" when the file cannot be written
        // One contract of 0.01. The file holds the plain number, without the zeros that pad it to
        // 0.0100 on the card.
        QTest::newRow("OKX counts contracts") << true << "0.01";
        QTest::newRow("Binance counts amounts") << false << "1";
        QTest::newRow("a file that cannot be written") << true << "";
    }

    // Exports through the save dialog into a temporary documents folder and compares the file's
    // content, or checks the failure notice and that nothing was left behind.
    void historyExport()
    {
        QFETCH(bool, okx);
        QFETCH(QString, quantity);
        const TemporaryHome home;
        const QString path = QDir(home.documents()).filePath(QStringLiteral("trades.csv"));
        // A link into a folder that does not exist: the name is free, yet nothing can be
        // written behind it.
        if (quantity.isEmpty())
            QVERIFY(QFile::link(home.dir.filePath(QStringLiteral("gone/trades.csv")), path));
        server.onBot(botPath(okx, "/v1/dca/detail"),
                     okReply(detailJson(okx ? QJsonObject{{QStringLiteral("ctVal"), 0.01}}
                                            : QJsonObject{})));
        server.onBot(botPath(okx, "/v1/dca/history"), okReply(orders(2)));
        DetailScreen s(okx, 1);
        QVERIFY(s.loaded());
        // Export belongs to the history view and is hidden on the main view.
        QVERIFY(!s.widget(QStringLiteral("exportButton"))->isVisible());
        tap(s.widget(QStringLiteral("historyEntry")));
        // The export writes the orders on screen, so they have to be there before the dialog is
        // opened.
        QTRY_COMPARE_WITH_TIMEOUT(s.cards("historyCard"), 2, kWaitMs);

        QFileDialog *dialog = openSaveDialog(s.page.data());
        QVERIFY(dialog);
        QCOMPARE(child<QLineEdit>(dialog, QStringLiteral("fileNameEdit"))->text(),
                 market(okx) + QStringLiteral("-trade-history.csv"));
        ::saveAs(dialog, QStringLiteral("trades"));
        // The name was typed without a suffix, yet the file expected below is trades.csv. Success
        // and failure both give exactly one notice.
        QTRY_COMPARE_WITH_TIMEOUT(s.w.log.count(), 1, kWaitMs);
        if (quantity.isEmpty()) {
            // Only the start is compared, as the reason that follows is not fixed by this test.
            QVERIFY2(s.w.log.last().startsWith(QStringLiteral("导出失败：")),
                     qPrintable(s.w.log.last()));
            // Hidden files are listed too, so a temporary file left with a leading dot would be
            // found.
            QCOMPARE(QDir(home.documents()).entryList(QDir::Files | QDir::Hidden), QStringList());
            QVERIFY(!QFileInfo::exists(home.dir.filePath(QStringLiteral("gone"))));
            return;
        }
        QCOMPARE(s.w.log.last(), QStringLiteral("已导出到 ") + QDir::toNativeSeparators(path));
        // Newest first, the second order 1000 ms earlier than the first, with the quantity as the
        // row gives it.
        QCOMPARE(fileContent(path), twoOrdersCsv(1700000000000, 1700000000000 - 1000, quantity));
    }

    // A filled order of 5 at $100 waiting to be sold, as the pending view counts it.
    void pendingQuantities_data()
    {
        QTest::addColumn<QJsonObject>("extra");
        QTest::addColumn<QString>("quantity");
        QTest::addColumn<QString>("money");
        // The market is the same in both cases, so the product type alone decides how the size is
        // counted.
        const auto config = [](const char *type) {
            return QJsonObject{{QStringLiteral("instId"), QStringLiteral("BTC-USDT-SWAP")},
                               {QStringLiteral("instType"), QString::fromLatin1(type)}};
        };
        // 5 contracts of 0.01 are 0.05 coins, and at $100 each that is $5.00.
        QTest::newRow("SWAP, contracts of 0.01")
            << QJsonObject{{QStringLiteral("ctVal"), 0.01},
                           {QStringLiteral("config"), config("SWAP")}}
            << "0.0500"
            << "$5.00";
        // Here ctVal is present but does not apply: the size already counts coins, so 5 × $100 =
        // $500.00.
        QTest::newRow("SPOT, coins") << QJsonObject{{QStringLiteral("ctVal"), 0.01},
                                                    {QStringLiteral("config"), config("SPOT")}}
                                     << "5.0000"
                                     << "$500.00";
        QTest::newRow("no ctVal") << QJsonObject{} << "5.0000"
                                  << "$500.00";
    }

    // Sends two bought orders and one sold order, then checks the headings, the order of the cards
    // and the figures on the first one.
    void pendingQuantities()
    {
        QFETCH(QJsonObject, extra);
        QFETCH(QString, quantity);
        QFETCH(QString, money);
        const QJsonArray newestFirst = orders(2, QStringLiteral("5"));
        extra.insert(QStringLiteral("doneBuyOrders"),
                     QJsonArray{newestFirst.at(1), newestFirst.at(0)}); // sent oldest first
        extra.insert(QStringLiteral("doneSellOrders"), orders(1, QStringLiteral("5")));
        server.onBot(botPath(true, "/v1/dca/detail"), okReply(detailJson(extra)));
        DetailScreen s(true, 1);
        QVERIFY(s.loaded());
        tap(s.widget(QStringLiteral("pendingEntry")));
        QCOMPARE(s.page->view(), DcaDetailPage::View::pending);
        QCOMPARE(s.text("pendingBuyHeading"), QStringLiteral("买入待卖 (2)"));
        QCOMPARE(s.text("pendingSellHeading"), QStringLiteral("卖出待买 (1)"));
        const QList<QWidget *> cards =
            s.page->findChildren<QWidget *>(QStringLiteral("pendingCard"));
        // Two bought orders and one sold. The bought ones come first, so indexes 0 and 1 below are
        // both from the upper list.
        QCOMPARE(cards.size(), 3);
        const auto cardText = [&cards](int i, const char *name) {
            return child<QLabel>(cards.at(i), QString::fromLatin1(name))->text();
        };
        // Compares texts, which works because the times are one second apart: they end in 20 and
        // 19 seconds of the same minute. The newer order has to come first although it was sent
        // last.
        QVERIFY(cardText(0, "orderTime") > cardText(1, "orderTime"));
        QCOMPARE(cardText(0, "orderPrice"), QStringLiteral("$100.00"));
        QCOMPARE(cardText(0, "orderQuantity"), quantity);
        QCOMPARE(cardText(0, "orderMoney"), money);
    }

    // The reload goes on in the pending view: it starts empty and shows the orders once a later
    // reply has them.
    void thePendingViewFollowsReloads()
    {
        // The reload handler refers to this local, so the timer is stopped and the client idle
        // before the test ends. It is atomic because the handler may run on another thread.
        std::atomic<bool> filled = false;
        server.onBot(
            botPath(false, "/v1/dca/detail"), [&filled](const QString &, const QJsonObject &) {
                return CannedReply::json(
                    200, okReply(detailJson(
                             filled ? QJsonObject{{QStringLiteral("doneSellOrders"), orders(2)}}
                                    : QJsonObject{})));
            });
        DetailScreen s(false, 1);
        QVERIFY(s.loaded());
        tap(s.widget(QStringLiteral("pendingEntry")));
        QVERIFY(s.widget(QStringLiteral("pendingEmpty"))->isVisible());
        QCOMPARE(s.text("pendingEmptyText"), QStringLiteral("暂无待处理订单"));
        // Changed only after the empty view has been checked; a later load then brings the two
        // sold orders.
        filled = true;
        auto *timer = child<QTimer>(s.page.data(), QStringLiteral("detailRefreshTimer"));
        timer->setInterval(30);
        QTRY_VERIFY_WITH_TIMEOUT(s.widget(QStringLiteral("pendingList"))->isVisible(), kWaitMs);
        timer->stop();
        // A reload refreshes the view that is open and does not throw the user back to the main
        // one.
        QCOMPARE(s.page->view(), DcaDetailPage::View::pending);
        // A group without orders hides its heading rather than showing a count of 0.
        QVERIFY(!s.widget(QStringLiteral("pendingBuyHeading"))->isVisible());
        QCOMPARE(s.text("pendingSellHeading"), QStringLiteral("卖出待买 (2)"));
        QCOMPARE(s.cards("pendingCard"), 2);
        QTRY_VERIFY_WITH_TIMEOUT(sharedClientIdle(), kWaitMs);
    }

    // The header's arrow and Escape step back through the views one at a time, then close.
    void backFromTheSubViews_data()
    {
        QTest::addColumn<bool>("okx");
        QTest::addColumn<QString>("entry");
        QTest::addColumn<int>("view");
        QTest::addColumn<QString>("title");
        QTest::addColumn<bool>("escape");
        // The view travels through the table as an int, a type that test columns hold without any
        // registration.
        const auto pending = static_cast<int>(DcaDetailPage::View::pending);
        const auto history = static_cast<int>(DcaDetailPage::View::history);
        QTest::newRow("OKX pending, by the arrow")
            << true << "pendingEntry" << pending << "待处理订单" << false;
        QTest::newRow("Binance pending, by Escape")
            << false << "pendingEntry" << pending << "待处理订单" << true;
        QTest::newRow("OKX history, by Escape")
            << true << "historyEntry" << history << "成交历史" << true;
        QTest::newRow("Binance history, by the arrow")
            << false << "historyEntry" << history << "成交历史" << false;
    }

    // Goes back twice: the first step returns to the main view and restores the title, the second
    // closes the page.
    void backFromTheSubViews()
    {
        QFETCH(bool, okx);
        QFETCH(QString, entry);
        QFETCH(int, view);
        QFETCH(QString, title);
        QFETCH(bool, escape);
        server.onBot(botPath(okx, "/v1/dca/detail"), okReply(detailJson()));
        server.onBot(botPath(okx, "/v1/dca/history"), okReply(orders(3)));
        DetailScreen s(okx, 1);
        QVERIFY(s.loaded());
        QCOMPARE(s.title(), market(okx));
        // Escape is sent to the navigator, not to the page, so the key has to find its way to the
        // page's own views before the screen is closed.
        const auto goBack = [&]() {
            if (escape)
                QTest::keyClick(s.w.navigator, Qt::Key_Escape);
            else
                tap(child(s.page.data(), QStringLiteral("backButton")));
        };
        tap(s.widget(entry));
        QCOMPARE(static_cast<int>(s.page->view()), view);
        QCOMPARE(s.title(), title);
        goBack();
        QCOMPARE(s.page->view(), DcaDetailPage::View::main);
        QCOMPARE(s.title(), market(okx));
        QVERIFY(s.widget(QStringLiteral("detailMain"))->isVisible());
        // Lets a history request that is still running finish after its view has been left; the
        // page must stay open through it.
        QTRY_VERIFY_WITH_TIMEOUT(sharedClientIdle(), kWaitMs);
        QVERIFY(!s.outcome->done);
        goBack();
        QTRY_VERIFY_WITH_TIMEOUT(s.outcome->done, kWaitMs);
        // Closed without a result, so the opener can tell this from a finished action, which hands
        // back a text.
        QCOMPARE(s.outcome->result, std::nullopt);
    }

    // The editor opens on the list's strategy; the detail closes only when the editor hands a
    // result back, and passes it on.
    void editing_data()
    {
        QTest::addColumn<bool>("okx");
        QTest::addColumn<bool>("save");
        QTest::newRow("OKX, saved") << true << true;
        QTest::newRow("Binance, saved") << false << true;
        QTest::newRow("OKX, left unsaved") << true << false;
    }

    // The edit screen opens on top of the detail page. Saving closes both, while leaving it
    // unsaved returns to the detail page.
    void editing()
    {
        QFETCH(bool, okx);
        QFETCH(bool, save);
        // The loaded detail changes a parameter; the editor still opens on the list's values.
        server.onBot(
            botPath(okx, "/v1/dca/detail"),
            okReply(detailJson(QJsonObject{
                {QStringLiteral("config"), QJsonObject{{marketField(okx), market(okx)},
                                                       {QStringLiteral("minAmount"), 25},
                                                       {QStringLiteral("maxBuyPrice"), 70000}}}})));
        server.onBot(botPath(okx, "/v1/dca/update"), okReply());
        // Status 0, as the edit button is hidden while the strategy runs.
        DetailScreen s(okx, 0);
        QVERIFY(s.loaded());
        // Makes sure the reply's 25 has arrived, so that the 10 found in the form below cannot be
        // explained by a load that is merely late.
        QCOMPARE(s.text("paramMinAmount"), QStringLiteral("$25.00"));
        tap(s.widget(QStringLiteral("editButton")));
        QTRY_VERIFY_WITH_TIMEOUT(qobject_cast<DcaCreatePage *>(s.w.navigator->top()), kWaitMs);
        auto *form = qobject_cast<DcaCreatePage *>(s.w.navigator->top());
        QVERIFY(form->isEdit());
        // The reply has no period, so 7d can only be the list's.
        QCOMPARE(form->period(), QStringLiteral("7d"));
        QCOMPARE(child<QLineEdit>(form, QStringLiteral("minAmountField"))->text(),
                 QStringLiteral("10.0"));
        if (!save) {
            // Back from the form hands over nothing, and so the detail page must neither close nor
            // send an update.
            s.w.navigator->back();
            QTRY_VERIFY_WITH_TIMEOUT(s.w.navigator->top() == s.page.data(), kWaitMs);
            QTRY_VERIFY_WITH_TIMEOUT(sharedClientIdle(), kWaitMs);
            QVERIFY(!s.outcome->done);
            QCOMPARE(server.server.requestsTo(botPath(okx, "/v1/dca/update")).size(), 0);
            return;
        }
        tap(child(form, QStringLiteral("submitButton")));
        QTRY_VERIFY_WITH_TIMEOUT(s.outcome->done, kWaitMs);
        // The text comes from the form; the detail page passes it on as its own result.
        QCOMPARE(s.outcome->result, std::optional(QStringLiteral("定投策略已更新")));
        // A missing call gives an undefined value here, which does not equal the key, so the check
        // fails without a crash.
        QCOMPARE(
            server.botCalls(botPath(okx, "/v1/dca/update")).value(0).value(QLatin1String("key")),
            QJsonValue(kKey));
        // The form and the detail page have both left the stack.
        QTRY_COMPARE_WITH_TIMEOUT(s.w.navigator->depth(), 0, kWaitMs);
    }
};

// Creates the application object before the tests run, which the widgets and qApp in
// initTestCase() need. The moc file is included below it because the Q_OBJECT class is defined in
// this source file and not in a header.
QTEST_MAIN(DcaDetailTest)
#include "app_dca_detail_test.moc"
