// The Whale OI trading pieces against the real sandbox, whose orders fill within moments: a
// tracked symbol's detail is fetched through the bot service, a long is opened from the panel,
// seen listed once filled, closed from its block, and then found in the results card and the
// history sheet.
#include "support/sandbox_http.h"
#include "support/sandbox_process.h"
#include "support/window.h"

#include "core/models/api_key.h"
#include "core/models/whaleoi_detail.h"
#include "core/models/whaleoi_monitor.h"
#include "core/providers/auth_provider.h"
#include "core/services/bn_api.h"
#include "core/services/cf_api.h"
#include "core/utils/api_feedback.h"
#include "app/theme/app_theme.h"
#include "app/whaleoi/whaleoi_closed_list.h"
#include "app/whaleoi/whaleoi_trading.h"

#include <QJsonArray>
#include <QListView>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

#include <functional>

namespace {

// Each step waits for requests to the sandbox and the reloads after them, under the sanitizers.
constexpr int kStepWaitMs = 30000;

} // namespace

class WhaleOITradingE2eTest final : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<SandboxProcess> m_sandbox;
    QTemporaryDir m_cookies;
    ApiKey m_key;
    QString m_strategyKey;
    std::unique_ptr<TestWindow> m_window;
    WhaleOITradingPanel *m_panel = nullptr;
    QPointer<WhaleOIPositionsSection> m_section; // gone with the window
    QTimer m_ticks;
    BnApi m_api;
    bool m_loading = false;
    int m_loads = 0;

    // The detail screen's reload: one at a time, the reply's data shown when it succeeded.
    QCoro::Task<> reload()
    {
        if (m_loading)
            co_return;
        m_loading = true;
        const QJsonObject reply = co_await m_api.getWhaleOIDetail(m_key.id, m_strategyKey);
        m_loading = false;
        const QJsonValue data = reply.value(QLatin1String("data"));
        if (isApiSuccess(reply) && data.isObject() && m_section) {
            m_section->setDetail(WhaleOIDetail::fromJson(data.toObject()));
            ++m_loads;
        }
    }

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
        await(ApiClient::shared().init(ApiClientConfig{m_sandbox->baseUrl(),
                                                       m_cookies.path() + QStringLiteral("/c/"),
                                                       std::chrono::milliseconds(10000)}));
        CfApi cf;
        const QJsonObject captcha = await(cf.getCaptcha());
        AuthProvider auth;
        const std::optional<QString> failed =
            await(auth.login(m_sandbox->demoUser(), m_sandbox->demoPassword(),
                             captcha.value(QStringLiteral("token")).toString(),
                             captchaCode(captcha.value(QStringLiteral("svg")).toString())));
        QVERIFY2(!failed, qPrintable(failed.value_or(QString())));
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
        auto *column = new QVBoxLayout(m_window->root);
        const WhaleOITradingContext context{m_key, m_strategyKey, &ApiClient::shared(), [this]() {
                                                reload();
                                            }};
        m_panel = new WhaleOITradingPanel(context);
        m_section = new WhaleOIPositionsSection(context);
        column->addWidget(m_panel);
        column->addWidget(m_section);
        column->addStretch(1);
        m_window->show();
    }

    void cleanupTestCase()
    {
        m_ticks.stop();
        m_window.reset();
    }

    // The slots are one journey, in order: each starts where the one before left the window.

    // The tracked symbol's detail: no position, no results yet.
    void theDetailShowsNoPosition()
    {
        reload();
        QVERIFY(waitFor([this]() { return m_loads > 0; }));
        QVERIFY(m_section->positionBlocks().isEmpty());
        QVERIFY(child(m_section, QStringLiteral("positionsEmpty"))->isVisible());
        QVERIFY(!child(m_section, QStringLiteral("resultsCard"))->isVisible());
        // From here on the section reloads as the detail screen does, only more often.
        connect(&m_ticks, &QTimer::timeout, this, [this]() { reload(); });
        m_ticks.start(250);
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

QTEST_MAIN(WhaleOITradingE2eTest)
#include "app_whaleoi_trading_e2e_test.moc"
