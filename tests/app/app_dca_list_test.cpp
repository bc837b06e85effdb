// The DCA list: which items of a list reply count as DCA strategies, the net-buy colours on the
// cards and the totals, the sort, the error announced once per failure streak, pause and start
// from a card, and the account sheet's title.
#include "support/grid_support.h"

#include "app/dca/dca_card.h"
#include "app/dca/dca_list_page.h"
#include "app/theme/app_theme.h"
#include "app/widgets/elided_label.h"
#include "app/widgets/refresh_bar.h"
#include "app/widgets/summary_bar.h"

#include <QLabel>
#include <QStackedWidget>

#include <atomic>
#include <memory>

using namespace std::chrono_literals;

namespace {

// Runs the list page in a test window against a local server with canned replies and reads the
// outcome from its cards, summary bar, log and dialogs. A test first registers the replies, then
// builds a ListScreen, picks the keys with useKeys(), shows the window and polls until the
// expected cards or state appear, because loads finish asynchronously. Strategies come from
// dcaJson(), whose Money amounts drive the net-buy figures and the order of the cards. The server
// is shared by the whole class, so init() clears its recorded requests before each run.
const QString kOkxList = QStringLiteral("/okxbot/v1/dca/list");
const QString kBnList = QStringLiteral("/bnbot/v1/dca/list");

// Initialised by position in the tests, so the field order is part of its use: Money{100, 300, 20,
// 60} is a net buy of -200 overall and -40 today.
struct Money
{
    double buy = 0;
    double sell = 0;
    double todayBuy = 0;
    double todaySell = 0;
};

// A DCA strategy as the list replies give it, marked by its type.
QJsonObject dcaJson(const QString &key, const QString &instId, int status, Money money = {})
{
    // The fixed figures matter to bothKeysSortedAndTotalled(): the zero ask with a bid of 64000.5,
    // the sell base of 0, the period of 7d and the negative profit each back an expected label
    // there. Change them together with those checks.
    return QJsonObject{
        {QStringLiteral("key"), key},
        {QStringLiteral("strategyType"), QStringLiteral("dca")},
        {QStringLiteral("status"), status},
        {QStringLiteral("detail"),
         QJsonObject{
             {QStringLiteral("currentAsk"), 0},
             {QStringLiteral("currentBid"), 64000.5},
             {QStringLiteral("config"),
              QJsonObject{{QStringLiteral("instId"), instId},
                          {QStringLiteral("period"), QStringLiteral("7d")}}},
             {QStringLiteral("cycleState"), QJsonObject{{QStringLiteral("buyBasePrice"), 65000},
                                                        {QStringLiteral("sellBasePrice"), 0}}},
             {QStringLiteral("profitReport"),
              QJsonObject{{QStringLiteral("buyMoney"), money.buy},
                          {QStringLiteral("sellMoney"), money.sell},
                          {QStringLiteral("todayBuyMoney"), money.todayBuy},
                          {QStringLiteral("todaySellMoney"), money.todaySell},
                          {QStringLiteral("profit"), -1.5},
                          {QStringLiteral("positionLoss"), 2}}},
         }},
    };
}

struct ListScreen : KeyedListScreen<DcaListPage, DcaCard>
{
    ListScreen()
        : KeyedListScreen(StrategyType::dca, QStringLiteral("dcaCard_"), QStringLiteral("dcaBody"),
                          QStringLiteral("dcaSummary"))
    {}

    // Searches inside one card, so the same label name can occur in every card. Callers use the
    // result straight away, so they first wait until cardKeys() holds the key.
    [[nodiscard]] QLabel *value(const QString &key, const char *name) const
    {
        return child<QLabel>(card(key), QString::fromLatin1(name));
    }
};

// Gives null while no such widget exists, which is how the tests poll both for a dialog opening
// and for it being gone.
QWidget *overlay(const TestWindow &w, const char *name)
{
    return child(&w.window, QString::fromLatin1(name));
}

// WindowText is the palette role a QLabel draws its text with.
QColor colourOf(const QLabel *label)
{
    return label->palette().color(QPalette::WindowText);
}

} // namespace

class DcaListTest final : public QObject
{
    Q_OBJECT

private:
    // Outlives each test function, and with it the handlers registered on it, so handlers own what
    // they capture through shared pointers instead of referring to a test's locals.
    GridServer server;

private Q_SLOTS:
    // The theme goes on before any widget exists, since the colour checks compare against
    // AppTheme::dark(). The shared client is pointed at the local server here, once for all tests.
    void initTestCase()
    {
        AppTheme::dark().apply(*qApp);
        initSharedClient(server.server.baseUrl(), server.cookies);
    }

    // Qt Test calls this before every data row too, so exact request counts and key lists cover a
    // single run.
    void init() { server.server.clearRequests(); }

    // The rows pin down a rule in two steps. A strategyType that is neither missing, null nor
    // empty decides alone, in any letter case. Otherwise the detail decides: it must be an object
    // with a non-null cycleState, or with a config that has a period key, whatever its value.
    void whichItemsAreDca_data()
    {
        QTest::addColumn<QJsonObject>("item");
        QTest::addColumn<bool>("listed");
        // An empty object is enough, because it is the presence of cycleState that counts and not
        // its content.
        const QJsonObject cycle{{QStringLiteral("cycleState"), QJsonObject{}}};
        // Takes the type as a JSON value so that rows can pass a number or null. An Undefined
        // detail stands for leaving the key out.
        const auto typed = [](const QJsonValue &type, const QJsonValue &detail) {
            QJsonObject item{{QStringLiteral("key"), QStringLiteral("x")},
                             {QStringLiteral("strategyType"), type}};
            if (!detail.isUndefined())
                item.insert(QStringLiteral("detail"), detail);
            return item;
        };
        // Leaves strategyType out altogether, which is a different input from the null and empty
        // types above, though it must lead to the same fallback.
        const auto untyped = [](const QJsonValue &detail) {
            QJsonObject item{{QStringLiteral("key"), QStringLiteral("x")}};
            if (!detail.isUndefined())
                item.insert(QStringLiteral("detail"), detail);
            return item;
        };
        QTest::newRow("dca") << typed(QStringLiteral("dca"), QJsonValue::Undefined) << true;
        QTest::newRow("DCA") << typed(QStringLiteral("DCA"), QJsonValue::Undefined) << true;
        QTest::newRow("Dca with a cycle") << typed(QStringLiteral("Dca"), cycle) << true;
        // The cycle would qualify an item without a type, so this row shows that a stated type
        // overrides the detail.
        QTest::newRow("grid with a cycle") << typed(QStringLiteral("grid"), cycle) << false;
        QTest::newRow("GRID") << typed(QStringLiteral("GRID"), QJsonValue::Undefined) << false;
        // A number is neither null nor empty, so it counts as a stated type that is not DCA and
        // the cycle is not consulted.
        QTest::newRow("a number type with a cycle") << typed(3, cycle) << false;
        QTest::newRow("empty type with a cycle") << typed(QString(), cycle) << true;
        QTest::newRow("null type with a cycle") << typed(QJsonValue::Null, cycle) << true;
        QTest::newRow("cycle state") << untyped(cycle) << true;
        // Null is treated differently for the two markers: a null cycleState does not count, while
        // a null period in the next row does.
        QTest::newRow("null cycle state")
            << untyped(QJsonObject{{QStringLiteral("cycleState"), QJsonValue::Null}}) << false;
        QTest::newRow("config with a null period")
            << untyped(QJsonObject{{QStringLiteral("config"),
                                    QJsonObject{{QStringLiteral("period"), QJsonValue::Null}}}})
            << true;
        QTest::newRow("config without a period")
            << untyped(QJsonObject{{QStringLiteral("config"),
                                    QJsonObject{{QStringLiteral("instId"), QStringLiteral("A")}}}})
            << false;
        // The period marks a DCA strategy inside the config; directly under the detail it means
        // nothing.
        QTest::newRow("period beside the config")
            << untyped(QJsonObject{{QStringLiteral("period"), QStringLiteral("1d")}}) << false;
        QTest::newRow("detail is text") << untyped(QStringLiteral("cycleState")) << false;
        // The list holds an object that would qualify by itself, but a detail that is not an
        // object is not searched.
        QTest::newRow("detail is a list") << untyped(QJsonArray{cycle}) << false;
        QTest::newRow("no detail") << untyped(QJsonValue::Undefined) << false;
    }

    void whichItemsAreDca()
    {
        QFETCH(QJsonObject, item);
        QFETCH(bool, listed);
        // The anchor is always listed: once it shows, the load is done.
        server.onBot(kOkxList, okReply(QJsonArray{dcaJson(QStringLiteral("anchor"),
                                                          QStringLiteral("BTC-USDT-SWAP"), 1),
                                                  item}));
        ListScreen s;
        // The first flag turns on the OKX key and the second the Binance key, so just the OKX list
        // is asked for here.
        s.useKeys(true, false);
        s.w.show();
        QTRY_VERIFY_WITH_TIMEOUT(s.cardKeys().contains(QStringLiteral("anchor")), kWaitMs);
        QCOMPARE(s.cardKeys().contains(QStringLiteral("x")), listed);
        // Leaving an item out is not an error, so nothing may be announced for the rows that are
        // not listed.
        QCOMPARE(s.w.log.count(), 0);
    }

    // Net buy is bought minus sold: 10 - 30.25 gives -20.25, written with the sign after the
    // dollar and in the profit colour, while 30 - 10 gives 20 in the accent colour. Zero keeps the
    // plain text colour, whether nothing was traded or both sides cancel out.
    void netBuyColours_data()
    {
        QTest::addColumn<double>("buy");
        QTest::addColumn<double>("sell");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QColor>("colour");
        const ColorRoles &c = AppTheme::dark().colors;
        QTest::newRow("nothing") << 0.0 << 0.0 << QStringLiteral("$0.00") << c.text;
        QTest::newRow("bought as much as sold")
            << 12.5 << 12.5 << QStringLiteral("$0.00") << c.text;
        QTest::newRow("sold more") << 10.0 << 30.25 << QStringLiteral("$-20.25") << c.profit;
        QTest::newRow("bought more") << 30.0 << 10.0 << QStringLiteral("$20.00") << c.accent;
    }

    void netBuyColours()
    {
        QFETCH(double, buy);
        QFETCH(double, sell);
        QFETCH(QString, text);
        QFETCH(QColor, colour);
        server.onBot(kOkxList, okReply(QJsonArray{dcaJson(QStringLiteral("d1"),
                                                          QStringLiteral("BTC-USDT-SWAP"), 1,
                                                          Money{buy, sell, buy, sell})}));
        ListScreen s;
        s.useKeys(true, false);
        s.w.show();
        QTRY_COMPARE_WITH_TIMEOUT(s.cardKeys().size(), 1, kWaitMs);
        // The reply uses the same amounts for today as for the whole run, so one expected text and
        // colour fits both labels.
        for (const char *name : {"netBuyValue", "todayNetBuyValue"}) {
            QCOMPARE(s.value(QStringLiteral("d1"), name)->text(), text);
            QCOMPARE(colourOf(s.value(QStringLiteral("d1"), name)), colour);
        }
        // With a single card the totals equal that card's figures. Entry 0 is the overall net buy
        // and entry 1 today's.
        for (qsizetype i = 0; i < 2; ++i) {
            QCOMPARE(s.summary()->valueText(i), text);
            QCOMPARE(s.summary()->valueColor(i), colour);
        }
    }

    // The second market is far too long for a card 400 pixels wide, so its title has to be elided
    // and the badge must still find room.
    void badgeFollowsTheMarket_data()
    {
        QTest::addColumn<QString>("market");
        QTest::newRow("short market") << QStringLiteral("BTC-USDT-SWAP");
        QTest::newRow("market wider than the card")
            << QStringLiteral("VERYLONGTOKENNAME-ANOTHERLONGQUOTE-PERPETUAL-SWAP-2099");
    }

    void badgeFollowsTheMarket()
    {
        QFETCH(QString, market);
        DcaCard card(DCAStrategy::fromJson(dcaJson(QStringLiteral("d1"), market, 1)), {});
        // The card's height depends on its width, so it is asked for the height that belongs to
        // 400 pixels before the layout is measured.
        card.resize(400, card.heightForWidth(400));
        card.show();
        QVERIFY(QTest::qWaitForWindowExposed(&card));
        // Maps each widget into the card's coordinates; positions relative to different parents
        // could not be compared. The geometry is final only once the card has been laid out, hence
        // the wait for exposure above.
        const auto box = [&card](const char *name) {
            QWidget *widget = child(&card, QString::fromLatin1(name));
            return QRect(widget->mapTo(&card, QPoint(0, 0)), widget->size());
        };
        auto *titleLabel = child<ElidedLabel>(&card, QStringLiteral("cardTitle"));
        const QRect title = box("cardTitle");
        // Where the market's text ends, elided or not.
        const int textEnd =
            title.left() + titleLabel->fontMetrics().horizontalAdvance(titleLabel->shownText());
        const QRect badge = box("statusBadge");
        const QRect toggle = box("toggleButton");
        // Right after the market (an elided market may end up to a glyph short of its room),
        // whole, and clear of the round button.
        QVERIFY2(badge.left() > textEnd && badge.left() - textEnd <= 24,
                 qPrintable(QStringLiteral("the market ends at %1, the badge starts at %2")
                                .arg(textEnd)
                                .arg(badge.left())));
        // Equal to its size hint means that a long title takes the shortage of room itself and
        // does not squeeze the badge.
        QCOMPARE(badge.width(),
                 child<QLabel>(&card, QStringLiteral("statusBadge"))->sizeHint().width());
        // QRect::right() is the last column inside the rectangle, so a badge at 300 with a width
        // of 40 ends at 339 and a button starting at 340 still passes.
        QVERIFY(badge.right() < toggle.left());
    }

    void bothKeysSortedAndTotalled()
    {
        // Money traded today is bought plus sold: b1 has 20 + 60 = 80, o1 has 40 + 10 = 50 and o2
        // has 0. Sorting by today's net buy would put o1 (30) ahead of b1 (-40), so these amounts
        // tell the two orders apart.
        server.onBot(kOkxList, okReply(QJsonArray{
                                   dcaJson(QStringLiteral("o1"), QStringLiteral("BTC-USDT-SWAP"), 1,
                                           Money{1000, 250.5, 40, 10}),
                                   dcaJson(QStringLiteral("o2"), QStringLiteral("ETH-USDT"), 0,
                                           Money{0, 0, 0, 0}),
                               }));
        server.onBot(kBnList, okReply(QJsonArray{
                                  dcaJson(QStringLiteral("b1"), QStringLiteral("BTCUSDT"), 1,
                                          Money{100, 300, 20, 60}),
                              }));
        ListScreen s;
        s.useKeys(true, true);
        s.w.show();
        QTRY_COMPARE_WITH_TIMEOUT(s.cardKeys().size(), 3, kWaitMs);
        // Today's traded money decides the order, whichever key the strategy came from.
        QCOMPARE(s.cardKeys(),
                 (QStringList{QStringLiteral("b1"), QStringLiteral("o1"), QStringLiteral("o2")}));
        // The total spans both exchanges: (1000 - 250.5) + (100 - 300) + 0 = 549.50. Today's is
        // (40 - 10) + (20 - 60) = -10.
        QCOMPARE(s.summary()->valueText(0), QStringLiteral("$549.50"));
        QCOMPARE(s.summary()->valueText(1), QStringLiteral("$-10.00"));
        QCOMPARE(s.summary()->valueColor(1), AppTheme::dark().colors.profit);
        // One request per exchange, each under its own key. Joining the two lists in a fixed order
        // keeps the check independent of which request arrived first.
        QCOMPARE(server.botKeyIds(kOkxList) + server.botKeyIds(kBnList),
                 (QStringList{QStringLiteral("okx-1"), QStringLiteral("bn-1")}));

        // The price falls back to the bid when there is no ask; a base of 0 shows "--".
        QCOMPARE(s.value(QStringLiteral("o1"), "priceValue")->text(), QStringLiteral("$64,000.50"));
        QCOMPARE(s.value(QStringLiteral("o1"), "periodValue")->text(), QStringLiteral("7d"));
        QCOMPARE(s.value(QStringLiteral("o1"), "sellBaseValue")->text(), QStringLiteral("--"));
        QCOMPARE(colourOf(s.value(QStringLiteral("o1"), "profitValue")),
                 AppTheme::dark().colors.loss);
        QVERIFY(child(s.page, QStringLiteral("dcaRefreshBar")));
        QCOMPARE(s.w.log.count(), 0);
    }

    void aFailureIsAnnouncedOncePerStreak()
    {
        // The test's thread flips this flag while the server's handler reads it, so it is atomic,
        // and shared so that the handler keeps it alive.
        auto failing = std::make_shared<std::atomic<bool>>(true);
        server.onBot(kOkxList, [failing](const QString &, const QJsonObject &) {
            // Code 0 claims success, but the data is a number instead of a list. The page has to
            // treat the wrong shape as a failed load.
            return *failing ? CannedReply::json(200, QJsonObject{{QStringLiteral("code"), 0},
                                                                 {QStringLiteral("data"), 7}})
                            : CannedReply::json(200, okReply(QJsonArray{}));
        });
        ListScreen s;
        s.useKeys(true, false);
        s.w.show();
        QTRY_COMPARE_WITH_TIMEOUT(s.w.log.count(), 1, kWaitMs);
        QCOMPARE(s.w.log.last(), QStringLiteral("加载 OKX main 的定投策略失败"));
        QCOMPARE(s.w.log.lastKind(), QStringLiteral("error"));
        // No load has succeeded yet, so there are no earlier cards to keep and the page shows its
        // empty state.
        QCOMPARE(s.state(), QStringLiteral("emptyState"));

        auto *bar = child<RefreshBar>(s.page, QStringLiteral("dcaRefreshBar"));
        bar->setInterval(60ms);
        bar->restart();
        // Counts on from the requests made so far: with 4 on record, waitForLoads(3) returns once
        // there are 7.
        const auto waitForLoads = [&](qsizetype more) {
            const qsizetype target = server.server.requestsTo(kOkxList).size() + more;
            QTRY_VERIFY_WITH_TIMEOUT(server.server.requestsTo(kOkxList).size() >= target, kWaitMs);
        };
        waitForLoads(3);
        QCOMPARE(s.w.log.count(), 1);
        *failing = false;
        waitForLoads(2);
        // Recovery is silent, but it ends the streak. The next failure is therefore announced
        // again and takes the count to 2.
        QCOMPARE(s.w.log.count(), 1);
        *failing = true;
        QTRY_COMPARE_WITH_TIMEOUT(s.w.log.count(), 2, kWaitMs);
        // A long period again, so that reloads stop piling up while the screen is taken down.
        bar->setInterval(10s);
        bar->restart();
    }

    void pauseAsksFirstStartDoesNot()
    {
        // Set by the stop handler and read by the list handler, so a reload after the pause
        // reports the strategy as paused, as a real server would.
        auto paused = std::make_shared<std::atomic<bool>>(false);
        server.onBot(kBnList, [paused](const QString &, const QJsonObject &) {
            return CannedReply::json(
                200,
                okReply(QJsonArray{dcaJson(QStringLiteral("run"), QStringLiteral("BTCUSDT"),
                                           *paused ? 0 : 1, Money{0, 0, 10, 0}),
                                   dcaJson(QStringLiteral("rest"), QStringLiteral("ETHUSDT"), 0)}));
        });
        server.onBot(QStringLiteral("/bnbot/v1/dca/stop"),
                     [paused](const QString &, const QJsonObject &) {
                         *paused = true;
                         return CannedReply::json(200, okReply());
                     });
        // A failure code without any message, so the announcement has to be the page's own text
        // with the code in brackets.
        server.onBot(QStringLiteral("/bnbot/v1/dca/start"),
                     QJsonObject{{QStringLiteral("code"), 5}});
        ListScreen s;
        s.useKeys(false, true);
        s.w.show();
        QTRY_COMPARE_WITH_TIMEOUT(s.cardKeys().size(), 2, kWaitMs);
        // Finds the button anew for each press, so no pointer to a card is kept across a reload.
        auto toggleOf = [&s](const char *key) {
            return child(s.card(QString::fromLatin1(key)), QStringLiteral("toggleButton"));
        };

        tap(toggleOf("run"));
        QTRY_VERIFY_WITH_TIMEOUT(overlay(s.w, "confirmDialog"), kWaitMs);
        QCOMPARE(child<QLabel>(overlay(s.w, "confirmDialog"), QStringLiteral("dialogText"))->text(),
                 QStringLiteral("确认暂停 BTCUSDT 吗？"));
        tap(child(overlay(s.w, "confirmDialog"), QStringLiteral("dialogCancel")));
        // The cancelled dialog must be gone before the next press, or the following lookup could
        // find the old one instead of the new.
        QTRY_VERIFY_WITH_TIMEOUT(!overlay(s.w, "confirmDialog"), kWaitMs);
        QTest::qWait(100); // fixed: room for a request that must not be sent, nothing to wait for
        QCOMPARE(server.server.requestsTo(QStringLiteral("/bnbot/v1/dca/stop")).size(), 0);

        tap(toggleOf("run"));
        QTRY_VERIFY_WITH_TIMEOUT(overlay(s.w, "confirmDialog"), kWaitMs);
        tap(child(overlay(s.w, "confirmDialog"), QStringLiteral("dialogConfirm")));
        QTRY_COMPARE_WITH_TIMEOUT(s.w.log.last(), QStringLiteral("策略已暂停"), kWaitMs);
        const QList<QJsonObject> stopped{
            QJsonObject{{QStringLiteral("key"), QStringLiteral("run")}}};
        // Exactly one call with nothing but the key in it, so the cancelled press added none. The
        // success message awaited above comes after the reply, so the call is already on record.
        QCOMPARE(server.botCalls(QStringLiteral("/bnbot/v1/dca/stop")), stopped);
        QCOMPARE(server.botKeyIds(QStringLiteral("/bnbot/v1/dca/stop")),
                 QStringList{QStringLiteral("bn-1")});
        // The card is looked up on every poll, so the check also holds if the reload puts a new
        // card in place of the old.
        QTRY_VERIFY_WITH_TIMEOUT(!s.card(QStringLiteral("run"))->isRunning(), kWaitMs);

        // Starting goes out at once, without a dialog; its failure is reported.
        tap(toggleOf("rest"));
        QVERIFY(!overlay(s.w, "confirmDialog"));
        QTRY_COMPARE_WITH_TIMEOUT(s.w.log.last(), QStringLiteral("启动策略失败 (5)"), kWaitMs);
        const QList<QJsonObject> started{
            QJsonObject{{QStringLiteral("key"), QStringLiteral("rest")}}};
        QCOMPARE(server.botCalls(QStringLiteral("/bnbot/v1/dca/start")), started);
    }

    // The key arrives after the page is on screen, so the page has to notice the change and load
    // by itself; nothing here asks it to reload.
    void noKeyThenAKey()
    {
        server.onBot(kOkxList, okReply(QJsonArray{}));
        ListScreen s;
        s.w.show();
        QTRY_COMPARE_WITH_TIMEOUT(s.state(), QStringLiteral("noKeyState"), kWaitMs);
        QVERIFY(!s.summary()->isVisible());
        s.useKeys(true, false);
        QTRY_COMPARE_WITH_TIMEOUT(s.state(), QStringLiteral("emptyState"), kWaitMs);
        QVERIFY(s.summary()->isVisible());
        // value(0) gives an empty object when no call was recorded, so a missing request fails the
        // comparison instead of reading past the end.
        QCOMPARE(server.botCalls(kOkxList).value(0),
                 (QJsonObject{{QStringLiteral("apiKey"), QStringLiteral("OKXAPIKEY")}}));
    }
};

QTEST_MAIN(DcaListTest)
#include "app_dca_list_test.moc"
