// The main window while its server goes away and comes back: the sandbox is stopped with every
// tab shown and a detail screen open, and started again on the same port and state folder once
// every screen has reloaded in vain. Nothing crashes, every screen keeps what it showed and dates
// it once the outage has lasted more than two of its periods, a screen that reports failed reloads
// does so once for the outage, and all of them recover on their own next reload, without a new
// sign-in.
#include "support/await.h"
#include "support/sandbox_process.h"
#include "support/sandbox_session.h"
#include "support/update_support.h"
#include "support/window.h"

#include "core/models/strategy_kind.h"
#include "core/models/whaleoi_monitor.h"
#include "core/services/bn_api.h"
#include "core/services/cf_api.h"
#include "core/services/okx_api.h"
#include "core/utils/api_feedback.h"
#include "app/account/me_page.h"
#include "app/funding/funding_rates_page.h"
#include "app/grid/grid_detail_body.h"
#include "app/grid/grid_list_page.h"
#include "app/grid/strategy_card.h"
#include "app/home/home_page.h"
#include "app/home/strategy_page.h"
#include "app/home/strategy_selector.h"
#include "app/theme/app_theme.h"
#include "app/torvane_app.h"
#include "app/whaleoi/whaleoi_cards.h"
#include "app/whaleoi/whaleoi_detail_page.h"
#include "app/whaleoi/whaleoi_list_page.h"
#include "app/widgets/elided_label.h"
#include "app/widgets/refresh_bar.h"
#include "app/widgets/stale_marker.h"

#include <QMenu>
#include <QSignalSpy>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

using namespace std::chrono_literals;

namespace {

// Every screen's reload period is cut to this (the real ones are 5 to 30 s): the outage is then
// several periods long without the test waiting minutes.
constexpr auto kPeriod = 1500ms;
// How long the server stays away, in reloads of every screen: each one fails at least twice.
constexpr auto kOutage = 3 * kPeriod + 1500ms;
// A step that waits for the sandbox or for the screens' next reloads.
constexpr int kStepWaitMs = 30000;

// What a screen shows: the text of every label on it, but for the line that dates stale figures.
QStringList labelTexts(const QWidget *root)
{
    QStringList out;
    for (const QWidget *widget : root->findChildren<QWidget *>()) {
        if (!widget->isVisibleTo(root) || qobject_cast<const StaleMarker *>(widget->parent()))
            continue;
        if (const auto *label = qobject_cast<const QLabel *>(widget))
            out << label->objectName() + QLatin1Char('=') + label->text();
        else if (const auto *elided = qobject_cast<const ElidedLabel *>(widget))
            out << elided->objectName() + QLatin1Char('=') + elided->text();
    }
    return out;
}

QString profileName(const MePage *me)
{
    return child<ElidedLabel>(me, QStringLiteral("profileName"))->text();
}

QStringList rateTexts(const FundingRatesPage *page)
{
    QStringList out;
    for (const FundingRate &rate : page->rates())
        out << rate.exchange + QLatin1Char(':') + rate.instId + QLatin1Char(':') + rate.ratePct;
    return out;
}

} // namespace

Q_DECLARE_METATYPE(StrategyType)

class ServerRestartTest final : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_state;
    QTemporaryDir m_cookies;
    std::unique_ptr<SandboxProcess> m_sandbox;
    ApiKey m_bnKey;

    // The sandbox's request log since its last start.
    [[nodiscard]] QString logSinceStart() const
    {
        const QString log = QString::fromUtf8(m_sandbox->log());
        const QString stopped = QStringLiteral("torvane-sandbox stopped\n");
        const qsizetype at = log.lastIndexOf(stopped);
        return at < 0 ? log : log.mid(at + stopped.size());
    }
    // Whether the sandbox answered `request` ("GET /path") with 200 since its last start.
    [[nodiscard]] bool answeredSinceStart(const QString &request) const
    {
        return logSinceStart().contains(request + QStringLiteral(" 200 "));
    }

private Q_SLOTS:
    void initTestCase()
    {
        AppTheme::dark().apply(*qApp);
        QVERIFY(m_state.isValid());
        SandboxProcess::Options options;
        options.stateDir = m_state.path() + QStringLiteral("/state");
        m_sandbox = std::make_unique<SandboxProcess>(options);
        QVERIFY2(m_sandbox->start(), qPrintable(m_sandbox->errorString()));
        const std::optional<QString> failed = signInSharedClient(*m_sandbox, m_cookies.path());
        QVERIFY2(!failed, qPrintable(failed.value_or(QString())));
        // The window's update check asks this sandbox's empty update folder, not whatever
        // listens on the build's default address.
        AppUpdateService::configureInstance(
            updateConfig(m_sandbox->baseUrl(), m_state, std::make_shared<LaunchRecord>()));

        // A key of each exchange, and one grid strategy on the OKX key.
        CfApi cf;
        QVERIFY(await(cf.addKey(QStringLiteral("okx-restart-key-0001"), QStringLiteral("okx"),
                                QStringLiteral("Restart OKX"), QStringLiteral("okx-restart-pass"),
                                QStringLiteral("okx-restart-secret")))
                    .contains(QStringLiteral("id")));
        QVERIFY(await(cf.addKey(QStringLiteral("bn-restart-key-0001"), QStringLiteral("binance"),
                                QStringLiteral("Restart BN"), QString(),
                                QStringLiteral("bn-restart-secret")))
                    .contains(QStringLiteral("id")));
        const QList<ApiKey> keys = ApiKey::listFromJson(await(cf.listKeys()).toArray());
        QCOMPARE(keys.size(), 2);
        const ApiKey okx = keys.at(0).exchange == QLatin1String("okx") ? keys.at(0) : keys.at(1);
        m_bnKey = keys.at(0).exchange == QLatin1String("okx") ? keys.at(1) : keys.at(0);
        JsonBody config;
        config.insert(QStringLiteral("instId"), QStringLiteral("BTC-USDT-SWAP"))
            .insert(QStringLiteral("instType"), QStringLiteral("SWAP"))
            .insertReal(QStringLiteral("basePrice"), 65000)
            .insertReal(QStringLiteral("stepRatio"), 0.002)
            .insertReal(QStringLiteral("profitRatio"), 0.002)
            .insertReal(QStringLiteral("stepAmount"), 1)
            .insertReal(QStringLiteral("maxPrice"), 97500)
            .insertReal(QStringLiteral("minPrice"), 32500)
            .insert(QStringLiteral("orderNum"), 2)
            .insertReal(QStringLiteral("feeRatio"), 0.0002);
        JsonBody body;
        body.insert(QStringLiteral("config"), config);
        const QJsonObject created = await(OkxApi().createStrategy(okx.id, body));
        QVERIFY2(isApiSuccess(created), qPrintable(apiErrorMessage(created)));
    }

    void init()
    {
        // A row that failed half way may have left the server stopped.
        if (!m_sandbox->isRunning())
            QVERIFY2(m_sandbox->start(), qPrintable(m_sandbox->errorString()));
    }

    void cleanupTestCase() { m_sandbox.reset(); }

    void theServerGoesAwayAndComesBack_data()
    {
        QTest::addColumn<StrategyType>("hub");
        QTest::addColumn<int>("reporting"); // the screens that announce failed reloads
        // The grid list, its detail and the funding rates each announce; the Whale OI screens
        // fail quietly.
        QTest::newRow("grid list and a grid detail") << StrategyType::grid << 3;
        QTest::newRow("Whale OI monitor and a Whale OI detail") << StrategyType::whaleoi << 1;
    }

    void theServerGoesAwayAndComesBack()
    {
        QFETCH(StrategyType, hub);
        QFETCH(int, reporting);

        TorvaneApp app;
        app.resize(420, 800);
        app.show();
        auto *gate = app.findChild<AuthGate *>();
        QVERIFY(gate);
        const auto home = [gate]() {
            return qobject_cast<HomePage *>(gate->content());
        };
        QTRY_VERIFY_WITH_TIMEOUT(home(), kStepWaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(app.scope().keys().okxKey() && app.scope().keys().bnKey(),
                                 kStepWaitMs);
        NoticeLog log(app.findChild<NoticeArea *>());

        // Every tab once, the strategies last, its hub on the list of this row.
        for (int tab : {1, 2, 3, 0})
            home()->setCurrentIndex(tab);
        auto *strategies = qobject_cast<StrategyPage *>(home()->tabScreen(0));
        auto *funding = qobject_cast<FundingRatesPage *>(home()->tabScreen(1));
        auto *me = qobject_cast<MePage *>(home()->tabScreen(3));
        QVERIFY(strategies && funding && me);
        if (strategies->current() != hub) {
            auto *selector = strategies->body()->findChild<StrategySelector *>(
                QStringLiteral("strategySelector"));
            for (QAction *action : selector->kindMenu()->actions()) {
                if (action->text() == strategyTypeLabel(hub))
                    action->trigger();
            }
        }
        QTRY_COMPARE_WITH_TIMEOUT(strategies->current(), hub, kStepWaitMs);
        QPointer<QWidget> list = strategies->body();
        QTRY_VERIFY_WITH_TIMEOUT(!funding->rates().isEmpty(), kStepWaitMs);
        QTRY_COMPARE_WITH_TIMEOUT(profileName(me), m_sandbox->demoUser(), kStepWaitMs);

        // The list shows its records, and the first of them opens its detail screen.
        RefreshBar *listBar = nullptr;
        std::function<bool()> detailLoaded;
        if (hub == StrategyType::grid) {
            auto *grid = qobject_cast<GridListPage *>(list.data());
            QTRY_COMPARE_WITH_TIMEOUT(grid->cards().size(), 1, kStepWaitMs);
            listBar = child<RefreshBar>(grid, QStringLiteral("gridRefreshBar"));
            tap(grid->cards().first());
            QTRY_VERIFY_WITH_TIMEOUT(qobject_cast<GridDetailBody *>(app.navigator()->top()),
                                     kStepWaitMs);
            detailLoaded = [&app]() {
                return child(app.navigator()->top(), QStringLiteral("paramCard"))->isVisible();
            };
        } else {
            auto *monitor = qobject_cast<WhaleOIListPage *>(list.data());
            QTRY_VERIFY_WITH_TIMEOUT(!monitor->isRetrying() && !monitor->tickerCards().isEmpty() &&
                                         monitor->tickerCards().first()->ticker().opensDetail(),
                                     kStepWaitMs);
            listBar = child<RefreshBar>(monitor, QStringLiteral("whaleoiRefreshBar"));
            // The tracker drops a gainer it follows once it leaves the top of the ranking, and
            // the market moves on while the server is away: the detail shows a symbol added by
            // hand, which stays.
            const QJsonObject added = await(BnApi().createWhaleOI(
                m_bnKey.id, whaleOIForceAddBody(m_bnKey.apiKey, m_bnKey.secretKey,
                                                monitor->tickerCards().first()->ticker().symbol)));
            QVERIFY2(isApiSuccess(added), qPrintable(apiErrorMessage(added)));
            tap(monitor->tickerCards().first());
            QTRY_VERIFY_WITH_TIMEOUT(qobject_cast<WhaleOIDetailPage *>(app.navigator()->top()),
                                     kStepWaitMs);
            detailLoaded = [&app]() {
                return qobject_cast<WhaleOIDetailPage *>(app.navigator()->top())
                    ->detail()
                    .has_value();
            };
        }
        QPointer<QWidget> detail = app.navigator()->top();
        QTRY_VERIFY_WITH_TIMEOUT(detailLoaded(), kStepWaitMs);
        QVERIFY(listBar);
        for (RefreshBar *bar : {listBar, funding->refreshBar()}) {
            bar->setInterval(kPeriod);
            bar->restart();
        }
        child<QTimer>(detail.data(), QStringLiteral("detailRefreshTimer"))->setInterval(kPeriod);
        QTRY_VERIFY_WITH_TIMEOUT(sharedClientIdle(), kStepWaitMs);
        QCOMPARE(log.all(), QStringList());
        // The screens whose figures are dated as stale.
        const auto dated = [&]() {
            QStringList out;
            for (QWidget *screen : {list.data(), detail.data(), static_cast<QWidget *>(funding)}) {
                auto *marker = child<StaleMarker>(screen, QStringLiteral("staleMarker"));
                if (marker && marker->isVisibleTo(screen))
                    out << screen->objectName();
            }
            return out;
        };
        QCOMPARE(dated(), QStringList());

        // The server goes away. What the screens show once the replies in flight are handled is
        // the last good data; it must outlast the outage.
        const QUrl address = m_sandbox->baseUrl();
        QVERIFY(m_sandbox->stop());
        QTRY_VERIFY_WITH_TIMEOUT(sharedClientIdle(), kStepWaitMs);
        const auto shown = [&]() {
            return QList<QStringList>{labelTexts(list), labelTexts(detail), rateTexts(funding),
                                      labelTexts(me)};
        };
        const QList<QStringList> lastGood = shown();
        QVERIFY(!lastGood.at(0).isEmpty() && !lastGood.at(1).isEmpty());
        // The screens' reloads from here on: each bar's countdown ending, the detail's timer.
        std::vector<std::unique_ptr<QSignalSpy>> reloads;
        for (RefreshBar *bar : {listBar, funding->refreshBar()}) {
            reloads.push_back(std::make_unique<QSignalSpy>(bar->findChild<RefreshCountdown *>(),
                                                           &RefreshCountdown::finished));
        }
        reloads.push_back(std::make_unique<QSignalSpy>(
            child<QTimer>(detail.data(), QStringLiteral("detailRefreshTimer")), &QTimer::timeout));
        const auto everyScreenReloaded = [&reloads](qsizetype times) {
            return std::all_of(reloads.cbegin(), reloads.cend(),
                               [times](const auto &spy) { return spy->size() >= times; });
        };
        // The outage lasts as many reloads of every screen as its length holds, all in vain.
        QTRY_VERIFY_WITH_TIMEOUT(everyScreenReloaded(kOutage / kPeriod), kStepWaitMs);
        QTRY_COMPARE_WITH_TIMEOUT(log.count(), reporting, kStepWaitMs);
        for (const auto &spy : reloads)
            spy->clear();
        QTRY_VERIFY_WITH_TIMEOUT(everyScreenReloaded(2), kStepWaitMs);
        QCOMPARE(log.count(), reporting); // once for the outage, not once per reload
        QVERIFY2(std::all_of(log.all().cbegin(), log.all().cend(),
                             [](const QString &text) { return !text.isEmpty(); }),
                 qPrintable(log.all().join(u'|')));
        QCOMPARE(log.lastKind(), QStringLiteral("error"));
        QVERIFY(list && detail);
        QCOMPARE(app.navigator()->top(), detail.data());
        QCOMPARE(shown(), lastGood);
        QCOMPARE(dated(),
                 (QStringList{list->objectName(), detail->objectName(), funding->objectName()}));
        QVERIFY(home());

        // Back on the same address with the same state: the session and the strategy are
        // still there, and every screen loads again on its own.
        QVERIFY2(m_sandbox->start(), qPrintable(m_sandbox->errorString()));
        QCOMPARE(m_sandbox->baseUrl(), address);
        QStringList expected{QStringLiteral("GET /okxbot/v1/funding/rates"),
                             QStringLiteral("GET /bnbot/v1/funding/rates")};
        if (hub == StrategyType::grid)
            expected << QStringLiteral("POST /okxbot/v1/grid/list")
                     << QStringLiteral("POST /okxbot/v1/grid/detail");
        else
            expected << QStringLiteral("POST /bnbot/v1/whaleoi/tickers")
                     << QStringLiteral("POST /bnbot/v1/whaleoi/list")
                     << QStringLiteral("POST /bnbot/v1/whaleoi/detail");
        for (const QString &request : expected)
            QTRY_VERIFY2_WITH_TIMEOUT(answeredSinceStart(request), qPrintable(request),
                                      kStepWaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(sharedClientIdle(), kStepWaitMs);
        QCOMPARE(log.count(), reporting);
        const QString since = logSinceStart();
        QVERIFY2(!since.contains(QStringLiteral("/cfapi/login")) &&
                     !since.contains(QStringLiteral("/cfapi/captcha")),
                 qPrintable(since));
        QVERIFY(home());
        QVERIFY(app.scope().auth().isLoggedIn());
        QCOMPARE(profileName(me), m_sandbox->demoUser());
        QCOMPARE(app.navigator()->top(), detail.data());
        QCOMPARE(rateTexts(funding).size(), lastGood.at(2).size());
        // The market moved on meanwhile: the detail shows the figures of a reload after the
        // outage, and so does the Whale OI monitor, which fails without a word.
        QTRY_VERIFY_WITH_TIMEOUT(labelTexts(detail) != lastGood.at(1), kStepWaitMs);
        if (hub == StrategyType::whaleoi)
            QTRY_VERIFY_WITH_TIMEOUT(labelTexts(list) != lastGood.at(0), kStepWaitMs);
        QTRY_COMPARE_WITH_TIMEOUT(dated(), QStringList(), kStepWaitMs);

        // The reloads that came through ended the outage for every screen: the next one is
        // announced again.
        QVERIFY(m_sandbox->stop());
        QTRY_COMPARE_WITH_TIMEOUT(log.count(), 2 * reporting, kStepWaitMs);
        QVERIFY2(m_sandbox->start(), qPrintable(m_sandbox->errorString()));
        for (RefreshBar *bar : {listBar, funding->refreshBar()}) {
            bar->setInterval(60s);
            bar->restart();
        }
        child<QTimer>(detail.data(), QStringLiteral("detailRefreshTimer"))->stop();
        QTRY_VERIFY_WITH_TIMEOUT(sharedClientIdle(), kStepWaitMs);
    }
};

QTEST_MAIN(ServerRestartTest)
#include "app_server_restart_test.moc"
