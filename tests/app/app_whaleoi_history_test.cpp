// The Whale OI history screen against a scripted loopback server, on a machine at UTC+8: which
// replies count as loaded (the "code" must be the number 200), the debug-log line of a reply of
// the wrong shape, the record texts and the statistics' colours as painted, reloading from the
// refresh icon and a pull, and a long list updated in place.
#include "support/export_dialog.h"
#include "support/grid_support.h"

#include "app/theme/app_theme.h"
#include "app/theme/whaleoi_style.h"
#include "app/whaleoi/whaleoi_history_delegate.h"
#include "app/whaleoi/whaleoi_history_model.h"
#include "app/whaleoi/whaleoi_history_page.h"
#include "app/widgets/header_bar.h"
#include "app/widgets/pull_to_refresh.h"

#include <QAbstractItemModelTester>
#include <QImage>
#include <QListView>
#include <QRegularExpression>
#include <QScrollBar>
#include <QStackedWidget>

#include <ctime>
#include <future>

using Model = WhaleOIHistoryModel;
using Kinds = QList<int>;

namespace {

// Both paths are answered by the same loopback server. The screen asks for the two separately, so
// a test can script, hold or spoil one reply while the other stays good.
const QString kHistory = QStringLiteral("/bnbot/v1/whaleoi/history");
const QString kStats = QStringLiteral("/bnbot/v1/whaleoi/stats");

// The model hands its row kind out as a plain int through KindRole, so the enum values are cast
// once here and can be compared with what `kinds()` collects.
constexpr int kStatsRow = static_cast<int>(Model::Kind::stats);
constexpr int kEmptyRow = static_cast<int>(Model::Kind::empty);
constexpr int kTradeRow = static_cast<int>(Model::Kind::trade);

// The id "bn-1" is what `whichRepliesLoad` expects to find in the requests of both paths. Changing
// it here means changing it there.
ApiKey bnKey()
{
    return gridKey(QStringLiteral("bn-1"), QStringLiteral("binance"), QStringLiteral("BN main"));
}

// One closed trade as the server would send it. The times are UTC: 01:05Z and 02:10Z are shown as
// 09:05 and 10:10 in the zone `main` sets. The optional figures (OI, CVD, funding) are left out,
// so a test that wants them inserts them.
QJsonObject trade(const QString &symbol, double pnl = 1.5)
{
    return QJsonObject{{QStringLiteral("symbol"), symbol},
                       {QStringLiteral("side"), QStringLiteral("SELL")},
                       {QStringLiteral("result"), QStringLiteral("tp")},
                       {QStringLiteral("pnlUsdt"), pnl},
                       {QStringLiteral("entryPrice"), 1.25},
                       {QStringLiteral("closePrice"), 1.2},
                       {QStringLiteral("entryTime"), QStringLiteral("2024-03-07T01:05:00Z")},
                       {QStringLiteral("closeTime"), QStringLiteral("2024-03-07T02:10:00Z")},
                       {QStringLiteral("holdTime"), QStringLiteral("1h 5m")}};
}

// A successful history reply with `count` trades named COIN0USDT, COIN1USDT and so on. The names
// depend on the position only, so two calls with different `pnl` describe the same trades with new
// results. A count of 0 gives an empty list, which still counts as loaded.
QJsonObject trades(int count, double pnl = 1.5)
{
    QJsonArray list;
    for (int i = 0; i < count; ++i)
        list.append(trade(QStringLiteral("COIN%1USDT").arg(i), pnl));
    return QJsonObject{{QStringLiteral("code"), 200}, {QStringLiteral("data"), list}};
}

// A successful statistics reply. Gross profit and fee are fixed at 5.5 and 0.25, which is why
// every row of `statisticsTextsAndColours` expects "+5.50" and "-0.25".
QJsonObject statsReply(double profit, double winRate = 50, int totalTrades = 4)
{
    return QJsonObject{
        {QStringLiteral("code"), 200},
        {QStringLiteral("data"), QJsonObject{{QStringLiteral("profit"), profit},
                                             {QStringLiteral("totalTrades"), totalTrades},
                                             {QStringLiteral("winRate"), winRate},
                                             {QStringLiteral("grossProfit"), 5.5},
                                             {QStringLiteral("fee"), 0.25}}}};
}

// Sends the bytes exactly as written. Replies built from QJsonObject can't keep a difference such
// as 100.0 against 100, and the tests on codes and fractions depend on it.
CannedReply rawJson(const QByteArray &body)
{
    return CannedReply::raw(200, body, QStringLiteral("application/json"));
}

// The history screen opened in a window of its own. Members are destroyed from the last to the
// first, so the model tester goes before the window. `page` is a QPointer because closing the
// screen deletes the page while this struct lives on.
struct HistoryScreen
{
    HistoryScreen()
    {
        w.show();
        page = new WhaleOIHistoryPage(bnKey());
        // The tester is attached before the screen is opened, so it also sees the rows of the
        // first load arrive. In QtTest mode a model that signals its changes wrongly fails the
        // running test.
        tester = std::make_unique<QAbstractItemModelTester>(
            page->model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        outcome = openScreen(w, page);
    }

    // By default a timeout here records the failure and returns from this helper only; the calling
    // test goes on to its next check.
    void waitLoaded() const { QTRY_VERIFY_WITH_TIMEOUT(!page->isLoading(), kWaitMs); }
    [[nodiscard]] Model *model() const { return page->model(); }
    // The kinds of all rows from top to bottom, for instance statistics, trade, trade. Comparing
    // the whole list checks the row count, the order and the absence of a row in one go.
    [[nodiscard]] Kinds kinds() const
    {
        Kinds out;
        for (int row = 0; row < model()->rowCount(); ++row)
            out << model()->index(row).data(Model::KindRole).toInt();
        return out;
    }
    [[nodiscard]] QVariant at(int row, int role) const { return model()->index(row).data(role); }
    // The page the body's stack shows at the moment: the list itself, or the widget named
    // "loadingState" while a load is under way.
    [[nodiscard]] QWidget *shownBody() const
    {
        return child<QStackedWidget>(page.data(), QStringLiteral("historyBody"))->currentWidget();
    }

    TestWindow w;
    QPointer<WhaleOIHistoryPage> page;
    std::unique_ptr<QAbstractItemModelTester> tester;
    std::shared_ptr<OpenedScreen> outcome;
};

// Pixels of exactly `colour` in `area` of the list as painted.
int pixelsOf(QListView *list, const QRect &area, const QColor &colour)
{
    // RGB32 has no transparency, so each pixel compares as opaque, like `QColor::rgb()` does. Only
    // exact matches count; the blended edge pixels of antialiased text are passed over.
    const QImage image = list->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const qreal ratio = image.devicePixelRatio();
    // `area` is in widget coordinates while the image has device pixels. At a ratio of 2, a 100x30
    // area at (10, 20) becomes 200x60 at (20, 40).
    const QRect scaled(QPoint(qRound(area.left() * ratio), qRound(area.top() * ratio)),
                       QSize(qRound(area.width() * ratio), qRound(area.height() * ratio)));
    int count = 0;
    // `bottom()` and `right()` of a QRect are the last pixels inside it, hence `<=`. The second
    // condition keeps an area that reaches past the viewport from reading outside the image.
    for (int y = scaled.top(); y <= scaled.bottom() && y < image.height(); ++y)
        for (int x = scaled.left(); x <= scaled.right() && x < image.width(); ++x)
            count += image.pixelColor(x, y).rgb() == colour.rgb() ? 1 : 0;
    return count;
}

} // namespace

// Each test scripts the two replies, opens a HistoryScreen, waits for the load to end and then
// reads the rows through the model's roles. Scripting has to come before the screen is built,
// because opening it starts the first load.
class WhaleOIHistoryTest final : public QObject
{
    Q_OBJECT

private:
    // One server for the whole run: the shared client is pointed at its address once, in
    // `initTestCase`, so it has to outlive every test.
    GridServer server;

private Q_SLOTS:
    void initTestCase()
    {
        AppTheme::dark().apply(*qApp);
        initSharedClient(server.server.baseUrl(), server.cookies);
    }

    // Runs before each test and each data row. Clearing the requests lets a test count only its
    // own, and the two default replies undo whatever the test before scripted, a held reply
    // included.
    void init()
    {
        server.server.clearRequests();
        server.onBot(kHistory, trades(2));
        server.onBot(kStats, statsReply(3));
    }

    void whichRepliesLoad_data()
    {
        QTest::addColumn<QByteArray>("history");
        QTest::addColumn<QByteArray>("stats");
        QTest::addColumn<Kinds>("kinds");
        QTest::addColumn<bool>("logged");
        // The compact form matters: the rows below swap `"code":200` by matching those bytes, and
        // with a space after the colon nothing would be replaced and the rows would send good
        // replies.
        const QByteArray twoTrades = QJsonDocument(trades(2)).toJson(QJsonDocument::Compact);
        const QByteArray stats = QJsonDocument(statsReply(3)).toJson(QJsonDocument::Compact);

        QTest::newRow("both loaded")
            << twoTrades << stats << Kinds{kStatsRow, kTradeRow, kTradeRow} << false;
        QTest::newRow("history code \"200\" as text leaves the list empty")
            << QByteArray(twoTrades).replace(R"("code":200)", R"("code":"200")") << stats
            << Kinds{kStatsRow, kEmptyRow} << false;
        QTest::newRow("statistics loaded, history failing with code 0")
            << QByteArray(twoTrades).replace(R"("code":200)", R"("code":0)") << stats
            << Kinds{kStatsRow, kEmptyRow} << false;
        QTest::newRow("history without a code")
            << QByteArray(R"({"data":[]})") << stats << Kinds{kStatsRow, kEmptyRow} << false;
        QTest::newRow("statistics code \"200\" as text")
            << twoTrades << QByteArray(stats).replace(R"("code":200)", R"("code":"200")")
            << Kinds{kTradeRow, kTradeRow} << false;
        // The statistics reply is good here, yet no statistics row is expected: the error in the
        // history ends the handling of that load. A history that merely has the wrong code does
        // not, as the rows above show.
        QTest::newRow("history not a list: logged, statistics of the load skipped")
            << QByteArray(R"({"code":200,"data":{"symbol":"BTCUSDT"}})") << stats
            << Kinds{kEmptyRow} << true;
        // The opposite case: the history was taken in before the statistics failed, so its two
        // trades stay on the list, without a statistics row above them.
        QTest::newRow("statistics not an object: logged, trades kept")
            << twoTrades << QByteArray(R"({"code":200,"data":[1]})") << Kinds{kTradeRow, kTradeRow}
            << true;
        QTest::newRow("an empty history") << QByteArray(R"({"code":200,"data":[]})") << stats
                                          << Kinds{kStatsRow, kEmptyRow} << false;
    }

    void whichRepliesLoad()
    {
        QFETCH(QByteArray, history);
        QFETCH(QByteArray, stats);
        QFETCH(Kinds, kinds);
        QFETCH(bool, logged);
        server.server.on(QStringLiteral("POST"), kHistory, rawJson(history));
        server.server.on(QStringLiteral("POST"), kStats, rawJson(stats));
        // Has to be registered before the screen opens and starts loading. A row that expects the
        // message also fails when it never comes.
        if (logged)
            QTest::ignoreMessage(QtDebugMsg,
                                 QRegularExpression(QStringLiteral("^Error loading history: .+")));
        HistoryScreen s;
        QCOMPARE(child<HeaderBar>(s.page.data(), QString())->title(),
                 QStringLiteral("历史与全局统计"));
        s.waitLoaded();
        QCOMPARE(s.kinds(), kinds);
        // Exactly one request per path, with the screen's key. This holds for the row with the
        // malformed history too, so the statistics are requested whatever the history turns out to
        // be.
        QCOMPARE(server.botKeyIds(kHistory), QStringList{QStringLiteral("bn-1")});
        QCOMPARE(server.botKeyIds(kStats), QStringList{QStringLiteral("bn-1")});
        QCOMPARE(s.shownBody(), static_cast<QWidget *>(s.page->list()));
        // The empty row is at index 1 below the statistics but at index 0 without them, so its
        // place is looked up in the expected kinds.
        if (kinds.contains(kEmptyRow))
            QCOMPARE(s.at(static_cast<int>(kinds.indexOf(kEmptyRow)), Model::EmptyTextRole),
                     QVariant(QStringLiteral("暂无历史交易记录")));
        // No notice for any of it.
        QCOMPARE(s.w.log.count(), 0);
    }

    // The expected texts stand in the order of the role list in `recordTexts`; a role added there
    // needs a text at the same place in both rows.
    void recordTexts_data()
    {
        QTest::addColumn<QJsonObject>("record");
        QTest::addColumn<QStringList>("texts");
        // Only "BUY" reads as long here, so "LONG" comes out as 做空. An OI of 0 is shown as "-"
        // like a missing one, a funding of 0.0001 as 0.0100%, and -2.346 is rounded to -2.35.
        QJsonObject market = trade(QStringLiteral("ETHUSDT"), -2.346);
        market.insert(QStringLiteral("side"), QStringLiteral("LONG"));
        market.insert(QStringLiteral("entryOI"), 0);
        market.insert(QStringLiteral("entryFunding"), 0.0001);
        market.insert(QStringLiteral("entryCVD"), -1234.56);
        QTest::newRow("LONG is a short; OI 0, funding and CVD")
            << market
            << QStringList{"做空",
                           "ETHUSDT",
                           "-2.35",
                           "03/07 09:05 开 · 03/07 10:10 平",
                           "持仓 1h 5m",
                           "开仓价: 1.25",
                           "平仓价: 1.2",
                           "开仓OI: -",
                           "开仓CVD: -1234.6",
                           "开仓资金费: 0.0100%",
                           "平仓原因: 止盈"};
        // The reason is matched with its case, so "TP" gives 未知 where "tp" gives 止盈. The numeric
        // close time is not read as a timestamp and shows "-", as the removed price and hold time
        // do.
        QJsonObject upper = trade(QStringLiteral("SOLUSDT"), 0);
        upper.insert(QStringLiteral("side"), QStringLiteral("BUY"));
        upper.insert(QStringLiteral("result"), QStringLiteral("TP"));
        upper.insert(QStringLiteral("entryOI"), 2500000);
        upper.insert(QStringLiteral("closeTime"), 1709773500);
        upper.remove(QStringLiteral("holdTime"));
        upper.remove(QStringLiteral("closePrice"));
        QTest::newRow("TP is unknown; a close time that is not a text")
            << upper
            << QStringList{"做多",       "SOLUSDT",       "0.00",          "03/07 09:05 开 · - 平",
                           "持仓 -",     "开仓价: 1.25",  "平仓价: -",     "开仓OI: 2.5M",
                           "开仓CVD: -", "开仓资金费: -", "平仓原因: 未知"};
    }

    void recordTexts()
    {
        QFETCH(QJsonObject, record);
        QFETCH(QStringList, texts);
        server.onBot(kHistory, QJsonObject{{QStringLiteral("code"), 200},
                                           {QStringLiteral("data"), QJsonArray{record}}});
        HistoryScreen s;
        s.waitLoaded();
        QCOMPARE(s.kinds(), (Kinds{kStatsRow, kTradeRow}));
        QStringList shown;
        // Row 1 is the trade, as row 0 holds the statistics; the kinds were compared first so that
        // these indexes are known to be right.
        for (int role :
             {Model::SideTextRole, Model::SymbolRole, Model::ResultTextRole, Model::TimesTextRole,
              Model::HoldTextRole, Model::EntryPriceLineRole, Model::ClosePriceLineRole,
              Model::OiLineRole, Model::CvdLineRole, Model::FundingLineRole, Model::ReasonLineRole})
            shown << s.at(1, role).toString();
        QCOMPARE(shown, texts);
    }

    // Whole numbers sent with a fraction keep it: 3.0 trades and a price of 100.0 are shown so,
    // while 65000 gets none added. The hold time 2.50 loses only its trailing zero.
    void figuresKeepTheFractionSent()
    {
        server.server.on(QStringLiteral("POST"), kHistory,
                         rawJson(R"({"code":200,"data":[{"symbol":"BTCUSDT","entryPrice":100.0,)"
                                 R"("closePrice":65000,"holdTime":2.50}]})"));
        server.server.on(QStringLiteral("POST"), kStats,
                         rawJson(R"({"code":200,"data":{"totalTrades":3.0}})"));
        HistoryScreen s;
        s.waitLoaded();
        QCOMPARE(s.at(0, Model::TradeCountRole).toString(), QStringLiteral("3.0"));
        QCOMPARE(s.at(1, Model::EntryPriceLineRole).toString(), QStringLiteral("开仓价: 100.0"));
        QCOMPARE(s.at(1, Model::ClosePriceLineRole).toString(), QStringLiteral("平仓价: 65000"));
        QCOMPARE(s.at(1, Model::HoldTextRole).toString(), QStringLiteral("持仓 2.5"));
    }

    void exportWritesTheClosedTrades()
    {
        const TemporaryHome home;
        // The symbol holds a comma, quotes and a line break, the three things that force a CSV
        // field into quotes. The close price is sent as text to check that it is written like a
        // number.
        const QJsonObject record{
            {QStringLiteral("symbol"), QStringLiteral("A,\"B\"\nC")},
            {QStringLiteral("side"), QStringLiteral("BUY")},
            {QStringLiteral("result"), QStringLiteral("sl")},
            {QStringLiteral("pnlUsdt"), -0.5},
            {QStringLiteral("entryPrice"), 100.5},
            {QStringLiteral("closePrice"), QStringLiteral("99.5")},
            {QStringLiteral("entryTime"), QStringLiteral("2024-03-07T01:05:00Z")},
            {QStringLiteral("closeTime"), QStringLiteral("2024-03-07T02:10:00Z")},
            {QStringLiteral("holdTime"), QStringLiteral("1h 5m")},
            {QStringLiteral("entryOI"), 2500000},
            {QStringLiteral("entryCVD"), -1234.56},
            {QStringLiteral("entryFunding"), 0.0001}};
        server.onBot(kHistory, QJsonObject{{QStringLiteral("code"), 200},
                                           {QStringLiteral("data"), QJsonArray{record}}});
        HistoryScreen s;
        s.waitLoaded();

        QFileDialog *dialog = openSaveDialog(s.page.data());
        QVERIFY(dialog);
        QCOMPARE(child<QLineEdit>(dialog, QStringLiteral("fileNameEdit"))->text(),
                 QStringLiteral("whale-oi-history.csv"));
        // The name is given without a suffix, and the file is expected as trades.csv.
        saveAs(dialog, QStringLiteral("trades"));
        const QString path = QDir(home.documents()).filePath(QStringLiteral("trades.csv"));
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(path), kWaitMs);
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The file starts with a UTF-8 byte order mark and ends its records with CRLF, while the
        // line break inside the symbol stays a bare LF. Figures are written as sent, 2500000 and
        // 0.0001 rather than the screen's 2.5M and 0.0100%, and times carry the +08:00 offset.
        QCOMPARE(file.readAll(),
                 QByteArrayLiteral("\xEF\xBB\xBF") +
                     QStringLiteral("合约,方向,盈亏 (USDT),开仓时间,平仓时间,持仓,开仓价,平仓价,"
                                    "开仓OI,开仓CVD,开仓资金费,平仓原因\r\n"
                                    "\"A,\"\"B\"\"\nC\",做多,-0.5,2024-03-07T09:05:00+08:00,"
                                    "2024-03-07T10:10:00+08:00,1h 5m,100.5,99.5,2500000,-1234.56,"
                                    "0.0001,止损\r\n")
                         .toUtf8());
    }

    void anUnreadableEntryTimeShowsNow()
    {
        QJsonObject record = trade(QStringLiteral("BTCUSDT"));
        record.insert(QStringLiteral("entryTime"), QStringLiteral("soon"));
        server.onBot(kHistory, QJsonObject{{QStringLiteral("code"), 200},
                                           {QStringLiteral("data"), QJsonArray{record}}});
        // The clock is read before and after the load because the minute can change in between;
        // either reading is accepted.
        const QString before = QDateTime::currentDateTime().toString(QStringLiteral("MM/dd HH:mm"));
        HistoryScreen s;
        s.waitLoaded();
        const QString after = QDateTime::currentDateTime().toString(QStringLiteral("MM/dd HH:mm"));
        // The line begins like "03/07 09:05 开", so its first two space-separated parts are the
        // entry date and time.
        const QString entry = s.at(1, Model::TimesTextRole).toString().section(u' ', 0, 1);
        QVERIFY2(entry == before || entry == after, qPrintable(entry));
    }

    void statisticsTextsAndColours_data()
    {
        QTest::addColumn<double>("profit");
        QTest::addColumn<double>("winRate");
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<bool>("loss");
        // 12.345 rounds to +12.35 and a win rate of 49.96 to 50.0%. The fee is sent as a positive
        // 0.25 and shown with a minus.
        QTest::newRow("a profit") << 12.345 << 49.96
                                  << QStringList{"+12.35", "4", "50.0%", "+5.50", "-0.25"} << false;
        QTest::newRow("zero counts as profit")
            << 0.0 << 0.0 << QStringList{"0.00", "4", "0.0%", "+5.50", "-0.25"} << false;
        QTest::newRow("a loss") << -3.0 << 100.0
                                << QStringList{"-3.00", "4", "100.0%", "+5.50", "-0.25"} << true;
    }

    void statisticsTextsAndColours()
    {
        QFETCH(double, profit);
        QFETCH(double, winRate);
        QFETCH(QStringList, texts);
        QFETCH(bool, loss);
        server.onBot(kStats, statsReply(profit, winRate));
        server.onBot(kHistory, trades(0));
        HistoryScreen s;
        s.waitLoaded();
        QCOMPARE(s.kinds(), (Kinds{kStatsRow, kEmptyRow}));
        QStringList shown;
        for (int role : {Model::ProfitTextRole, Model::TradeCountRole, Model::WinRateTextRole,
                         Model::GrossProfitRole, Model::FeeRole})
            shown << s.at(0, role).toString();
        QCOMPARE(shown, texts);

        // The net profit's box, as painted: the top left quarter of the card.
        const WhaleOIStyle &style = WhaleOIStyle::get();
        QListView *list = s.page->list();
        const QRect card = list->visualRect(s.model()->index(0));
        const QRect profitBox(card.left(), card.top(), card.width() / 2,
                              style.listMargin + WhaleOIHistoryDelegate::statsCardHeight() / 2);
        // This comes before the check for the other colour on purpose: finding the right colour
        // proves the card has been painted, without which a count of 0 below would mean nothing.
        QTRY_VERIFY_WITH_TIMEOUT(pixelsOf(list, profitBox, style.resultColour(loss)) > 0, kWaitMs);
        QCOMPARE(pixelsOf(list, profitBox, style.resultColour(!loss)), 0);
        // The trade count in its own colour, at the right.
        const QRect countBox(card.left() + card.width() / 2, card.top(), card.width() / 2,
                             profitBox.height());
        QVERIFY(pixelsOf(list, countBox, style.count) > 0);
    }

    void refreshIconAndPullReload()
    {
        HistoryScreen s;
        s.waitLoaded();
        QCOMPARE(s.kinds(), (Kinds{kStatsRow, kTradeRow, kTradeRow}));

        // The reply is kept back until the promise is fulfilled, which holds the screen in its
        // loading state long enough to look at it.
        std::promise<void> release;
        CannedReply held = CannedReply::json(200, trades(3));
        held.heldUntil = release.get_future().share();
        server.server.on(QStringLiteral("POST"), kHistory, held);
        tap(child<QWidget>(s.page.data(), QStringLiteral("refreshButton")));
        QVERIFY(s.page->isLoading());
        QCOMPARE(s.shownBody()->objectName(), QStringLiteral("loadingState"));
        // One statistics request from opening and one from the refresh. The second arrives while
        // the history is still held, so neither request waits for the other's reply.
        QTRY_COMPARE_WITH_TIMEOUT(server.server.requestsTo(kStats).size(), 2, kWaitMs);
        release.set_value();
        s.waitLoaded();
        QCOMPARE(s.kinds(), (Kinds{kStatsRow, kTradeRow, kTradeRow, kTradeRow}));

        server.onBot(kHistory, trades(1));
        auto *pull = s.page->list()->findChild<PullToRefresh *>();
        QVERIFY(pull);
        pull->trigger();
        QVERIFY(s.page->isLoading());
        s.waitLoaded();
        QCOMPARE(s.kinds(), (Kinds{kStatsRow, kTradeRow}));
        // Opening, the icon and the pull: one history request each.
        QCOMPARE(server.server.requestsTo(kHistory).size(), 3);
    }

    void theNewestLoadWins()
    {
        std::promise<void> release;
        CannedReply held = CannedReply::json(200, trades(1));
        held.heldUntil = release.get_future().share();
        server.server.on(QStringLiteral("POST"), kHistory, held);
        HistoryScreen s;
        // The first request has to reach the server before the script changes; otherwise it would
        // be answered with the three trades as well, and there would be no late reply to drop.
        QTRY_COMPARE_WITH_TIMEOUT(server.server.requestsTo(kHistory).size(), 1, kWaitMs);
        server.onBot(kHistory, trades(3));
        tap(child<QWidget>(s.page.data(), QStringLiteral("refreshButton")));
        s.waitLoaded();
        QCOMPARE(s.kinds(), (Kinds{kStatsRow, kTradeRow, kTradeRow, kTradeRow}));
        // The first load's reply comes last and is dropped.
        release.set_value();
        // Waits until the released reply has gone through the client, so the checks after it
        // really run with the old reply delivered.
        QTRY_VERIFY_WITH_TIMEOUT(sharedClientIdle(), kWaitMs);
        QVERIFY(!s.page->isLoading());
        QCOMPARE(s.kinds(), (Kinds{kStatsRow, kTradeRow, kTradeRow, kTradeRow}));
    }

    void closingWhileLoadingDropsTheReplies()
    {
        std::promise<void> release;
        CannedReply held = CannedReply::json(200, trades(2));
        held.heldUntil = release.get_future().share();
        server.server.on(QStringLiteral("POST"), kHistory, held);
        HistoryScreen s;
        QTRY_COMPARE_WITH_TIMEOUT(server.server.requestsTo(kHistory).size(), 1, kWaitMs);
        // The tester watches the model of the page about to be closed, so it is taken down first.
        s.tester.reset();
        s.w.navigator->back();
        QTRY_VERIFY_WITH_TIMEOUT(s.page.isNull(), kWaitMs);
        release.set_value();
        QTRY_VERIFY_WITH_TIMEOUT(sharedClientIdle(), kWaitMs);
        // Whoever opened the screen is told that it closed, even though a load was still running.
        QVERIFY(s.outcome->done);
    }

    void aLongListUpdatesInPlace()
    {
        server.onBot(kHistory, trades(300));
        HistoryScreen s;
        s.waitLoaded();
        // 300 trades and the statistics row.
        QCOMPARE(s.model()->rowCount(), 301);
        QScrollBar *bar = s.page->list()->verticalScrollBar();
        // The list is laid out after the load has ended, and until then the bar has no range to
        // scroll in.
        QTRY_VERIFY_WITH_TIMEOUT(bar->maximum() > 0, kWaitMs);
        bar->setValue(bar->maximum() / 2);
        const int where = bar->value();

        server.onBot(kHistory, trades(300, -1));
        tap(child<QWidget>(s.page.data(), QStringLiteral("refreshButton")));
        s.waitLoaded();
        // Row 150 lies well inside the list, and its new result shows that the second reply was
        // taken in. The scroll position has to survive both this refresh, with the same number of
        // trades, and the next one, which adds ten.
        QCOMPARE(s.at(150, Model::ResultTextRole).toString(), QStringLiteral("-1.00"));
        QCOMPARE(bar->value(), where);

        server.onBot(kHistory, trades(310));
        tap(child<QWidget>(s.page.data(), QStringLiteral("refreshButton")));
        s.waitLoaded();
        QCOMPARE(s.model()->rowCount(), 311);
        QCOMPARE(bar->value(), where);
    }
};

// Written out instead of using QTEST_MAIN, because the zone has to be set before the application
// object exists. The expected times in the tests, such as 09:05 for 01:05Z, depend on it.
int main(int argc, char **argv)
{
    // The local zone the times are shown in, set before anything reads the zone.
    qputenv("TZ", "Asia/Shanghai");
    // Makes the C library take up the new TZ value now.
    tzset();
    QApplication app(argc, argv);
    WhaleOIHistoryTest test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "app_whaleoi_history_test.moc"
