// Screens against a server that misbehaves: a reply that stalls past the client's time-out, one
// cut off half way, garbage with a JSON content type and an HTML error page sent as a success.
// Each must take the screen's failure path: the last good data stays (the grid list, and the
// funding rates when both exchanges fail, announce the streak once; the Whale OI detail and the
// funding rates with one exchange left announce nothing), and the screen recovers on a later
// reload. Every screen that reloads by itself dates its figures once its reloads have failed for
// more than two periods, and the Whale OI detail's trade confirmations say so.
#include "support/funding_support.h"
#include "support/grid_support.h"

#include "core/models/dca_detail_state.h"
#include "app/dca/dca_detail_page.h"
#include "app/dca/dca_list_page.h"
#include "app/funding/funding_rates_model.h"
#include "app/funding/funding_rates_page.h"
#include "app/grid/grid_list_page.h"
#include "app/grid/strategy_card.h"
#include "app/theme/app_theme.h"
#include "app/whaleoi/whaleoi_detail_page.h"
#include "app/whaleoi/whaleoi_list_page.h"
#include "app/widgets/refresh_bar.h"
#include "app/widgets/stale_marker.h"
#include "app/widgets/stat_row.h"

#include <QElapsedTimer>
#include <QScopeGuard>
#include <QTimer>

#include <atomic>
#include <future>
#include <memory>
#include <mutex>

using namespace std::chrono_literals;

namespace {

const QString kOkxList = QStringLiteral("/okxbot/v1/grid/list");

// The client's time-out in this program: short, so a stalled reply is given up soon.
constexpr auto kClientTimeout = 800ms;

enum class Fault { none, stall, cutOff, garbage, htmlPage };

// Switches a route between a good reply and a fault; a stalled reply is held until the fixture
// lets it go, so no server thread outlives the test.
class FaultyRoute final
{
public:
    explicit FaultyRoute(QByteArray good)
        : m_good(std::move(good))
    {}
    ~FaultyRoute() { release(); }
    FaultyRoute(const FaultyRoute &) = delete;
    FaultyRoute &operator=(const FaultyRoute &) = delete;

    void setFault(Fault fault) { m_fault = fault; }
    void setGood(QByteArray good)
    {
        const std::lock_guard lock(m_mutex);
        m_good = std::move(good);
    }
    void release()
    {
        if (!m_releasedOnce.exchange(true))
            m_stall.set_value();
    }

    [[nodiscard]] CannedReply reply() const
    {
        const QString json = QStringLiteral("application/json");
        const std::lock_guard lock(m_mutex);
        switch (m_fault.load()) {
        case Fault::none:
            break;
        case Fault::stall: {
            CannedReply held = CannedReply::raw(200, m_good, json);
            held.heldUntil = m_released;
            return held;
        }
        case Fault::cutOff:
            return CannedReply::cutOff(200, m_good, m_good.size() / 2, json);
        case Fault::garbage:
            return CannedReply::raw(200,
                                    QByteArray("\x00\xff\xfe", 3) +
                                        QByteArrayLiteral("{\"code\":0,\"data\":[garb"),
                                    json);
        case Fault::htmlPage:
            return CannedReply::raw(
                200,
                QByteArrayLiteral("<!DOCTYPE html><html><head><title>502 Bad Gateway</title>"
                                  "</head><body><h1>502 Bad Gateway</h1></body></html>"),
                QStringLiteral("text/html"));
        }
        return CannedReply::raw(200, m_good, json);
    }

private:
    mutable std::mutex m_mutex;
    QByteArray m_good;
    std::atomic<Fault> m_fault{Fault::none};
    std::promise<void> m_stall;
    std::atomic<bool> m_releasedOnce{false};
    std::shared_future<void> m_released{m_stall.get_future().share()};
};

void addFaultRows()
{
    QTest::addColumn<Fault>("fault");
    QTest::newRow("stalled past the time-out") << Fault::stall;
    QTest::newRow("cut off half way") << Fault::cutOff;
    QTest::newRow("garbage sent as JSON") << Fault::garbage;
    QTest::newRow("HTML error page with 200") << Fault::htmlPage;
}

// A Whale OI detail payload of a running strategy whose last price is `close`, with `positions`.
QByteArray whaleDetail(double close, const QJsonArray &positions = {})
{
    const auto bar = [close](qint64 ts) {
        return QJsonObject{{QStringLiteral("ts"), double(ts)},
                           {QStringLiteral("close"), close},
                           {QStringLiteral("oiQty"), 1000},
                           {QStringLiteral("fundingRate"), 0.0001}};
    };
    const qint64 now = 1'700'000'000'000;
    const QJsonObject data{
        {QStringLiteral("config"),
         QJsonObject{{QStringLiteral("symbol"), QStringLiteral("BTCUSDT")}}},
        {QStringLiteral("status"), 1},
        {QStringLiteral("current"), bar(now)},
        {QStringLiteral("bars5m"), QJsonArray{bar(now - 60'000)}},
        {QStringLiteral("positions"), positions},
    };
    return QJsonDocument(okReply(data)).toJson(QJsonDocument::Compact);
}

// Serves `good` for `method path` through a route whose replies a test can spoil. The server's
// handler shares the route, so a late request never finds it gone.
std::shared_ptr<FaultyRoute> serveFaulty(TestServer &server, const QString &method,
                                         const QString &path, QByteArray good)
{
    auto route = std::make_shared<FaultyRoute>(std::move(good));
    server.on(method, path, [route](const RecordedRequest &) { return route->reply(); });
    return route;
}

// A DCA strategy as its list gives it, on OKX.
QJsonObject dcaJson()
{
    return QJsonObject{
        {QStringLiteral("key"), QStringLiteral("d1")},
        {QStringLiteral("strategyType"), QStringLiteral("dca")},
        {QStringLiteral("status"), 1},
        {QStringLiteral("detail"),
         QJsonObject{{QStringLiteral("currentAsk"), 64000.5},
                     {QStringLiteral("config"),
                      QJsonObject{{QStringLiteral("instId"), QStringLiteral("BTC-USDT-SWAP")},
                                  {QStringLiteral("period"), QStringLiteral("7d")}}}}},
    };
}

// The good OKX funding rates of the funding tests: one swap.
QByteArray okxSwapRates()
{
    return okxRates({{QStringLiteral("BTC-USDT-SWAP"), QStringLiteral("0.0001"), 1700000000000, 8}})
        .body;
}

QByteArray compact(const QJsonObject &reply)
{
    return QJsonDocument(reply).toJson(QJsonDocument::Compact);
}

// The screens that reload by themselves.
enum class Reloading {
    gridList,
    dcaList,
    whaleoiMonitor,
    fundingRates,
    gridDetail,
    dcaDetail,
    whaleoiDetail
};

// One of them in a test window, fed by routes a test can spoil, with its reload period at hand.
struct ReloadingScreen
{
    ReloadingScreen(Reloading kind, TestServer &server)
    {
        const QString post = QStringLiteral("POST");
        const QString get = QStringLiteral("GET");
        const ApiKey okx =
            gridKey(QStringLiteral("okx-1"), QStringLiteral("okx"), QStringLiteral("OKX main"));
        const ApiKey bn =
            gridKey(QStringLiteral("bn-1"), QStringLiteral("binance"), QStringLiteral("BN main"));
        const auto serve = [&](const QString &method, const QString &path, QByteArray good) {
            routes << serveFaulty(server, method, path, std::move(good));
            paths << path;
        };
        const auto listPage = [&](QWidget *listPage, const QString &barName) {
            page = listPage;
            w = std::make_unique<TestWindow>(listPage);
            w->keys().setOkxKey(okx);
            w->keys().setBnKey(bn);
            setPeriod = [this, barName](std::chrono::milliseconds period) {
                auto *bar = child<RefreshBar>(page.data(), barName);
                bar->setInterval(period);
                bar->restart();
            };
        };
        const auto detailPage = [&](Screen *detail) {
            w = std::make_unique<TestWindow>();
            w->keys().setOkxKey(okx);
            w->keys().setBnKey(bn);
            page = detail;
            setPeriod = [this](std::chrono::milliseconds period) {
                child<QTimer>(page.data(), QStringLiteral("detailRefreshTimer"))
                    ->setInterval(period);
            };
        };
        // Only the OKX routes answer the strategy lists: the Binance key has none.
        switch (kind) {
        case Reloading::gridList:
            serve(post, kOkxList,
                  compact(okReply(QJsonArray{strategyJson(
                      QStringLiteral("o1"), QStringLiteral("BTC-USDT-SWAP"), 1, 300, 200)})));
            server.on(post, QStringLiteral("/bnbot/v1/grid/list"),
                      CannedReply::json(200, okReply(QJsonArray{})));
            listPage(new GridListPage(StrategyType::grid, [](StrategyType) {}),
                     QStringLiteral("gridRefreshBar"));
            break;
        case Reloading::dcaList:
            serve(post, QStringLiteral("/okxbot/v1/dca/list"),
                  compact(okReply(QJsonArray{dcaJson()})));
            server.on(post, QStringLiteral("/bnbot/v1/dca/list"),
                      CannedReply::json(200, okReply(QJsonArray{})));
            listPage(new DcaListPage(StrategyType::dca, [](StrategyType) {}),
                     QStringLiteral("dcaRefreshBar"));
            break;
        case Reloading::whaleoiMonitor:
            serve(post, QStringLiteral("/bnbot/v1/whaleoi/tickers"),
                  compact(okReply(QJsonArray{
                      QJsonObject{{QStringLiteral("symbol"), QStringLiteral("WIFUSDT")},
                                  {QStringLiteral("changePct"), 12.5},
                                  {QStringLiteral("lastPrice"), QStringLiteral("1.2345")}}})));
            serve(post, QStringLiteral("/bnbot/v1/whaleoi/list"), compact(okReply(QJsonArray{})));
            listPage(new WhaleOIListPage(StrategyType::whaleoi, [](StrategyType) {}),
                     QStringLiteral("whaleoiRefreshBar"));
            break;
        case Reloading::fundingRates:
            serve(get, kOkxRates, okxSwapRates());
            serve(get, kBnRates,
                  bnRates({{QStringLiteral("DOGEUSDT"), 0.0005, 1700000000000, 1}}).body);
            listPage(new FundingRatesPage, QStringLiteral("refreshBar"));
            break;
        case Reloading::gridDetail:
            serve(post, QStringLiteral("/okxbot/v1/grid/detail"),
                  compact(okReply(QJsonObject{{QStringLiteral("key"), QStringLiteral("o1")},
                                              {QStringLiteral("currentAsk"), 200}})));
            detailPage(new GridDetailBody(
                Exchange::okx, Strategy::fromJson(strategyJson(
                                   QStringLiteral("o1"), QStringLiteral("BTC-USDT-SWAP"), 1))));
            break;
        case Reloading::dcaDetail:
            serve(post, QStringLiteral("/okxbot/v1/dca/detail"),
                  compact(okReply(QJsonObject{{QStringLiteral("currentAsk"), 200}})));
            detailPage(new DcaDetailPage(okx, DCAStrategy::fromJson(dcaJson())));
            break;
        case Reloading::whaleoiDetail:
            serve(post, QStringLiteral("/bnbot/v1/whaleoi/detail"),
                  whaleDetail(64000, QJsonArray{QJsonObject{
                                         {QStringLiteral("side"), QStringLiteral("BUY")},
                                         {QStringLiteral("status"), QStringLiteral("open")},
                                         {QStringLiteral("orderId"), 7},
                                         {QStringLiteral("entryPrice"), 63000},
                                         {QStringLiteral("qty"), 0.01}}}));
            detailPage(new WhaleOIDetailPage(bn, QStringLiteral("w-btc")));
            break;
        }
        w->show();
        if (auto *screen = qobject_cast<Screen *>(page.data()))
            opened = openScreen(*w, screen);
    }

    ~ReloadingScreen()
    {
        for (const auto &route : std::as_const(routes))
            route->release();
        // Back to periods the test outlasts, and no reply left in flight.
        if (page)
            setPeriod(std::chrono::minutes(1));
        QTRY_VERIFY_WITH_TIMEOUT(sharedClientIdle(), kWaitMs);
    }
    ReloadingScreen(const ReloadingScreen &) = delete;
    ReloadingScreen &operator=(const ReloadingScreen &) = delete;

    // Every route goes silent (replies held past the client's time-out) or answers again.
    void goSilent(bool silent) const
    {
        for (const auto &route : routes) {
            if (!silent)
                route->release();
            route->setFault(silent ? Fault::stall : Fault::none);
        }
    }
    // The loads that reached the server so far (the first route counts them).
    [[nodiscard]] qsizetype loads(const TestServer &server) const
    {
        return server.requestsTo(paths.first()).size();
    }
    [[nodiscard]] StaleMarker *marker() const
    {
        return child<StaleMarker>(page.data(), QStringLiteral("staleMarker"));
    }
    [[nodiscard]] bool markerShown() const { return marker()->isVisibleTo(page.data()); }

    std::unique_ptr<TestWindow> w;
    QPointer<QWidget> page;
    std::shared_ptr<OpenedScreen> opened;
    QList<std::shared_ptr<FaultyRoute>> routes;
    QStringList paths;
    std::function<void(std::chrono::milliseconds)> setPeriod;
};

// The open and close confirmations of a Whale OI detail: each shown, its note read, and cancelled.
QStringList tradeConfirmationNotes(const ReloadingScreen &s)
{
    QStringList notes;
    for (QWidget *button : {child(s.page.data(), QStringLiteral("openLongButton")),
                            child(s.page.data(), QStringLiteral("openShortButton")),
                            child(s.page.data(), QStringLiteral("closeButton"))}) {
        tap(button);
        QWidget *dialog = nullptr;
        if (!QTest::qWaitFor(
                [&]() {
                    dialog = child(&s.w->window, QStringLiteral("confirmDialog"));
                    return dialog != nullptr;
                },
                kWaitMs))
            return {QStringLiteral("<no dialog>")};
        auto *note = child<QLabel>(dialog, QStringLiteral("dialogNote"));
        notes << (note ? note->text() : QString());
        tap(child(dialog, QStringLiteral("dialogCancel")));
        Q_UNUSED(QTest::qWaitFor(
            [&]() { return child(&s.w->window, QStringLiteral("confirmDialog")) == nullptr; },
            kWaitMs));
    }
    return notes;
}

struct GridScreen : KeyedListScreen<GridListPage, StrategyCard>
{
    GridScreen()
        : KeyedListScreen(StrategyType::grid, QStringLiteral("strategyCard_"),
                          QStringLiteral("gridBody"), QStringLiteral("gridSummary"))
    {}
};

} // namespace

Q_DECLARE_METATYPE(Fault)
Q_DECLARE_METATYPE(Reloading)

class FaultRepliesTest final : public QObject
{
    Q_OBJECT

private:
    GridServer grid;

private Q_SLOTS:
    void initTestCase()
    {
        AppTheme::dark().apply(*qApp);
        await(ApiClient::shared().init(
            ApiClientConfig{grid.server.baseUrl(),
                            grid.cookies.path() + QStringLiteral("/.cookies/"), kClientTimeout}));
    }

    void init() { grid.server.clearRequests(); }

    void gridListKeepsItsCardsAndAnnouncesOnce_data() { addFaultRows(); }
    void gridListKeepsItsCardsAndAnnouncesOnce()
    {
        QFETCH(Fault, fault);
        auto route = serveFaulty(
            grid.server, QStringLiteral("POST"), kOkxList,
            QJsonDocument(
                okReply(QJsonArray{strategyJson(
                    QStringLiteral("o1"), QStringLiteral("BTC-USDT-SWAP"), 1, 300, 200, 1000)}))
                .toJson(QJsonDocument::Compact));
        // Whatever happens below, no server thread stays held once the test ends.
        const auto releaseAtEnd = qScopeGuard([route]() { route->release(); });
        GridScreen s;
        s.useKeys(true, false);
        s.w.show();
        QTRY_COMPARE_WITH_TIMEOUT(s.cardKeys(), QStringList{QStringLiteral("o1")}, kWaitMs);
        QCOMPARE(s.w.log.count(), 0);

        route->setFault(fault);
        auto *bar = child<RefreshBar>(s.page, QStringLiteral("gridRefreshBar"));
        bar->setInterval(60ms);
        bar->restart();
        const auto waitForLoads = [&](qsizetype more) {
            const qsizetype target = grid.server.requestsTo(kOkxList).size() + more;
            QTRY_VERIFY_WITH_TIMEOUT(grid.server.requestsTo(kOkxList).size() >= target, kWaitMs);
        };
        QTRY_COMPARE_WITH_TIMEOUT(s.w.log.count(), 1, kWaitMs);
        QCOMPARE(s.w.log.lastKind(), QStringLiteral("error"));
        QVERIFY2(!s.w.log.last().contains(QLatin1Char('<')), qPrintable(s.w.log.last()));
        // Further failures of the same streak stay quiet, and the cards stay.
        waitForLoads(2);
        QCOMPARE(s.w.log.count(), 1);
        QCOMPARE(s.cardKeys(), QStringList{QStringLiteral("o1")});
        QCOMPARE(s.state(), QStringLiteral("strategyList"));

        route->release();
        route->setFault(Fault::none);
        waitForLoads(2);
        QCOMPARE(s.w.log.count(), 1);
        QCOMPARE(s.cardKeys(), QStringList{QStringLiteral("o1")});
        bar->setInterval(10s);
        bar->restart();
        QTRY_VERIFY_WITH_TIMEOUT(sharedClientIdle(), kWaitMs);
    }

    void staleFiguresAreDated_data()
    {
        QTest::addColumn<Reloading>("screen");
        QTest::newRow("grid list") << Reloading::gridList;
        QTest::newRow("DCA list") << Reloading::dcaList;
        QTest::newRow("Whale OI monitor") << Reloading::whaleoiMonitor;
        QTest::newRow("funding rates") << Reloading::fundingRates;
        QTest::newRow("grid detail") << Reloading::gridDetail;
        QTest::newRow("DCA detail") << Reloading::dcaDetail;
        QTest::newRow("Whale OI detail") << Reloading::whaleoiDetail;
    }
    // The server goes silent: the first failed reload leaves the figures undated, and once more
    // than two periods have passed since the last good load the screen shows that load's time,
    // until a reload succeeds again.
    void staleFiguresAreDated()
    {
        QFETCH(Reloading, screen);
        // Longer than the client's time-out, so the first silent reload gives up within two
        // periods of the last good one.
        constexpr auto period = 2 * kClientTimeout;
        ReloadingScreen s(screen, grid.server);
        QTRY_VERIFY_WITH_TIMEOUT(s.loads(grid.server) >= 1 && sharedClientIdle(), kWaitMs);
        QVERIFY(s.marker());
        QVERIFY(!s.markerShown());

        // One good load on the short period; its time is what the marker will show.
        s.setPeriod(period);
        const QDateTime goodFrom = QDateTime::currentDateTime();
        QElapsedTimer sinceGood;
        sinceGood.start();
        const qsizetype goodLoad = s.loads(grid.server) + 1;
        QTRY_VERIFY_WITH_TIMEOUT(s.loads(grid.server) >= goodLoad && sharedClientIdle(), kWaitMs);
        const QDateTime goodTo = QDateTime::currentDateTime();
        s.goSilent(true);

        QTRY_VERIFY_WITH_TIMEOUT(s.loads(grid.server) > goodLoad && sharedClientIdle(), kWaitMs);
        QVERIFY2(!s.markerShown(), "dated after a single failed reload");
        QTRY_VERIFY_WITH_TIMEOUT(s.markerShown(), kWaitMs);
        QVERIFY2(sinceGood.elapsed() > 2 * period.count(), qPrintable(s.marker()->text()));
        // The good load ended somewhere between these two moments.
        QStringList expected;
        for (QDateTime t = goodFrom; t <= goodTo; t = t.addSecs(1))
            expected << QStringLiteral("数据已过期，最后更新 ") +
                            t.toString(QStringLiteral("HH:mm:ss"));
        expected << QStringLiteral("数据已过期，最后更新 ") +
                        goodTo.toString(QStringLiteral("HH:mm:ss"));
        QVERIFY2(expected.contains(s.marker()->text()), qPrintable(s.marker()->text()));
        QCOMPARE(labelColor(child<QLabel>(s.marker(), QStringLiteral("staleMarkerText"))),
                 AppTheme::dark().colors.amber);

        s.goSilent(false);
        QTRY_VERIFY_WITH_TIMEOUT(!s.markerShown(), kWaitMs);
    }

    // While the figures of a Whale OI detail are stale, its open and close confirmations say so
    // before the user answers; before and after, they carry no such line.
    void whaleTradeConfirmationsTellStaleFigures()
    {
        constexpr auto period = 2 * kClientTimeout;
        ReloadingScreen s(Reloading::whaleoiDetail, grid.server);
        QTRY_VERIFY_WITH_TIMEOUT(child(s.page.data(), QStringLiteral("closeButton")), kWaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(sharedClientIdle(), kWaitMs);
        const QStringList fresh{QString(), QString(), QString()};
        QCOMPARE(tradeConfirmationNotes(s), fresh);

        s.setPeriod(period);
        s.goSilent(true);
        QTRY_VERIFY_WITH_TIMEOUT(s.markerShown(), kWaitMs);
        const QString stale = s.marker()->text();
        QVERIFY2(stale.startsWith(QStringLiteral("数据已过期，最后更新 ")), qPrintable(stale));
        QCOMPARE(tradeConfirmationNotes(s), (QStringList{stale, stale, stale}));

        s.goSilent(false);
        QTRY_VERIFY_WITH_TIMEOUT(!s.markerShown(), kWaitMs);
        QCOMPARE(tradeConfirmationNotes(s), fresh);
        for (const char *trade : {"open_long", "open_short", "close_position"})
            QCOMPARE(
                grid.server.requestsTo(QStringLiteral("/bnbot/v1/whaleoi/") + QLatin1String(trade))
                    .size(),
                0);
    }

    void whaleDetailKeepsItsPayloadQuietly_data() { addFaultRows(); }
    void whaleDetailKeepsItsPayloadQuietly()
    {
        QFETCH(Fault, fault);
        const QString detail = QStringLiteral("/bnbot/v1/whaleoi/detail");
        auto route = serveFaulty(grid.server, QStringLiteral("POST"), detail, whaleDetail(64000));
        const auto releaseAtEnd = qScopeGuard([route]() { route->release(); });
        TestWindow w;
        w.show();
        QPointer page = new WhaleOIDetailPage(
            gridKey(QStringLiteral("bn-1"), QStringLiteral("binance"), QStringLiteral("BN main")),
            QStringLiteral("w-btc"));
        const auto opened = openScreen(w, page);
        const auto price = [&page]() {
            auto *label = child<QLabel>(page.data(), QStringLiteral("priceValue"));
            return label ? label->text() : QString();
        };
        QTRY_COMPARE_WITH_TIMEOUT(price(), QStringLiteral("64000"), kWaitMs);

        route->setFault(fault);
        auto *timer = child<QTimer>(page.data(), QStringLiteral("detailRefreshTimer"));
        timer->setInterval(20);
        const auto waitForLoads = [&](qsizetype more) {
            const qsizetype target = grid.server.requestsTo(detail).size() + more;
            QTRY_VERIFY_WITH_TIMEOUT(grid.server.requestsTo(detail).size() >= target, kWaitMs);
        };
        waitForLoads(3);
        QCOMPARE(price(), QStringLiteral("64000"));
        QCOMPARE(w.log.count(), 0);

        route->release();
        route->setFault(Fault::none);
        route->setGood(whaleDetail(65000));
        QTRY_COMPARE_WITH_TIMEOUT(price(), QStringLiteral("65000"), kWaitMs);
        timer->stop();
        QTRY_VERIFY_WITH_TIMEOUT(sharedClientIdle(), kWaitMs);
        QCOMPARE(w.log.count(), 0);
    }

    void fundingRatesKeepTheOtherExchange_data() { addFaultRows(); }
    void fundingRatesKeepTheOtherExchange()
    {
        QFETCH(Fault, fault);
        const QString get = QStringLiteral("GET");
        auto route = serveFaulty(grid.server, get, kOkxRates, okxSwapRates());
        const auto releaseAtEnd = qScopeGuard([route]() { route->release(); });
        grid.server.on(get, kBnRates,
                       bnRates({{QStringLiteral("DOGEUSDT"), 0.0005, 1700000000000, 1}}));
        route->setFault(fault);
        auto *page = new FundingRatesPage;
        TestWindow w(page);
        w.show();
        const auto shown = [page]() {
            QStringList out;
            for (const FundingRate &row : page->model()->rows())
                out << row.exchange + QLatin1Char(':') + row.instId;
            out.sort();
            return out;
        };
        // The faulty service adds no rows; the other one's rows are shown all the same.
        QTRY_COMPARE_WITH_TIMEOUT(shown(), QStringList{QStringLiteral("BN:DOGEUSDT")}, kWaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(sharedClientIdle(), kWaitMs);
        QCOMPARE(page->errorText(), QString());
        QCOMPARE(w.log.count(), 0);

        route->release();
        route->setFault(Fault::none);
        page->refreshBar()->setInterval(50ms);
        page->refreshBar()->restart();
        QTRY_COMPARE_WITH_TIMEOUT(
            shown(),
            (QStringList{QStringLiteral("BN:DOGEUSDT"), QStringLiteral("OKX:BTC-USDT-SWAP")}),
            kWaitMs);
        page->refreshBar()->setInterval(30s);
        page->refreshBar()->restart();
        QTRY_VERIFY_WITH_TIMEOUT(sharedClientIdle(), kWaitMs);
    }

    // Both exchanges faulty at once, as when the server itself is in trouble: the rows of the
    // last good load stay, the failure is announced once for the streak, and the next good
    // reload brings both exchanges back without another notice.
    void fundingRatesKeepTheirRowsWhenBothFail_data() { addFaultRows(); }
    void fundingRatesKeepTheirRowsWhenBothFail()
    {
        QFETCH(Fault, fault);
        const QString get = QStringLiteral("GET");
        auto okx = serveFaulty(grid.server, get, kOkxRates, okxSwapRates());
        auto bn =
            serveFaulty(grid.server, get, kBnRates,
                        bnRates({{QStringLiteral("DOGEUSDT"), 0.0005, 1700000000000, 1}}).body);
        const auto releaseAtEnd = qScopeGuard([okx, bn]() {
            okx->release();
            bn->release();
        });
        auto *page = new FundingRatesPage;
        TestWindow w(page);
        w.show();
        const QStringList both{QStringLiteral("BN:DOGEUSDT"), QStringLiteral("OKX:BTC-USDT-SWAP")};
        const auto shown = [page]() {
            QStringList out;
            for (const FundingRate &row : page->model()->rows())
                out << row.exchange + QLatin1Char(':') + row.instId;
            out.sort();
            return out;
        };
        QTRY_COMPARE_WITH_TIMEOUT(shown(), both, kWaitMs);

        okx->setFault(fault);
        bn->setFault(fault);
        // Longer than the time-out, as the real period is: a tick here starts a load whether or
        // not the one before it has finished, and the newest load is the one that counts.
        page->refreshBar()->setInterval(kClientTimeout + 400ms);
        page->refreshBar()->restart();
        const auto waitForLoads = [&](qsizetype more) {
            const qsizetype target = grid.server.requestsTo(kBnRates).size() + more;
            QTRY_VERIFY_WITH_TIMEOUT(grid.server.requestsTo(kBnRates).size() >= target, kWaitMs);
        };
        QTRY_COMPARE_WITH_TIMEOUT(w.log.count(), 1, kWaitMs);
        QCOMPARE(w.log.lastKind(), QStringLiteral("error"));
        QVERIFY2(!w.log.last().contains(QLatin1Char('<')), qPrintable(w.log.last()));
        waitForLoads(2);
        QCOMPARE(w.log.count(), 1);
        QCOMPARE(shown(), both);

        okx->release();
        bn->release();
        okx->setFault(Fault::none);
        bn->setFault(Fault::none);
        waitForLoads(2);
        QTRY_VERIFY_WITH_TIMEOUT(page->errorText().isEmpty(), kWaitMs);
        QCOMPARE(shown(), both);
        page->refreshBar()->setInterval(30s);
        page->refreshBar()->restart();
        QTRY_VERIFY_WITH_TIMEOUT(sharedClientIdle(), kWaitMs);
        QCOMPARE(w.log.count(), 1);
    }
};

QTEST_MAIN(FaultRepliesTest)
#include "app_fault_replies_test.moc"
