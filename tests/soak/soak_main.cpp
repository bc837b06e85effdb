// The soak run: the whole window signed in against a real sandbox, left open for a long time
// with its screens reloading on their own timers, while the process's resident memory, its
// objects and its timers are sampled. It prints one line per sample, so a growing curve or a
// pile of timers shows at a glance.
//
//   torvane_soak [MINUTES [SAMPLE_SECONDS]]      (defaults: 60 minutes, a sample every 30 s)
//
// The grid list holds twenty strategies over an OKX and a Binance key; a grid detail screen
// stays open over it. The Whale OI monitor, the hub's first kind, runs during the start. Every few
// samples the window moves on to the next tab (strategies,
// funding rates, API keys, me) and back, so each tab's timers run for part of the hour.
#include "support/sandbox_process.h"
#include "support/sandbox_session.h"
#include "support/window.h"

#include "core/services/bn_api.h"
#include "core/services/cf_api.h"
#include "core/services/okx_api.h"
#include "app/grid/grid_list_page.h"
#include "app/grid/strategy_card.h"
#include "app/home/home_page.h"
#include "app/home/strategy_page.h"
#include "app/theme/app_theme.h"
#include "app/torvane_app.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QMenu>
#include <QTemporaryDir>

#include <cstdio>

namespace {

constexpr int kStrategiesPerKey = 10;
constexpr int kSamplesPerTab = 4;

[[noreturn]] void fail(const QString &why)
{
    std::fprintf(stderr, "soak: %s\n", qPrintable(why));
    std::exit(1);
}

template <typename Predicate> void waitFor(Predicate ready, const char *what)
{
    if (!QTest::qWaitFor(ready, kWaitMs))
        fail(QStringLiteral("gave up waiting for %1").arg(QLatin1String(what)));
}

qint64 residentKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

// Every object the program holds: the top-level widgets' trees and the application's children
// (the shared client, its replies).
QObjectList allObjects()
{
    QObjectList all;
    const auto addTree = [&all](QObject *root) {
        all.append(root);
        all.append(root->findChildren<QObject *>());
    };
    for (QWidget *top : QApplication::topLevelWidgets())
        addTree(top);
    addTree(&ApiClient::shared());
    for (QObject *child : qApp->children())
        addTree(child);
    return all;
}

JsonBody gridBody(const QString &exchange, int index)
{
    const bool okx = exchange == QLatin1String("okx");
    JsonBody config;
    config.insert(okx ? QStringLiteral("instId") : QStringLiteral("symbol"),
                  okx ? QStringLiteral("BTC-USDT-SWAP") : QStringLiteral("BTCUSDT"));
    if (okx)
        config.insert(QStringLiteral("instType"), QStringLiteral("SWAP"));
    config.insertReal(QStringLiteral("basePrice"), 65000 + 100 * index);
    config.insertReal(QStringLiteral("stepRatio"), 0.002);
    config.insertReal(QStringLiteral("profitRatio"), 0.002);
    config.insertReal(QStringLiteral("stepAmount"), 0.01);
    config.insertReal(QStringLiteral("maxPrice"), 90000);
    config.insertReal(QStringLiteral("minPrice"), 40000);
    config.insert(QStringLiteral("orderNum"), 4);
    config.insertReal(QStringLiteral("feeRatio"), 0.0002);
    JsonBody body;
    body.insert(QStringLiteral("config"), config);
    return body;
}

// Two keys and their grid strategies, made through the client's own services.
void addStrategies()
{
    CfApi cf;
    const QJsonObject okx = await(cf.addKey(
        QStringLiteral("okx-soak-key-0001"), QStringLiteral("okx"), QStringLiteral("OKX soak"),
        QStringLiteral("okx-soak-pass"), QStringLiteral("okx-soak-secret")));
    const QJsonObject bn =
        await(cf.addKey(QStringLiteral("bn-soak-key-0001"), QStringLiteral("binance"),
                        QStringLiteral("BN soak"), QString(), QStringLiteral("bn-soak-secret")));
    const QString okxId = okx.value(QStringLiteral("id")).toVariant().toString();
    const QString bnId = bn.value(QStringLiteral("id")).toVariant().toString();
    if (okxId.isEmpty() || bnId.isEmpty())
        fail(QStringLiteral("the keys were not added"));
    for (int i = 0; i < kStrategiesPerKey; ++i) {
        const QJsonObject a =
            await(OkxApi().createStrategy(okxId, gridBody(QStringLiteral("okx"), i)));
        const QJsonObject b =
            await(BnApi().createStrategy(bnId, gridBody(QStringLiteral("binance"), i)));
        for (const QJsonObject &reply : {a, b}) {
            if (reply.value(QStringLiteral("code")).toInt() != 0 ||
                reply.contains(QStringLiteral("error")))
                fail(QStringLiteral("a strategy was not created: %1")
                         .arg(QString::fromUtf8(
                             QJsonDocument(reply).toJson(QJsonDocument::Compact))));
        }
    }
}

HomePage *homeOf(const TorvaneApp &window)
{
    auto *gate = window.findChild<AuthGate *>();
    return gate ? qobject_cast<HomePage *>(gate->content()) : nullptr;
}

// The strategies tab with the grid list filled and the first strategy's detail open over it.
void openGridDetail(HomePage *home)
{
    home->setCurrentIndex(0);
    auto *hub = qobject_cast<StrategyPage *>(home->tabScreen(0));
    if (hub && hub->current() != StrategyType::grid)
        hub->body()
            ->findChild<StrategySelector *>(QStringLiteral("strategySelector"))
            ->kindMenu()
            ->actions()
            .at(0)
            ->trigger();
    auto *list = hub ? qobject_cast<GridListPage *>(hub->body()) : nullptr;
    if (!list)
        fail(QStringLiteral("the strategies tab shows no grid list"));
    // The list builds only the cards around the viewport.
    waitFor([list] { return !list->cards().isEmpty(); }, "the grid cards");
    Navigator *navigator = Navigator::of(list);
    if (navigator->depth() == 0)
        tap(child(list->cards().first(), QStringLiteral("priceValue")));
    waitFor([navigator] { return navigator->depth() == 1; }, "the grid detail");
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    AppTheme::dark().apply(app);
    const int minutes = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 60;
    const int sampleSeconds = argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : 30;
    if (minutes <= 0 || sampleSeconds <= 0)
        fail(QStringLiteral("usage: torvane_soak [MINUTES [SAMPLE_SECONDS]]"));

    SandboxProcess sandbox;
    if (!sandbox.start())
        fail(sandbox.errorString());
    QTemporaryDir cookies;
    if (const std::optional<QString> failed = signInSharedClient(sandbox, cookies.path()))
        fail(*failed);
    addStrategies();

    TorvaneApp window;
    window.resize(420, 860);
    window.show();
    waitFor([&window] { return homeOf(window) != nullptr; }, "the main tabs");
    HomePage *home = homeOf(window);
    for (int tab = 3; tab >= 0; --tab) {
        home->setCurrentIndex(tab);
        QTest::qWait(2000); // fixed: each tab runs a while on its own, as a user would leave it
    }
    openGridDetail(home);

    // A timer that piles up shows as a growing request rate, whatever kind of timer it is.
    std::printf("#  minute  rss_kib  objects  timers  replies  requests  tab\n");
    qsizetype requestsBefore = sandbox.log().count('\n');
    QElapsedTimer clock;
    clock.start();
    const qint64 end = qint64(minutes) * 60 * 1000;
    for (int sample = 0; clock.elapsed() <= end; ++sample) {
        const QObjectList objects = allObjects();
        // Timers running for any object: QTimer objects and the timers objects start
        // for themselves alike.
        QAbstractEventDispatcher *dispatcher = QAbstractEventDispatcher::instance();
        qsizetype timers = 0;
        int replies = 0;
        for (QObject *object : objects) {
            timers += dispatcher->registeredTimers(object).size();
            replies += qobject_cast<QNetworkReply *>(object) ? 1 : 0;
        }
        const qsizetype requests = sandbox.log().count('\n');
        std::printf("%8.2f %8lld %8lld %7lld %8d %9lld %4d\n", clock.elapsed() / 60000.0,
                    static_cast<long long>(residentKiB()), static_cast<long long>(objects.size()),
                    static_cast<long long>(timers), replies,
                    static_cast<long long>(requests - requestsBefore), home->currentIndex());
        requestsBefore = requests;
        std::fflush(stdout);
        if (sample > 0 && sample % kSamplesPerTab == 0) {
            const int next = (home->currentIndex() + 1) % 4;
            if (next == 0)
                openGridDetail(home);
            else
                home->setCurrentIndex(next);
        }
        QTest::qWait(sampleSeconds * 1000); // fixed: the sampling period is the run's clock
    }
    return 0;
}
