// The Whale OI detail screen against a scripted loopback server, on a machine at UTC+8: the
// spinner until the first payload, replies that keep the last payload, the texts and colours of
// the summary (the "+" of the changes, the DI colours), the LiqFade card, the start button with
// its notices, updating in place, and replies that reach a closed screen.
#include "support/grid_support.h"

#include "app/theme/app_theme.h"
#include "app/theme/whaleoi_style.h"
#include "app/whaleoi/whaleoi_detail_page.h"
#include "app/widgets/chip.h"
#include "app/widgets/elided_label.h"
#include "app/widgets/header_bar.h"
#include "app/widgets/pull_to_refresh.h"
#include "app/widgets/stat_row.h"

#include <QJsonDocument>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTimer>

#include <atomic>
#include <ctime>
#include <future>
#include <memory>
#include <mutex>

using namespace Qt::StringLiterals;

namespace {

// Each path is used both to register a scripted reply and to look up the recorded requests. It has
// to match what the page posts to, or no reply is found and the load counts stay at zero.
const QString kDetail = u"/bnbot/v1/whaleoi/detail"_s;
const QString kStart = u"/bnbot/v1/whaleoi/start"_s;
const QString kStrategy = u"w-btc"_s;
// In the UTC+8 zone set by main this instant reads 06:13:20 on the next day, which is where the
// "06:13" of the bar-log rows comes from. Five minutes later gives "06:18".
constexpr qint64 kNow = 1'700'000'000'000; // 2023-11-14 22:13:20 UTC
constexpr qint64 kMinute = 60'000;

ApiKey bnKey()
{
    return gridKey(u"bn-1"_s, u"binance"_s, u"BN main"_s);
}

// Timestamps go in as doubles because a JSON number is one; milliseconds of this size are far
// below 2^53, so none is rounded. The defaults leave both liquidation sums at 0, and the funding
// rate 0.0001 is what the summary shows as "0.0100%".
QJsonObject barJson(qint64 ts, double close, double oiQty, double cvdCum = 0)
{
    return QJsonObject{{u"ts"_s, double(ts)}, {u"close"_s, close},        {u"oiQty"_s, oiQty},
                       {u"cvdCum"_s, cvdCum}, {u"fundingRate"_s, 0.0001}, {u"liqShortVal"_s, 0},
                       {u"liqLongVal"_s, 0}};
}

// A payload of a running strategy: one 5-minute bar a minute old and the current snapshot.
QJsonObject payload(double close = 64000, double oiQty = 1000, int status = 1)
{
    return QJsonObject{
        {u"config"_s, QJsonObject{{u"symbol"_s, u"BTCUSDT"_s}}},
        {u"status"_s, status},
        {u"current"_s, barJson(kNow, close, oiQty, 10)},
        {u"bars5m"_s, QJsonArray{barJson(kNow - kMinute, 64000, 1000, 10)}},
        {u"bars1m"_s, QJsonArray{}},
        {u"currentDi1h"_s, 1.25},
        {u"currentDi30m"_s, -0.5},
        {u"positions"_s, QJsonArray{}},
        {u"history"_s, QJsonArray{}},
    };
}

// netPct is already a percentage: 0.1234 is shown as "0.123%", not as 12.34%.
QJsonObject barLog(qint64 ts, double netPct, const QString &result)
{
    return QJsonObject{{u"ts"_s, double(ts)}, {u"netPct"_s, netPct}, {u"result"_s, result}};
}

// A detail route whose reply a test changes while the screen reloads.
class DetailRoute
{
public:
    void set(const CannedReply &reply)
    {
        const std::lock_guard lock(m_mutex);
        m_reply = reply;
    }
    void set(const QJsonObject &reply) { set(CannedReply::json(200, reply)); }
    [[nodiscard]] CannedReply get() const
    {
        const std::lock_guard lock(m_mutex);
        return m_reply;
    }

private:
    mutable std::mutex m_mutex;
    CannedReply m_reply;
};

// One opened screen with its own window and detail route, built on the stack by each test. The
// server is only borrowed and outlives it. The order is: set the route, open(), wait for a text or
// state, then stopReloads() before comparing values that a later reload could disturb.
struct DetailScreen
{
    explicit DetailScreen(GridServer &server)
        : server(server)
    {
        // The handler captures its own shared pointer to the route, not this struct, because the
        // server lives on after the struct is gone. A request answered late then still reads a
        // live object.
        server.server.on(u"POST"_s, kDetail,
                         [route = route](const RecordedRequest &) { return route->get(); });
    }

    // Set the route's reply before this call, since the page asks for its payload as soon as it is
    // opened. The returned outcome tells later, through its done flag, when the screen has
    // finished closing.
    void open()
    {
        w.show();
        page = new WhaleOIDetailPage(bnKey(), kStrategy);
        outcome = openScreen(w, page);
    }

    [[nodiscard]] QLabel *label(const QString &name) const
    {
        return child<QLabel>(page.data(), name);
    }
    // A label that does not exist gives a marker text instead of a crash, so showsPrice() can poll
    // before the first payload has arrived, and a failed comparison names the cause.
    [[nodiscard]] QString text(const QString &name) const
    {
        QLabel *found = label(name);
        return found ? found->text() : u"<missing>"_s;
    }
    [[nodiscard]] QColor colour(const QString &name) const { return labelColor(label(name)); }
    // Visibility is judged relative to the page, so a window that is covered or not yet mapped
    // does not matter. A widget that is missing counts as not shown, so a negative check passes
    // for a hidden widget and for one that was not created.
    [[nodiscard]] bool shown(const QString &name) const
    {
        QWidget *found = child(page.data(), name);
        return found && found->isVisibleTo(page.data());
    }
    // The page the body shows: the spinner, "暂无数据" or the list.
    [[nodiscard]] QString state() const
    {
        // The spinner is asked first, because the stacked body has a current page even while the
        // spinner is showing. The other results are object names, such as "detailList" or
        // "emptyState".
        if (child(page.data(), u"detailSpinner"_s)->isVisibleTo(page.data()))
            return u"spinner"_s;
        return child<QStackedWidget>(page.data(), u"detailBody"_s)->currentWidget()->objectName();
    }
    // Counts requests the server has received, not replies the page has handled. A count that has
    // been reached can therefore still have its last reply under way.
    [[nodiscard]] qsizetype loads() const { return server.server.requestsTo(kDetail).size(); }
    [[nodiscard]] bool showsPrice(const QString &price) const
    {
        return QTest::qWaitFor([&]() { return text(u"priceValue"_s) == price; }, kWaitMs);
    }
    // Lets the 5-second timer run fast, and waits for `count` more loads.
    void reloadTimes(qsizetype count) const
    {
        // The short interval stays in force after this method returns, so reloads go on at 20 ms
        // until stopReloads(). Tests rely on that: a reply set on the route afterwards is picked
        // up without another trigger.
        child<QTimer>(page.data(), u"detailRefreshTimer"_s)->setInterval(20);
        // The target is relative to the loads so far: with 1 load seen and a count of 3, it waits
        // until the server has had 4.
        const qsizetype target = loads() + count;
        QTRY_VERIFY_WITH_TIMEOUT(loads() >= target, kWaitMs);
    }
    // Stopping the timer prevents new loads but not one already sent, so it also waits until the
    // client has no request open. After that the labels hold still and the load count is fixed. A
    // reply that is still held back would make this wait run out.
    void stopReloads() const
    {
        child<QTimer>(page.data(), u"detailRefreshTimer"_s)->stop();
        QTRY_VERIFY_WITH_TIMEOUT(sharedClientIdle(), kWaitMs);
    }

    GridServer &server;
    std::shared_ptr<DetailRoute> route = std::make_shared<DetailRoute>();
    TestWindow w;
    // Becomes null by itself when the closed page is deleted, which lets a test check whether
    // there is still a page to look at.
    QPointer<WhaleOIDetailPage> page;
    std::shared_ptr<OpenedScreen> outcome;
};

const WhaleOIStyle::Detail &look()
{
    return WhaleOIStyle::get().detail;
}

} // namespace

// All tests share one server and one signed-in client, while each builds its own screen. A test
// must therefore leave no request open when it returns, or the late request would show up in the
// next test's counts.
class WhaleOIDetailScreenTest final : public QObject
{
    Q_OBJECT

private:
    GridServer server;

private Q_SLOTS:
    // The theme has to be applied before a screen is built, because the tests compare label
    // colours with those of the dark theme. The shared client is pointed at the loopback server
    // here, once for all tests.
    void initTestCase()
    {
        AppTheme::dark().apply(*qApp);
        initSharedClient(server.server.baseUrl(), server.cookies);
    }

    // Runs before each test and each data row. The exact counts, such as one load or one start
    // request, and the checks on the first recorded call hold only from an empty record.
    void init() { server.server.clearRequests(); }

    void loadingThenThePayload()
    {
        DetailScreen s(server);
        std::promise<void> release;
        CannedReply held = CannedReply::json(200, okReply(payload()));
        // The server keeps the reply back until the promise is set, so the spinner can be checked
        // for as long as needed without a race. The future is shared because replies are copied,
        // and each copy must be able to wait on it; once set, later loads are answered at once.
        held.heldUntil = release.get_future().share();
        s.route->set(held);
        s.open();
        // Waits until the request has reached the server: from here on the page is known to be
        // waiting for a reply, and the spinner is not just the state before the first request.
        QTRY_COMPARE_WITH_TIMEOUT(s.loads(), 1, kWaitMs);
        QCOMPARE(s.state(), u"spinner"_s);
        QCOMPARE(child<HeaderBar>(s.page.data(), QString())->title(), u"持仓分析"_s);
        release.set_value();
        QVERIFY(s.showsPrice(u"64000"_s));
        QCOMPARE(s.state(), u"detailList"_s);
        const QJsonObject sent = s.server.botCalls(kDetail).constFirst();
        QCOMPARE(sent.value(u"key"_s).toString(), kStrategy);
        QCOMPARE(s.server.botKeyIds(kDetail).constFirst(), u"bn-1"_s);
        QCOMPARE(child<ElidedLabel>(s.page.data(), u"symbolLabel"_s)->text(), u"BTCUSDT"_s);
        QCOMPARE(child<Chip>(s.page.data(), u"analysisTag"_s)->text(), u"持仓分析"_s);
        QCOMPARE(s.text(u"statusChip"_s), u"运行中"_s);
        QVERIFY(!s.shown(u"startButton"_s));
        // The two trailing spaces belong to the label's text, which is compared exactly.
        QCOMPARE(s.text(u"oiValue"_s), u"1.0K  "_s);
        QCOMPARE(s.text(u"fundingValue"_s), u"0.0100%"_s);
        QCOMPARE(s.colour(u"fundingValue"_s), look().profit);
        QCOMPARE(s.text(u"di1h"_s), u"1.25"_s);
        QCOMPARE(s.text(u"di30m"_s), u"-0.50"_s);
        // The counts come from the payload's arrays: one 5-minute bar and no 1-minute bar.
        QCOMPARE(s.text(u"footnote"_s), u"5m bars: 1 | 1m bars: 0 | 正在采集"_s);
        QVERIFY(!s.shown(u"liqFadeCard"_s));
        QCOMPARE(s.w.log.count(), 0);
        s.stopReloads();
    }

    // Before the first payload a refused reply (a cut-off one too) keeps the spinner; a success
    // without an object in it (garbage or an HTML page included) ends it with nothing to show.
    // After it, neither changes what is shown. No case announces anything.
    void failedLoads_data()
    {
        QTest::addColumn<CannedReply>("failure");
        QTest::addColumn<QString>("firstState");
        QTest::newRow("refused with a message")
            << CannedReply::json(200, QJsonObject{{u"code"_s, 1}, {u"msg"_s, u"busy"_s}})
            << u"spinner"_s;
        QTest::newRow("success without data") << CannedReply::json(200, okReply()) << u"spinner"_s;
        QTest::newRow("data null")
            << CannedReply::json(200, QJsonObject{{u"code"_s, 0}, {u"data"_s, QJsonValue()}})
            << u"spinner"_s;
        QTest::newRow("server error")
            << CannedReply::json(500, QJsonObject{{u"error"_s, u"x"_s}}) << u"spinner"_s;
        QTest::newRow("data not an object")
            << CannedReply::json(200, okReply(QJsonArray{1})) << u"emptyState"_s;
        // The body is a complete, valid payload of which half is sent, so it is the cut alone that
        // makes this load fail.
        const QByteArray whole = QJsonDocument(okReply(payload())).toJson(QJsonDocument::Compact);
        QTest::newRow("cut off half way")
            << CannedReply::cutOff(200, whole, whole.size() / 2, u"application/json"_s)
            << u"spinner"_s;
        // The length is given explicitly because the first byte is zero: a length found by
        // searching for the terminator would be 0 and the body would be empty.
        QTest::newRow("garbage sent as JSON")
            << CannedReply::raw(200, QByteArray("\x00\xff\xfe{\"code\":0,\"data\":{", 18),
                                u"application/json"_s)
            << u"emptyState"_s;
        QTest::newRow("HTML error page with 200")
            << CannedReply::raw(200, "<html><body><h1>502 Bad Gateway</h1></body></html>",
                                u"text/html"_s)
            << u"emptyState"_s;
    }

    void failedLoads()
    {
        QFETCH(CannedReply, failure);
        QFETCH(QString, firstState);
        DetailScreen s(server);
        s.route->set(failure);
        s.open();
        // Several failed loads in a row, so that a state which changes only on a repeated failure
        // would be seen too. The timer is left running on purpose: the good reply set next is
        // fetched by it.
        s.reloadTimes(3);
        QCOMPARE(s.state(), firstState);
        s.route->set(okReply(payload(64000)));
        QVERIFY(s.showsPrice(u"64000"_s));
        s.route->set(failure);
        s.reloadTimes(3);
        // Waits for the last failed reply to be handled before looking, so the checks below cover
        // its effect as well. The log must then be empty for the failures before and after the
        // good load alike.
        s.stopReloads();
        QCOMPARE(s.state(), u"detailList"_s);
        QCOMPARE(s.text(u"priceValue"_s), u"64000"_s);
        QCOMPARE(s.page->detail()->symbol, u"BTCUSDT"_s);
        QCOMPARE(s.w.log.count(), 0);
    }

    // The OI changes of all three windows equal the current snapshot's change against the one
    // bar; the price change is the snapshot's against that bar as well.
    void changeTexts_data()
    {
        QTest::addColumn<double>("oiQty");
        QTest::addColumn<double>("close");
        QTest::addColumn<QString>("oiChange");
        QTest::addColumn<bool>("oiRise");
        QTest::addColumn<QString>("priceChange");
        QTest::addColumn<bool>("priceRise");
        // Against the base of 1000, a factor of 1 + 1e-12 is a rise of 1e-10 %, which gets no
        // plus, while 1 + 2e-11 is 2e-9 % and gets one, though both round to 0.00. The limit for
        // the plus lies between these two. The colour follows the sign alone, with zero counted as
        // a rise.
        QTest::newRow("a rise too small for its plus")
            << 1000 * (1 + 1e-12) << 64000.0 << u"0.00%"_s << true << u"+0.00%"_s << true;
        QTest::newRow("a rise of 2e-9 % gets its plus")
            << 1000 * (1 + 2e-11) << 64000.0 << u"+0.00%"_s << true << u"+0.00%"_s << true;
        QTest::newRow("a tiny fall")
            << 1000 * (1 - 1e-12) << 64000.0 << u"-0.00%"_s << false << u"+0.00%"_s << true;
        // Equal values show the difference between the two texts: the open interest reads "0.00%"
        // without a sign, the price "+0.00%" with one. Both take the rise colour.
        QTest::newRow("no change")
            << 1000.0 << 64000.0 << u"0.00%"_s << true << u"+0.00%"_s << true;
        // 1015 against 1000 is +1.50%, and 57600 against 64000 is a ratio of 0.9, so -10.00%. The
        // opposite signs show that each text and colour follows its own figure.
        QTest::newRow("rise and fall")
            << 1015.0 << 57600.0 << u"+1.50%"_s << true << u"-10.00%"_s << false;
    }

    void changeTexts()
    {
        QFETCH(double, oiQty);
        QFETCH(double, close);
        QFETCH(QString, oiChange);
        QFETCH(bool, oiRise);
        QFETCH(QString, priceChange);
        QFETCH(bool, priceRise);
        DetailScreen s(server);
        s.route->set(okReply(payload(close, oiQty)));
        s.open();
        QTRY_COMPARE_WITH_TIMEOUT(s.state(), u"detailList"_s, kWaitMs);
        s.stopReloads();
        const QColor &oiColour = oiRise ? look().profit : look().loss;
        for (const QString &window : {u"24h"_s, u"1h"_s, u"5m"_s}) {
            // Builds the object names from the window, for example "oiChange1h" for the value and
            // "oiChange1hLabel" for its caption. Value and caption must carry the same colour.
            const QString name = u"oiChange"_s + window;
            QCOMPARE(s.text(name), oiChange);
            QCOMPARE(s.colour(name), oiColour);
            QCOMPARE(s.text(name + u"Label"_s), window + u' ');
            QCOMPARE(s.colour(name + u"Label"_s), oiColour);
        }
        QCOMPARE(s.text(u"priceChange"_s), priceChange);
        QCOMPARE(s.colour(u"priceChange"_s), priceRise ? look().profit : look().loss);
    }

    void diColours_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QColor>("colour");
        // The limits are not symmetric: 2 itself still has the plain profit colour and only values
        // above it the strong one, whereas -2 itself already has the strong fall colour. Zero
        // counts with the falls. Texts are rounded to two decimals, so -7.456 reads "-7.46".
        QTest::newRow("above 2") << 2.5 << u"2.50"_s << look().diStrongRise;
        QTest::newRow("2 itself") << 2.0 << u"2.00"_s << look().profit;
        QTest::newRow("just above 0") << 0.01 << u"0.01"_s << look().profit;
        QTest::newRow("0") << 0.0 << u"0.00"_s << look().loss;
        QTest::newRow("above -2") << -1.99 << u"-1.99"_s << look().loss;
        QTest::newRow("-2 itself") << -2.0 << u"-2.00"_s << look().diStrongFall;
        QTest::newRow("below -2") << -7.456 << u"-7.46"_s << look().diStrongFall;
    }

    void diColours()
    {
        QFETCH(double, value);
        QFETCH(QString, text);
        QFETCH(QColor, colour);
        DetailScreen s(server);
        QJsonObject data = payload();
        // Only the 30-minute figure is replaced; the 1-hour one keeps the default of payload().
        data.insert(u"currentDi30m"_s, value);
        s.route->set(okReply(data));
        s.open();
        QTRY_COMPARE_WITH_TIMEOUT(s.state(), u"detailList"_s, kWaitMs);
        s.stopReloads();
        QCOMPARE(s.text(u"di30m"_s), text);
        QCOMPARE(s.colour(u"di30m"_s), colour);
        QCOMPARE(s.colour(u"di30mLabel"_s), colour);
        QCOMPARE(s.text(u"di30mLabel"_s), u"30m "_s);
    }

    void liqFadeCard_data()
    {
        QTest::addColumn<QJsonValue>("config");
        QTest::addColumn<QJsonValue>("state");
        QTest::addColumn<bool>("shown");
        QTest::addColumn<QString>("chip");
        QTest::addColumn<QString>("armedLine"); // "" when hidden
        QTest::addColumn<QStringList>("rows");  // time, net, result of each bar-log row
        // The peak of 2,500,000 is shortened to "2.5M" in the armed line. The first three rows
        // reuse this state with the card switched off, which shows that an armed state alone does
        // not bring the card up.
        const QJsonObject armed{
            {u"phase"_s, u"armed"_s},
            {u"peakLiq"_s, 2'500'000},
            {u"barsWaited"_s, 3},
            {u"barLogs"_s, QJsonArray{barLog(kNow, 0.1234, u"spike"_s),
                                      barLog(kNow + 5 * kMinute, -0.05, u"waiting"_s)}}};
        QTest::newRow("not configured") << QJsonValue() << QJsonValue(armed) << false << QString()
                                        << QString() << QStringList();
        QTest::newRow("enabled false")
            << QJsonValue(QJsonObject{{u"enabled"_s, false}}) << QJsonValue(armed) << false
            << QString() << QString() << QStringList();
        // The flag has to be the JSON value true; the text "true" leaves the card hidden.
        QTest::newRow("enabled as text")
            << QJsonValue(QJsonObject{{u"enabled"_s, u"true"_s}}) << QJsonValue(armed) << false
            << QString() << QString() << QStringList();
        const QJsonValue on = QJsonObject{{u"enabled"_s, true}};
        QTest::newRow("armed with its log") << on << QJsonValue(armed) << true << u"🎯 Armed"_s
                                            << u"峰值空爆仓: 2.5M | 已等待 3 bars"_s
                                            << QStringList{u"06:13"_s, u"0.123%"_s,  u"🎯spike"_s,
                                                           u"06:18"_s, u"-0.050%"_s, u"⏳waiting"_s};
        // Fields missing from the state are read as 0 and the armed line is still shown.
        QTest::newRow("armed without bars waited")
            << on << QJsonValue(QJsonObject{{u"phase"_s, u"armed"_s}}) << true << u"🎯 Armed"_s
            << u"峰值空爆仓: 0 | 已等待 0 bars"_s << QStringList();
        // The armed line belongs to the armed phase and is hidden here. The last log entry has a
        // result only: its missing time is read as 0, the start of 1970, which is 08:00 at UTC+8,
        // its net as "0.000%", and its unknown result is printed without a symbol.
        QTest::newRow("triggered")
            << on
            << QJsonValue(
                   QJsonObject{{u"phase"_s, u"triggered"_s},
                               {u"barLogs"_s, QJsonArray{barLog(kNow, 0, u"triggered"_s),
                                                         barLog(kNow, 1, u"interrupted"_s),
                                                         barLog(kNow, 2, u"timeout"_s),
                                                         QJsonObject{{u"result"_s, u"other"_s}}}}})
            << true << u"🔥 Triggered"_s << QString()
            << QStringList{u"06:13"_s,    u"0.000%"_s,       u"🔥triggered"_s, u"06:13"_s,
                           u"1.000%"_s,   u"❌interrupted"_s, u"06:13"_s,      u"2.000%"_s,
                           u"⏰timeout"_s, u"08:00"_s,        u"0.000%"_s,     u"other"_s};
        // A missing state and an unknown phase both end in the idle chip, so a phase the page does
        // not know still gives a readable card.
        QTest::newRow("no state counts as idle")
            << on << QJsonValue() << true << u"待机"_s << QString() << QStringList();
        QTest::newRow("an unknown phase reads as idle")
            << on << QJsonValue(QJsonObject{{u"phase"_s, u"cooling"_s}}) << true << u"待机"_s
            << QString() << QStringList();
    }

    void liqFadeCard()
    {
        QFETCH(QJsonValue, config);
        QFETCH(QJsonValue, state);
        QFETCH(bool, shown);
        QFETCH(QString, chip);
        QFETCH(QString, armedLine);
        QFETCH(QStringList, rows);
        DetailScreen s(server);
        QJsonObject data = payload();
        // An undefined value would leave the key out of the payload. A default-constructed
        // QJsonValue is null, not undefined, so the rows using one send the key with an explicit
        // null.
        if (!config.isUndefined())
            data.insert(u"liqFadeConfig"_s, config);
        if (!state.isUndefined())
            data.insert(u"liqFadeState"_s, state);
        s.route->set(okReply(data));
        s.open();
        QTRY_COMPARE_WITH_TIMEOUT(s.state(), u"detailList"_s, kWaitMs);
        s.stopReloads();
        QCOMPARE(s.shown(u"liqFadeCard"_s), shown);
        if (!shown)
            return;
        QCOMPARE(s.text(u"liqFadeTitle"_s), u"LiqFade 自动做空"_s);
        QCOMPARE(child<Chip>(s.page.data(), u"phaseChip"_s)->text(), chip);
        QCOMPARE(s.shown(u"armedLine"_s), !armedLine.isEmpty());
        if (!armedLine.isEmpty())
            QCOMPARE(s.text(u"armedLine"_s), armedLine);
        QCOMPARE(s.shown(u"barLogHead"_s), !rows.isEmpty());
        QStringList texts;
        // Flattens the rows into one list of three texts each, in the order the widgets were
        // added. One comparison then checks the number of rows, their order and their contents.
        for (QWidget *row : s.page->findChildren<QWidget *>(u"barLogRow"_s)) {
            for (const char *name : {"logTime", "logNet", "logResult"})
                texts << child<QLabel>(row, QString::fromLatin1(name))->text();
        }
        QCOMPARE(texts, rows);
    }

    void barLogColours()
    {
        DetailScreen s(server);
        QJsonObject data = payload();
        data.insert(u"liqFadeConfig"_s, QJsonObject{{u"enabled"_s, true}});
        QJsonArray logs;
        const QStringList results{u"spike"_s,       u"waiting"_s, u"triggered"_s,
                                  u"interrupted"_s, u"timeout"_s, u"other"_s};
        // Only the "waiting" entry has a net above 0, so the net's colour can be told apart from
        // the result's: "waiting" is dim in its result but has the loss colour in its net, and a
        // net of 0 has the profit colour.
        for (const QString &result : results)
            logs.append(barLog(kNow, result == u"waiting"_s ? 0.5 : 0, result));
        // No phase is sent, so the rows have to be listed for a state that reads as idle too.
        data.insert(u"liqFadeState"_s, QJsonObject{{u"barLogs"_s, logs}});
        s.route->set(okReply(data));
        s.open();
        QTRY_COMPARE_WITH_TIMEOUT(s.state(), u"detailList"_s, kWaitMs);
        s.stopReloads();
        const ColorRoles &c = AppTheme::dark().colors;
        // Runs parallel to the results above, entry by entry; an entry added to one needs its
        // partner in the other. The size check before the loop keeps the index within both lists.
        const QList<QColor> marks{c.signal, c.dimText, c.loss, c.loss, c.dimText, c.dimText};
        const QList<QWidget *> rows = s.page->findChildren<QWidget *>(u"barLogRow"_s);
        QCOMPARE(rows.size(), results.size());
        for (qsizetype i = 0; i < rows.size(); ++i) {
            QCOMPARE(labelColor(child<QLabel>(rows.at(i), u"logResult"_s)), marks.at(i));
            // Net short liquidations above 0 are a loss for the longs: loss colour.
            QCOMPARE(labelColor(child<QLabel>(rows.at(i), u"logNet"_s)),
                     results.at(i) == u"waiting"_s ? c.loss : c.profit);
            QCOMPARE(labelColor(child<QLabel>(rows.at(i), u"logTime"_s)), c.dimText);
        }
    }

    void noSummaryWithoutAPrice()
    {
        DetailScreen s(server);
        QJsonObject data = payload();
        // With neither a snapshot nor a 5-minute bar there is no price to summarise; the 1-minute
        // bar added below has a close, but it is not used in their place. The LiqFade card does
        // not depend on a price, and the page still shows the list and not the empty state.
        data.remove(u"current"_s);
        data.insert(u"bars5m"_s, QJsonArray{});
        data.insert(u"bars1m"_s, QJsonArray{barJson(kNow, 1, 1)});
        data.insert(u"liqFadeConfig"_s, QJsonObject{{u"enabled"_s, true}});
        s.route->set(okReply(data));
        s.open();
        QTRY_COMPARE_WITH_TIMEOUT(s.state(), u"detailList"_s, kWaitMs);
        s.stopReloads();
        QVERIFY(!s.shown(u"summaryCard"_s));
        QVERIFY(s.shown(u"liqFadeCard"_s));
    }

    void starting_data()
    {
        QTest::addColumn<QJsonObject>("reply");
        QTest::addColumn<QString>("notice");
        QTest::addColumn<QString>("kind");
        QTest::newRow("started") << okReply() << u"策略已启动"_s << u"success"_s;
        QTest::newRow("refused with a message")
            << QJsonObject{{u"code"_s, 1}, {u"msg"_s, u"余额不足"_s}} << u"余额不足"_s
            << u"error"_s;
        // Without a message the notice is built from the code, here 1 in brackets. The next row
        // has no code either, so its notice ends after the words.
        QTest::newRow("refused without a message")
            << QJsonObject{{u"code"_s, 1}} << u"启动失败 (1)"_s << u"error"_s;
        QTest::newRow("refused by an error member")
            << QJsonObject{{u"error"_s, u""_s}} << u"启动失败"_s << u"error"_s;
    }

    void starting()
    {
        QFETCH(QJsonObject, reply);
        QFETCH(QString, notice);
        QFETCH(QString, kind);
        const bool succeeds = kind == u"success"_s;
        std::promise<void> release;
        CannedReply held = CannedReply::json(200, reply);
        held.heldUntil = release.get_future().share();
        server.server.on(u"POST"_s, kStart, held);
        DetailScreen s(server);
        s.route->set(okReply(payload(64000, 1000, 0)));
        s.open();
        QVERIFY(s.showsPrice(u"64000"_s));
        // With the timer stopped, the only load that can still follow is the one a successful
        // start asks for, which makes the exact count at the end possible.
        s.stopReloads();
        QCOMPARE(s.text(u"statusChip"_s), u"已暂停"_s);
        auto *start = child<QPushButton>(s.page.data(), u"startButton"_s);
        QVERIFY(start->isVisible());
        QCOMPARE(start->text(), u"启动"_s);

        // Set before the tap, since the reload follows the start reply immediately. The new price
        // 65000 and status 1 prove that the screen shows the reloaded payload and did not just
        // switch its own chip. After a refusal the old reply stays in place.
        if (succeeds)
            s.route->set(okReply(payload(65000, 1000, 1)));
        tap(start);
        QTRY_COMPARE_WITH_TIMEOUT(server.server.requestsTo(kStart).size(), 1, kWaitMs);
        QVERIFY(s.page->isStarting());
        QCOMPARE(start->text(), u"启动中"_s);
        QVERIFY(!start->isEnabled());
        // A second tap while the first start is still held back. The request count is compared
        // again after the release and must still be 1.
        tap(start);
        const qsizetype loadsBefore = s.loads();
        release.set_value();
        QTRY_VERIFY_WITH_TIMEOUT(!s.page->isStarting(), kWaitMs);
        QCOMPARE(server.server.requestsTo(kStart).size(), 1);
        QCOMPARE(server.botCalls(kStart).constFirst().value(u"key"_s).toString(), kStrategy);
        QCOMPARE(s.w.log.all(), QStringList{notice});
        QCOMPARE(s.w.log.lastKind(), kind);
        QCOMPARE(start->text(), u"启动"_s);
        QVERIFY(start->isEnabled());
        // Only a success reloads, and it has done so by the time the flag is cleared.
        QCOMPARE(s.loads(), loadsBefore + (succeeds ? 1 : 0));
        QCOMPARE(s.text(u"statusChip"_s), succeeds ? u"运行中"_s : u"已暂停"_s);
        QCOMPARE(s.text(u"priceValue"_s), succeeds ? u"65000"_s : u"64000"_s);
        // Lets everything the start set off come to an end before the screen goes and the next row
        // clears the record.
        QTRY_VERIFY_WITH_TIMEOUT(sharedClientIdle(), kWaitMs);
    }

    // A reload sets new values on the cards it has: the same widgets, the list where it was.
    void reloadsUpdateInPlace()
    {
        DetailScreen s(server);
        QJsonObject data = payload();
        data.insert(u"liqFadeConfig"_s, QJsonObject{{u"enabled"_s, true}});
        QJsonArray logs;
        // Forty rows make the list taller than the window, so there is something to scroll.
        // Without that the position could not be told from 0.
        for (int i = 0; i < 40; ++i)
            logs.append(barLog(kNow + i * kMinute, 0.01 * i, u"waiting"_s));
        data.insert(u"liqFadeState"_s, QJsonObject{{u"phase"_s, u"armed"_s}, {u"barLogs"_s, logs}});
        s.route->set(okReply(data));
        s.open();
        QVERIFY(s.showsPrice(u"64000"_s));
        QScrollBar *bar = child<QScrollArea>(s.page.data(), u"detailList"_s)->verticalScrollBar();
        // The range of the scroll bar is known only after the layout has run in the event loop. A
        // value set earlier would be clamped to the old maximum.
        QTRY_VERIFY_WITH_TIMEOUT(bar->maximum() > 100, kWaitMs);
        bar->setValue(100);
        // The pointers are kept to compare identity, not contents: had the reload rebuilt the
        // cards, the texts could be equal while the widgets differed, and the scroll position
        // could be lost.
        QLabel *price = s.label(u"priceValue"_s);
        const QList<QWidget *> rows = s.page->findChildren<QWidget *>(u"barLogRow"_s);

        data.insert(u"current"_s, barJson(kNow, 65001, 1000, 10));
        s.route->set(okReply(data));
        s.reloadTimes(1);
        QVERIFY(s.showsPrice(u"65001"_s));
        s.stopReloads();
        QCOMPARE(s.label(u"priceValue"_s), price);
        QCOMPARE(s.page->findChildren<QWidget *>(u"barLogRow"_s), rows);
        QCOMPARE(bar->value(), 100);
    }

    void pullToRefreshReloads()
    {
        DetailScreen s(server);
        s.route->set(okReply(payload()));
        s.open();
        QVERIFY(s.showsPrice(u"64000"_s));
        // Without the timer, the one load counted below can only come from the pull.
        s.stopReloads();
        const qsizetype before = s.loads();
        s.route->set(okReply(payload(70000)));
        s.page->findChild<PullToRefresh *>()->trigger();
        QVERIFY(s.showsPrice(u"70000"_s));
        QCOMPARE(s.loads(), before + 1);
    }

    // A success whose "data" is no object is a failed load like the others: the figures on
    // screen stay and, once the reloads have failed for long enough, are marked as stale.
    void replyWithoutAnObjectIsAFailedLoad_data()
    {
        QTest::addColumn<CannedReply>("failure");
        QTest::newRow("data a list") << CannedReply::json(200, okReply(QJsonArray{1}));
        QTest::newRow("data a text") << CannedReply::json(200, okReply(u"busy"_s));
        QTest::newRow("HTML page with 200")
            << CannedReply::raw(200, "<html><body>maintenance</body></html>", u"text/html"_s);
        QTest::newRow("refused with a message")
            << CannedReply::json(200, QJsonObject{{u"code"_s, 1}, {u"msg"_s, u"busy"_s}});
    }

    void replyWithoutAnObjectIsAFailedLoad()
    {
        QFETCH(CannedReply, failure);
        DetailScreen s(server);
        s.route->set(okReply(payload(64000)));
        s.open();
        QVERIFY(s.showsPrice(u"64000"_s));
        // The marker exists from the start and is merely hidden, so the test can keep one pointer
        // to it and watch its visibility through good and failed loads.
        auto *marker = child<QWidget>(s.page.data(), u"staleMarker"_s);
        QVERIFY(marker);
        QVERIFY(!marker->isVisibleTo(s.page.data()));
        s.route->set(failure);
        // Fast reloads: stale after two of their periods without a good load.
        child<QTimer>(s.page.data(), u"detailRefreshTimer"_s)->setInterval(20);
        QTRY_VERIFY_WITH_TIMEOUT(marker->isVisibleTo(s.page.data()), kWaitMs);
        // Further failures must neither clear the marker nor touch the figures. One good load
        // afterwards replaces the price and hides the marker again.
        s.reloadTimes(3);
        QVERIFY(marker->isVisibleTo(s.page.data()));
        QCOMPARE(s.text(u"priceValue"_s), u"64000"_s);
        s.route->set(okReply(payload(65000)));
        QVERIFY(s.showsPrice(u"65000"_s));
        QTRY_VERIFY_WITH_TIMEOUT(!marker->isVisibleTo(s.page.data()), kWaitMs);
        s.stopReloads();
        QCOMPARE(s.w.log.count(), 0);
    }

    // An open confirmed after the screen closed is not sent.
    void openConfirmedAfterTheScreenClosed()
    {
        const QString openLong = u"/bnbot/v1/whaleoi/open_long"_s;
        // The route answers with success, so an open that was sent after all would be both
        // recorded and free to announce itself. The two checks at the end look for exactly these
        // traces.
        server.server.on(u"POST"_s, openLong, CannedReply::json(200, okReply()));
        DetailScreen s(server);
        s.route->set(okReply(payload(64000)));
        s.open();
        QVERIFY(s.showsPrice(u"64000"_s));
        s.stopReloads();
        tap(child<QPushButton>(s.page.data(), u"openLongButton"_s));
        // Searches the window and not the page, as the dialog does not belong to the page and
        // stays up when the page closes. It looks afresh at each call and skips hidden ones, since
        // a dismissed dialog may exist for a moment longer.
        const auto dialog = [&s]() -> QWidget * {
            for (QWidget *shown : s.w.window.findChildren<QWidget *>(u"confirmDialog"_s)) {
                if (shown->isVisible())
                    return shown;
            }
            return nullptr;
        };
        QTRY_VERIFY_WITH_TIMEOUT(dialog(), kWaitMs);
        // The screen has closed but is still there (it goes once its exit has been drawn): the
        // question is answered in that moment.
        s.page->back();
        // No event loop runs between back() and these checks, so the page has given its result but
        // has not been deleted yet. That is the state in which the confirmation has to be ignored.
        QVERIFY(s.page->completion().isDone());
        QVERIFY(dialog());
        tap(child(dialog(), u"dialogConfirm"_s));
        QTRY_VERIFY_WITH_TIMEOUT(!dialog(), kWaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(s.outcome->done, kWaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(sharedClientIdle(), kWaitMs);
        // An idle client alone does not rule out an open that is still queued as an event. One
        // more round of events gives it the chance to be sent before the requests are counted.
        QCoreApplication::processEvents();
        QVERIFY(server.server.requestsTo(openLong).isEmpty());
        QCOMPARE(s.w.log.count(), 0);
    }

    // Replies that arrive after the screen closed change nothing and announce nothing.
    void repliesForAClosedScreen()
    {
        std::promise<void> releaseStart;
        CannedReply start = CannedReply::json(200, okReply());
        start.heldUntil = releaseStart.get_future().share();
        server.server.on(u"POST"_s, kStart, start);
        DetailScreen s(server);
        s.route->set(okReply(payload(64000, 1000, 0)));
        s.open();
        QVERIFY(s.showsPrice(u"64000"_s));
        s.stopReloads();

        std::promise<void> releaseLoad;
        // The held payload has another price, 70000, so a reply applied too late would show in the
        // label. Status 0 keeps the start button available for the second pending request.
        CannedReply load = CannedReply::json(200, okReply(payload(70000, 1000, 0)));
        load.heldUntil = releaseLoad.get_future().share();
        s.route->set(load);
        const qsizetype loadsBefore = s.loads();
        s.page->findChild<PullToRefresh *>()->trigger();
        QTRY_COMPARE_WITH_TIMEOUT(s.loads(), loadsBefore + 1, kWaitMs);
        tap(child<QPushButton>(s.page.data(), u"startButton"_s));
        QTRY_COMPARE_WITH_TIMEOUT(server.server.requestsTo(kStart).size(), 1, kWaitMs);
        // Taken with both requests pending. A successful start normally reloads, so an unchanged
        // count at the end shows that the closed page did not ask again.
        const qsizetype loads = s.loads();
        s.page->back();
        // Both replies are released only after the closing is complete, which guarantees that they
        // arrive at a closed screen.
        QTRY_VERIFY_WITH_TIMEOUT(s.outcome->done, kWaitMs);
        releaseLoad.set_value();
        releaseStart.set_value();
        QTRY_VERIFY_WITH_TIMEOUT(sharedClientIdle(), kWaitMs);
        // The page may or may not have been deleted by now. If it still exists, its price must be
        // the one from before the closing.
        if (s.page)
            QCOMPARE(s.text(u"priceValue"_s), u"64000"_s);
        QCOMPARE(s.loads(), loads);
        QCOMPARE(s.w.log.count(), 0);
    }
};

// Written out instead of using QTEST_MAIN, which would build the application before there was a
// chance to set the zone.
int main(int argc, char **argv)
{
    // The local zone the times are shown in, set before anything reads the zone.
    qputenv("TZ", "Asia/Shanghai");
    // Setting the variable changes only the environment; this call makes the C library take the
    // new zone from it. With another zone the expected "06:13" and "08:00" would not match.
    tzset();
    QApplication app(argc, argv);
    WhaleOIDetailScreenTest test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "app_whaleoi_detail_test.moc"
