// The detail screen of one grid strategy, written once for both exchanges: figures, pending
// orders and trade history, with start, pause, edit and delete. BnDetailPage and OkxDetailPage
// give it their exchange and their edit screen.
#pragma once

#include "core/models/strategy.h"
#include "app/grid/grid_exchange.h"
#include "app/widgets/screen.h"

#include <QHash>
#include <QList>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

class HeaderBar;
class KeyProvider;
class QLabel;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QTimer;
class QVBoxLayout;
class GridOrderCard;
class StatRow;
class SummaryBar;

class GridDetailBody : public Screen
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(GridDetailBody)

public:
    enum class View { main, pending, history };

    ~GridDetailBody() override;

    // Closes the open sub-view first; in the main view it closes the screen.
    void back() override;

    [[nodiscard]] View view() const;
    [[nodiscard]] int historyLimit() const { return m_historyLimit; }
    [[nodiscard]] bool isRunning() const { return status() == 1; }

protected:
    GridDetailBody(GridExchange exchange, Strategy strategy, QWidget *parent, ApiClient &client);

    // The create screen of this exchange in edit mode.
    [[nodiscard]] virtual Screen *makeEditor(const Strategy &strategy) const = 0;

private:
    [[nodiscard]] const Strategy &strategy() const;
    [[nodiscard]] const StrategyConfig &config() const { return strategy().config; }
    [[nodiscard]] const ProfitReport &profit() const { return strategy().profitReport; }
    [[nodiscard]] double price() const;
    [[nodiscard]] int status() const;
    [[nodiscard]] bool isOkx() const { return m_exchange == GridExchange::okx; }
    [[nodiscard]] bool isClosed() const { return completion().isDone(); }
    [[nodiscard]] double quantityOf(const OrderInfo &order) const;
    [[nodiscard]] std::optional<ApiKey> activeKey() const;

    QCoro::Task<> loadDetail();
    QCoro::Task<> loadHistory(bool more = false);
    void handleBack();
    QCoro::Task<> doStart();
    QCoro::Task<> doStop();
    QCoro::Task<> doDelete();
    // Confirms when asked to, runs one strategy operation for the active key, and closes with
    // `doneText` or announces the failure.
    using Action = QCoro::Task<QJsonObject> (BotApi::*)(QString, QString) const;
    QCoro::Task<> runAction(std::optional<QString> confirmText, Action action, QString doneText,
                            QString failText);
    QCoro::Task<> doEdit();
    QCoro::Task<bool> showConfirm(QString message);
    void announceDetailError(const QString &message);

    QWidget *buildMain();
    QWidget *buildPending();
    QWidget *buildHistory();
    QWidget *buildCard(const QString &title, const QList<QWidget *> &rows,
                       bool accentBorder = false, std::optional<QColor> titleColor = std::nullopt);
    QWidget *buildEntryCard(IconGlyph icon, const QString &title, std::function<void()> action,
                            QLabel **sub = nullptr);
    QPushButton *ctrlBtn(const QString &label, IconGlyph icon, const QColor &background,
                         const QColor &foreground, std::function<void()> action);
    QPushButton *ctrlBtnIcon(IconGlyph icon, const QColor &background, const QColor &foreground,
                             std::function<void()> action);
    StatRow *addRow(QList<QWidget *> &rows, const QString &name, const QString &label,
                    const QString &value = {});

    void redraw();
    void updateMain();
    void updatePending();
    void updateHistory();

    const GridExchange m_exchange;
    const Strategy m_passed;
    std::optional<Strategy> m_detail;
    bool m_loading = true;
    bool m_errorShown = false;
    bool m_detailRunning = false; // a detail request is on its way
    bool m_historyView = false;
    bool m_pendingView = false;
    QList<OrderInfo> m_history;
    bool m_historyLoading = false;
    bool m_loadingMore = false;
    int m_historyLimit = 50;
    bool m_hasMore = false;
    GridService m_service;
    QTimer *m_refresh;

    HeaderBar *m_header;
    QStackedWidget *m_views;
    QWidget *m_spinnerView;
    QWidget *m_mainView;
    QWidget *m_pendingPage;
    QWidget *m_historyPage;
    // Main view.
    QLabel *m_price = nullptr;
    QPushButton *m_stop = nullptr;
    QWidget *m_pausedControls = nullptr; // edit, start and delete
    QPushButton *m_edit = nullptr;
    QPushButton *m_start = nullptr;
    QPushButton *m_delete = nullptr;
    QHash<QString, StatRow *> m_rows;
    QLabel *m_net = nullptr;
    QLabel *m_netMoney = nullptr;
    SummaryBar *m_orderCounts = nullptr;
    QLabel *m_pendingSub = nullptr;
    // Pending view.
    QStackedWidget *m_pendingStates = nullptr;
    QLabel *m_buyHeading = nullptr;
    QLabel *m_sellHeading = nullptr;
    QVBoxLayout *m_buyColumn = nullptr;
    QVBoxLayout *m_sellColumn = nullptr;
    QList<GridOrderCard *> m_buyCards;
    QList<GridOrderCard *> m_sellCards;
    // History view.
    QStackedWidget *m_historyStates = nullptr;
    QWidget *m_historySpinner = nullptr;
    QWidget *m_historyEmpty = nullptr;
    QScrollArea *m_historyList = nullptr;
    QVBoxLayout *m_historyColumn = nullptr;
    QList<GridOrderCard *> m_historyCards;
    QPushButton *m_loadMore = nullptr;
    QLabel *m_historyEnd = nullptr;
};
