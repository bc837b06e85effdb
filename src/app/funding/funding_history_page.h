// The funding history of one contract of one exchange: its current rate, the average, highest
// and lowest past rate with the number of records, and the records newest first with a bar that
// compares each one's size with the largest. Loaded once when the screen opens.
#pragma once

#include "core/models/funding_rate.h"
#include "core/services/funding_api.h"
#include "app/funding/funding_history_model.h"
#include "app/widgets/screen.h"

#include <QCoro/QCoroTask>

class IconButton;
class QLabel;
class QListView;
class QStackedWidget;
class StateMessage;

class FundingHistoryPage final : public Screen
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FundingHistoryPage)

public:
    // `row` is the rate row the user picked; its exchange and instrument id select the history.
    explicit FundingHistoryPage(FundingRate row, QWidget *parent = nullptr,
                                ApiClient &client = ApiClient::shared());

    [[nodiscard]] const FundingRate &row() const { return m_row; }
    [[nodiscard]] bool isLoading() const { return m_loading; }
    [[nodiscard]] const QString &errorText() const { return m_error; }
    [[nodiscard]] FundingHistoryModel *model() const { return m_model; }

private:
    QCoro::Task<> load();
    void redraw();
    QWidget *buildCurrentRate();
    QWidget *buildStatistics();
    QWidget *buildTable();

    FundingRate m_row;
    FundingApi m_api;
    bool m_loading = true;
    QString m_error;

    FundingHistoryModel *m_model;
    IconButton *m_export = nullptr;
    QWidget *m_stats = nullptr;
    QLabel *m_avg = nullptr;
    QLabel *m_max = nullptr;
    QLabel *m_min = nullptr;
    QLabel *m_count = nullptr;
    QStackedWidget *m_body = nullptr;
    QWidget *m_spinnerState = nullptr;
    StateMessage *m_errorState = nullptr;
    QWidget *m_tableState = nullptr;
    QWidget *m_emptyState = nullptr;
    QListView *m_list = nullptr;
};
