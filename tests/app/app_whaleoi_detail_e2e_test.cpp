// The Whale OI detail screen against the real sandbox, whose orders fill within moments: a
// force-added symbol's screen shows its summary and charts over a day of bars, a long is opened
// from the panel, seen listed once filled, closed from its block, and then found in the results
// card and the history sheet.
#include "support/sandbox_process.h"
#include "support/sandbox_session.h"
#include "support/window.h"

#include "core/models/api_key.h"
#include "core/models/whaleoi_detail.h"
#include "core/models/whaleoi_monitor.h"
#include "core/providers/auth_provider.h"
#include "core/services/bn_api.h"
#include "core/services/cf_api.h"
#include "core/utils/api_feedback.h"
#include "app/theme/app_theme.h"
#include "app/whaleoi/whaleoi_chart_card.h"
#include "app/whaleoi/whaleoi_closed_list.h"
#include "app/whaleoi/whaleoi_detail_page.h"
#include "app/whaleoi/whaleoi_trading.h"

#include <QJsonArray>
#include <QListView>
#include <QPointer>
#include <QPushButton>

#include <functional>

namespace {

// Each step waits for requests to the sandbox and the reloads after them, under the sanitizers.
constexpr int kStepWaitMs = 30000;

} // namespace

class WhaleOIDetailE2eTest final : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<SandboxProcess> m_sandbox;
    QTemporaryDir m_cookies;
    ApiKey m_key;
    QString m_strategyKey;
    std::unique_ptr<TestWindow> m_window;
    QPointer<WhaleOIDetailPage> m_page;
    WhaleOITradingPanel *m_panel = nullptr;
    WhaleOIPositionsSection *m_section = nullptr;
    BnApi m_api;

    [[nodiscard]] static bool waitFor(const std::function<bool()> &done)
    {
        return QTest::qWaitFor(done, kStepWaitMs);
    }
    [[nodiscard]] QWidget *overlay(const char *name) const
    {
        for (QWidget *shown : m_window->window.findChildren<QWidget *>(QString::fromLatin1(name))) {
            if (shown->isVisible())
                return shown;
        }
        return nullptr;
    }
    [[nodiscard]] bool confirm() const
    {
        if (!waitFor([this]() { return overlay("confirmDialog") != nullptr; }))
            return false;
        tap(child(overlay("confirmDialog"), QStringLiteral("dialogConfirm")));
        return true;
    }
    [[nodiscard]] QString blockText(int i, const char *name) const
    {
        QWidget *block = m_section->positionBlocks().value(i);
        auto *shown = block ? child<QLabel>(block, QString::fromLatin1(name)) : nullptr;
        return shown ? shown->text() : QString();
    }

private Q_SLOTS:
    void initTestCase()
    {
        AppTheme::dark().apply(*qApp);
        // Fast market steps: a one-click order fills within moments.
        SandboxProcess::Options options;
        options.extraArguments = {QStringLiteral("--market-tick-ms"), QStringLiteral("50")};
        m_sandbox = std::make_unique<SandboxProcess>(options);
        QVERIFY2(m_sandbox->start(), qPrintable(m_sandbox->errorString()));
        const std::optional<QString> failed = signInSharedClient(*m_sandbox, m_cookies.path());
        QVERIFY2(!failed, qPrintable(failed.value_or(QString())));
        CfApi cf;
        QVERIFY(await(cf.addKey(QStringLiteral("bn-whale-key-0001"), QStringLiteral("binance"),
                                QStringLiteral("Whale BN"), QString(),
                                QStringLiteral("bn-whale-secret")))
                    .contains(QStringLiteral("id")));
        const QList<ApiKey> keys = ApiKey::listFromJson(await(cf.listKeys()).toArray());
        QCOMPARE(keys.size(), 1);
        m_key = keys.first();

        // A symbol added to the tracker by hand: its strategy is the one traded below.
        const QJsonObject tickers = await(m_api.getWhaleOITickers(m_key.id));
        QVERIFY(isApiSuccess(tickers));
        const QJsonArray list = tickers.value(QLatin1String("data")).toArray();
        QVERIFY(!list.isEmpty());
        const QString symbol = list.last().toObject().value(QLatin1String("symbol")).toString();
        const QJsonObject created = await(m_api.createWhaleOI(
            m_key.id,
            whaleOIForceAddBody(m_key.apiKey, QStringLiteral("bn-whale-secret"), symbol)));
        QVERIFY2(isApiSuccess(created), qPrintable(apiErrorMessage(created)));
        m_strategyKey =
            created.value(QLatin1String("data")).toObject().value(QLatin1String("key")).toString();
        QVERIFY(!m_strategyKey.isEmpty());

        m_window = std::make_unique<TestWindow>();
        m_window->show();
        m_page = new WhaleOIDetailPage(m_key, m_strategyKey);
        openScreen(*m_window, m_page);
        m_panel = m_page->findChild<WhaleOITradingPanel *>();
        m_section = m_page->findChild<WhaleOIPositionsSection *>();
        QVERIFY(m_panel && m_section);
    }

    void cleanupTestCase() { m_window.reset(); }

    // The slots are one journey, in order: each starts where the one before left the window.

    // The screen's first load: the symbol's summary over a day of bars, every chart drawn from
    // them, and no position or results yet.
    void theDetailShowsTheSymbolWithoutAPosition()
    {
        QVERIFY(waitFor([this]() { return m_page->detail().has_value(); }));
        const WhaleOIDetail &detail = *m_page->detail();
        QVERIFY(detail.bars5m.size() >= 280);
        QVERIFY(detail.bars1m.size() >= 60);
        QVERIFY(child(m_page, QStringLiteral("summaryCard"))->isVisible());
        const QList<WhaleOIChartCard *> charts = m_page->findChildren<WhaleOIChartCard *>();
        QCOMPARE(charts.size(), 9);
        // A day of bars draws every chart but the liquidations, which depend on the luck of the
        // market.
        for (const WhaleOIChartCard *chart : charts) {
            if (chart->kind() != WhaleOIChartKind::LiqBars)
                QVERIFY2(!chart->chartGeometry().plot.isEmpty(), qPrintable(chart->title()));
        }
        QVERIFY(m_section->positionBlocks().isEmpty());
        QVERIFY(child(m_section, QStringLiteral("positionsEmpty"))->isVisible());
        QVERIFY(!child(m_section, QStringLiteral("resultsCard"))->isVisible());
    }

    // "一键做多" sends the open; the order is listed, first opening, then open and closable.
    void openALongFromThePanel()
    {
        m_window->log.clear();
        tap(child(m_panel, QStringLiteral("openLongButton")));
        QVERIFY(confirm());
        QVERIFY(waitFor([this]() { return !m_panel->isOpening() && m_window->log.count() > 0; }));
        QCOMPARE(m_window->log.all(), QStringList{QStringLiteral("一键做多请求已发送")});
        QVERIFY(waitFor([this]() { return blockText(0, "positionStatus") == "open"; }));
        QCOMPARE(m_section->positionBlocks().size(), 1);
        QCOMPARE(blockText(0, "positionSide"), QStringLiteral("BUY"));
        QVERIFY(blockText(0, "positionQty").endsWith(QStringLiteral(" 张")));
        QVERIFY(blockText(0, "positionEntry").startsWith(QStringLiteral("入场: ")));
        QVERIFY(blockText(0, "positionPnl").startsWith(QStringLiteral("浮动盈亏: ")));
        QVERIFY(blockText(0, "positionTime").startsWith(QStringLiteral("开仓时间: ")));
        QVERIFY(
            child(m_section->positionBlocks().at(0), QStringLiteral("closeButton"))->isVisible());
    }

    // "平仓" closes it: the block goes, the results card counts one trade.
    void closeItFromItsBlock()
    {
        m_window->log.clear();
        tap(child(m_section->positionBlocks().at(0), QStringLiteral("closeButton")));
        QVERIFY(confirm());
        QVERIFY(waitFor([this]() { return m_window->log.count() > 0; }));
        QCOMPARE(m_window->log.all(), QStringList{QStringLiteral("平仓指令已发送")});
        QVERIFY(waitFor([this]() {
            return m_section->positionBlocks().isEmpty() &&
                   child(m_section, QStringLiteral("resultsCard"))->isVisible();
        }));
        QCOMPARE(child<QPushButton>(m_section, QStringLiteral("historyLink"))->text(),
                 QStringLiteral("查看历史持仓 (1)"));
        const QString winRate = child<QLabel>(m_section, QStringLiteral("resultsWinRate"))->text();
        QVERIFY2(winRate == QStringLiteral("胜率: 100.0% (1胜/0负)") ||
                     winRate == QStringLiteral("胜率: 0.0% (0胜/1负)"),
                 qPrintable(winRate));
    }

    // The history sheet lists the closed long with the server's outcome word.
    void seeItInTheHistorySheet()
    {
        tap(child(m_section, QStringLiteral("historyLink")));
        QVERIFY(waitFor([this]() { return overlay("draggableSheet") != nullptr; }));
        auto *list = child<QListView>(overlay("draggableSheet"), QStringLiteral("historyList"));
        QVERIFY(list);
        QCOMPARE(list->model()->rowCount(), 1);
        const QModelIndex item = list->model()->index(0, 0);
        QVERIFY(item.data(WhaleOIClosedListModel::SideRole)
                    .toString()
                    .startsWith(QStringLiteral("BUY ")));
        QCOMPARE(item.data(WhaleOIClosedListModel::ResultRole).toString(),
                 QStringLiteral("manual"));
        QVERIFY(item.data(WhaleOIClosedListModel::PnlRole)
                    .toString()
                    .startsWith(QStringLiteral("平仓盈亏: ")));
        QTest::keyClick(overlay("draggableSheet"), Qt::Key_Escape);
        QVERIFY(waitFor([this]() { return overlay("draggableSheet") == nullptr; }));
    }
};

QTEST_MAIN(WhaleOIDetailE2eTest)
#include "app_whaleoi_detail_e2e_test.moc"
