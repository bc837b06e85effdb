// The global Whale OI statistics of the active Binance key and its closed trades with the market
// at each entry. Loads when opened and again from the refresh icon or a pull on the list.
#pragma once

#include "core/models/api_key.h"
#include "core/models/whaleoi_history.h"
#include "core/services/api_client.h"
#include "app/widgets/screen.h"

#include <QCoro/QCoroTask>

#include <optional>

class IconButton;
class PullToRefresh;
class QListView;
class QStackedWidget;
class WhaleOIHistoryModel;

class WhaleOIHistoryPage final : public Screen
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(WhaleOIHistoryPage)

public:
    explicit WhaleOIHistoryPage(ApiKey key, QWidget *parent = nullptr,
                                ApiClient &client = ApiClient::shared());

    [[nodiscard]] bool isLoading() const { return m_loading; }
    [[nodiscard]] const std::optional<WhaleOIStats> &stats() const { return m_stats; }
    [[nodiscard]] const QList<WhaleOITrade> &trades() const { return m_trades; }
    [[nodiscard]] WhaleOIHistoryModel *model() const { return m_model; }
    [[nodiscard]] QListView *list() const { return m_list; }

private:
    QCoro::Task<> loadData();
    void redraw();

    const ApiKey m_key;
    ApiClient &m_client;
    bool m_loading = true;
    quint64 m_generation = 0;
    std::optional<WhaleOIStats> m_stats;
    QList<WhaleOITrade> m_trades;

    WhaleOIHistoryModel *m_model;
    IconButton *m_export = nullptr;
    QStackedWidget *m_body = nullptr;
    QWidget *m_spinnerState = nullptr;
    QListView *m_list = nullptr;
};
