// The Whale OI tab of the strategy hub: the monitor of the active Binance key. One tab lists the
// gainers the tracker reports, marked when it follows them, with force-adding of the others; the
// other lists the strategies that traded or hold a position, with their totals and start
// buttons. It polls every 2 seconds until the first gainers arrive, then reloads on the refresh
// bar.
#pragma once

#include "core/models/api_key.h"
#include "core/models/whaleoi_monitor.h"
#include "core/services/bn_api.h"
#include "app/home/strategy_selector.h"
#include "app/strategy/actions_in_flight.h"
#include "app/strategy/keyed_list_model.h"
#include "app/widgets/refresh_bar.h"

#include <QList>
#include <QPointer>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

class CardListView;
class KeyProvider;
class QPushButton;
class QStackedWidget;
class QTimer;
class QVBoxLayout;
class StaleClock;
class StaleMarker;
class SummaryBar;
class WhaleOIStrategyCard;
class WhaleOITickerCard;

class WhaleOIListPage final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(WhaleOIListPage)

public:
    enum Tab { gainersTab = 0, positionsTab = 1 };

    WhaleOIListPage(StrategyType current, StrategySelector::ChangeCallback onChanged,
                    QWidget *parent = nullptr, ApiClient &client = ApiClient::shared());
    ~WhaleOIListPage() override;

    [[nodiscard]] Tab selectedTab() const { return m_tab; }
    [[nodiscard]] bool isLoading() const { return m_loading; }
    // Whether the start-up polling still runs: until the first load that brings gainers.
    [[nodiscard]] bool isRetrying() const { return m_retry != nullptr; }
    // The cards built on each tab, in the order shown.
    [[nodiscard]] QList<WhaleOITickerCard *> tickerCards() const;
    [[nodiscard]] QList<WhaleOIStrategyCard *> strategyCards() const;

Q_SIGNALS:
    // A tracked symbol's or a strategy's detail was asked for: the strategy `strategyKey` of the
    // Binance key `key`.
    void detailRequested(const ApiKey &key, const QString &strategyKey);

protected:
    void showEvent(QShowEvent *event) override;

private:
    class TickerBinder;
    class StrategyBinder;
    using TickerModel = KeyedListModel<WhaleOITicker>;
    using StrategyModel = KeyedListModel<WhaleOIListItem>;

    [[nodiscard]] KeyProvider &keys();
    [[nodiscard]] std::optional<ApiKey> activeKey();

    QCoro::Task<> load();
    void onKeyChanged();
    void onRetryTick();
    void selectTab(Tab tab);
    void redraw();
    void showBody(bool hasKey);

    QCoro::Task<> openTicker(WhaleOITicker ticker);
    QCoro::Task<> openStrategyDetail(QString strategyKey);
    QCoro::Task<> startStrategy(QString strategyKey);
    QCoro::Task<> openSettings();
    QCoro::Task<> openHistory();

    ApiClient &m_client;
    BnApi m_api;
    KeyProvider *m_keys = nullptr;
    QList<WhaleOITicker> m_tickers;
    QList<WhaleOIListItem> m_strategies;
    bool m_loading = true;
    bool m_started = false;
    Tab m_tab = gainersTab;
    std::optional<QString> m_lastKeyId;
    quint64 m_loadGeneration = 0;
    int m_loadsRunning = 0;
    RefreshBarController m_refreshController;
    ActionsInFlight m_actions;
    QTimer *m_retry = nullptr;

    QVBoxLayout *m_column;
    QPushButton *m_gainersTabButton;
    QPushButton *m_positionsTabButton;
    SummaryBar *m_summary;
    QPointer<RefreshBar> m_refreshBar;
    StaleClock *m_staleClock;
    StaleMarker *m_staleMarker;
    QStackedWidget *m_body;
    QWidget *m_noKeyState;
    QWidget *m_loadingState;
    QWidget *m_gainersEmpty;
    QWidget *m_positionsEmpty;
    TickerModel *m_tickerModel;
    StrategyModel *m_strategyModel;
    std::unique_ptr<TickerBinder> m_tickerBinder;
    std::unique_ptr<StrategyBinder> m_strategyBinder;
    CardListView *m_gainersList;
    CardListView *m_positionsList;
};
