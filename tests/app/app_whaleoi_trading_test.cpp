// The Whale OI trading pieces hosted in a window against a scripted loopback server, on a
// machine at UTC+8: which positions are listed and closable, their floating results, the results
// card and its history link, the one-click open and the per-order close with their confirmations
// and notices, and the sheet of closed positions with its drag range.
#include "support/grid_support.h"

#include "app/theme/app_theme.h"
#include "app/theme/whaleoi_style.h"
#include "app/whaleoi/whaleoi_closed_list.h"
#include "app/whaleoi/whaleoi_trading.h"
#include "app/widgets/draggable_sheet.h"
#include "app/widgets/spinner.h"

#include <QAbstractItemModelTester>
#include <QImage>
#include <QListView>
#include <QMouseEvent>
#include <QPushButton>

#include <ctime>
#include <future>
#include <memory>

namespace {

const QString kOpenLong = QStringLiteral("/bnbot/v1/whaleoi/open_long");
const QString kOpenShort = QStringLiteral("/bnbot/v1/whaleoi/open_short");
const QString kClose = QStringLiteral("/bnbot/v1/whaleoi/close_position");
// The strategy's id, which the open and close requests must carry as "id".
const QString kStrategy = QStringLiteral("wk-BTCUSDT");

ApiKey bnKey()
{
    return gridKey(QStringLiteral("bn-1"), QStringLiteral("binance"), QStringLiteral("BN main"));
}

// With the default entry of 100 and size of 2, a price of 110 gives a long (110 - 100) × 2 =
// +20.00. The entry time is in UTC, so 01:05 shows as 09:05 in the zone set in main().
QJsonObject position(const QString &side, const QString &status, const QJsonValue &orderId,
                     double entry = 100, double qty = 2)
{
    QJsonObject json{{QStringLiteral("side"), side},
                     {QStringLiteral("status"), status},
                     {QStringLiteral("entryPrice"), entry},
                     {QStringLiteral("qty"), qty},
                     {QStringLiteral("entryTime"), QStringLiteral("2024-03-07T01:05:00Z")}};
    // Undefined leaves the key out altogether, which is how a position without an order id is
    // made.
    if (!orderId.isUndefined())
        json.insert(QStringLiteral("orderId"), orderId);
    return json;
}

// The entry and close prices are fixed, one above 1 and one below, so that both price formats
// appear: 1.25 and 0.0500. The pnl is given apart and not derived from them.
QJsonObject closed(const QString &side, double qty, double pnl, const QString &result)
{
    return QJsonObject{
        {QStringLiteral("side"), side},       {QStringLiteral("qty"), qty},
        {QStringLiteral("result"), result},   {QStringLiteral("entryPrice"), 1.25},
        {QStringLiteral("closePrice"), 0.05}, {QStringLiteral("holdTime"), QStringLiteral("1h 5m")},
        {QStringLiteral("pnlUsdt"), pnl}};
}

// The counts are independent of the number of trades, which lets a row have wins but 0 trades.
// Undefined leaves a count out.
QJsonObject stats(const QJsonValue &wins, const QJsonValue &losses, double trades, double pnl)
{
    QJsonObject json{{QStringLiteral("totalTrades"), trades}, {QStringLiteral("totalPnl"), pnl}};
    if (!wins.isUndefined())
        json.insert(QStringLiteral("winCount"), wins);
    if (!losses.isUndefined())
        json.insert(QStringLiteral("lossCount"), losses);
    return json;
}

// A payload with the given positions; `price` as the current close unless it is below 0.
WhaleOIDetail payload(const QJsonArray &positions, double price = 110,
                      const QJsonValue &results = QJsonValue::Undefined,
                      const QJsonArray &history = {})
{
    QJsonObject data{{QStringLiteral("positions"), positions},
                     {QStringLiteral("history"), history}};
    if (price >= 0)
        data.insert(QStringLiteral("current"), QJsonObject{{QStringLiteral("close"), price}});
    if (!results.isUndefined())
        data.insert(QStringLiteral("stats"), results);
    // The data goes through the app's own parser, so these tests cover the reading of the JSON
    // too.
    return WhaleOIDetail::fromJson(data);
}

// Item i has size i + 1 and result i - 1.5, with BUY for even i and SELL for odd i. The first is
// thus BUY 1.0 with -1.50 and the 300th is SELL 300.0, which historySheet() relies on.
QJsonArray someHistory(int count)
{
    QJsonArray list;
    for (int i = 0; i < count; ++i)
        list.append(closed(i % 2 ? QStringLiteral("SELL") : QStringLiteral("BUY"), i + 1, i - 1.5,
                           QStringLiteral("r%1").arg(i)));
    return list;
}

// Both pieces in a window, stacked as the detail screen stacks them.
struct Trading
{
    explicit Trading(GridServer &server)
        : server(server)
    {
        auto *column = new QVBoxLayout(w.root);
        // The callback captures this object, so a Trading must stay where it was constructed for
        // as long as its pieces live.
        const WhaleOITradingContext context{bnKey(), kStrategy, &ApiClient::shared(), [this]() {
                                                ++reloads;
                                            }};
        panel = new WhaleOITradingPanel(context);
        section = new WhaleOIPositionsSection(context);
        column->addWidget(panel);
        column->addWidget(section);
        // The stretch takes the spare height, so the two pieces keep their natural size.
        column->addStretch(1);
        w.show();
    }

    [[nodiscard]] QWidget *overlay(const char *name) const
    {
        // A closed overlay lingers hidden until its deletion comes round.
        for (QWidget *shown : w.window.findChildren<QWidget *>(QString::fromLatin1(name))) {
            // isVisible() picks the overlay that is open now, even when a closed one of the same
            // name is still in the window.
            if (shown->isVisible())
                return shown;
        }
        return nullptr;
    }
    // Waits for the confirmation dialog and answers it.
    [[nodiscard]] bool answer(bool yes) const
    {
        // The dialog opens while events are processed, so it may not exist yet when this is
        // called. On a timeout the answer is false, and the callers check it.
        if (!QTest::qWaitFor([this]() { return overlay("confirmDialog") != nullptr; }, kWaitMs))
            return false;
        tap(child(overlay("confirmDialog"),
                  yes ? QStringLiteral("dialogConfirm") : QStringLiteral("dialogCancel")));
        // Returns only after the dialog has gone, so that a later look for "confirmDialog" finds a
        // new one and not this one.
        return QTest::qWaitFor([this]() { return overlay("confirmDialog") == nullptr; }, kWaitMs);
    }
    [[nodiscard]] QString dialogText(const char *name) const
    {
        auto *shown = child<QLabel>(overlay("confirmDialog"), QString::fromLatin1(name));
        return shown ? shown->text() : QString();
    }
    // value() gives null for an index outside the list, where at() would assert.
    [[nodiscard]] QWidget *block(int i) const { return section->positionBlocks().value(i); }
    // A missing label also reads as an empty text, so tests that expect something to be absent use
    // shows().
    [[nodiscard]] static QString text(const QWidget *in, const char *name)
    {
        auto *shown = child<QLabel>(in, QString::fromLatin1(name));
        return shown ? shown->text() : QString();
    }
    // Visibility is judged relative to `in`, so the result does not depend on whether `in` itself
    // is on screen.
    [[nodiscard]] static bool shows(const QWidget *in, const char *name)
    {
        QWidget *shown = child(in, QString::fromLatin1(name));
        return shown && shown->isVisibleTo(in);
    }
    [[nodiscard]] QWidget *closeButton(int i) const { return child(block(i), "closeButton"); }

    GridServer &server;
    TestWindow w;
    // Panel and section belong to the window through its layout and are deleted with it.
    WhaleOITradingPanel *panel;
    WhaleOIPositionsSection *section;
    // Grows by one for each reload the pieces ask for: expected after a success, and not after a
    // failure or a declined dialog.
    int reloads = 0;
};

// Sends a press, a move and a release to `widget`, the move `dy` pixels below the press.
void drag(QWidget *widget, int dy)
{
    const QPointF from = QRectF(widget->rect()).center();
    // The move and the release share this point. A negative dy drags upwards, which makes the
    // sheet taller.
    const QPointF to = from + QPointF(0, dy);
    const auto send = [widget](QEvent::Type type, QPointF at, Qt::MouseButton button,
                               Qt::MouseButtons held) {
        // The buttons follow Qt's convention: a move names no changed button but has the left one
        // held, and a release names the left button with none held any more. A handler that looks
        // at buttons() would ignore a move without the held one.
        QMouseEvent event(type, at, widget->mapToGlobal(at), button, held, Qt::NoModifier);
        // sendEvent() delivers at once, so the new height can be checked right after drag()
        // returns.
        QApplication::sendEvent(widget, &event);
    };
    send(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
    send(QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
}

} // namespace

class WhaleOITradingTest final : public QObject
{
    Q_OBJECT

private:
    // One server for the whole class. Handlers set by one test stay in place for the next ones.
    GridServer server;

private Q_SLOTS:
    void initTestCase()
    {
        AppTheme::dark().apply(*qApp);
        initSharedClient(server.server.baseUrl(), server.cookies);
    }

    // Clears the recorded requests and leaves the scripted replies, so each test that sends
    // something scripts its own reply first.
    void init() { server.server.clearRequests(); }

    // Only "open" and "opening" are listed; only "open" with an order id can be closed.
    void listedPositions_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<QJsonValue>("orderId");
        QTest::addColumn<bool>("listed");
        QTest::addColumn<bool>("closable");
        QTest::newRow("open") << QStringLiteral("open") << QJsonValue(7) << true << true;
        // Order ids are accepted both as a number and as text.
        QTest::newRow("open, order id as text")
            << QStringLiteral("open") << QJsonValue(QStringLiteral("7")) << true << true;
        // The close request names the order, so without an id there is nothing to close and the
        // button stays away.
        QTest::newRow("open without an order id")
            << QStringLiteral("open") << QJsonValue(QJsonValue::Undefined) << true << false;
        // It has an order id, so the status alone keeps this one from being closed.
        QTest::newRow("opening") << QStringLiteral("opening") << QJsonValue(7) << true << false;
        QTest::newRow("closed") << QStringLiteral("closed") << QJsonValue(7) << false << false;
        QTest::newRow("no status") << QString() << QJsonValue(7) << false << false;
    }
    void listedPositions()
    {
        QFETCH(QString, status);
        QFETCH(QJsonValue, orderId);
        QFETCH(bool, listed);
        QFETCH(bool, closable);
        Trading t(server);
        t.section->setDetail(payload({position(QStringLiteral("BUY"), status, orderId)}));
        QCOMPARE(t.section->positionBlocks().size(), listed ? 1 : 0);
        // The empty text and the blocks exclude each other.
        QCOMPARE(Trading::shows(t.section, "positionsEmpty"), !listed);
        // An unlisted position has no block to look into.
        if (!listed)
            return;
        QCOMPARE(Trading::text(t.block(0), "positionStatus"), status);
        QVERIFY(Trading::shows(t.block(0), "positionStatus"));
        QCOMPARE(Trading::shows(t.block(0), "closeButton"), closable);
        // The spinner belongs to a running close, and none was started.
        QVERIFY(!Trading::shows(t.block(0), "closeSpinner"));
    }

    // The first rows and the opening time of a block.
    void blockTexts_data()
    {
        QTest::addColumn<QJsonObject>("json");
        QTest::addColumn<QString>("side");
        QTest::addColumn<QString>("qty");
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("time");
        // An entry below 1 is shown with four decimals, 0.05 as 0.0500. The other rows cover the
        // larger prices: 5.5 becomes 5.50, 123.456 becomes 123 and 100 stays 100.
        QJsonObject small = position(QStringLiteral("SELL"), QStringLiteral("open"), 3, 0.05, 0.5);
        // 17:00 UTC on 31 December is 01:00 on 1 January at UTC+8, so the hour, the day and the
        // month all change. A conversion of the hour alone would fail here.
        small.insert(QStringLiteral("entryTime"), QStringLiteral("2024-12-31T17:00:00Z"));
        // A size of 0 counts as no size, and its label is hidden instead of reading 0.0.
        QJsonObject noSize =
            position(QStringLiteral("LONG"), QStringLiteral("open"), 4, 123.456, 0);
        noSize.remove(QStringLiteral("entryTime"));
        QJsonObject badTime = position(QStringLiteral("BUY"), QStringLiteral("open"), 5, 5.5, 12);
        // A time that cannot be parsed hides the line; the raw text is not passed through to the
        // user.
        badTime.insert(QStringLiteral("entryTime"), QStringLiteral("yesterday"));
        QTest::newRow("whole size, local time")
            << position(QStringLiteral("BUY"), QStringLiteral("open"), 2) << "BUY"
            << " 2.0 张"
            << "入场: 100"
            << "开仓时间: 3/7 09:05";
        QTest::newRow("half size, next local day") << small << "SELL"
                                                   << " 0.5 张"
                                                   << "入场: 0.0500"
                                                   << "开仓时间: 1/1 01:00";
        QJsonObject basicTime = position(QStringLiteral("BUY"), QStringLiteral("open"), 2);
        // The same instant as the default entry time, written without separators, so the same 3/7
        // 09:05 is expected.
        basicTime.insert(QStringLiteral("entryTime"), QStringLiteral("20240307T010500Z"));
        QTest::newRow("ISO 8601's basic form") << basicTime << "BUY"
                                               << " 2.0 张"
                                               << "入场: 100"
                                               << "开仓时间: 3/7 09:05";
        QTest::newRow("no size, no time")
            << noSize << "LONG" << QString() << "入场: 123" << QString();
        QTest::newRow("unreadable time") << badTime << "BUY"
                                         << " 12.0 张"
                                         << "入场: 5.50" << QString();
    }
    void blockTexts()
    {
        QFETCH(QJsonObject, json);
        QFETCH(QString, side);
        QFETCH(QString, qty);
        QFETCH(QString, entry);
        QFETCH(QString, time);
        Trading t(server);
        t.section->setDetail(payload({json}));
        QWidget *block = t.block(0);
        QVERIFY(block);
        QCOMPARE(Trading::text(block, "positionSide"), side);
        // An empty expectation means a hidden label, so its text is compared only where there is
        // one.
        QCOMPARE(Trading::shows(block, "positionQty"), !qty.isEmpty());
        if (!qty.isEmpty())
            QCOMPARE(Trading::text(block, "positionQty"), qty);
        QCOMPARE(Trading::text(block, "positionEntry"), entry);
        QCOMPARE(Trading::shows(block, "positionTime"), !time.isEmpty());
        if (!time.isEmpty())
            QCOMPARE(Trading::text(block, "positionTime"), time);
    }

    // The floating result at the current close, else the last 5-minute bar's, else 0.
    void floatingResult_data()
    {
        QTest::addColumn<QString>("side");
        QTest::addColumn<QJsonObject>("data");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<bool>("loss");
        const QJsonObject current{
            {QStringLiteral("current"), QJsonObject{{QStringLiteral("close"), 110}}}};
        // Two bars tell the last from the first: with 95 a long has (95 - 100) × 2 = -10.00, with
        // 50 it would have -100.00.
        const QJsonObject barOnly{
            {QStringLiteral("bars5m"), QJsonArray{QJsonObject{{QStringLiteral("close"), 50}},
                                                  QJsonObject{{QStringLiteral("close"), 95}}}}};
        QTest::newRow("long above entry") << "BUY" << current << "浮动盈亏: +20.00 USDT" << false;
        // BUY and LONG both mean long, as SELL and SHORT both mean short.
        QTest::newRow("LONG above entry") << "LONG" << current << "浮动盈亏: +20.00 USDT" << false;
        // A short loses when the price rises: (100 - 110) × 2 = -20.00.
        QTest::newRow("short above entry") << "SELL" << current << "浮动盈亏: -20.00 USDT" << true;
        QTest::newRow("long, last bar below entry")
            << "BUY" << barOnly << "浮动盈亏: -10.00 USDT" << true;
        QTest::newRow("short, last bar below entry")
            << "SHORT" << barOnly << "浮动盈亏: +10.00 USDT" << false;
        // Without any price the result is a plain 0.00, with no sign and in the profit colour.
        QTest::newRow("no price") << "BUY" << QJsonObject{} << "浮动盈亏: 0.00 USDT" << false;
    }
    void floatingResult()
    {
        QFETCH(QString, side);
        QFETCH(QJsonObject, data);
        QFETCH(QString, shown);
        QFETCH(bool, loss);
        Trading t(server);
        // Two positions differing in status: one still opening has the same floating result as an
        // open one. Their ids differ, so they are two separate orders.
        data.insert(QStringLiteral("positions"),
                    QJsonArray{position(side, QStringLiteral("open"), 1, 100, 2),
                               position(side, QStringLiteral("opening"), 2, 100, 2)});
        t.section->setDetail(WhaleOIDetail::fromJson(data));
        const WhaleOIStyle::Trading &look = WhaleOIStyle::get().trading;
        for (int i = 0; i < 2; ++i) {
            auto *pnl = child<QLabel>(t.block(i), QStringLiteral("positionPnl"));
            QCOMPARE(pnl->text(), shown);
            // The colour is read from the label's palette, so a style that coloured the text in
            // another way would need another check.
            QCOMPARE(pnl->palette().color(QPalette::WindowText), loss ? look.loss : look.profit);
        }
    }

    // The results card shows only with a win or a loss; the link only with closed positions.
    void resultsCard_data()
    {
        QTest::addColumn<QJsonValue>("results");
        QTest::addColumn<int>("closedCount");
        QTest::addColumn<bool>("shown");
        QTest::addColumn<QString>("link"); // empty: no link
        QTest::addColumn<QString>("pnl");
        QTest::addColumn<QString>("winRate");
        QTest::newRow("no stats") << QJsonValue(QJsonValue::Undefined) << 3 << false << QString()
                                  << QString() << QString();
        // Trades and a total alone do not show the card, not even with three closed positions; it
        // takes a win or a loss.
        QTest::newRow("no win, no loss, with history")
            << QJsonValue(stats(0, 0, 4, 9)) << 3 << false << QString() << QString() << QString();
        // The missing loss count reads as 0. With 0 trades the rate is a fixed "0%" without a
        // decimal, as there is nothing to divide by. No closed positions, so no link.
        QTest::newRow("wins without trades") << QJsonValue(stats(3, QJsonValue::Undefined, 0, 0))
                                             << 0 << true << QString() << "0.00 USDT"
                                             << "胜率: 0% (3胜/0负)";
        // 3 wins in 4 trades are 75.0 %, and the link counts the history list.
        QTest::newRow("wins and losses")
            << QJsonValue(stats(3, 1, 4, 12.5)) << 4 << true << "查看历史持仓 (4)"
            << "+12.50 USDT"
            << "胜率: 75.0% (3胜/1负)";
        // The rate is taken over the 3 trades, one of which is neither win nor loss. The total is
        // rounded to two decimals, -3.204 to -3.20.
        QTest::newRow("a loss only")
            << QJsonValue(stats(0, 2, 3, -3.204)) << 1 << true << "查看历史持仓 (1)"
            << "-3.20 USDT"
            << "胜率: 0.0% (0胜/2负)";
    }
    void resultsCard()
    {
        QFETCH(QJsonValue, results);
        QFETCH(int, closedCount);
        QFETCH(bool, shown);
        QFETCH(QString, link);
        QFETCH(QString, pnl);
        QFETCH(QString, winRate);
        Trading t(server);
        t.section->setDetail(payload({}, 110, results, someHistory(closedCount)));
        QCOMPARE(Trading::shows(t.section, "resultsCard"), shown);
        // The card of open positions stays even when the results card is hidden.
        QVERIFY(Trading::shows(t.section, "positionsCard"));
        if (!shown)
            return;
        auto *button = child<QPushButton>(t.section, QStringLiteral("historyLink"));
        QCOMPARE(button->isVisibleTo(t.section), !link.isEmpty());
        if (!link.isEmpty())
            QCOMPARE(button->text(), link);
        QCOMPARE(Trading::text(t.section, "resultsPnl"), pnl);
        QCOMPARE(Trading::text(t.section, "resultsWinRate"), winRate);
    }

    // A reload keeps the blocks of positions still listed, adds new ones in payload order and
    // removes the rest; the results card follows the payload both ways.
    void reloadUpdatesInPlace()
    {
        Trading t(server);
        t.section->setDetail(
            payload({position(QStringLiteral("BUY"), QStringLiteral("open"), 1),
                     position(QStringLiteral("SELL"), QStringLiteral("opening"), 2)},
                    110, stats(1, 0, 1, 2), someHistory(1)));
        // The widgets are kept to compare them by identity later: a block that was rebuilt would
        // be another pointer, though it showed the same texts.
        QWidget *first = t.block(0);
        QWidget *second = t.block(1);
        QCOMPARE(Trading::text(first, "positionPnl"), QStringLiteral("浮动盈亏: +20.00 USDT"));

        // The order turns round, with the new id 9 in front, then 2, then 1. The known blocks must
        // therefore move as well as survive.
        t.section->setDetail(payload({position(QStringLiteral("BUY"), QStringLiteral("open"), 9),
                                      position(QStringLiteral("SELL"), QStringLiteral("open"), 2),
                                      position(QStringLiteral("BUY"), QStringLiteral("open"), 1)},
                                     120));
        QCOMPARE(t.section->positionBlocks().size(), 3);
        QCOMPARE(t.block(1), second);
        QCOMPARE(t.block(2), first);
        // The kept block is refreshed with the new price: (120 - 100) × 2 = +40.00.
        QCOMPARE(Trading::text(first, "positionPnl"), QStringLiteral("浮动盈亏: +40.00 USDT"));
        // Order 2 went from opening to open, so its old block must take the new status and gain
        // the close button.
        QCOMPARE(Trading::text(second, "positionStatus"), QStringLiteral("open"));
        QVERIFY(Trading::shows(second, "closeButton"));
        // This payload carries no stats, which hides the card that the first payload had shown.
        QVERIFY(!Trading::shows(t.section, "resultsCard"));
        // The blocks sit in the card in the payload's order.
        QVERIFY(t.block(0)->y() < t.block(1)->y() || !t.block(0)->isVisible());

        // Guards the block that is about to go. It leaves the list at once, but its deletion may
        // take a turn of the event loop, hence the wait below.
        const QPointer<QWidget> gone = first;
        t.section->setDetail(payload({position(QStringLiteral("SELL"), QStringLiteral("open"), 2)},
                                     110, stats(1, 1, 2, -1), someHistory(2)));
        QCOMPARE(t.section->positionBlocks(), QList<QWidget *>{second});
        QTRY_VERIFY_WITH_TIMEOUT(!gone, kWaitMs);
        QVERIFY(Trading::shows(t.section, "resultsCard"));
        QCOMPARE(child<QPushButton>(t.section, QStringLiteral("historyLink"))->text(),
                 QStringLiteral("查看历史持仓 (2)"));

        // Every listed position has its block, also a repeated order id and those without one.
        t.section->setDetail(payload(
            {position(QStringLiteral("SELL"), QStringLiteral("open"), 2),
             position(QStringLiteral("BUY"), QStringLiteral("open"), 2),
             position(QStringLiteral("BUY"), QStringLiteral("opening"), QJsonValue::Undefined),
             position(QStringLiteral("SELL"), QStringLiteral("opening"), QJsonValue::Undefined)}));
        QCOMPARE(t.section->positionBlocks().size(), 4);
        // Of the two positions with order id 2 the first takes over the existing block; the second
        // gets one of its own.
        QCOMPARE(t.block(0), second);
        QStringList sides;
        for (QWidget *block : t.section->positionBlocks())
            sides << Trading::text(block, "positionSide");
        // The sides tell the four blocks apart and show that they kept the payload's order,
        // although two have no id to be matched by.
        QCOMPARE(sides, (QStringList{QStringLiteral("SELL"), QStringLiteral("BUY"),
                                     QStringLiteral("BUY"), QStringLiteral("SELL")}));

        // From four blocks back to none, which must bring the empty text back.
        t.section->setDetail(payload({}));
        QVERIFY(t.section->positionBlocks().isEmpty());
        QVERIFY(Trading::shows(t.section, "positionsEmpty"));
    }

    // The panel's header and buttons.
    void panelTexts()
    {
        Trading t(server);
        QCOMPARE(Trading::text(t.panel, "panelTitle"), QStringLiteral("闪电开仓"));
        QCOMPARE(Trading::text(t.panel, "panelNote"), QStringLiteral("复用全局参数配置"));
        auto *longButton = child<QPushButton>(t.panel, QStringLiteral("openLongButton"));
        auto *shortButton = child<QPushButton>(t.panel, QStringLiteral("openShortButton"));
        QCOMPARE(longButton->text(), QStringLiteral("一键做多"));
        QCOMPARE(shortButton->text(), QStringLiteral("一键做空"));
        QCOMPARE(longButton->height(), 44);
        // The two buttons share the row equally.
        QCOMPARE(longButton->width(), shortButton->width());
    }

    // An open: the dialog's text and colour, the request, the flag while it runs (a second tap
    // does nothing), then the notice and the reload, or the failure's notice.
    void oneClickOpen_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("question");
        QTest::addColumn<QJsonObject>("reply");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("notice");
        QTest::addColumn<QString>("kind");
        const QString askLong =
            QStringLiteral("确定要以市价一键开多吗？\n将按全局设置投入金额并设置跟踪止损。");
        const QString askShort =
            QStringLiteral("确定要以市价一键开空吗？\n将按全局设置投入金额并设置跟踪止损。");
        QTest::newRow("long") << "openLongButton" << kOpenLong << askLong << okReply() << 200
                              << "一键做多请求已发送"
                              << "success";
        QTest::newRow("short") << "openShortButton" << kOpenShort << askShort << okReply() << 200
                               << "一键做空请求已发送"
                               << "success";
        // The HTTP status is 200, so the code in the body has to be what marks the refusal, and
        // its message is shown as it came.
        QTest::newRow("refused with a message")
            << "openLongButton" << kOpenLong << askLong
            << QJsonObject{{QStringLiteral("code"), 400},
                           {QStringLiteral("msg"), QStringLiteral("一键开仓金额过小")}}
            << 200 << "一键开仓金额过小"
            << "error";
        // With no message the notice is the opening's own fallback with the code in brackets.
        QTest::newRow("refused with a code only")
            << "openShortButton" << kOpenShort << askShort
            << QJsonObject{{QStringLiteral("code"), 7}} << 200 << "开仓失败 (7)"
            << "error";
        // An empty notice here means that the wording is not checked, only that one error notice
        // appears.
        QTest::newRow("server error without a body")
            << "openLongButton" << kOpenLong << askLong << QJsonObject{} << 502 << QString()
            << "error";
    }
    void oneClickOpen()
    {
        QFETCH(QString, button);
        QFETCH(QString, path);
        QFETCH(QString, question);
        QFETCH(QJsonObject, reply);
        QFETCH(int, status);
        QFETCH(QString, notice);
        QFETCH(QString, kind);
        Trading t(server);
        std::promise<void> release;
        // A shared future can be copied into the handler below and from there into each reply it
        // makes.
        const std::shared_future<void> held = release.get_future().share();
        // Captures by value, because the handler stays registered with the server after this
        // function and its locals are gone.
        server.onBot(path, [held, reply, status](const QString &, const QJsonObject &) {
            CannedReply canned = CannedReply::json(status, reply);
            canned.heldUntil = held;
            return canned;
        });
        auto *longButton = child<QPushButton>(t.panel, QStringLiteral("openLongButton"));
        auto *shortButton = child<QPushButton>(t.panel, QStringLiteral("openShortButton"));
        tap(child(t.panel, button));
        QTRY_VERIFY_WITH_TIMEOUT(t.overlay("confirmDialog"), kWaitMs);
        QCOMPARE(t.dialogText("dialogTitle"), QStringLiteral("确认开仓"));
        QCOMPARE(t.dialogText("dialogText"), question);
        QCOMPARE(
            child<QPushButton>(t.overlay("confirmDialog"), QStringLiteral("dialogCancel"))->text(),
            QStringLiteral("取消"));
        QCOMPARE(
            child<QPushButton>(t.overlay("confirmDialog"), QStringLiteral("dialogConfirm"))->text(),
            QStringLiteral("确定"));
        // The flag is set by the confirmation and not by the question, so the buttons are not
        // blocked while the dialog is still open.
        QVERIFY(!t.panel->isOpening());
        QVERIFY(t.answer(true));

        // The request has arrived and its reply is held back, so the running state can be looked
        // at without a race.
        QTRY_COMPARE_WITH_TIMEOUT(server.server.requestsTo(path).size(), 1, kWaitMs);
        QVERIFY(t.panel->isOpening());
        // One running open blocks both directions, not just the button that was tapped.
        QVERIFY(!longButton->isEnabled() && !shortButton->isEnabled());
        QVERIFY(longButton->text().isEmpty() && shortButton->text().isEmpty());
        QVERIFY(Trading::shows(t.panel, "openLongSpinner"));
        QVERIFY(Trading::shows(t.panel, "openShortSpinner"));
        // A second tap while the first runs: no dialog, no request.
        tap(longButton);
        // Gives a dialog that was opened by mistake the chance to appear before the check.
        QCoreApplication::processEvents();
        QVERIFY(!t.overlay("confirmDialog"));
        // The disabled button already swallows a tap, so the handler is called directly to show
        // that it refuses on its own. It has to return without asking, or the wait would have no
        // dialog answer to end it.
        await(t.panel->handleOpen(QStringLiteral("long")));
        QVERIFY(!t.overlay("confirmDialog"));

        release.set_value();
        QTRY_VERIFY_WITH_TIMEOUT(!t.panel->isOpening(), kWaitMs);
        // One call with the strategy's id and nothing else: the amount and the stop are not sent,
        // in line with the dialog's words that the global settings apply.
        const QList<QJsonObject> sent{QJsonObject{{QStringLiteral("id"), kStrategy}}};
        QCOMPARE(server.botCalls(path), sent);
        QCOMPARE(server.botKeyIds(path), QStringList{QStringLiteral("bn-1")});
        QCOMPARE(t.w.log.count(), 1);
        QCOMPARE(t.w.log.lastKind(), kind);
        if (!notice.isEmpty())
            QCOMPARE(t.w.log.last(), notice);
        // A reload follows a success; after a failure the shown data is left alone.
        QCOMPARE(t.reloads, kind == QLatin1String("success") ? 1 : 0);
        // Both buttons come back whatever the outcome was, so the user can try again.
        QVERIFY(longButton->isEnabled() && shortButton->isEnabled());
        QCOMPARE(longButton->text(), QStringLiteral("一键做多"));
        QVERIFY(!Trading::shows(t.panel, "openLongSpinner"));
    }

    // Answering no, or dismissing the dialog, sends nothing.
    void declinedSendsNothing()
    {
        Trading t(server);
        server.onBot(kOpenLong, okReply());
        server.onBot(kClose, okReply());
        t.section->setDetail(payload({position(QStringLiteral("BUY"), QStringLiteral("open"), 5)}));
        tap(child(t.panel, QStringLiteral("openLongButton")));
        QVERIFY(t.answer(false));
        QVERIFY(!t.panel->isOpening());
        tap(t.closeButton(0));
        QVERIFY(t.answer(false));
        // The same close is asked for again to cover the third way out, dismissal by Escape.
        tap(t.closeButton(0));
        QTRY_VERIFY_WITH_TIMEOUT(t.overlay("confirmDialog"), kWaitMs);
        QTest::keyClick(t.overlay("confirmDialog"), Qt::Key_Escape);
        QTRY_VERIFY_WITH_TIMEOUT(!t.overlay("confirmDialog"), kWaitMs);
        // Lets a request that was queued by mistake start before the counts are read.
        QCoreApplication::processEvents();
        QVERIFY(server.server.requestsTo(kOpenLong).isEmpty());
        QVERIFY(server.server.requestsTo(kClose).isEmpty());
        // A declined close must not leave its mark behind, or the order could no longer be closed.
        QVERIFY(!t.section->isClosing(5));
        QCOMPARE(t.w.log.count(), 0);
        QCOMPARE(t.reloads, 0);
    }

    // The closing mark is per order: while one close runs, that order shows a spinner and a
    // second close of it does nothing, and another order stays closable.
    void closingMarkPerOrder()
    {
        Trading t(server);
        std::promise<void> release;
        const std::shared_future<void> held = release.get_future().share();
        // The handler outlives this test on the shared server, so it owns a copy of the future.
        server.onBot(kClose, [held](const QString &, const QJsonObject &) {
            CannedReply canned = CannedReply::json(200, okReply());
            canned.heldUntil = held;
            return canned;
        });
        // The second id is given as text, yet isClosing(12) below asks with a number: both forms
        // name the same order.
        t.section->setDetail(payload(
            {position(QStringLiteral("BUY"), QStringLiteral("open"), 11),
             position(QStringLiteral("SELL"), QStringLiteral("open"), QStringLiteral("12"))}));
        tap(t.closeButton(0));
        QTRY_VERIFY_WITH_TIMEOUT(t.overlay("confirmDialog"), kWaitMs);
        QCOMPARE(t.dialogText("dialogTitle"), QStringLiteral("平仓确认"));
        QCOMPARE(t.dialogText("dialogText"), QStringLiteral("确定要市价平掉该仓位吗？"));
        QCOMPARE(
            child<QPushButton>(t.overlay("confirmDialog"), QStringLiteral("dialogConfirm"))->text(),
            QStringLiteral("确定平仓"));
        QVERIFY(t.answer(true));
        QTRY_COMPARE_WITH_TIMEOUT(server.server.requestsTo(kClose).size(), 1, kWaitMs);
        QVERIFY(t.section->isClosing(11));
        // The spinner takes the button's place on this block, while the other block keeps its
        // button.
        QVERIFY(!Trading::shows(t.block(0), "closeButton"));
        QVERIFY(Trading::shows(t.block(0), "closeSpinner"));
        QVERIFY(Trading::shows(t.block(1), "closeButton"));

        // A reload meanwhile keeps the mark.
        t.section->setDetail(payload(
            {position(QStringLiteral("BUY"), QStringLiteral("open"), 11),
             position(QStringLiteral("SELL"), QStringLiteral("open"), QStringLiteral("12"))},
            105));
        // The mark is tied to the order id and not to the payload, so new data for the same order
        // does not make it closable again.
        QVERIFY(Trading::shows(t.block(0), "closeSpinner"));
        // Its button is hidden, so the method is called directly: for an order already being
        // closed it returns without a dialog.
        await(t.section->closePosition(11));
        QVERIFY(!t.overlay("confirmDialog"));

        // The other order can be closed meanwhile; its dialog is declined here.
        tap(t.closeButton(1));
        QVERIFY(t.answer(false));
        // Asking about order 12 and declining leaves it unmarked, while order 11 is still being
        // closed.
        QVERIFY(!t.section->isClosing(12));

        release.set_value();
        QTRY_VERIFY_WITH_TIMEOUT(!t.section->isClosing(11), kWaitMs);
        // One close in spite of the second attempt, with the strategy's id and the order's.
        const QList<QJsonObject> sent{
            QJsonObject{{QStringLiteral("id"), kStrategy}, {QStringLiteral("orderId"), 11}}};
        QCOMPARE(server.botCalls(kClose), sent);
        // The raw body shows that the id goes out as a bare number, without quotes.
        QVERIFY(server.server.requestsTo(kClose).at(0).body.contains("\"orderId\":11"));
        QCOMPARE(t.w.log.all(), QStringList{QStringLiteral("平仓指令已发送")});
        // The reload callback only counts here, so order 11 is still listed and its button can be
        // seen to return.
        QCOMPARE(t.reloads, 1);
        QVERIFY(Trading::shows(t.block(0), "closeButton"));
        QVERIFY(!Trading::shows(t.block(0), "closeSpinner"));
    }

    // A failed close is an error notice with the default fallback; the mark is cleared.
    void closeFailure_data()
    {
        QTest::addColumn<QJsonObject>("reply");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("notice");
        // An HTTP failure with an error text shows that text.
        QTest::newRow("message") << QJsonObject{{QStringLiteral("error"),
                                                 QStringLiteral("仓位不存在或已平仓")}}
                                 << 404 << "仓位不存在或已平仓";
        // Unlike the open, a close has no wording of its own: a bare code 9 gives the client's
        // general text.
        QTest::newRow("code only")
            << QJsonObject{{QStringLiteral("code"), 9}} << 200 << "Request failed (9)";
    }
    void closeFailure()
    {
        QFETCH(QJsonObject, reply);
        QFETCH(int, status);
        QFETCH(QString, notice);
        Trading t(server);
        server.onBot(kClose, reply, status);
        t.section->setDetail(payload({position(QStringLiteral("BUY"), QStringLiteral("open"), 3)}));
        tap(t.closeButton(0));
        QVERIFY(t.answer(true));
        QTRY_COMPARE_WITH_TIMEOUT(t.w.log.count(), 1, kWaitMs);
        QCOMPARE(t.w.log.last(), notice);
        QCOMPARE(t.w.log.lastKind(), QStringLiteral("error"));
        // Waited for apart from the notice, since the mark may be cleared a moment later.
        QTRY_VERIFY_WITH_TIMEOUT(!t.section->isClosing(3), kWaitMs);
        // A failed close asks for no reload, and the position can be closed again.
        QCOMPARE(t.reloads, 0);
        QVERIFY(Trading::shows(t.block(0), "closeButton"));
    }

    // A closed position without a result word keeps its chip, empty, on the right of its first
    // line, as one with a word has it.
    void anEmptyResultKeepsItsChip()
    {
        Trading t(server);
        // The sheet lists the last closed position first, so the SELL without a word is row 0 and
        // the BUY with "tp" is row 1.
        QJsonArray history{closed(QStringLiteral("BUY"), 2, 20, QStringLiteral("tp")),
                           closed(QStringLiteral("SELL"), 1, -1, QString())};
        t.section->setDetail(payload({}, 110, stats(1, 1, 2, 19), history));
        tap(child(t.section, QStringLiteral("historyLink")));
        QTRY_VERIFY_WITH_TIMEOUT(t.overlay("draggableSheet"), kWaitMs);
        auto *list = child<QListView>(t.overlay("draggableSheet"), QStringLiteral("historyList"));
        QVERIFY(list);
        // Makes sure that row 0 really is the one without a word, which the pixel checks take for
        // granted.
        QCOMPARE(list->model()->index(0, 0).data(WhaleOIClosedListModel::ResultRole).toString(),
                 QString());
        // The chip is painted and is no widget, so it can be checked only in the picture. RGB32
        // gives opaque pixels that can be compared directly.
        const QImage painted =
            list->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
        // The grabbed image has device pixels while item rectangles are in logical ones; at a
        // ratio of 2 the point (10, 5) lies at pixel (20, 10).
        const qreal ratio = painted.devicePixelRatio();
        const auto &look = WhaleOIStyle::get().trading;
        // Inside the chip's right padding, which no letter reaches, halfway down the first line.
        const auto pixel = [&](int row, bool chip) {
            const QRect item = list->visualRect(list->model()->index(row, 0));
            // Items span the viewport, whatever width the view reports for them.
            const int right = list->viewport()->width() - 1;
            // For the chip a point 3 pixels inside its right edge, otherwise the middle of the
            // row. The height is half a line of the side's font below the item's top padding.
            const QPoint at(chip ? right - look.itemPadding - 3 : right / 2,
                            item.top() + look.itemPadding +
                                QFontMetrics(look.sideFont).height() / 2);
            return painted.pixelColor(qRound(at.x() * ratio), qRound(at.y() * ratio)).rgb();
        };
        // The card between the side's text and the chip shows its plain fill.
        QVERIFY(pixel(1, true) != pixel(1, false)); // "tp"
        // The two cards have the same plain fill. With the check above, an equal colour at the
        // chip's place then means that row 0 has the chip's fill there and not the card's.
        QCOMPARE(pixel(0, false), pixel(1, false));
        QCOMPARE(pixel(0, true), pixel(1, true));
    }

    // The history sheet: opened from the link at 70 % of the window, dragged within 50-90 %, the
    // last closed position first, and unchanged by later payloads.
    void historySheet()
    {
        Trading t(server);
        // 300 made-up positions, then one with known values at the end, which the sheet must show
        // first.
        QJsonArray history = someHistory(300);
        history.append(closed(QStringLiteral("BUY"), 2, 20, QStringLiteral("tp")));
        t.section->setDetail(payload({}, 110, stats(2, 1, 3, 5), history));
        tap(child(t.section, QStringLiteral("historyLink")));
        QTRY_VERIFY_WITH_TIMEOUT(t.overlay("draggableSheet"), kWaitMs);
        auto *sheet = qobject_cast<DraggableSheet *>(t.overlay("draggableSheet"));
        QVERIFY(sheet);
        QCOMPARE(Trading::text(sheet, "sheetTitle"), QStringLiteral("策略历史持仓"));
        QWidget *panel = child(sheet, QStringLiteral("overlayPanel"));
        const int windowHeight = t.w.window.height();
        // The starting height is 70 % of the window, rounded to whole pixels.
        QCOMPARE(panel->height(), qRound(windowHeight * 0.7));
        // The panel is fixed at the bottom, so a drag moves its upper edge.
        QCOMPARE(panel->geometry().bottom(), sheet->rect().bottom());
        QCOMPARE(child(sheet, QStringLiteral("sheetHandle"))->size(), QSize(40, 4));

        auto *list = child<QListView>(sheet, QStringLiteral("historyList"));
        // Checks the model's consistency now and at every later signal it sends, and reports a
        // breach as a test failure.
        QAbstractItemModelTester tester(list->model(),
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        QCOMPARE(list->model()->rowCount(), 301);
        const auto at = [list](int row, int role) {
            return list->model()->index(row, 0).data(role);
        };
        QCOMPARE(at(0, WhaleOIClosedListModel::SideRole).toString(), QStringLiteral("BUY 2.0"));
        QCOMPARE(at(0, WhaleOIClosedListModel::ResultRole).toString(), QStringLiteral("tp"));
        QCOMPARE(at(0, WhaleOIClosedListModel::PnlRole).toString(),
                 QStringLiteral("平仓盈亏: +20.00 USDT"));
        QCOMPARE(at(0, WhaleOIClosedListModel::EntryRole).toString(), QStringLiteral("入场: 1.25"));
        QCOMPARE(at(0, WhaleOIClosedListModel::ExitRole).toString(),
                 QStringLiteral("出场: 0.0500"));
        QCOMPARE(at(0, WhaleOIClosedListModel::HoldRole).toString(),
                 QStringLiteral("持仓时长: 1h 5m"));
        // Row 1 is the last of the 300, index 299: odd, so SELL, with size 299 + 1.
        QCOMPARE(at(1, WhaleOIClosedListModel::SideRole).toString(), QStringLiteral("SELL 300.0"));
        // Row 300 is the oldest, index 0: BUY with size 1 and result 0 - 1.5 = -1.50, which is
        // marked as a loss.
        QCOMPARE(at(300, WhaleOIClosedListModel::SideRole).toString(), QStringLiteral("BUY 1.0"));
        QCOMPARE(at(300, WhaleOIClosedListModel::PnlRole).toString(),
                 QStringLiteral("平仓盈亏: -1.50 USDT"));
        QVERIFY(at(300, WhaleOIClosedListModel::PnlLossRole).toBool());
        // Items are 8 pixels apart: the last 8 rows of an item's place stay unpainted.
        const QRect first = list->visualRect(list->model()->index(0, 0));
        const QRect second = list->visualRect(list->model()->index(1, 0));
        // The rectangles touch, so the gap is part of each item's own height and has to be left
        // free by the painting.
        QCOMPARE(second.top(), first.bottom() + 1);
        const QImage painted =
            list->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const qreal ratio = painted.devicePixelRatio();
        // Reads the middle column of row 0 at a logical height, scaled to the image's pixels.
        const auto colourAt = [&](int y) {
            return painted.pixelColor(qRound(first.center().x() * ratio), qRound(y * ratio)).rgb();
        };
        const QRgb fill = WhaleOIStyle::get().trading.itemFill.rgb();
        // Three rows above the gap the card's fill is still there, so the card does reach down to
        // it.
        QCOMPARE(colourAt(first.bottom() - 10), fill);
        // From bottom - 7 to bottom are 8 rows, the whole gap.
        for (int y = first.bottom() - 7; y <= first.bottom(); ++y)
            QVERIFY2(colourAt(y) != fill, qPrintable(QString::number(y)));

        QWidget *handle = child(sheet, QStringLiteral("sheetHandle"));
        // A tenth of the window upwards takes the share from 0.7 to 0.8: the panel follows the
        // pointer one to one.
        drag(handle, -windowHeight / 10);
        QCOMPARE(panel->height(), qRound(windowHeight * 0.8));
        // Far more than there is room for, so the share stops at its upper limit.
        drag(handle, -windowHeight);
        QCOMPARE(sheet->heightShare(), 0.9);
        QCOMPARE(panel->height(), qRound(windowHeight * 0.9));
        // The title drags the sheet as the handle does. A whole window height downwards stops at
        // the lower limit and does not close the sheet.
        drag(child(sheet, QStringLiteral("sheetTitle")), windowHeight);
        QCOMPARE(sheet->heightShare(), 0.5);
        QCOMPARE(panel->height(), qRound(windowHeight * 0.5));

        // A reload while the sheet is open leaves it as it was.
        t.section->setDetail(payload({}, 110, stats(3, 1, 4, 6), someHistory(2)));
        // The sheet keeps the list it was opened with, while the link behind it already counts the
        // new payload's two positions.
        QCOMPARE(list->model()->rowCount(), 301);
        QCOMPARE(at(0, WhaleOIClosedListModel::SideRole).toString(), QStringLiteral("BUY 2.0"));
        QCOMPARE(child<QPushButton>(t.section, QStringLiteral("historyLink"))->text(),
                 QStringLiteral("查看历史持仓 (2)"));

        // Escape closes the sheet, as it does the confirmation dialog.
        QTest::keyClick(sheet, Qt::Key_Escape);
        QTRY_VERIFY_WITH_TIMEOUT(!t.overlay("draggableSheet"), kWaitMs);
    }
};

// Written out instead of QTEST_MAIN, because the zone has to be set before the QApplication
// exists.
int main(int argc, char **argv)
{
    // The local zone the opening times are shown in, set before anything reads the zone.
    qputenv("TZ", "Asia/Shanghai");
    // Makes the C library read TZ again, so that local times follow the value just set.
    tzset();
    QApplication app(argc, argv);
    WhaleOITradingTest test;
    // Does what QTEST_MAIN would do here: it tells QTest the source directory for finding test
    // data.
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "app_whaleoi_trading_test.moc"
