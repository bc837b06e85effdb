// The Whale OI monitor against the real sandbox: a new Binance key lands on a live list of the
// simulated market's gainers with the tracked ones marked, an untracked symbol is force-added, a
// smaller Top N in the global settings makes the tracker let go of the others, a strategy that
// traded and dropped out is listed paused and started again, and its closed trade is on the
// history screen.
#include "support/await.h"
#include "support/sandbox_process.h"
#include "support/sandbox_session.h"
#include "support/window.h"

#include "core/models/api_key.h"
#include "core/models/whaleoi_monitor.h"
#include "core/providers/auth_provider.h"
#include "core/services/bn_api.h"
#include "core/services/cf_api.h"
#include "core/utils/api_feedback.h"
#include "app/home/strategy_page.h"
#include "app/strategy/card_list_view.h"
#include "app/theme/app_theme.h"
#include "app/whaleoi/whaleoi_cards.h"
#include "app/whaleoi/whaleoi_create_page.h"
#include "app/whaleoi/whaleoi_history_page.h"
#include "app/whaleoi/whaleoi_list_page.h"
#include "app/widgets/chip.h"
#include "app/widgets/elided_label.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>

#include <algorithm>
#include <functional>

using namespace Qt::StringLiterals;

namespace {

// Each step waits for requests to the sandbox and the reloads after them; on a busy machine
// under the sanitizers that can take a while, and a step that passes waits no longer than it
// needs.
constexpr int kStepWaitMs = 30000;

} // namespace

class WhaleOIE2eTest final : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<SandboxProcess> m_sandbox;
    QTemporaryDir m_cookies;
    ApiKey m_key;
    BnApi m_api;
    // The gainers by rank when the journey began, highest change first.
    QList<WhaleOITicker> m_ranking;
    QString m_traded; // the symbol traded and then dropped by the tracker
    QString m_forced; // the symbol force-added

    std::unique_ptr<TestWindow> m_window;
    StrategyPage *m_hub = nullptr;

    [[nodiscard]] WhaleOIListPage *monitor() const
    {
        return qobject_cast<WhaleOIListPage *>(m_hub->body());
    }
    [[nodiscard]] Screen *top() const { return m_window->navigator->top(); }
    [[nodiscard]] static bool waitFor(const std::function<bool()> &done, int ms = kStepWaitMs)
    {
        return QTest::qWaitFor(done, ms);
    }
    // The tickers as the sandbox reports them now.
    [[nodiscard]] QList<WhaleOITicker> tickers() const
    {
        QList<WhaleOITicker> shown;
        const QJsonObject reply = await(m_api.getWhaleOITickers(m_key.id));
        for (const QJsonValue &item : reply.value(u"data"_s).toArray())
            shown.append(WhaleOITicker::fromJson(item.toObject()));
        return shown;
    }
    [[nodiscard]] std::optional<WhaleOITicker> tickerOf(const QString &symbol) const
    {
        for (const WhaleOITicker &ticker : tickers()) {
            if (ticker.symbol == symbol)
                return ticker;
        }
        return std::nullopt;
    }
    // The card of `symbol` on the gainers tab, scrolled into view.
    [[nodiscard]] WhaleOITickerCard *tickerCard(const QString &symbol) const
    {
        auto *list = child<CardListView>(monitor(), u"gainersList"_s);
        QScrollBar *bar = list->verticalScrollBar();
        for (int value = 0;; value += list->viewport()->height() / 2) {
            bar->setValue(value);
            if (auto *card = child<WhaleOITickerCard>(monitor(), u"tickerCard_"_s + symbol);
                card && card->isVisible())
                return card;
            if (bar->value() >= bar->maximum())
                return nullptr;
        }
    }
    [[nodiscard]] bool isTracked(const QString &symbol) const
    {
        WhaleOITickerCard *card = tickerCard(symbol);
        return card && child<Chip>(card, u"trackedChip"_s)->isVisibleTo(card);
    }
    [[nodiscard]] WhaleOIStrategyCard *strategyCard(const QString &symbol) const
    {
        for (WhaleOIStrategyCard *card : monitor()->strategyCards()) {
            if (child<ElidedLabel>(card, u"symbolLabel"_s)->text() == symbol)
                return card;
        }
        return nullptr;
    }
    void showTab(WhaleOIListPage::Tab tab) const
    {
        tap(child<QPushButton>(monitor(), tab == WhaleOIListPage::gainersTab
                                              ? u"gainersTabButton"_s
                                              : u"positionsTabButton"_s));
    }
    [[nodiscard]] QWidget *overlay(const QString &name) const
    {
        return child(&m_window->window, name);
    }
    [[nodiscard]] bool confirm() const
    {
        if (!waitFor([this]() { return overlay(u"confirmDialog"_s) != nullptr; }))
            return false;
        tap(child(overlay(u"confirmDialog"_s), u"dialogConfirm"_s));
        return true;
    }

    // The slots are one journey, in order: each starts where the one before left the window.
private Q_SLOTS:
    void initTestCase()
    {
        AppTheme::dark().apply(*qApp);
        m_sandbox = std::make_unique<SandboxProcess>();
        QVERIFY2(m_sandbox->start(), qPrintable(m_sandbox->errorString()));
        const std::optional<QString> failed = signInSharedClient(*m_sandbox, m_cookies.path());
        QVERIFY2(!failed, qPrintable(failed.value_or(QString())));
        CfApi cf;
        QVERIFY(await(cf.addKey(u"bn-whale-key-0001"_s, u"binance"_s, u"Whale BN"_s, QString(),
                                u"bn-whale-secret"_s))
                    .contains(u"id"_s));
        const QList<ApiKey> keys = ApiKey::listFromJson(await(cf.listKeys()).toArray());
        QCOMPARE(keys.size(), 1);
        m_key = keys.first();

        m_hub = new StrategyPage;
        m_window = std::make_unique<TestWindow>(m_hub);
        m_window->keys().setBnKey(m_key);
        m_window->show();
    }

    void cleanupTestCase() { m_window.reset(); }

    // The hub opens on the monitor: every gainer of the simulated market, the first Top N (30
    // by default) marked as followed.
    void landsOnALiveMonitor()
    {
        QCOMPARE(m_hub->current(), StrategyType::whaleoi);
        QVERIFY(monitor());
        QTRY_VERIFY_WITH_TIMEOUT(!monitor()->tickerCards().isEmpty(), kStepWaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(!monitor()->isRetrying(), kStepWaitMs);

        m_ranking = tickers();
        std::stable_sort(m_ranking.begin(), m_ranking.end(),
                         [](const WhaleOITicker &a, const WhaleOITicker &b) {
                             return a.changePct > b.changePct;
                         });
        QCOMPARE(m_ranking.size(), 40);
        const auto tracked = std::count_if(m_ranking.cbegin(), m_ranking.cend(),
                                           [](const WhaleOITicker &t) { return t.active; });
        QCOMPARE(tracked, 30);
        QVERIFY(isTracked(m_ranking.first().symbol));
        m_forced = m_ranking.last().symbol;
        QVERIFY(!tickerOf(m_forced)->active);
        QVERIFY(!isTracked(m_forced));
    }

    // Tapping an untracked gainer offers to follow it; confirmed, the tracker follows it.
    void forceAddsAnUntrackedSymbol()
    {
        WhaleOITickerCard *card = tickerCard(m_forced);
        QVERIFY(card);
        tap(card);
        QTRY_VERIFY_WITH_TIMEOUT(overlay(u"confirmDialog"_s), kStepWaitMs);
        QCOMPARE(child<QLabel>(overlay(u"confirmDialog"_s), u"dialogTitle"_s)->text(),
                 u"加入监控"_s);
        QVERIFY(confirm());
        QVERIFY(waitFor([this]() { return isTracked(m_forced); }));
        QVERIFY(tickerOf(m_forced)->active);
    }

    // A trade on a followed gainer, then a Top N of 5: the tracker lets go of the rest, and the
    // strategy that traded is kept, paused, on the positions tab, where it is started again.
    void aSmallerTopNPausesTheTradedStrategyAndItStartsAgain()
    {
        const std::optional<WhaleOITicker> traded = tickerOf(m_ranking.at(20).symbol);
        QVERIFY(traded && traded->active && !traded->key.isEmpty());
        m_traded = traded->symbol;
        QVERIFY(isApiSuccess(await(m_api.openWhaleOILong(m_key.id, traded->key))));
        std::optional<qint64> orderId;
        QVERIFY(waitFor([&]() {
            const QJsonObject detail =
                await(m_api.getWhaleOIDetail(m_key.id, traded->key)).value(u"data"_s).toObject();
            for (const QJsonValue &item : detail.value(u"positions"_s).toArray()) {
                const QJsonObject position = item.toObject();
                if (position.value(u"status"_s) == u"open"_s &&
                    position.value(u"orderId"_s).isDouble())
                    orderId = position.value(u"orderId"_s).toInteger();
            }
            return orderId.has_value();
        }));
        QVERIFY(isApiSuccess(await(m_api.closeWhaleOIPosition(m_key.id, traded->key, *orderId))));

        tap(child(monitor(), u"settingsButton"_s));
        QVERIFY(waitFor([this]() { return qobject_cast<WhaleOICreatePage *>(top()); }));
        auto *topN = child<QLineEdit>(top(), u"topNField"_s);
        QVERIFY(waitFor([topN]() { return topN->isVisible() && topN->text() == u"30"_s; }));
        topN->clear();
        QTest::keyClicks(topN, u"5"_s);
        m_window->log.clear();
        tap(child(top(), u"saveButton"_s));
        QVERIFY(waitFor([this]() { return m_window->navigator->depth() == 0; }));
        QVERIFY(waitFor([this]() { return m_window->log.all().contains(u"全局设置已生效"_s); }));

        // The followed set is the new top five (by the ranking of that moment) and the
        // force-added symbol.
        QVERIFY(waitFor([this]() {
            const QList<WhaleOITicker> now = tickers();
            return std::count_if(now.cbegin(), now.cend(),
                                 [](const WhaleOITicker &t) { return t.active; }) == 6;
        }));
        QVERIFY(tickerOf(m_forced)->active);
        QVERIFY(!tickerOf(m_traded)->active);
        QVERIFY(waitFor([this]() { return !isTracked(m_traded) && isTracked(m_forced); }));

        showTab(WhaleOIListPage::positionsTab);
        QVERIFY(waitFor([this]() { return strategyCard(m_traded) != nullptr; }));
        WhaleOIStrategyCard *card = strategyCard(m_traded);
        QCOMPARE(child<QLabel>(card, u"statusBadge"_s)->text(), u"已暂停"_s);
        auto *start = child<QPushButton>(card, u"startButton"_s);
        QVERIFY(start->isVisibleTo(card));
        m_window->log.clear();
        tap(start);
        QVERIFY(waitFor([this]() { return m_window->log.all().contains(u"策略已启动"_s); }));
        QVERIFY(waitFor([this]() {
            WhaleOIStrategyCard *shown = strategyCard(m_traded);
            return shown && child<QLabel>(shown, u"statusBadge"_s)->text() == u"运行中"_s;
        }));
        QVERIFY(tickerOf(m_traded)->active);
    }

    // The closed trade is on the history screen with the key's statistics.
    void theHistoryShowsTheClosedTrade()
    {
        tap(child(monitor(), u"historyButton"_s));
        QVERIFY(waitFor([this]() { return qobject_cast<WhaleOIHistoryPage *>(top()); }));
        auto *history = qobject_cast<WhaleOIHistoryPage *>(top());
        QVERIFY(waitFor([history]() { return !history->isLoading(); }));
        QVERIFY(history->stats());
        QCOMPARE(history->stats()->totalTrades, u"1"_s);
        QCOMPARE(history->trades().size(), 1);
        QCOMPARE(history->trades().first().symbol, m_traded);
        QVERIFY(history->trades().first().isLong);
    }
};

QTEST_MAIN(WhaleOIE2eTest)
#include "app_whaleoi_e2e_test.moc"
