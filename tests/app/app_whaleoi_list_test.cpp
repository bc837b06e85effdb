// The Whale OI monitor against a scripted server: the no-key state and notice, the gainers with
// their tracked mark, the positions tab's filter, order and totals, the card figures, the start-up
// polling that stops for good, opening or force-adding a ticker (with the secret kept out of every
// label and log), starting a strategy (once for two taps), and following the key selection (the
// Binance key only).
#include "support/grid_support.h"

#include "app/strategy/card_list_view.h"
#include "app/theme/app_theme.h"
#include "app/whaleoi/whaleoi_cards.h"
#include "app/whaleoi/whaleoi_create_page.h"
#include "app/whaleoi/whaleoi_detail_page.h"
#include "app/whaleoi/whaleoi_history_page.h"
#include "app/whaleoi/whaleoi_list_page.h"
#include "app/widgets/chip.h"
#include "app/widgets/elided_label.h"
#include "app/widgets/pull_to_refresh.h"
#include "app/widgets/refresh_bar.h"
#include "app/widgets/summary_bar.h"

#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// The same path constants script the replies and count the requests, so a request sent to any
// other path would not show up in the counts the tests compare.
const QString kTickers = u"/bnbot/v1/whaleoi/tickers"_s;
const QString kList = u"/bnbot/v1/whaleoi/list"_s;
const QString kCreate = u"/bnbot/v1/whaleoi/create"_s;
const QString kStart = u"/bnbot/v1/whaleoi/start"_s;
const QString kDetail = u"/bnbot/v1/whaleoi/detail"_s;
// The force-add test searches widget texts, notices and log messages for this text, so no other
// fixture value may contain it or that check would fail for the wrong reason.
const QString kSecret = u"S3CRET-9f8e7d6c5b4a"_s;
// Compared character for character with both the text on the empty page and the notice that a tap
// raises, so the two places must keep the same wording.
const QString kNoKeyText = u"请先在\"我的\"→\"API 管理\"中选择 Binance 账户"_s;

// Goes through ApiKey::fromJson, so the field names here must match what that parser reads. The id
// and the api key are separate parameters because requests carry them in different places: the id
// as key_id in the envelope, the api key inside the data.
ApiKey whaleKey(const QString &id, const QString &apiKey = u"BNAPIKEY"_s)
{
    return ApiKey::fromJson(QJsonObject{{u"id"_s, id},
                                        {u"exchange"_s, u"binance"_s},
                                        {u"name"_s, u"BN "_s + id},
                                        {u"api_key"_s, apiKey},
                                        {u"secret_key"_s, kSecret}});
}

// The defaults describe an untracked ticker. The active flag and the key are set independently, so
// a row can be active with an empty key, a case the page treats in its own way. The fixed volume
// of 1234500000 is what the cards show as 1234.5M, that is, divided by one million.
QJsonObject ticker(const QString &symbol, double change, bool active = false,
                   const QString &key = {})
{
    return QJsonObject{{u"symbol"_s, symbol},         {u"changePct"_s, change},
                       {u"lastPrice"_s, u"1.2345"_s}, {u"quoteVol"_s, 1234500000},
                       {u"active"_s, active},         {u"key"_s, key}};
}

// Mirrors the nesting of the list reply: key and status at the top, the figures under detail, and
// the symbol one level deeper under config. The win rate is a percentage from 0 to 100, not a
// fraction. In the card rows below, status 1 reads as running, and 0 and 2 both read as paused.
QJsonObject strategy(const QString &key, const QString &symbol, int status, int open, int trades,
                     double winRate = 0, double pnl = 0)
{
    return QJsonObject{
        {u"key"_s, key},
        {u"status"_s, status},
        {u"detail"_s, QJsonObject{{u"config"_s, QJsonObject{{u"symbol"_s, symbol}}},
                                  {u"openPositions"_s, open},
                                  {u"totalTrades"_s, trades},
                                  {u"winRate"_s, winRate},
                                  {u"totalPnl"_s, pnl}}},
    };
}

// Reads the colour the label is set to draw its text with, not rendered pixels, so the result can
// be compared directly with a theme colour.
QColor colourOf(const QLabel *label)
{
    return label->palette().color(QPalette::WindowText);
}

// One monitor page in its own window, with finders that go by object name. Building it loads
// nothing by itself in these tests: set up replies, extra keys and signal connections first, then
// call start. The finders look widgets up afresh on each call, because a reload may replace the
// cards.
struct MonitorScreen
{
    // The callback passed to the page does nothing, so what a tap leads to is checked through the
    // navigator, the signals and the recorded requests instead.
    MonitorScreen()
        : page(new WhaleOIListPage(StrategyType::whaleoi, [](StrategyType) {}))
        , w(page)
    {}

    // The key is selected before the window is shown, so the page already has its selection when
    // it first appears. Passing nullopt starts without a key.
    void start(std::optional<ApiKey> key = whaleKey(u"bn-1"_s))
    {
        w.keys().setBnKey(std::move(key));
        w.show();
    }

    // Both halves are needed before counting requests: the page's own flag says nothing about
    // other calls on the shared client, and an idle client does not say that the page has
    // finished. It holds only for the moment, since polling can start another load afterwards.
    [[nodiscard]] bool settled() const { return !page->isLoading() && sharedClientIdle(); }

    // The body shows one page at a time, and its object name is the state the tests compare, such
    // as loadingState, noKeyState or gainersList. Renaming one of those widgets breaks the tests
    // without changing what the user sees.
    [[nodiscard]] QString state() const
    {
        return child<QStackedWidget>(page, u"whaleoiBody"_s)->currentWidget()->objectName();
    }

    // Taps the real button instead of calling the page, so the wiring from button to tab is tested
    // too.
    void showTab(WhaleOIListPage::Tab tab) const
    {
        tap(child<QPushButton>(page, tab == WhaleOIListPage::gainersTab ? u"gainersTabButton"_s
                                                                        : u"positionsTabButton"_s));
    }

    // Keeps the order in which the page hands out its cards, which is what the reply order test
    // compares.
    [[nodiscard]] QStringList tickerSymbols() const
    {
        QStringList out;
        for (WhaleOITickerCard *card : page->tickerCards())
            out << card->ticker().symbol;
        return out;
    }

    // Keys and not symbols, because two strategies may share a symbol and only the key tells their
    // order.
    [[nodiscard]] QStringList strategyKeys() const
    {
        QStringList out;
        for (WhaleOIStrategyCard *card : page->strategyCards())
            out << card->strategy().key;
        return out;
    }

    // Gives null while no such card exists. The tests depend on that, both to wait for a card to
    // appear and to check that an old one is gone.
    [[nodiscard]] WhaleOITickerCard *tickerCard(const QString &symbol) const
    {
        return child<WhaleOITickerCard>(page, u"tickerCard_"_s + symbol);
    }

    [[nodiscard]] WhaleOIStrategyCard *strategyCard(const QString &key) const
    {
        return child<WhaleOIStrategyCard>(page, u"whaleoiCard_"_s + key);
    }

    [[nodiscard]] SummaryBar *summary() const
    {
        return child<SummaryBar>(page, u"whaleoiSummary"_s);
    }

    // Searched from the window and not from the page, so it is found wherever in the window the
    // dialog is placed. Null means that no confirmation is open.
    [[nodiscard]] QWidget *dialog() const { return child(&w.window, u"confirmDialog"_s); }

    // Every text the window shows now.
    [[nodiscard]] QStringList shownTexts() const
    {
        QStringList out;
        // findChildren walks the whole tree and includes hidden widgets, so a text that is present
        // but not visible at the moment is examined as well.
        for (const QLabel *label : w.window.findChildren<QLabel *>())
            out << label->text();
        for (const ElidedLabel *label : w.window.findChildren<ElidedLabel *>())
            out << label->text();
        for (const Chip *chip : w.window.findChildren<Chip *>())
            out << chip->text();
        // Adds the notices recorded so far, so a text that was shown only briefly is still
        // examined.
        return out + w.log.all();
    }

    // Must stay declared before w. Members are initialised in declaration order, whatever the
    // initialiser list says, and w(page) reads this pointer; the other way round it would read an
    // uninitialised one.
    WhaleOIListPage *page;
    TestWindow w;
};

// Collects every message the program logs while it lives.
class LogCapture final
{
public:
    // Only one capture may live at a time. A second one would get handle itself back as the
    // previous handler, and handle would then call itself without end.
    LogCapture() { s_previous = qInstallMessageHandler(&LogCapture::handle); }
    ~LogCapture() { qInstallMessageHandler(s_previous); }
    // A copy would put the previous handler back when it is destroyed, ending the capture while
    // the first object still lives.
    LogCapture(const LogCapture &) = delete;
    LogCapture &operator=(const LogCapture &) = delete;

    // The list is shared by all instances and is not emptied, so it also holds what earlier
    // captures in the same run collected. For a check that a text is absent this only widens the
    // search.
    [[nodiscard]] static QString all() { return s_messages.join(u'\n'); }

private:
    // Static because Qt takes a plain function pointer, which is also why the state below is
    // static.
    static void handle(QtMsgType type, const QMessageLogContext &context, const QString &message)
    {
        // Stores the message and then passes it on, so the test output still shows it. The null
        // check matters when a message arrives after the first installation but before its return
        // value has been stored.
        s_messages << message;
        if (s_previous)
            s_previous(type, context, message);
    }

    static inline QStringList s_messages;
    static inline QtMessageHandler s_previous = nullptr;
};

} // namespace

// One scripted server and one shared client serve the whole run, while each test builds its own
// screen. Requests that are still running when a test ends could therefore reach into the next
// one, which is why many tests finish by waiting for the client to go idle.
class WhaleOIListTest final : public QObject
{
    Q_OBJECT

private:
    // A member and not a local, because the shared client keeps using its address from
    // initTestCase until the last test.
    GridServer server;

    // Scripts both lists that a load asks for. Calling it again in the middle of a test changes
    // what the next load gets and leaves the cards on screen alone until then. The create, start
    // and detail replies are not touched.
    void serve(const QJsonArray &tickers, const QJsonArray &strategies)
    {
        server.onBot(kTickers, okReply(tickers));
        server.onBot(kList, okReply(strategies));
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Applied before any widget is built. The colour checks compare with the dark theme's
        // roles, so they would fail under another theme.
        AppTheme::dark().apply(*qApp);
        initSharedClient(server.server.baseUrl(), server.cookies);
    }

    // Qt Test calls this before each data row as well as each plain test. Clearing the requests
    // lets a test compare exact counts from zero, and the empty lists replace what the previous
    // test left scripted, such as a failing or delayed reply.
    void init()
    {
        server.server.clearRequests();
        serve({}, {});
    }

    void withoutAKeyTheIconsShowTheKeyNotice_data()
    {
        QTest::addColumn<QString>("icon");
        QTest::newRow("history") << u"historyButton"_s;
        QTest::newRow("settings") << u"settingsButton"_s;
    }

    // Without a key both icons must raise the same single error notice, there must be no refresh
    // bar, and no ticker request may have been sent by the end.
    void withoutAKeyTheIconsShowTheKeyNotice()
    {
        QFETCH(QString, icon);
        MonitorScreen s;
        s.start(std::nullopt);
        QTRY_COMPARE_WITH_TIMEOUT(s.state(), u"noKeyState"_s, kWaitMs);
        QCOMPARE(child<QLabel>(s.page, u"noKeyStateText"_s)->text(), kNoKeyText);
        QVERIFY(!child<RefreshBar>(s.page, u"whaleoiRefreshBar"_s));
        tap(child(s.page, icon));
        QCOMPARE(s.w.log.all(), QStringList{kNoKeyText});
        QCOMPARE(s.w.log.lastKind(), u"error"_s);
        QCOMPARE(server.server.requestsTo(kTickers).size(), 0);
    }

    // Leaving the settings reloads the lists whether or not something was saved, while leaving the
    // history does not. An empty result stands for closing without handing anything back.
    void withAKeyTheIconsOpenTheirScreens_data()
    {
        QTest::addColumn<QString>("icon");
        QTest::addColumn<QString>("screen");
        QTest::addColumn<QString>("result"); // handed back when the screen closes
        QTest::addColumn<bool>("reloads");
        QTest::newRow("settings, saved")
            << u"settingsButton"_s << u"WhaleOICreatePage"_s << u"保存成功"_s << true;
        QTest::newRow("settings, left without saving")
            << u"settingsButton"_s << u"WhaleOICreatePage"_s << QString() << true;
        QTest::newRow("history") << u"historyButton"_s << u"WhaleOIHistoryPage"_s << QString()
                                 << false;
    }

    void withAKeyTheIconsOpenTheirScreens()
    {
        QFETCH(QString, icon);
        QFETCH(QString, screen);
        QFETCH(QString, result);
        QFETCH(bool, reloads);
        serve({ticker(u"BTCUSDT"_s, 1)}, {});
        MonitorScreen s;
        s.start();
        QTRY_VERIFY_WITH_TIMEOUT(s.tickerCard(u"BTCUSDT"_s), kWaitMs);
        // The card can appear while the second list is still loading. Waiting here keeps that
        // first load apart from the requests counted later.
        QTRY_VERIFY_WITH_TIMEOUT(s.settled(), kWaitMs);
        tap(child(s.page, icon));
        QTRY_VERIFY_WITH_TIMEOUT(s.w.navigator->top(), kWaitMs);
        // The class name comes from the meta object, so it names the real class of the screen even
        // though the navigator hands out a base pointer.
        QCOMPARE(QString::fromLatin1(s.w.navigator->top()->metaObject()->className()), screen);
        // The opened screen may send requests of its own. The count is taken only after they
        // finish, so any growth from there on comes from closing the screen.
        QTRY_VERIFY_WITH_TIMEOUT(sharedClientIdle(), kWaitMs);
        const qsizetype loads = server.server.requestsTo(kTickers).size();
        // Emptied so that the last check sees only what closing the screen adds: the handed back
        // text once, or nothing at all.
        s.w.log.clear();
        s.w.navigator->top()->finish(result.isEmpty() ? Screen::Result() : Screen::Result(result));
        QTRY_VERIFY_WITH_TIMEOUT(!s.w.navigator->top(), kWaitMs);
        if (reloads) {
            QTRY_VERIFY_WITH_TIMEOUT(server.server.requestsTo(kTickers).size() > loads, kWaitMs);
        } else {
            QTest::qWait(100); // fixed: room for a reload that must not come, nothing to wait for
            QTRY_VERIFY_WITH_TIMEOUT(sharedClientIdle(), kWaitMs);
            QCOMPARE(server.server.requestsTo(kTickers).size(), loads);
        }
        QTRY_VERIFY_WITH_TIMEOUT(sharedClientIdle(), kWaitMs);
        QCOMPARE(s.w.log.all(), result.isEmpty() ? QStringList() : QStringList{result});
    }

    // The sign and the colour follow different rules at zero: a change of 0 takes the rising
    // colour but gets no plus sign. 3.214 shows as +3.21%, with two decimals.
    void gainersCards_data()
    {
        QTest::addColumn<QJsonObject>("item");
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("rising");
        QTest::addColumn<bool>("tracked");
        QTest::addColumn<QString>("hint");
        QTest::newRow("tracked riser") << ticker(u"BTCUSDT"_s, 3.214, true, u"w1"_s) << u"+3.21%"_s
                                       << true << true << u"点击打开交易面板"_s;
        QTest::newRow("untracked faller") << ticker(u"ETHUSDT"_s, -0.5) << u"-0.50%"_s << false
                                          << false << u"目前未被跟踪，点击加入强制分析"_s;
        QTest::newRow("no change is a rise without a sign")
            << ticker(u"SOLUSDT"_s, 0) << u"0.00%"_s << true << false
            << u"目前未被跟踪，点击加入强制分析"_s;
        // The mark and the hint follow the active flag alone. What a tap does depends on the key
        // as well, which tappingATicker covers.
        QTest::newRow("active true with an empty key is marked tracked")
            << ticker(u"XRPUSDT"_s, 1, true, QString()) << u"+1.00%"_s << true << true
            << u"点击打开交易面板"_s;
    }

    void gainersCards()
    {
        QFETCH(QJsonObject, item);
        QFETCH(QString, change);
        QFETCH(bool, rising);
        const ColorRoles &c = AppTheme::dark().colors;
        serve({item}, {});
        MonitorScreen s;
        s.start();
        const QString symbol = item.value(u"symbol"_s).toString();
        QTRY_VERIFY_WITH_TIMEOUT(s.tickerCard(symbol), kWaitMs);
        WhaleOITickerCard *card = s.tickerCard(symbol);
        QCOMPARE(s.state(), u"gainersList"_s);
        QCOMPARE(child<QLabel>(card, u"changeLabel"_s)->text(), change);
        QCOMPARE(colourOf(child<QLabel>(card, u"changeLabel"_s)), rising ? c.profit : c.loss);
        QCOMPARE(card->edgeColour(), rising ? c.profit : c.loss);
        // isVisibleTo asks whether the chip would show if the card did, so the answer does not
        // depend on the state of the window. QTEST compares with the data column of the given
        // name.
        QTEST(child<Chip>(card, u"trackedChip"_s)->isVisibleTo(card), "tracked");
        QTEST(child<QLabel>(card, u"hintLabel"_s)->text(), "hint");
        QCOMPARE(child<QLabel>(card, u"priceLabel"_s)->text(), u"1.2345"_s);
        QCOMPARE(child<QLabel>(card, u"volumeLabel"_s)->text(), u"额 1234.5M"_s);
        QCOMPARE(child<ElidedLabel>(card, u"symbolLabel"_s)->text(), symbol);
        // The positions tab has nothing: its own empty text, and no reload from the tab.
        const qsizetype loads = server.server.requestsTo(kTickers).size();
        s.showTab(WhaleOIListPage::positionsTab);
        QCOMPARE(s.state(), u"positionsEmptyState"_s);
        QCOMPARE(server.server.requestsTo(kTickers).size(), loads);
    }

    // The price reads as it was written in the reply: a real keeps its fraction (35.0, which the
    // decoded value alone reads as 35), a whole number stays whole, a text stays as it is.
    void pricesAsSent_data()
    {
        // This text goes into the reply exactly as it stands, so the row for a text has to bring
        // its own JSON quotes.
        QTest::addColumn<QByteArray>("written");
        QTest::addColumn<QString>("shown");
        QTest::newRow("a real with .0") << "35.0"_ba << u"35.0"_s;
        QTest::newRow("a whole number") << "35"_ba << u"35"_s;
        QTest::newRow("a real with a fraction") << "64000.5"_ba << u"64000.5"_s;
        // 3.5e1 equals 35 but is not written as a whole number, so it counts as a real and is
        // shown with its fraction, as 35.0.
        QTest::newRow("an exponent") << "3.5e1"_ba << u"35.0"_s;
        QTest::newRow("a text") << "\"35.0\""_ba << u"35.0"_s;
    }

    void pricesAsSent()
    {
        QFETCH(QByteArray, written);
        QFETCH(QString, shown);
        // Written by hand: a JSON writer would turn 35.0 into 35 before the client saw it. The
        // price of the first ticker is a whole number, so a price read from the wrong item shows.
        server.server.on(u"POST"_s, kTickers,
                         CannedReply::raw(200,
                                          R"({"code":0,"data":[{"symbol":"AUSDT","lastPrice":7},)"
                                          R"({"symbol":"BUSDT","changePct":1.0,"lastPrice":)"_ba +
                                              written + "}]}",
                                          u"application/json"_s));
        MonitorScreen s;
        s.start();
        QTRY_VERIFY_WITH_TIMEOUT(s.tickerCard(u"BUSDT"_s), kWaitMs);
        QCOMPARE(child<QLabel>(s.tickerCard(u"BUSDT"_s), u"priceLabel"_s)->text(), shown);
        QCOMPARE(child<QLabel>(s.tickerCard(u"AUSDT"_s), u"priceLabel"_s)->text(), u"7"_s);
        QTRY_VERIFY_WITH_TIMEOUT(s.settled(), kWaitMs);
    }

    void gainersKeepTheReplyOrder()
    {
        // The symbols are out of alphabetical order, so sorting by name would fail here. The bare
        // text in the middle is not an object: it must give no card and must not stop the items
        // after it.
        serve({ticker(u"ZECUSDT"_s, 9, true, u"w9"_s), ticker(u"ADAUSDT"_s, 5), u"junk"_s,
               ticker(u"MUSDT"_s, 1)},
              {});
        MonitorScreen s;
        s.start();
        QTRY_COMPARE_WITH_TIMEOUT(s.tickerSymbols(),
                                  (QStringList{u"ZECUSDT"_s, u"ADAUSDT"_s, u"MUSDT"_s}), kWaitMs);
    }

    void positionsTabFilterSortAndTotals_data()
    {
        QTest::addColumn<QJsonArray>("strategies");
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<QString>("open");
        QTest::addColumn<bool>("openAccent");
        QTest::addColumn<QString>("pnl");
        QTest::addColumn<bool>("pnlProfit");
        // Symbols are compared without regard to case. By character code a capital E comes before
        // a small b, so a plain comparison would put ETHUSDT first. The two rows also show that
        // one open position or one past trade is enough for a strategy to be listed.
        QTest::newRow("btcusdt before ETHUSDT")
            << QJsonArray{strategy(u"e"_s, u"ETHUSDT"_s, 1, 1, 0),
                          strategy(u"b"_s, u"btcusdt"_s, 1, 0, 2, 0, 3.5)}
            << QStringList{u"b"_s, u"e"_s} << u"1"_s << true << u"$3.50"_s << true;
        // Sent in reverse, so the key really has to break the tie. Totals of zero use the plain
        // text colour for open positions and the profit colour for the profit figure.
        QTest::newRow("the same symbol by key")
            << QJsonArray{strategy(u"k2"_s, u"SOLUSDT"_s, 1, 0, 1),
                          strategy(u"k1"_s, u"SOLUSDT"_s, 2, 0, 1)}
            << QStringList{u"k1"_s, u"k2"_s} << u"0"_s << false << u"$0.00"_s << true;
        // The second strategy has no open position and no trades, so it gets no card, yet its loss
        // counts: 2 - 14.34 = -12.34. The trailing 5 is not an object and is passed over.
        QTest::newRow("hidden strategies still count in the totals")
            << QJsonArray{strategy(u"shown"_s, u"AUSDT"_s, 1, 0, 3, 60, 2),
                          strategy(u"hidden"_s, u"BUSDT"_s, 0, 0, 0, 0, -14.34), 5}
            << QStringList{u"shown"_s} << u"0"_s << false << u"$-12.34"_s << false;
        // Running is not enough to be listed: this strategy has status 1 but no positions and no
        // trades. The tab shows its empty text while the summary still gives the 1.25.
        QTest::newRow("nothing shown, totals still there")
            << QJsonArray{strategy(u"idle"_s, u"AUSDT"_s, 1, 0, 0, 0, 1.25)} << QStringList{}
            << u"0"_s << false << u"$1.25"_s << true;
    }

    void positionsTabFilterSortAndTotals()
    {
        QFETCH(QJsonArray, strategies);
        QFETCH(QStringList, shown);
        QFETCH(bool, openAccent);
        QFETCH(bool, pnlProfit);
        const ColorRoles &c = AppTheme::dark().colors;
        serve({ticker(u"BTCUSDT"_s, 1)}, strategies);
        MonitorScreen s;
        s.start();
        QTRY_VERIFY_WITH_TIMEOUT(s.settled(), kWaitMs);
        // The summary belongs to the positions tab, so it has to stay hidden on the gainers tab
        // even after its figures have loaded.
        QVERIFY(!s.summary()->isVisibleTo(s.page));
        s.showTab(WhaleOIListPage::positionsTab);
        QCOMPARE(s.page->selectedTab(), WhaleOIListPage::positionsTab);
        QVERIFY(s.summary()->isVisibleTo(s.page));
        QCOMPARE(s.state(), shown.isEmpty() ? u"positionsEmptyState"_s : u"positionsList"_s);
        QTRY_COMPARE_WITH_TIMEOUT(s.strategyKeys(), shown, kWaitMs);
        QTEST(s.summary()->valueText(0), "open");
        QCOMPARE(s.summary()->valueColor(0), openAccent ? c.accent : c.text);
        QTEST(s.summary()->valueText(1), "pnl");
        QCOMPARE(s.summary()->valueColor(1), pnlProfit ? c.profit : c.loss);
        // Both values semi-bold, not bold.
        for (const char *value : {"summaryValue0", "summaryValue1"})
            QCOMPARE(child<QLabel>(s.summary(), QString::fromLatin1(value))->font().weight(),
                     QFont::DemiBold);
    }

    void strategyCardFigures_data()
    {
        QTest::addColumn<QJsonObject>("item");
        QTest::addColumn<QString>("status");
        QTest::addColumn<bool>("startShown");
        QTest::addColumn<QString>("winRate");
        QTest::addColumn<QString>("winColour"); // profit, loss or text
        QTest::addColumn<QString>("pnl");
        // The text is rounded but the colour is chosen from the raw value: 49.96 reads as 50.0%
        // and is still below 50, hence the loss colour. Choosing the colour from the rounded
        // figure would break this row.
        QTest::newRow("49.96 with trades: 50.0% in the loss colour")
            << strategy(u"s"_s, u"AUSDT"_s, 1, 0, 3, 49.96, 1.5) << u"运行中"_s << false
            << u"50.0%"_s << u"loss"_s << u"+1.50"_s;
        // With no trades the win rate has no meaning yet, so it stays in the text colour whatever
        // its value. A profit of zero carries no sign.
        QTest::newRow("49.96 before any trade: text colour")
            << strategy(u"s"_s, u"AUSDT"_s, 0, 1, 0, 49.96, 0) << u"已暂停"_s << true << u"50.0%"_s
            << u"text"_s << u"0.00"_s;
        // The limit itself counts as good: exactly 50 takes the profit colour. Status 2 offers the
        // start button just as status 0 does.
        QTest::newRow("50 wins") << strategy(u"s"_s, u"AUSDT"_s, 2, 1, 4, 50, -2) << u"已暂停"_s
                                 << true << u"50.0%"_s << u"profit"_s << u"-2.00"_s;
    }

    void strategyCardFigures()
    {
        QFETCH(QJsonObject, item);
        QFETCH(QString, winColour);
        const ColorRoles &c = AppTheme::dark().colors;
        serve({}, {item});
        MonitorScreen s;
        s.start();
        // Switched without waiting for the first load, so the cards also have to appear when the
        // positions tab is already selected.
        s.showTab(WhaleOIListPage::positionsTab);
        QTRY_VERIFY_WITH_TIMEOUT(s.strategyCard(u"s"_s), kWaitMs);
        WhaleOIStrategyCard *card = s.strategyCard(u"s"_s);
        QTEST(child<QLabel>(card, u"statusBadge"_s)->text(), "status");
        QTEST(child<QPushButton>(card, u"startButton"_s)->isVisibleTo(card), "startShown");
        QTEST(child<QLabel>(card, u"winRateValue"_s)->text(), "winRate");
        const QColor expected = winColour == "profit"_L1 ? c.profit
                                : winColour == "loss"_L1 ? c.loss
                                                         : c.text;
        QCOMPARE(colourOf(child<QLabel>(card, u"winRateValue"_s)), expected);
        QTEST(child<QLabel>(card, u"pnlLabel"_s)->text(), "pnl");
        QCOMPARE(child<ElidedLabel>(card, u"symbolLabel"_s)->text(), u"AUSDT"_s);
    }

    // The polling is there only to get the first gainers. Once they have come it must stay off,
    // even when a later load brings an empty list again.
    void retryPollsUntilTheFirstGainersThenStopsForGood()
    {
        MonitorScreen s;
        s.start();
        QTRY_VERIFY_WITH_TIMEOUT(s.settled(), kWaitMs);
        QCOMPARE(s.state(), u"gainersEmptyState"_s);
        QVERIFY(s.page->isRetrying());
        // An empty list keeps the polling going.
        QTRY_VERIFY_WITH_TIMEOUT(server.server.requestsTo(kTickers).size() >= 2, kWaitMs);
        QVERIFY(s.page->isRetrying());

        serve({ticker(u"BTCUSDT"_s, 2)}, {});
        QTRY_VERIFY_WITH_TIMEOUT(s.tickerCard(u"BTCUSDT"_s), kWaitMs);
        // Waited for separately, because the card may be on screen a moment before the polling is
        // switched off.
        QTRY_VERIFY_WITH_TIMEOUT(!s.page->isRetrying(), kWaitMs);

        // Gainers gone again: the polling does not come back.
        serve({}, {});
        const qsizetype before = server.server.requestsTo(kTickers).size();
        s.page->findChild<PullToRefresh *>()->trigger();
        QTRY_COMPARE_WITH_TIMEOUT(s.state(), u"gainersEmptyState"_s, kWaitMs);
        // An exact count is possible because the polling has stopped: the pull accounts for the
        // single extra request. A revived poll would push the number higher.
        QCOMPARE(server.server.requestsTo(kTickers).size(), before + 1);
        QVERIFY(!s.page->isRetrying());
    }

    // The two lists are handled apart. The ticker request fails and its old card stays, while the
    // strategy request succeeds with an empty list and its card goes. The failure raises no
    // notice.
    void aFailedLoadKeepsTheLists()
    {
        serve({ticker(u"BTCUSDT"_s, 2)}, {strategy(u"a"_s, u"AUSDT"_s, 1, 1, 0)});
        MonitorScreen s;
        s.start();
        QTRY_VERIFY_WITH_TIMEOUT(s.tickerCard(u"BTCUSDT"_s), kWaitMs);
        server.onBot(kTickers, QJsonObject{{u"code"_s, 500}, {u"error"_s, u"down"_s}});
        server.onBot(kList, okReply(QJsonArray{}));
        s.page->findChild<PullToRefresh *>()->trigger();
        // Right after the pull the screen could still count as settled from the first load. Seeing
        // the second request first makes the next wait refer to the reload.
        QTRY_VERIFY_WITH_TIMEOUT(server.server.requestsTo(kTickers).size() >= 2, kWaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(s.settled(), kWaitMs);
        QCOMPARE(s.tickerSymbols(), QStringList{u"BTCUSDT"_s});
        s.showTab(WhaleOIListPage::positionsTab);
        QCOMPARE(s.state(), u"positionsEmptyState"_s);
        QCOMPARE(s.w.log.count(), 0);
    }

    void tappingATicker_data()
    {
        QTest::addColumn<QJsonObject>("item");
        QTest::addColumn<QString>("detailKey"); // "" when it asks to force-add instead
        QTest::newRow("tracked opens its strategy")
            << ticker(u"BTCUSDT"_s, 1, true, u"w1"_s) << u"w1"_s;
        // The active flag alone does not open anything: without a key there is no strategy to
        // name, so the tap asks to add the ticker instead.
        QTest::newRow("active with an empty key asks to force-add")
            << ticker(u"BTCUSDT"_s, 1, true, QString()) << QString();
        QTest::newRow("untracked asks to force-add") << ticker(u"BTCUSDT"_s, 1) << QString();
    }

    void tappingATicker()
    {
        QFETCH(QJsonObject, item);
        QFETCH(QString, detailKey);
        serve({item}, {});
        MonitorScreen s;
        QStringList opened;
        // Connected before start, so no request to open a detail can be missed. Each one is noted
        // as key id and strategy key, for example bn-1/w1, which also proves that the selected key
        // is passed along.
        QObject::connect(s.page, &WhaleOIListPage::detailRequested,
                         [&opened](const ApiKey &key, const QString &strategyKey) {
                             opened << key.id + u'/' + strategyKey;
                         });
        s.start();
        QTRY_VERIFY_WITH_TIMEOUT(s.tickerCard(u"BTCUSDT"_s), kWaitMs);
        tap(s.tickerCard(u"BTCUSDT"_s));
        if (detailKey.isEmpty()) {
            QTRY_VERIFY_WITH_TIMEOUT(s.dialog(), kWaitMs);
            QCOMPARE(child<QLabel>(s.dialog(), u"dialogText"_s)->text(),
                     u"确定要强制加入 BTCUSDT 到监控列表吗？"_s);
            QVERIFY(opened.isEmpty());
            tap(child(s.dialog(), u"dialogCancel"_s));
            QTRY_VERIFY_WITH_TIMEOUT(!s.dialog(), kWaitMs);
            // Cancelling must leave the server untouched, so not a single create request may have
            // been recorded.
            QVERIFY(server.server.requestsTo(kCreate).isEmpty());
        } else {
            QCOMPARE(opened, QStringList{u"bn-1/"_s + detailKey});
            QVERIFY(!s.dialog());
            // The detail opens over the monitor, which reloads once the detail is closed.
            auto *detail = qobject_cast<WhaleOIDetailPage *>(s.w.navigator->top());
            // The cast gives null when another kind of screen is on top or none at all, so this
            // also checks what was opened.
            QVERIFY(detail);
            QTRY_VERIFY_WITH_TIMEOUT(!server.server.requestsTo(kDetail).isEmpty(), kWaitMs);
            QCOMPARE(server.botCalls(kDetail).constFirst().value(u"key"_s).toString(), detailKey);
            // The count below has to be taken after the load already under way, or that load could
            // pass for the reload that closing brings.
            QTRY_VERIFY_WITH_TIMEOUT(s.settled(), kWaitMs);
            const qsizetype loads = server.server.requestsTo(kTickers).size();
            detail->back();
            QTRY_VERIFY_WITH_TIMEOUT(server.server.requestsTo(kTickers).size() > loads, kWaitMs);
            QTRY_VERIFY_WITH_TIMEOUT(s.settled(), kWaitMs);
        }
    }

    void forceAdd_data()
    {
        QTest::addColumn<QJsonObject>("reply");
        QTest::addColumn<QString>("notice");
        QTest::addColumn<QString>("kind");
        QTest::newRow("accepted") << okReply() << u"ETHUSDT 已加入监控"_s << u"success"_s;
        QTest::newRow("refused with a message")
            << QJsonObject{{u"code"_s, 400}, {u"error"_s, u"symbol unknown"_s}}
            << u"symbol unknown"_s << u"error"_s;
        // With no text from the server the notice falls back to a general sentence with the code
        // in it, here 7.
        QTest::newRow("refused without a message")
            << QJsonObject{{u"code"_s, 7}} << u"Request failed (7)"_s << u"error"_s;
    }

    void forceAdd()
    {
        QFETCH(QJsonObject, reply);
        QFETCH(QString, notice);
        // Created before the screen, so messages logged while the page is built and loads for the
        // first time are captured too.
        LogCapture logs;
        serve({ticker(u"ETHUSDT"_s, -1)}, {});
        server.onBot(kCreate, reply);
        MonitorScreen s;
        s.start();
        QTRY_VERIFY_WITH_TIMEOUT(s.tickerCard(u"ETHUSDT"_s), kWaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(s.settled(), kWaitMs);
        tap(s.tickerCard(u"ETHUSDT"_s));
        QTRY_VERIFY_WITH_TIMEOUT(s.dialog(), kWaitMs);
        QCOMPARE(child<QLabel>(s.dialog(), u"dialogTitle"_s)->text(), u"加入监控"_s);
        const qsizetype loads = server.server.requestsTo(kTickers).size();
        tap(child(s.dialog(), u"dialogConfirm"_s));
        QTRY_COMPARE_WITH_TIMEOUT(s.w.log.last(), notice, kWaitMs);
        QTEST(s.w.log.lastKind(), "kind");

        const QList<RecordedRequest> sent = server.server.requestsTo(kCreate);
        QCOMPARE(sent.size(), 1);
        // The request is an envelope: key_id stands outside, and the credentials and the config
        // are inside data. Both levels are checked, because the key id must match the selected key
        // as well.
        const QJsonObject envelope = QJsonDocument::fromJson(sent.first().body).object();
        QCOMPARE(envelope.value(u"key_id"_s).toString(), u"bn-1"_s);
        // Compared as compact JSON text, so an extra or missing field fails the test. QJsonObject
        // keeps its keys sorted, so the order in which they were set makes no difference.
        QCOMPARE(QJsonDocument(envelope.value(u"data"_s).toObject()).toJson(QJsonDocument::Compact),
                 QJsonDocument(QJsonObject{{u"apiKey"_s, u"BNAPIKEY"_s},
                                           {u"secretKey"_s, kSecret},
                                           {u"config"_s, QJsonObject{{u"symbol"_s, u"ETHUSDT"_s}}}})
                     .toJson(QJsonDocument::Compact));

        if (s.w.log.lastKind() == "success"_L1)
            QTRY_VERIFY_WITH_TIMEOUT(server.server.requestsTo(kTickers).size() > loads, kWaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(s.settled(), kWaitMs);
        // The secret has to travel in the request body, as checked above, and may appear nowhere
        // else: not in a widget text, not in a notice and not in a log message.
        for (const QString &text : s.shownTexts())
            QVERIFY2(!text.contains(kSecret), qPrintable(text));
        QVERIFY(!LogCapture::all().contains(kSecret));
    }

    // Here the server's text comes in msg, where the force-add rows use error. Without one, the
    // notice is the start's own sentence with the code. Only a successful start loads the lists
    // again.
    void startingAStrategy_data()
    {
        QTest::addColumn<QJsonObject>("reply");
        QTest::addColumn<QString>("notice");
        QTest::addColumn<bool>("reloads");
        QTest::newRow("started") << okReply() << u"策略已启动"_s << true;
        QTest::newRow("refused with a message")
            << QJsonObject{{u"code"_s, 500}, {u"msg"_s, u"busy"_s}} << u"busy"_s << false;
        QTest::newRow("refused without a message")
            << QJsonObject{{u"code"_s, 500}} << u"启动失败 (500)"_s << false;
    }

    void startingAStrategy()
    {
        QFETCH(QJsonObject, reply);
        QFETCH(QString, notice);
        QFETCH(bool, reloads);
        serve({}, {strategy(u"w2"_s, u"AUSDT"_s, 0, 1, 0)});
        server.onBot(kStart, reply);
        MonitorScreen s;
        s.start();
        s.showTab(WhaleOIListPage::positionsTab);
        QTRY_VERIFY_WITH_TIMEOUT(s.strategyCard(u"w2"_s), kWaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(s.settled(), kWaitMs);
        const qsizetype loads = server.server.requestsTo(kList).size();
        auto *button = child<QPushButton>(s.strategyCard(u"w2"_s), u"startButton"_s);
        // The button stays usable, but a second tap while the first start runs sends nothing.
        tap(button);
        QVERIFY(button->isEnabled());
        tap(button);
        // Waits for the first request to arrive. The same count is checked again once everything
        // has settled, since a request from the second tap could arrive later than this.
        QTRY_COMPARE_WITH_TIMEOUT(server.botCalls(kStart).size(), 1, kWaitMs);
        QCOMPARE(server.botCalls(kStart).first(), (QJsonObject{{u"key"_s, u"w2"_s}}));
        QTRY_COMPARE_WITH_TIMEOUT(s.w.log.last(), notice, kWaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(s.settled(), kWaitMs);
        QCOMPARE(server.botCalls(kStart).size(), 1);
        // The whole log is compared, so a second notice for the second tap would fail here.
        QCOMPARE(s.w.log.all(), QStringList{notice});
        QCOMPARE(server.server.requestsTo(kList).size() > loads, reloads);
    }

    void followsTheKeySelection()
    {
        serve({ticker(u"BTCUSDT"_s, 1)}, {});
        MonitorScreen s;
        s.start();
        QTRY_VERIFY_WITH_TIMEOUT(s.tickerCard(u"BTCUSDT"_s), kWaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(s.settled(), kWaitMs);
        auto *bar = child<RefreshBar>(s.page, u"whaleoiRefreshBar"_s);
        QVERIFY(bar);
        QCOMPARE(bar->interval(), std::chrono::milliseconds(15s));
        // One load sends one list request, made under the selected key's id. The body carries the
        // api key but not the secret.
        QCOMPARE(server.botKeyIds(kList), QStringList{u"bn-1"_s});
        QCOMPARE(server.botCalls(kList).first(), (QJsonObject{{u"apiKey"_s, u"BNAPIKEY"_s}}));

        // The same key again: nothing to do.
        s.w.keys().setBnKey(whaleKey(u"bn-1"_s));
        QCOMPARE(server.server.requestsTo(kTickers).size(), 1);

        // Another key: the lists empty, the spinner shows, and its lists load.
        CannedReply slow = CannedReply::json(200, okReply(QJsonArray{ticker(u"DOGEUSDT"_s, 4)}));
        // Holds the reply back long enough for the loading state to be checked before the new card
        // arrives.
        slow.delayMs = 300;
        server.server.on(u"POST"_s, kTickers, slow);
        s.w.keys().setBnKey(whaleKey(u"bn-2"_s, u"OTHERKEY"_s));
        QCOMPARE(s.state(), u"loadingState"_s);
        QVERIFY(s.page->isLoading());
        QTRY_VERIFY_WITH_TIMEOUT(s.tickerCard(u"DOGEUSDT"_s), kWaitMs);
        // The previous key's card must be gone, so that lists of two accounts are never mixed on
        // one screen.
        QVERIFY(!s.tickerCard(u"BTCUSDT"_s));
        QCOMPARE(server.botKeyIds(kTickers).last(), u"bn-2"_s);
        QCOMPARE(server.botCalls(kList).last(), (QJsonObject{{u"apiKey"_s, u"OTHERKEY"_s}}));

        // No key: the sentence, no countdown, no spinner.
        s.w.keys().setBnKey(std::nullopt);
        // Checked without waiting: dropping the key has to switch the page at once, not after the
        // next load.
        QCOMPARE(s.state(), u"noKeyState"_s);
        QVERIFY(!s.page->isLoading());
        QVERIFY(!child<RefreshBar>(s.page, u"whaleoiRefreshBar"_s));
    }

    // The OKX key plays no part: alone it leaves the sentence, and its changes load nothing.
    void followsTheBinanceKeyOnly()
    {
        serve({ticker(u"BTCUSDT"_s, 1)}, {});
        MonitorScreen s;
        s.w.keys().setOkxKey(gridKey(u"okx-1"_s, u"okx"_s, u"OKX 1"_s));
        s.start(std::nullopt);
        QTRY_COMPARE_WITH_TIMEOUT(s.state(), u"noKeyState"_s, kWaitMs);
        QVERIFY(!s.page->isLoading());
        QVERIFY(!child<RefreshBar>(s.page, u"whaleoiRefreshBar"_s));
        QVERIFY(server.server.requestsTo(kTickers).isEmpty());

        s.w.keys().setBnKey(whaleKey(u"bn-1"_s));
        QTRY_VERIFY_WITH_TIMEOUT(s.tickerCard(u"BTCUSDT"_s), kWaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(s.settled(), kWaitMs);
        // Exactly one ticker request under the new key, which shows that the other exchange's key
        // selected earlier caused no load of its own.
        QCOMPARE(server.botKeyIds(kTickers), QStringList{u"bn-1"_s});
        WhaleOITickerCard *card = s.tickerCard(u"BTCUSDT"_s);
        // Covers both kinds of change: to a different key and to none at all.
        for (const std::optional<ApiKey> &okx :
             {std::optional(gridKey(u"okx-2"_s, u"okx"_s, u"OKX 2"_s)), std::optional<ApiKey>()}) {
            s.w.keys().setOkxKey(okx);
            QCOMPARE(s.state(), u"gainersList"_s);
            QVERIFY(!s.page->isLoading());
            // Compares pointers and not contents. The same card object shows that the list was not
            // even rebuilt, which an equal looking new card would hide.
            QCOMPARE(s.tickerCard(u"BTCUSDT"_s), card);
            QCOMPARE(server.server.requestsTo(kTickers).size(), 1);
        }
    }
};

// Supplies main with the application object that initTestCase needs as qApp and that must exist
// before any widget is built.
QTEST_MAIN(WhaleOIListTest)
#include "app_whaleoi_list_test.moc"
