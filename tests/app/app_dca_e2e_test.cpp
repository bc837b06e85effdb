// The DCA screens against the real sandbox, whose DCA periods last a few seconds: from the
// strategy hub a DCA strategy is created on each exchange, watched buying on the list and in its
// detail with the trade history, paused, edited, started and deleted; an OKX spot strategy keeps
// its product type.
#include "support/sandbox_process.h"
#include "support/sandbox_session.h"
#include "support/window.h"

#include "core/models/api_key.h"
#include "core/presentation/dca_figures.h"
#include "core/providers/auth_provider.h"
#include "core/services/cf_api.h"
#include "core/utils/fmt.h"
#include "app/dca/dca_card.h"
#include "app/dca/dca_create_page.h"
#include "app/dca/dca_detail_page.h"
#include "app/dca/dca_list_page.h"
#include "app/home/strategy_page.h"
#include "app/home/strategy_selector.h"
#include "app/strategy/detail_sections.h"
#include "app/strategy/figure_view.h"
#include "app/strategy/order_card.h"
#include "app/theme/app_theme.h"
#include "app/widgets/stat_row.h"
#include "app/widgets/summary_bar.h"

#include <QComboBox>
#include <QJsonArray>
#include <QJsonObject>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QStackedWidget>

#include <functional>

namespace {

// Each step waits for requests to the sandbox and the reload after them; on a busy machine under
// the sanitizers that can take a while, and a step that passes waits no longer than it needs.
constexpr int kStepWaitMs = 30000;
// Waits that span list reloads (every 10 s) and DCA periods.
constexpr int kTradeWaitMs = 90000;

// A length of the sandbox's "1d" period short enough that several pass during the journey.
const QString kDaySeconds = QStringLiteral("2");

} // namespace

class DcaE2eTest final : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<SandboxProcess> m_sandbox;
    QTemporaryDir m_cookies;
    QList<ApiKey> m_keys;

    std::unique_ptr<TestWindow> m_window;
    StrategyPage *m_hub = nullptr;

    [[nodiscard]] DcaListPage *list() const { return qobject_cast<DcaListPage *>(m_hub->body()); }
    [[nodiscard]] QString bodyState() const
    {
        return child<QStackedWidget>(list(), QStringLiteral("dcaBody"))
            ->currentWidget()
            ->objectName();
    }
    // The card of the strategy named `displayId`, or null.
    [[nodiscard]] DcaCard *card(const QString &displayId) const
    {
        for (DcaCard *shown : list()->cards()) {
            if (shown->strategy().displayId() == displayId)
                return shown;
        }
        return nullptr;
    }
    [[nodiscard]] Screen *top() const { return m_window->navigator->top(); }
    void type(const char *name, const QString &text) const
    {
        auto *input = child<QLineEdit>(top(), QString::fromLatin1(name));
        QVERIFY(input);
        input->clear();
        QTest::keyClicks(input, text);
    }
    // Each step below waits for what it leads to and says whether it came.
    [[nodiscard]] static bool waitFor(const std::function<bool()> &done, int ms = kStepWaitMs)
    {
        return QTest::qWaitFor(done, ms);
    }
    [[nodiscard]] QWidget *overlay(const char *name) const
    {
        return child(&m_window->window, QString::fromLatin1(name));
    }
    [[nodiscard]] bool confirm() const
    {
        if (!waitFor([this]() { return overlay("confirmDialog") != nullptr; }))
            return false;
        tap(child(overlay("confirmDialog"), QStringLiteral("dialogConfirm")));
        return true;
    }
    [[nodiscard]] bool backOnList() const
    {
        return waitFor([this]() { return m_window->navigator->depth() == 0; });
    }
    // Taps "+" and picks the account row `row` of the sheet (OKX first).
    [[nodiscard]] bool openCreate(int row) const
    {
        tap(child(list(), QStringLiteral("createButton")));
        if (!waitFor([this]() { return overlay("bottomSheet") != nullptr; }))
            return false;
        tap(child(overlay("bottomSheet"), QStringLiteral("sheetRow%1").arg(row)));
        return waitFor([this]() { return qobject_cast<DcaCreatePage *>(top()) != nullptr; });
    }
    // Submits the form on top; true once the list behind it shows `displayId` and the form's
    // notice was `notice`.
    [[nodiscard]] bool submitAndSee(const QString &displayId, const QString &notice) const
    {
        m_window->log.clear();
        tap(child(top(), QStringLiteral("submitButton")));
        return backOnList() && waitFor([this, &displayId]() { return card(displayId); }) &&
               m_window->log.all().value(0) == notice;
    }
    // Opens the detail screen of `displayId` from its card; true once its first load is shown.
    [[nodiscard]] bool openDetail(const QString &displayId) const
    {
        DcaCard *shown = card(displayId);
        if (!shown)
            return false;
        tap(child(shown, QStringLiteral("periodValue")));
        return waitFor([this, &displayId]() {
            const DcaDetailPage *page = detail();
            return page && rowValue(page, "paramMarket") == displayId &&
                   child(page, QStringLiteral("detailMain"))->isVisible();
        });
    }
    [[nodiscard]] DcaDetailPage *detail() const { return qobject_cast<DcaDetailPage *>(top()); }
    [[nodiscard]] static QString rowValue(const QWidget *page, const char *name)
    {
        const auto *row = child<StatRow>(page, QString::fromLatin1(name));
        return row ? row->value() : QString();
    }
    // Taps a control of the open detail screen once it shows.
    [[nodiscard]] bool tapControl(const char *name) const
    {
        auto *button = child<QPushButton>(detail(), QString::fromLatin1(name));
        if (!button || !waitFor([button]() { return button->isVisible(); }))
            return false;
        m_window->log.clear();
        tap(button);
        return true;
    }
    // Pauses the strategy from its detail screen; true once its card shows it paused.
    [[nodiscard]] bool pauseFromDetail(const QString &displayId) const
    {
        if (!openDetail(displayId) || !tapControl("stopButton") || !confirm() || !backOnList())
            return false;
        return waitFor([this, &displayId]() {
                   return card(displayId) && !card(displayId)->isRunning();
               }) &&
               m_window->log.all().value(0) == QStringLiteral("策略已暂停") &&
               child<QLabel>(card(displayId), QStringLiteral("statusBadge"))->text() ==
                   QStringLiteral("已暂停");
    }

    // The slots are one journey, in order: each starts where the one before left the window.
private Q_SLOTS:
    void initTestCase()
    {
        AppTheme::dark().apply(*qApp);
        SandboxProcess::Options options;
        options.extraArguments = {QStringLiteral("--dca-day-seconds"), kDaySeconds};
        m_sandbox = std::make_unique<SandboxProcess>(options);
        QVERIFY2(m_sandbox->start(), qPrintable(m_sandbox->errorString()));
        const std::optional<QString> failed = signInSharedClient(*m_sandbox, m_cookies.path());
        QVERIFY2(!failed, qPrintable(failed.value_or(QString())));
        CfApi cf;
        QVERIFY(await(cf.addKey(QStringLiteral("okx-dca-key-0001"), QStringLiteral("okx"),
                                QStringLiteral("DCA OKX"), QStringLiteral("okx-dca-pass"),
                                QStringLiteral("okx-dca-secret")))
                    .contains(QStringLiteral("id")));
        QVERIFY(
            await(cf.addKey(QStringLiteral("bn-dca-key-0001"), QStringLiteral("binance"),
                            QStringLiteral("DCA BN"), QString(), QStringLiteral("bn-dca-secret")))
                .contains(QStringLiteral("id")));
        m_keys = ApiKey::listFromJson(await(cf.listKeys()).toArray());
        QCOMPARE(m_keys.size(), 2);

        m_hub = new StrategyPage;
        m_window = std::make_unique<TestWindow>(m_hub);
        for (const ApiKey &key : m_keys) {
            if (exchangeOf(key) == Exchange::okx)
                m_window->keys().setOkxKey(key);
            else
                m_window->keys().setBnKey(key);
        }
        QVERIFY(m_window->keys().okxKey() && m_window->keys().bnKey());
        m_window->show();
    }

    void cleanupTestCase() { m_window.reset(); }

    // "定投" in the hub's kind menu shows the DCA list, empty for the new keys.
    void theHubOpensTheEmptyDcaList()
    {
        auto *selector = m_hub->findChild<StrategySelector *>(QStringLiteral("strategySelector"));
        QVERIFY(selector);
        tap(selector);
        QMenu *menu = selector->kindMenu();
        QTRY_VERIFY_WITH_TIMEOUT(menu->isVisible(), kStepWaitMs);
        QAction *dca = nullptr;
        for (QAction *action : menu->actions()) {
            if (action->text() == QStringLiteral("定投"))
                dca = action;
        }
        QVERIFY(dca);
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(dca).center());
        QTRY_COMPARE_WITH_TIMEOUT(m_hub->current(), StrategyType::dca, kStepWaitMs);
        QVERIFY(list());
        QTRY_COMPARE_WITH_TIMEOUT(bodyState(), QStringLiteral("emptyState"), kStepWaitMs);
    }

    // One strategy through the form on each exchange: both cards and the totals over them; as
    // the periods pass, the figures grow on the list's reloads.
    void createOnBothExchangesAndWatchThemBuy()
    {
        const QString created = QStringLiteral("定投策略已创建");
        QVERIFY(openCreate(0));
        QCOMPARE(qobject_cast<DcaCreatePage *>(top())->instType(), QStringLiteral("SWAP"));
        type("marketField", QStringLiteral("ETH-USDT-SWAP"));
        type("minAmountField", QStringLiteral("10"));
        type("maxAmountField", QStringLiteral("40"));
        type("minOrderAmountField", QStringLiteral("5"));
        // Far above the simulated price: the first step of every period buys the minimum amount,
        // and a dip during the period buys more.
        type("maxBuyPriceField", QStringLiteral("100000"));
        // Far above the price too: nothing is sold, every buy stays held.
        type("minSellPriceField", QStringLiteral("50000"));
        QVERIFY(submitAndSee(QStringLiteral("ETH-USDT-SWAP"), created));

        QVERIFY(openCreate(1));
        QVERIFY(child(top(), QStringLiteral("swapOnlyNote")));
        QVERIFY(!child(top(), QStringLiteral("instTypeField")));
        type("marketField", QStringLiteral("BTCUSDT"));
        type("minAmountField", QStringLiteral("20"));
        type("maxAmountField", QStringLiteral("60"));
        type("maxBuyPriceField", QStringLiteral("1000000"));
        QVERIFY(submitAndSee(QStringLiteral("BTCUSDT"), created));
        QTRY_COMPARE_WITH_TIMEOUT(list()->cards().size(), 2, kStepWaitMs);

        DcaCard *okx = card(QStringLiteral("ETH-USDT-SWAP"));
        DcaCard *bn = card(QStringLiteral("BTCUSDT"));
        QVERIFY(okx->isRunning() && bn->isRunning());
        QCOMPARE(okx->strategy().config.instType, QStringLiteral("SWAP"));
        QCOMPARE(okx->strategy().config.maxBuyPrice, 100000.0);
        QCOMPARE(bn->strategy().config.minAmount, 20.0);
        QCOMPARE(child<QLabel>(bn, QStringLiteral("periodValue"))->text(), QStringLiteral("1d"));

        // Both have bought, and bought again in a later period, seen on a later reload.
        const auto bought = [this](const char *id) {
            const DcaCard *shown = card(QString::fromLatin1(id));
            return shown ? shown->strategy().profitReport.buyMoney : -1.0;
        };
        const auto boughtText = [this]() {
            const DcaCard *shown = card(QStringLiteral("ETH-USDT-SWAP"));
            return shown ? child<QLabel>(shown, QStringLiteral("boughtValue"))->text() : QString();
        };
        QTRY_VERIFY_WITH_TIMEOUT(bought("ETH-USDT-SWAP") > 0 && bought("BTCUSDT") > 0,
                                 kTradeWaitMs);
        const double okxFirst = bought("ETH-USDT-SWAP");
        const QString okxFirstText = boughtText();
        QTRY_VERIFY_WITH_TIMEOUT(bought("ETH-USDT-SWAP") > okxFirst, kTradeWaitMs);
        QVERIFY(boughtText() != okxFirstText);

        // The totals are the net buys of the cards, from the same load.
        auto *summary = child<SummaryBar>(list(), QStringLiteral("dcaSummary"));
        QVERIFY(summary && summary->isVisible());
        QCOMPARE(summary->count(), 2);
        double netBuy = 0;
        double todayNetBuy = 0;
        for (const DcaCard *shown : list()->cards()) {
            const ProfitReport &report = shown->strategy().profitReport;
            netBuy += report.buyMoney - report.sellMoney;
            todayNetBuy += report.todayBuyMoney - report.todaySellMoney;
            QVERIFY(child<QLabel>(shown, QStringLiteral("priceValue"))
                        ->text()
                        .startsWith(QLatin1Char('$')));
        }
        QVERIFY(netBuy > 0);
        QCOMPARE(summary->valueText(0), QStringLiteral("$") + fmt(netBuy, 2));
        QCOMPARE(summary->valueColor(0),
                 toneColour(AppTheme::dark().colors, dcaNetBuyTone(netBuy)));
        QCOMPARE(summary->valueText(1), QStringLiteral("$") + fmt(todayNetBuy, 2));
    }

    // The detail of a strategy that has bought: the period's state, and its buys in the history.
    void theDetailShowsThePeriodAndTheHistory()
    {
        QVERIFY(openDetail(QStringLiteral("ETH-USDT-SWAP")));
        DcaDetailPage *page = detail();
        QCOMPARE(page->view(), DcaDetailPage::View::main);
        QCOMPARE(rowValue(page, "period"), QStringLiteral("1d"));
        QCOMPARE(rowValue(page, "paramInstType"), QStringLiteral("SWAP"));
        QVERIFY(rowValue(page, "buyBasePrice").startsWith(QLatin1Char('$')));
        QVERIFY(rowValue(page, "periodLow").startsWith(QLatin1Char('$')));
        QVERIFY(page->state().profitReport.buyMoney > 0);
        // A running strategy has bought at least the minimum amount in the current period.
        QVERIFY(page->state().cycleState.cycledBuyAmount >= 10);

        // The held buys wait to be sold.
        tap(child(page, QStringLiteral("pendingEntry")));
        QCOMPARE(page->view(), DcaDetailPage::View::pending);
        QVERIFY(!page->findChildren<OrderCard *>(QStringLiteral("pendingCard")).isEmpty());
        m_window->navigator->back();
        QCOMPARE(page->view(), DcaDetailPage::View::main);

        tap(child(page, QStringLiteral("historyEntry")));
        QCOMPARE(page->view(), DcaDetailPage::View::history);
        QTRY_VERIFY_WITH_TIMEOUT(
            !page->findChildren<OrderCard *>(QStringLiteral("historyCard")).isEmpty(), kStepWaitMs);
        m_window->navigator->back();
        QCOMPARE(page->view(), DcaDetailPage::View::main);
        m_window->navigator->back();
        QVERIFY(backOnList());
    }

    // Pause from the detail, edit the paused strategy, start it, and delete it.
    void pauseEditStartDelete()
    {
        const QString id = QStringLiteral("ETH-USDT-SWAP");
        QVERIFY(pauseFromDetail(id));

        QVERIFY(openDetail(id));
        QVERIFY(tapControl("editButton"));
        QTRY_VERIFY_WITH_TIMEOUT(qobject_cast<DcaCreatePage *>(top()), kStepWaitMs);
        // The stored amount in its shortest exact form, a whole number with ".0".
        QCOMPARE(child<QLineEdit>(top(), QStringLiteral("maxAmountField"))->text(),
                 QStringLiteral("40.0"));
        type("maxAmountField", QStringLiteral("80"));
        m_window->log.clear();
        tap(child(top(), QStringLiteral("submitButton")));
        QVERIFY(backOnList());
        QTRY_COMPARE_WITH_TIMEOUT(m_window->log.all().value(0), QStringLiteral("定投策略已更新"),
                                  kStepWaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(card(id) && card(id)->strategy().config.maxAmount == 80,
                                 kStepWaitMs);
        QVERIFY(!card(id)->isRunning());

        QVERIFY(openDetail(id));
        QCOMPARE(rowValue(detail(), "paramMaxAmount"), moneyText(80));
        // Starting asks nothing.
        QVERIFY(tapControl("startButton"));
        QVERIFY(backOnList());
        QTRY_VERIFY_WITH_TIMEOUT(card(id) && card(id)->isRunning(), kStepWaitMs);
        QCOMPARE(m_window->log.all().value(0), QStringLiteral("策略已启动"));

        QVERIFY(pauseFromDetail(id));
        QVERIFY(openDetail(id));
        QVERIFY(tapControl("deleteButton"));
        QVERIFY(confirm());
        QVERIFY(backOnList());
        QTRY_VERIFY_WITH_TIMEOUT(!card(id), kStepWaitMs);
        QCOMPARE(m_window->log.all().value(0), QStringLiteral("策略已删除"));
        QCOMPARE(list()->cards().size(), 1);
        QVERIFY(card(QStringLiteral("BTCUSDT")));
    }

    // "SPOT" in the product type drop-down: the spot market is stored as a spot strategy.
    void anOkxSpotStrategy()
    {
        QVERIFY(openCreate(0));
        auto *instType = child<QComboBox>(top(), QStringLiteral("instTypeField"));
        QVERIFY(instType);
        instType->setFocus();
        QTest::keyClick(instType, Qt::Key_Down);
        QCOMPARE(instType->currentText(), QStringLiteral("SPOT"));
        QCOMPARE(qobject_cast<DcaCreatePage *>(top())->instType(), QStringLiteral("SPOT"));
        // The market still at the swap default follows the type.
        QCOMPARE(child<QLineEdit>(top(), QStringLiteral("marketField"))->text(),
                 QStringLiteral("BTC-USDT"));
        type("marketField", QStringLiteral("SOL-USDT"));
        type("maxBuyPriceField", QStringLiteral("1000"));
        QVERIFY(submitAndSee(QStringLiteral("SOL-USDT"), QStringLiteral("定投策略已创建")));
        QCOMPARE(card(QStringLiteral("SOL-USDT"))->strategy().config.instType,
                 QStringLiteral("SPOT"));

        QVERIFY(openDetail(QStringLiteral("SOL-USDT")));
        QCOMPARE(rowValue(detail(), "paramInstType"), QStringLiteral("SPOT"));
        QCOMPARE(detail()->state().config.instType, QStringLiteral("SPOT"));
        m_window->navigator->back();
        QVERIFY(backOnList());
    }
};

QTEST_MAIN(DcaE2eTest)
#include "app_dca_e2e_test.moc"
