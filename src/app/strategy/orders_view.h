// The order lists of a detail screen, one class for both: the pending view (filled buys waiting
// to be sold, filled sells waiting to be bought back, each under a heading) and the history view
// (trades paged by a growing limit, with "加载更多" and an end line). Cards are kept and updated
// in place on every reload.
#pragma once

#include "core/models/strategy_reply.h"

#include <QStackedWidget>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

class OrderCard;
class QLabel;
class QPushButton;
class QVBoxLayout;

class OrdersView final : public QStackedWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(OrdersView)

public:
    // An order's amount as the screen counts it.
    using Quantity = std::function<double(const OrderInfo &)>;
    // Asks for the newest `limit` trades.
    using Fetch = std::function<QCoro::Task<OrderListReply>(int limit)>;

    static constexpr int kHistoryPage = 50;

    // Object names: "pendingView"; states "pendingEmpty" and "pendingList"; headings
    // "pendingBuyHeading" and "pendingSellHeading".
    [[nodiscard]] static OrdersView *pending(QWidget *parent = nullptr);
    // Object names: "historyView"; states "historySpinner", "historyEmpty" and "historyList";
    // "loadMoreButton" (filled with `accent`, text in `onAccent`) and "historyEnd".
    [[nodiscard]] static OrdersView *history(const QColor &accent, const QColor &onAccent,
                                             Fetch fetch, QWidget *parent = nullptr);

    // How amounts are counted and prices written; the cards follow at once.
    void setCounting(Quantity quantity, std::optional<int> precision);

    // Pending view: the two lists, newest first.
    void setPending(const QList<OrderInfo> &buys, const QList<OrderInfo> &sells);

    // History view: the first page (spinner until it comes), or `more` for 50 further trades. A
    // failure is announced and keeps what was shown, and a raised limit stays raised.
    QCoro::Task<> loadHistory(bool more = false);
    // Drops the replies still on their way, as when the screen closes.
    void cancel() { ++m_generation; }
    [[nodiscard]] int historyLimit() const { return m_limit; }
    // The orders shown, and each one's quantity as its card counts it.
    [[nodiscard]] const QList<OrderInfo> &orders() const { return m_orders; }
    [[nodiscard]] QList<double> quantities() const;

private:
    enum class Kind { pending, history };

    struct Group
    {
        QLabel *heading = nullptr;
        QVBoxLayout *column = nullptr;
        QList<OrderCard *> cards;
    };

    OrdersView(Kind kind, QWidget *parent);
    void fill(Group &group, const QList<OrderInfo> &orders);
    void redraw();

    const Kind m_kind;
    Quantity m_quantity;
    std::optional<int> m_precision;
    QList<OrderInfo> m_orders; // the history, or the pending buys
    QList<OrderInfo> m_sells;  // the pending sells
    Group m_first;
    Group m_second;
    QWidget *m_empty = nullptr;
    QWidget *m_list = nullptr;

    // History view.
    Fetch m_fetch;
    QWidget *m_spinner = nullptr;
    QPushButton *m_loadMore = nullptr;
    QLabel *m_end = nullptr;
    int m_limit = kHistoryPage;
    bool m_loading = false;
    bool m_loadingMore = false;
    bool m_hasMore = false;
    quint64 m_generation = 0;
};
