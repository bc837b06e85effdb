// Linked into the client's own main() to make the start-up probe: a start-up hook, called when
// the application object is made, points the client at the sandbox named in TORVANE_PROBE_SERVER
// and watches the window, which starts exactly as the shipped program does. TORVANE_PROBE_SCENE:
//   login  quits after the first painted frame of the login screen (no session kept);
//   home   quits after the first painted frame of the main tabs (a kept session);
//   tabs   from the main tabs, loads every tab in turn (the Whale OI monitor, the funding rates,
//          the API keys, the grid list, the me screen), then reports the peak resident memory;
//   idle-whaleoi, idle-me
//          from the main tabs, shows that tab, waits until its data has arrived, then leaves the
//          window alone for TORVANE_PROBE_IDLE_S seconds (60 by default) and reports the
//          processor time it used meanwhile, per minute: the cost of the periodic reloads and
//          of what repaints by itself.
#include "frame_probe.h"

#include "core/services/api_client.h"
#include "core/services/app_update_service.h"
#include "app/account/api_page.h"
#include "app/account/me_page.h"
#include "app/funding/funding_rates_page.h"
#include "app/home/home_page.h"
#include "app/whaleoi/whaleoi_list_page.h"

#include <QAbstractItemModel>
#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QMenu>
#include <QPointer>
#include <QTimer>

#include <cstdio>
#include <functional>
#include <vector>

namespace {

// What the tour waits for on each tab.
constexpr int kGainers = 30;
constexpr int kFundingRates = 2000;
// The seeded account's: the 50 grid strategies of each exchange's chosen key, four keys.
constexpr int kGridStrategies = 100;
constexpr int kKeys = 4;
constexpr int kStepTimeoutMs = 60'000;

HomePage *homePage()
{
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (auto *home = top->findChild<HomePage *>())
            return home;
    }
    return nullptr;
}

// The most rows of a model owned by `page` (the list screens own their models).
int mostRows(const QWidget *page)
{
    int most = 0;
    if (!page)
        return most;
    for (const QAbstractItemModel *model : page->findChildren<QAbstractItemModel *>())
        most = qMax(most, model->rowCount());
    return most;
}

// Steps through the tabs: each step shows a screen, waits until its data has arrived and one
// more frame of it has been painted, then goes on.
class TabsTour final : public QObject
{
public:
    struct Step
    {
        QString name;
        std::function<void(HomePage &)> show;
        std::function<QWidget *(HomePage &)> screen;
        std::function<bool(QWidget &)> loaded;
    };

    explicit TabsTour(std::vector<Step> steps)
        : m_steps(std::move(steps))
    {
        m_poll.setInterval(5);
        connect(&m_poll, &QTimer::timeout, this, &TabsTour::poll);
    }

    void start()
    {
        m_clock.start();
        begin();
    }

private:
    void begin()
    {
        HomePage *home = homePage();
        if (!home) {
            finishProbe(QStringLiteral("tabs"), QStringLiteral("error=no-main-tabs"), 1);
            return;
        }
        m_steps[m_index].show(*home);
        m_stepClock.start();
        m_poll.start();
    }

    void poll()
    {
        HomePage *home = homePage();
        QWidget *screen = home ? m_steps[m_index].screen(*home) : nullptr;
        if (screen && m_steps[m_index].loaded(*screen)) {
            m_poll.stop();
            m_lines +=
                QStringLiteral(" %1_ms=%2").arg(m_steps[m_index].name).arg(m_stepClock.elapsed());
            // One more frame of the loaded screen before going on.
            m_watch = new FirstFrameWatch(
                screen->objectName(), [this]() { next(); }, this);
            screen->update();
            return;
        }
        if (m_stepClock.elapsed() > kStepTimeoutMs) {
            m_poll.stop();
            finishProbe(QStringLiteral("tabs"),
                        QStringLiteral("error=timeout-") + m_steps[m_index].name + m_lines, 1);
        }
    }

    void next()
    {
        if (m_watch)
            m_watch->deleteLater();
        if (++m_index < m_steps.size()) {
            begin();
            return;
        }
        finishProbe(QStringLiteral("tabs"),
                    QStringLiteral("tour_ms=%1").arg(m_clock.elapsed()) + m_lines);
    }

    std::vector<Step> m_steps;
    std::size_t m_index = 0;
    QTimer m_poll;
    QElapsedTimer m_clock;
    QElapsedTimer m_stepClock;
    QPointer<FirstFrameWatch> m_watch;
    QString m_lines;
};

std::vector<TabsTour::Step> tourSteps()
{
    auto tab = [](int index) {
        return [index](HomePage &home) {
            home.setCurrentIndex(index);
        };
    };
    auto screenOf = [](int index) {
        return [index](HomePage &home) {
            return home.tabScreen(index);
        };
    };
    return {
        {QStringLiteral("whaleoi"), tab(0),
         [](HomePage &home) -> QWidget * { return home.findChild<WhaleOIListPage *>(); },
         [](QWidget &page) {
             return mostRows(&page) >= kGainers;
         }},
        {QStringLiteral("funding"), tab(1), screenOf(1),
         [](QWidget &page) {
             auto *funding = qobject_cast<FundingRatesPage *>(&page);
             return funding && !funding->isLoading() && funding->rates().size() >= kFundingRates;
         }},
        {QStringLiteral("keys"), tab(2), screenOf(2),
         [](QWidget &page) {
             auto *keys = qobject_cast<ApiPage *>(&page);
             return keys && keys->keys().size() >= kKeys;
         }},
        {QStringLiteral("grid"),
         [](HomePage &home) {
             home.setCurrentIndex(0);
             // The kind menu's first entry, as a user picks it.
             if (auto *menu = home.findChild<QMenu *>(QStringLiteral("strategySelectorMenu")))
                 menu->actions().value(0)->trigger();
         },
         [](HomePage &home) -> QWidget * {
             return home.findChild<QWidget *>(QStringLiteral("gridListPage"));
         },
         [](QWidget &page) {
             return mostRows(&page) >= kGridStrategies;
         }},
        {QStringLiteral("me"), tab(3), screenOf(3),
         [](QWidget &page) {
             auto *me = qobject_cast<MePage *>(&page);
             return me && !me->isRefreshingVersion() &&
                    me->serverVersionText() != QStringLiteral("...");
         }},
    };
}

// Shows one screen of the tour and, once its data is in, measures the window left alone.
class IdleWatch final : public QObject
{
public:
    IdleWatch(TabsTour::Step step, int seconds)
        : m_step(std::move(step))
        , m_seconds(seconds)
    {
        m_poll.setInterval(5);
        connect(&m_poll, &QTimer::timeout, this, &IdleWatch::poll);
    }

    void start()
    {
        HomePage *home = homePage();
        if (!home) {
            finishProbe(scene(), QStringLiteral("error=no-main-tabs"), 1);
            return;
        }
        m_step.show(*home);
        m_clock.start();
        m_poll.start();
    }

private:
    [[nodiscard]] QString scene() const { return QStringLiteral("idle-") + m_step.name; }

    void poll()
    {
        HomePage *home = homePage();
        QWidget *screen = home ? m_step.screen(*home) : nullptr;
        if (screen && m_step.loaded(*screen)) {
            m_poll.stop();
            const double startCpu = cpuMs();
            QTimer::singleShot(m_seconds * 1000, this, [this, startCpu]() {
                const double used = cpuMs() - startCpu;
                finishProbe(scene(),
                            QStringLiteral("idle_s=%1 idle_cpu_ms=%2 idle_cpu_ms_per_min=%3")
                                .arg(m_seconds)
                                .arg(used, 0, 'f', 1)
                                .arg(used * 60.0 / m_seconds, 0, 'f', 1));
            });
            return;
        }
        if (m_clock.elapsed() > kStepTimeoutMs) {
            m_poll.stop();
            finishProbe(scene(), QStringLiteral("error=timeout"), 1);
        }
    }

    TabsTour::Step m_step;
    int m_seconds;
    QTimer m_poll;
    QElapsedTimer m_clock;
};

void pointClientAtSandbox()
{
    const QUrl server(QString::fromLocal8Bit(qgetenv("TORVANE_PROBE_SERVER")));
    if (!server.isValid() || server.isEmpty())
        return;
    // The same settings as the build's, another port: init() with them finishes at once, and
    // the start-up gate then finds the client ready.
    ApiClientConfig client = ApiClientConfig::fromBuild();
    client.baseUrl = server;
    ApiClient::shared().init(client);
    AppUpdateConfig updates = AppUpdateConfig::fromBuild();
    updates.baseUrl = server.resolved(QUrl(QStringLiteral("updates/")));
    AppUpdateService::configureInstance(updates);
}

void startProbe()
{
    const QString scene = QString::fromLocal8Bit(qgetenv("TORVANE_PROBE_SCENE"));
    if (scene.isEmpty())
        return;
    pointClientAtSandbox();
    auto *app = QCoreApplication::instance();
    if (scene == QLatin1String("login")) {
        new FirstFrameWatch(
            QStringLiteral("loginPage"), [scene]() { finishProbe(scene); }, app);
    } else if (scene == QLatin1String("home")) {
        new FirstFrameWatch(
            QStringLiteral("homePage"), [scene]() { finishProbe(scene); }, app);
    } else if (scene == QLatin1String("tabs")) {
        auto *tour = new TabsTour(tourSteps());
        tour->setParent(app);
        new FirstFrameWatch(
            QStringLiteral("homePage"), [tour]() { tour->start(); }, app);
    } else if (scene.startsWith(QLatin1String("idle-"))) {
        const QString tab = scene.mid(5);
        bool ok = false;
        const int seconds = qEnvironmentVariableIntValue("TORVANE_PROBE_IDLE_S", &ok);
        for (TabsTour::Step &step : tourSteps()) {
            if (step.name != tab)
                continue;
            auto *watch = new IdleWatch(std::move(step), ok && seconds > 0 ? seconds : 60);
            watch->setParent(app);
            new FirstFrameWatch(
                QStringLiteral("homePage"), [watch]() { watch->start(); }, app);
            return;
        }
        std::fprintf(stderr, "unknown TORVANE_PROBE_SCENE %s\n", qPrintable(scene));
        QTimer::singleShot(0, app, []() { QCoreApplication::exit(2); });
    } else {
        std::fprintf(stderr, "unknown TORVANE_PROBE_SCENE %s\n", qPrintable(scene));
        QTimer::singleShot(0, app, []() { QCoreApplication::exit(2); });
    }
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(startProbe)
