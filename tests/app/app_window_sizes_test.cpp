// The whole window against the sandbox at a phone's size and at large screens' sizes: every tab,
// the grid list with a strategy, its detail and its create form, the account sheet, the key form
// and a confirmation show their texts whole or cut on purpose, keep their buttons in the window,
// scroll what is taller than it, and a large window keeps its screens in a centred column.
#include "support/await.h"
#include "support/layout_checks.h"
#include "support/sandbox_process.h"
#include "support/sandbox_session.h"
#include "support/update_support.h"
#include "support/window.h"

#include "core/models/strategy_kind.h"
#include "core/services/cf_api.h"
#include "core/services/okx_api.h"
#include "core/utils/api_feedback.h"
#include "app/account/me_page.h"
#include "app/funding/funding_rates_page.h"
#include "app/grid/grid_detail_body.h"
#include "app/grid/grid_list_page.h"
#include "app/home/home_page.h"
#include "app/home/strategy_page.h"
#include "app/home/strategy_selector.h"
#include "app/theme/app_theme.h"
#include "app/torvane_app.h"
#include "app/widgets/elided_label.h"

#include <QMenu>

namespace {

// A step that waits for the sandbox under the sanitizers.
constexpr int kStepWaitMs = 30000;

} // namespace

// Drives one sandbox process, prepared once, through a new window for each size in the data table.
// The setup signs in a shared client and stores two keys and one grid strategy; the rows then only
// read that data, since the delete dialog is cancelled and the create form is left without saving.
// Each stop waits for its screen to load, then look() adds what is cut off to a list. That list is
// judged only at the end, while a failed wait or check in the test body ends the row at once.
class WindowSizesTest final : public QObject
{
    Q_OBJECT

private:
    // Holds the sandbox's state and is also handed to the update configuration. Both directories
    // are declared before the process, so they outlive it when the members are destroyed in
    // reverse order.
    QTemporaryDir m_state;
    QTemporaryDir m_cookies;
    std::unique_ptr<SandboxProcess> m_sandbox;

    // Everything cut off in the window now, each finding headed by where it was seen.
    static QStringList look(const TorvaneApp &app, const QString &where)
    {
        // Layouts settle on posted requests, each of which may post one for its parent.
        for (int round = 0; round < 4; ++round) {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            QCoreApplication::processEvents();
        }
        QStringList out;
        // The prefix tells the screens apart once all findings are joined into one message.
        for (const QString &finding : cutOffParts(&app))
            out << where + QStringLiteral(": ") + finding;
        return out;
    }

    // Switches the hub to another strategy kind through its menu, as a user would. The selector is
    // looked up again on each call because it sits inside the hub's body, which differs between
    // kinds.
    static void showHub(StrategyPage *hub, StrategyType type)
    {
        auto *selector =
            hub->body()->findChild<StrategySelector *>(QStringLiteral("strategySelector"));
        QVERIFY(selector);
        // Entries are matched by their label. If none matches, nothing is triggered and the wait
        // below runs out, unless the hub already shows that kind.
        for (QAction *action : selector->kindMenu()->actions()) {
            if (action->text() == strategyTypeLabel(type))
                action->trigger();
        }
        QTRY_COMPARE_WITH_TIMEOUT(hub->current(), type, kStepWaitMs);
    }

private Q_SLOTS:
    void initTestCase()
    {
        AppTheme::dark().apply(*qApp);
        SandboxProcess::Options options;
        options.stateDir = m_state.path() + QStringLiteral("/state");
        m_sandbox = std::make_unique<SandboxProcess>(options);
        QVERIFY2(m_sandbox->start(), qPrintable(m_sandbox->errorString()));
        // An empty optional means the sign-in worked; value_or keeps the message expression valid
        // in that case.
        const std::optional<QString> failed = signInSharedClient(*m_sandbox, m_cookies.path());
        QVERIFY2(!failed, qPrintable(failed.value_or(QString())));
        // Needs the sandbox's base URL, so it comes after the start.
        AppUpdateService::configureInstance(
            updateConfig(m_sandbox->baseUrl(), m_state, std::make_shared<LaunchRecord>()));

        // A key of each exchange, the OKX one with a long name, and a grid strategy on it whose
        // title needs two lines on a phone.
        CfApi cf;
        QVERIFY(
            await(cf.addKey(QStringLiteral("okx-sizes-key-0001"), QStringLiteral("okx"),
                            QStringLiteral("OKX hedging sub-account with a long name"),
                            QStringLiteral("okx-sizes-pass"), QStringLiteral("okx-sizes-secret")))
                .contains(QStringLiteral("id")));
        QVERIFY(await(cf.addKey(QStringLiteral("bn-sizes-key-0001"), QStringLiteral("binance"),
                                QStringLiteral("Sizes BN"), QString(),
                                QStringLiteral("bn-sizes-secret")))
                    .contains(QStringLiteral("id")));
        const QList<ApiKey> keys = ApiKey::listFromJson(await(cf.listKeys()).toArray());
        QCOMPARE(keys.size(), 2);
        // The order of the listed keys is not relied on. The size check above keeps both indexes
        // in range, and with one key per exchange the other entry must be the OKX one.
        const ApiKey okx = keys.at(0).exchange == QLatin1String("okx") ? keys.at(0) : keys.at(1);
        JsonBody config;
        // The base price lies midway in the range: 0.08 above the minimum of 0.08 and 0.08 below
        // the maximum of 0.24.
        config.insert(QStringLiteral("instId"), QStringLiteral("DOGE-USDT-SWAP"))
            .insert(QStringLiteral("instType"), QStringLiteral("SWAP"))
            .insertReal(QStringLiteral("basePrice"), 0.16)
            .insertReal(QStringLiteral("stepRatio"), 0.0125)
            .insertReal(QStringLiteral("profitRatio"), 0.0375)
            .insertReal(QStringLiteral("stepAmount"), 10)
            .insertReal(QStringLiteral("maxPrice"), 0.24)
            .insertReal(QStringLiteral("minPrice"), 0.08)
            .insert(QStringLiteral("orderNum"), 2)
            .insertReal(QStringLiteral("feeRatio"), 0.0002);
        JsonBody body;
        body.insert(QStringLiteral("config"), config);
        // The temporary OkxApi lives until the end of the full expression, so it is still there
        // while await() runs.
        const QJsonObject created = await(OkxApi().createStrategy(okx.id, body));
        QVERIFY2(isApiSuccess(created), qPrintable(apiErrorMessage(created)));
    }

    // Ends the sandbox while its directories still exist; they go later, with the test object.
    void cleanupTestCase() { m_sandbox.reset(); }

    void everyScreenFitsTheWindow_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("phone 360×640") << QSize(360, 640);
        QTest::newRow("laptop 1280×800") << QSize(1280, 800);
        // Sizes are in logical pixels: 3840×2160 at a scale of 2 gives 1920×1080.
        QTest::newRow("4K screen at 200%, 1920×1080") << QSize(1920, 1080);
    }

    void everyScreenFitsTheWindow()
    {
        QFETCH(QSize, size);
        TorvaneApp app;
        app.resize(size);
        app.show();
        QVERIFY(QTest::qWaitForWindowExposed(&app));
        // Nothing in the window asks for more than the smallest size it supports.
        QCOMPARE(app.size(), size);
        auto *gate = app.findChild<AuthGate *>();
        QVERIFY(gate);
        // Null until the gate's content is the home page, so it can be polled. It asks the gate
        // anew on each call instead of keeping a pointer.
        const auto home = [gate]() {
            return qobject_cast<HomePage *>(gate->content());
        };
        QTRY_VERIFY_WITH_TIMEOUT(home(), kStepWaitMs);
        // Both keys must be loaded before the walk starts, as the account sheet further down needs
        // two rows.
        QTRY_VERIFY_WITH_TIMEOUT(app.scope().keys().okxKey() && app.scope().keys().bnKey(),
                                 kStepWaitMs);
        QStringList found;

        // The screens fill the window up to the theme's widest column, centred.
        QWidget *column = child(&app, QStringLiteral("screenColumn"));
        QVERIFY(column);
        // A window narrower than the limit gets a column of its full width at offset 0. With a
        // limit of 600, say, a 1280 window would have its column at (1280 - 600) / 2 = 340.
        const int columnWidth = std::min(size.width(), AppTheme::dark().contentMaxWidth);
        QCOMPARE(column->geometry(),
                 QRect((size.width() - columnWidth) / 2, 0, columnWidth, size.height()));

        auto *funding = qobject_cast<FundingRatesPage *>(home()->tabScreen(1));
        home()->setCurrentIndex(1);
        // Rates being there shows that the page has data; the idle client then keeps late replies
        // from changing the screen during the look.
        QTRY_VERIFY_WITH_TIMEOUT(!funding->rates().isEmpty(), kStepWaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(sharedClientIdle(), kStepWaitMs);
        found << look(app, QStringLiteral("funding rates"));

        QWidget *keysTab = home()->tabScreen(2);
        home()->setCurrentIndex(2);
        QTRY_VERIFY_WITH_TIMEOUT(child(keysTab, QStringLiteral("deleteKeyButton")), kStepWaitMs);
        found << look(app, QStringLiteral("API keys"));
        tap(child(keysTab, QStringLiteral("toggleFormButton")));
        QTRY_VERIFY_WITH_TIMEOUT(child(keysTab, QStringLiteral("keyForm"))->isVisible(),
                                 kStepWaitMs);
        found << look(app, QStringLiteral("API key form"));
        // The key form is still open here, so the confirmation is checked on top of the taller
        // page.
        tap(child(keysTab, QStringLiteral("deleteKeyButton")));
        QTRY_VERIFY_WITH_TIMEOUT(child(&app, QStringLiteral("dialogCancel")), kStepWaitMs);
        found << look(app, QStringLiteral("delete confirmation"));
        // Cancelling keeps both keys for the account sheet and for the next rows. The dialog must
        // be gone before the next look, or its parts would be reported under another screen's
        // name.
        tap(child(&app, QStringLiteral("dialogCancel")));
        QTRY_VERIFY_WITH_TIMEOUT(!child(&app, QStringLiteral("dialogCancel")), kStepWaitMs);

        auto *me = qobject_cast<MePage *>(home()->tabScreen(3));
        home()->setCurrentIndex(3);
        QTRY_COMPARE_WITH_TIMEOUT(child<ElidedLabel>(me, QStringLiteral("profileName"))->text(),
                                  m_sandbox->demoUser(), kStepWaitMs);
        found << look(app, QStringLiteral("me"));

        auto *hub = qobject_cast<StrategyPage *>(home()->tabScreen(0));
        home()->setCurrentIndex(0);
        QTRY_VERIFY_WITH_TIMEOUT(sharedClientIdle(), kStepWaitMs);
        found << look(app, QStringLiteral("Whale OI monitor"));
        showHub(hub, StrategyType::dca);
        QTRY_VERIFY_WITH_TIMEOUT(sharedClientIdle(), kStepWaitMs);
        found << look(app, QStringLiteral("DCA list"));

        showHub(hub, StrategyType::grid);
        // Fetched only after the switch, because the body belongs to the kind shown.
        auto *grid = qobject_cast<GridListPage *>(hub->body());
        QVERIFY(grid);
        // The single card is the strategy from the setup; a second one would mean an earlier row
        // had saved its create form.
        QTRY_COMPARE_WITH_TIMEOUT(grid->cards().size(), 1, kStepWaitMs);
        found << look(app, QStringLiteral("grid list"));

        tap(child(grid, QStringLiteral("createButton")));
        // Rows count from 0, so waiting for row 1 means both accounts are listed.
        QTRY_VERIFY_WITH_TIMEOUT(child(&app, QStringLiteral("sheetRow1")), kStepWaitMs);
        found << look(app, QStringLiteral("account sheet"));
        tap(child(&app, QStringLiteral("sheetRow0")));
        QTRY_VERIFY_WITH_TIMEOUT(app.navigator()->top(), kStepWaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(sharedClientIdle(), kStepWaitMs);
        found << look(app, QStringLiteral("grid create form"));
        app.navigator()->back();
        // The navigator has no top page once the form has closed; only then is the card beneath
        // tapped.
        QTRY_VERIFY_WITH_TIMEOUT(!app.navigator()->top(), kStepWaitMs);

        tap(grid->cards().first());
        // The cast gives null both for no page and for a page of another type, so one wait covers
        // both.
        QTRY_VERIFY_WITH_TIMEOUT(qobject_cast<GridDetailBody *>(app.navigator()->top()),
                                 kStepWaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(sharedClientIdle(), kStepWaitMs);
        found << look(app, QStringLiteral("grid detail"));
        app.navigator()->back();

        // Reports every cut-off part of this size in one failure, one per line, instead of
        // stopping at the first screen.
        QVERIFY2(found.isEmpty(), qPrintable(found.join(QLatin1Char('\n'))));
    }
};

QTEST_MAIN(WindowSizesTest)
#include "app_window_sizes_test.moc"
