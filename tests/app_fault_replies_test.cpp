// Screens against a server that misbehaves: a reply that stalls past the client's time-out, one
// cut off half way, garbage with a JSON content type and an HTML error page sent as a success.
// Each must take the screen's failure path: the last good data stays (the grid list, and the
// funding rates when both exchanges fail, announce the streak once; the Whale OI detail and the
// funding rates with one exchange left announce nothing), and the screen recovers on a later
// reload.
#include "app_funding_support.h"
#include "app_grid_support.h"

#include "app/funding/funding_rates_model.h"
#include "app/funding/funding_rates_page.h"
#include "app/grid/grid_list_page.h"
#include "app/grid/strategy_card.h"
#include "app/theme/app_theme.h"
#include "app/whaleoi/whaleoi_detail_page.h"
#include "app/widgets/refresh_bar.h"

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

// A Whale OI detail payload of a running strategy whose last price is `close`.
QByteArray whaleDetail(double close)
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

// The good OKX funding rates of the funding tests: one swap.
QByteArray okxSwapRates()
{
    return okxRates({{QStringLiteral("BTC-USDT-SWAP"), QStringLiteral("0.0001"), 1700000000000, 8}})
        .body;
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
