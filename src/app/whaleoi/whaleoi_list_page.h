// The Whale OI tab of the strategy hub: the monitor of the active Binance key. One tab lists the
// gainers the tracker reports, marked when it follows them, with force-adding of the others; the
// other lists the strategies that traded or hold a position, with their totals and start
// buttons. It polls every 2 seconds until the first gainers arrive, then reloads on the refresh
// bar.
#pragma once

#include "core/models/api_key.h"
#include "core/models/whaleoi_monitor.h"
#include "core/services/bn_api.h"
#include "app/strategy/keyed_list_frame.h"
#include "app/strategy/keyed_list_model.h"

#include <QList>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

class CardListView;
class QPushButton;
class QTimer;
class WhaleOIStrategyCard;
class WhaleOITickerCard;

class WhaleOIListPage final : public KeyedListFrame
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(WhaleOIListPage)

public:
    enum Tab { gainersTab = 0, positionsTab = 1 };

    WhaleOIListPage(StrategyType current, StrategySelector::ChangeCallback onChanged,
                    QWidget *parent = nullptr, ApiClient &client = ApiClient::shared());
    ~WhaleOIListPage() override;

    [[nodiscard]] Tab selectedTab() const { return m_tab; }
    // Whether the start-up polling still runs: until the first load that brings gainers.
    [[nodiscard]] bool isRetrying() const { return m_retry != nullptr; }
    // The cards built on each tab, in the order shown.
    [[nodiscard]] QList<WhaleOITickerCard *> tickerCards() const;
    [[nodiscard]] QList<WhaleOIStrategyCard *> strategyCards() const;

Q_SIGNALS:
    // A tracked symbol's or a strategy's detail was asked for: the strategy `strategyKey` of the
    // Binance key `key`.
    void detailRequested(const ApiKey &key, const QString &strategyKey);

private:
    class TickerBinder;
    class StrategyBinder;
    using TickerModel = KeyedListModel<WhaleOITicker>;
    using StrategyModel = KeyedListModel<WhaleOIListItem>;

    [[nodiscard]] std::optional<ApiKey> activeKey();

    QCoro::Task<> loadEntries(QList<ApiKey> keys) override;
    void clearEntries() override;
    [[nodiscard]] QList<SummaryItem> summaryItems() const override;
    [[nodiscard]] bool showsSummary(bool hasKey) const override;
    void started() override;
    // Puts the records of both lists into their models, named by the key `keyId`.
    void showEntries(const QString &keyId);
    void onRetryTick();
    void selectTab(Tab tab);

    QCoro::Task<> openTicker(WhaleOITicker ticker);
    QCoro::Task<> openStrategyDetail(QString strategyKey);
    QCoro::Task<> startStrategy(QString strategyKey);
    QCoro::Task<> openSettings();
    QCoro::Task<> openHistory();

    ApiClient &m_client;
    BnApi m_api;
    QList<WhaleOITicker> m_tickers;
    QList<WhaleOIListItem> m_strategies;
    Tab m_tab = gainersTab;
    QTimer *m_retry = nullptr;

    QPushButton *m_gainersTabButton;
    QPushButton *m_positionsTabButton;
    TickerModel *m_tickerModel;
    StrategyModel *m_strategyModel;
    std::unique_ptr<TickerBinder> m_tickerBinder;
    std::unique_ptr<StrategyBinder> m_strategyBinder;
    CardListView *m_gainersList;
    CardListView *m_positionsList;
};
