// The grid screens against the real sandbox: a strategy is created through the Binance form,
// paused from its card, started and deleted from its detail screen.
#include "support/grid_support.h"
#include "support/sandbox_process.h"
#include "support/sandbox_session.h"

#include "core/providers/auth_provider.h"
#include "core/services/cf_api.h"
#include "app/grid/grid_list_page.h"
#include "app/grid/strategy_card.h"
#include "app/theme/app_theme.h"

#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>

// Runs one strategy through its whole life in the real widgets while a SandboxProcess answers the
// requests. The sandbox is started and the shared client signed in once, before the test slot; the
// slot then stores a key through CfApi, gives it to a TestWindow and does the rest by taps and
// typed text. Each step leaves the state that the next one needs (no cards, one card, running,
// paused, running, paused, gone), so the steps cannot be reordered. Results arrive asynchronously,
// so page changes are waited for with a timeout before the log is read.
class GridE2eTest final : public QObject
{
    Q_OBJECT

private:
    // Kept as a member so that the sandbox is still there when the test slot runs after
    // initTestCase.
    std::unique_ptr<SandboxProcess> m_sandbox;
    // The directory and what was written to it are removed with the test object, so no session
    // carries over to another run.
    QTemporaryDir m_cookies;

private Q_SLOTS:
    // Qt Test runs this once, and a failed check here keeps the test slot from running at all.
    void initTestCase()
    {
        AppTheme::dark().apply(*qApp);
        m_sandbox = std::make_unique<SandboxProcess>();
        QVERIFY2(m_sandbox->start(), qPrintable(m_sandbox->errorString()));
        // An empty optional means that the sign-in worked; value_or lets the message be built in
        // that case too.
        const std::optional<QString> failed = signInSharedClient(*m_sandbox, m_cookies.path());
        QVERIFY2(!failed, qPrintable(failed.value_or(QString())));
    }

    void createPauseStartDelete()
    {
        CfApi cf;
        const QJsonObject added = await(
            cf.addKey(QStringLiteral("bn-grid-key-0001"), QStringLiteral("binance"),
                      QStringLiteral("Grid BN"), QString(), QStringLiteral("bn-grid-secret")));
        QVERIFY(added.contains(QStringLiteral("id")));
        const QList<ApiKey> keys = ApiKey::listFromJson(await(cf.listKeys()).toArray());
        // One key shows that the account started without any, and makes keys.first() below valid.
        QCOMPARE(keys.size(), 1);

        auto *page = new GridListPage(StrategyType::grid, [](StrategyType) {});
        TestWindow w(page);
        w.keys().setBnKey(keys.first());
        w.show();
        // Waiting for the empty state first proves that the single card counted later is the one
        // created here.
        QTRY_COMPARE_WITH_TIMEOUT(
            child<QStackedWidget>(page, QStringLiteral("gridBody"))->currentWidget()->objectName(),
            QStringLiteral("emptyState"), kWaitMs);

        // Create through the form.
        tap(child(page, QStringLiteral("createButton")));
        QTRY_VERIFY_WITH_TIMEOUT(topGridScreen<GridForm>(w.navigator, Exchange::binance), kWaitMs);
        Screen *form = w.navigator->top();
        // Clears the field before typing, so a default value does not mix with the text. The
        // lambda holds the form's pointer and is valid only while that form is open.
        auto type = [form](const char *name, const QString &text) {
            auto *input = child<QLineEdit>(form, QString::fromLatin1(name));
            input->clear();
            QTest::keyClicks(input, text);
        };
        // The blanks and lower case are deliberate input: the card title below must read BTCUSDT.
        // The step is never typed, so the 0.2% in that title comes from the form's default.
        type("instField", QStringLiteral(" btcusdt "));
        type("basePriceField", QStringLiteral("65000"));
        type("minPriceField", QStringLiteral("50000"));
        type("maxPriceField", QStringLiteral("80000"));
        tap(child(form, QStringLiteral("submitButton")));
        QTRY_COMPARE_WITH_TIMEOUT(w.navigator->depth(), 0, kWaitMs);
        QTRY_COMPARE_WITH_TIMEOUT(page->cards().size(), 1, kWaitMs);
        QCOMPARE(w.log.all().value(0), QStringLiteral("策略已创建"));
        StrategyCard *card = page->cards().first();
        QVERIFY(card->title().startsWith(QStringLiteral("BTCUSDT  步长0.2%")));
        const QString key = card->strategy().key;
        QVERIFY(!key.isEmpty());

        // Pause from the card when it runs (a new strategy may start paused: start it first).
        if (!card->isRunning()) {
            tap(child(card, QStringLiteral("toggleButton")));
            // value(0) gives null for an empty list, so a moment without cards only makes the
            // condition false and the wait goes on.
            QTRY_VERIFY_WITH_TIMEOUT(page->cards().value(0) && page->cards().first()->isRunning(),
                                     kWaitMs);
        }
        // Read again after the wait, because the pointer must belong to the card that the page
        // shows now.
        card = page->cards().first();
        tap(child(card, QStringLiteral("toggleButton")));
        // The dialog is searched for in the window, not in the page or card. Pausing asks for
        // confirmation, while starting does not.
        QTRY_VERIFY_WITH_TIMEOUT(child(&w.window, QStringLiteral("confirmDialog")), kWaitMs);
        tap(child(child(&w.window, QStringLiteral("confirmDialog")),
                  QStringLiteral("dialogConfirm")));
        QTRY_VERIFY_WITH_TIMEOUT(!page->cards().isEmpty() && !page->cards().first()->isRunning(),
                                 kWaitMs);
        QCOMPARE(w.log.last(), QStringLiteral("策略已暂停"));

        // Start from the detail, then open it again and delete.
        tap(child(page->cards().first(), QStringLiteral("priceValue")));
        QTRY_VERIFY_WITH_TIMEOUT(topGridScreen<GridDetailBody>(w.navigator, Exchange::binance),
                                 kWaitMs);
        auto *start = child<QPushButton>(w.navigator->top(), QStringLiteral("startButton"));
        QTRY_VERIFY_WITH_TIMEOUT(start->isVisible(), kWaitMs);
        tap(start);
        // Depth 0 means that the detail has closed itself and the list is on top again.
        QTRY_COMPARE_WITH_TIMEOUT(w.navigator->depth(), 0, kWaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(!page->cards().isEmpty() && page->cards().first()->isRunning(),
                                 kWaitMs);
        // Searches the whole log, so the start message need not be the last one.
        QCOMPARE(w.log.all().contains(QStringLiteral("策略已启动")), true);

        // Deleting needs a paused strategy: pause it from the detail first.
        tap(child(page->cards().first(), QStringLiteral("priceValue")));
        QTRY_VERIFY_WITH_TIMEOUT(topGridScreen<GridDetailBody>(w.navigator, Exchange::binance),
                                 kWaitMs);
        auto *stop = child<QPushButton>(w.navigator->top(), QStringLiteral("stopButton"));
        QTRY_VERIFY_WITH_TIMEOUT(stop->isVisible(), kWaitMs);
        tap(stop);
        QTRY_VERIFY_WITH_TIMEOUT(child(&w.window, QStringLiteral("confirmDialog")), kWaitMs);
        tap(child(child(&w.window, QStringLiteral("confirmDialog")),
                  QStringLiteral("dialogConfirm")));
        QTRY_COMPARE_WITH_TIMEOUT(w.navigator->depth(), 0, kWaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(!page->cards().isEmpty() && !page->cards().first()->isRunning(),
                                 kWaitMs);
        // Stopping closed the detail, so it is opened a third time to reach the delete button.
        tap(child(page->cards().first(), QStringLiteral("priceValue")));
        QTRY_VERIFY_WITH_TIMEOUT(topGridScreen<GridDetailBody>(w.navigator, Exchange::binance),
                                 kWaitMs);
        auto *remove = child<QPushButton>(w.navigator->top(), QStringLiteral("deleteButton"));
        QTRY_VERIFY_WITH_TIMEOUT(remove->isVisible(), kWaitMs);
        tap(remove);
        QTRY_VERIFY_WITH_TIMEOUT(child(&w.window, QStringLiteral("confirmDialog")), kWaitMs);
        tap(child(child(&w.window, QStringLiteral("confirmDialog")),
                  QStringLiteral("dialogConfirm")));
        QTRY_COMPARE_WITH_TIMEOUT(w.navigator->depth(), 0, kWaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(page->cards().isEmpty(), kWaitMs);
        QCOMPARE(w.log.last(), QStringLiteral("策略已删除"));
    }
};

QTEST_MAIN(GridE2eTest)
#include "app_grid_e2e_test.moc"
