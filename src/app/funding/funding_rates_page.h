// The funding rates tab: the current funding rates of both exchanges in one table that the user
// searches and sorts, reloaded every 30 seconds even while another tab is in front (a tick skips
// while a load still waits). A row opens that contract's funding history.
#pragma once

#include "core/services/funding_api.h"
#include "app/funding/funding_rates_model.h"
#include "app/utils/list_load_state.h"
#include "app/widgets/refresh_bar.h"

#include <QWidget>

#include <QCoro/QCoroTask>

class PullToRefresh;
class QAction;
class QComboBox;
class QLineEdit;
class QListView;
class QStackedWidget;
class StaleClock;
class StateMessage;

class FundingRatesPage final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FundingRatesPage)

public:
    explicit FundingRatesPage(QWidget *parent = nullptr);

    static constexpr std::chrono::seconds kRefreshInterval{30};

    [[nodiscard]] const QList<FundingRate> &rates() const { return m_rates; }
    [[nodiscard]] bool isLoading() const { return m_loading; }
    [[nodiscard]] const QString &errorText() const { return m_error; }
    [[nodiscard]] FundingRatesModel *model() const { return m_model; }
    [[nodiscard]] RefreshBar *refreshBar() const { return m_refreshBar; }
    [[nodiscard]] PullToRefresh *pullToRefresh() const { return m_pull; }

private:
    QCoro::Task<> load();
    QCoro::Task<> openHistory(FundingRate row);
    void setQuery(const QString &query);
    void setSortMode(FundingSortMode mode);
    // Picks the rows to show from the rates, the query and the sort order, then the body.
    void redraw();
    QWidget *buildSearchBox();
    QWidget *buildList();

    FundingApi m_api;
    RefreshBarController m_refreshController;
    QList<FundingRate> m_rates;
    FundingSearch m_searchIndex; // m_rates, ready for the search
    bool m_loading = true;
    ListLoadState m_loads;
    QString m_error;
    QString m_query;
    FundingSortMode m_sortMode = FundingSortMode::RateAsc;

    FundingRatesModel *m_model;
    RefreshBar *m_refreshBar = nullptr;
    StaleClock *m_staleClock;
    QComboBox *m_sort = nullptr;
    QLineEdit *m_search = nullptr;
    QAction *m_clearSearch = nullptr;
    QStackedWidget *m_body = nullptr;
    QWidget *m_spinnerState = nullptr;
    StateMessage *m_errorState = nullptr;
    QWidget *m_listState = nullptr;
    QWidget *m_emptyState = nullptr;
    QListView *m_list = nullptr;
    PullToRefresh *m_pull = nullptr;
};
