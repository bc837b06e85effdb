/*
 * Shows a detail screen's orders as a stack of state pages, set up by one of two factories as
 * either a pending or a history view. New data, whether pushed in through setPending() or fetched
 * by loadHistory(), is stored in the members first, and redraw() then derives the visible page,
 * the texts and the cards from them. fill() matches the cards to the orders by position and reuses
 * those that exist. A generation counter decides whether a history reply still counts when it
 * arrives.
 */
#include "app/strategy/orders_view.h"

#include "app/strategy/detail_parts.h"
#include "app/strategy/order_card.h"
#include "app/theme/app_theme.h"
#include "app/theme/style_sheets.h"
#include "app/utils/notices.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

QVBoxLayout *cardColumn()
{
    auto *column = new QVBoxLayout;
    column->setSpacing(8);
    return column;
}

} // namespace

// Starts with the plain order amount as the quantity, so cards can be filled before setCounting()
// has been called.
OrdersView::OrdersView(Kind kind, QWidget *parent)
    : QStackedWidget(parent)
    , m_kind(kind)
    , m_quantity([](const OrderInfo &order) { return order.amount(); })
{}

OrdersView *OrdersView::pending(QWidget *parent)
{
    const AppTheme &theme = AppTheme::dark();
    auto *view = new OrdersView(Kind::pending, parent);
    view->setObjectName(QStringLiteral("pendingView"));
    view->m_empty = emptyStatePage(IconGlyph::Inbox, QStringLiteral("暂无待处理订单"),
                                   QStringLiteral("pendingEmpty"));
    view->addWidget(view->m_empty);
    QVBoxLayout *column = nullptr;
    view->m_list = detailScrollColumn(QStringLiteral("pendingList"), &column);
    view->addWidget(view->m_list);
    const QFont headingFont = theme.font(TextRole::small, QFont::DemiBold);
    // The first group holds the buys from m_orders and the second the sells from m_sells; redraw()
    // relies on this pairing. Each group has a column of its own, so a card's index in its list is
    // also its index in the layout.
    view->m_first = Group{.heading = detailLabel({}, headingFont, theme.colors.profit,
                                                 QStringLiteral("pendingBuyHeading")),
                          .column = cardColumn(),
                          .cards = {}};
    view->m_second = Group{.heading = detailLabel({}, headingFont, theme.colors.loss,
                                                  QStringLiteral("pendingSellHeading")),
                           .column = cardColumn(),
                           .cards = {}};
    column->addWidget(view->m_first.heading);
    column->addLayout(view->m_first.column);
    column->addWidget(view->m_second.heading);
    column->addLayout(view->m_second.column);
    column->addStretch(1);
    // Both lists are still empty here, so this selects the empty page and hides the headings
    // before the view is first shown.
    view->redraw();
    return view;
}

OrdersView *OrdersView::history(const QColor &accent, const QColor &onAccent, Fetch fetch,
                                QWidget *parent)
{
    const AppTheme &theme = AppTheme::dark();
    auto *view = new OrdersView(Kind::history, parent);
    view->setObjectName(QStringLiteral("historyView"));
    view->m_fetch = std::move(fetch);
    view->m_spinner = spinnerPage(QStringLiteral("historySpinner"), accent);
    view->addWidget(view->m_spinner);
    view->m_empty = emptyStatePage(IconGlyph::Inbox, QStringLiteral("暂无成交历史"),
                                   QStringLiteral("historyEmpty"));
    view->addWidget(view->m_empty);
    QVBoxLayout *column = nullptr;
    view->m_list = detailScrollColumn(QStringLiteral("historyList"), &column);
    view->addWidget(view->m_list);
    // History has a single group without a heading, and its cards go straight into the scroll
    // column. The button, the end line and the stretch added below share that column and stay
    // under the cards because fill() inserts each card at the index equal to the card count.
    view->m_first.column = column;

    view->m_loadMore = new QPushButton(QStringLiteral("加载更多"));
    view->m_loadMore->setObjectName(QStringLiteral("loadMoreButton"));
    view->m_loadMore->setCursor(Qt::PointingHandCursor);
    view->m_loadMore->setStyleSheet(compactButtonSheet(accent, onAccent));
    // The returned task is dropped on purpose: a QCoro task starts at once and runs on without its
    // handle.
    connect(view->m_loadMore, &QPushButton::clicked, view, [view]() { view->loadHistory(true); });
    view->m_end = detailLabel({}, theme.font(TextRole::small), theme.colors.dimText,
                              QStringLiteral("historyEnd"));
    view->m_end->setAlignment(Qt::AlignCenter);
    view->m_end->setContentsMargins(0, 12, 0, 12);
    column->addWidget(view->m_loadMore, 0, Qt::AlignHCenter);
    column->addWidget(view->m_end);
    column->addStretch(1);
    view->redraw();
    return view;
}

void OrdersView::setCounting(Quantity quantity, std::optional<int> precision)
{
    m_quantity = std::move(quantity);
    m_precision = precision;
    redraw();
}

void OrdersView::setPending(const QList<OrderInfo> &buys, const QList<OrderInfo> &sells)
{
    m_orders = buys;
    m_sells = sells;
    redraw();
}

// Each load asks for the whole list from the start with a larger limit and replaces m_orders
// rather than appending. After a first page of 50, `more` fetches 100, of which the first 50 may
// have shifted because of new trades.
QCoro::Task<> OrdersView::loadHistory(bool more)
{
    // The view may be destroyed while the reply is awaited, so this guard is checked before any
    // member is read again.
    QPointer self(this);
    if (more) {
        m_loadingMore = true;
        m_limit += kHistoryPage;
    } else {
        m_loading = true;
        m_limit = kHistoryPage;
    }
    redraw();
    // Each load takes a new number, and cancel() raises the counter too. If load 1 is still
    // waiting when load 2 starts, the counter stands at 2 and the reply to 1 is dropped, whichever
    // arrives first.
    const quint64 ticket = ++m_generation;
    // Copied before the wait, as another call can change m_limit while this one is suspended.
    const int limit = m_limit;
    const OrderListReply reply = co_await m_fetch(limit);
    if (!self || ticket != m_generation)
        co_return;
    if (reply.ok()) {
        m_orders = reply.records;
        // A full reply means there may be more: 50 records for a limit of 50 keep the button, 37
        // bring the end line. If exactly 50 trades exist, one further load returns 50 for a limit
        // of 100 and settles it.
        m_hasMore = m_orders.size() >= limit;
    } else {
        showErrorNotice(this, *reply.error);
    }
    m_loading = false;
    m_loadingMore = false;
    redraw();
}

void OrdersView::fill(Group &group, const QList<OrderInfo> &orders)
{
    const OrderCard::Kind kind =
        m_kind == Kind::pending ? OrderCard::Kind::pending : OrderCard::Kind::history;
    // Surplus cards go from the end; deleting a widget also takes it out of its layout, so the
    // indexes of the others hold.
    while (group.cards.size() > orders.size())
        delete group.cards.takeLast();
    while (group.cards.size() < orders.size()) {
        auto *card = new OrderCard(kind);
        // With two cards present the third goes in at index 2, behind the cards and ahead of
        // whatever follows them in the column.
        group.column->insertWidget(static_cast<int>(group.cards.size()), card);
        group.cards << card;
    }
    // Cards belong to positions, not orders. When a new trade arrives at the top, every card below
    // takes over its neighbour's order, so all of them are set again each time.
    for (qsizetype i = 0; i < orders.size(); ++i)
        group.cards.at(i)->setOrder(orders.at(i), m_quantity(orders.at(i)), m_precision);
}

void OrdersView::redraw()
{
    if (m_kind == Kind::pending) {
        setCurrentWidget(m_orders.isEmpty() && m_sells.isEmpty() ? m_empty : m_list);
        m_first.heading->setVisible(!m_orders.isEmpty());
        m_first.heading->setText(QStringLiteral("买入待卖 (%1)").arg(m_orders.size()));
        m_second.heading->setVisible(!m_sells.isEmpty());
        m_second.heading->setText(QStringLiteral("卖出待买 (%1)").arg(m_sells.size()));
        fill(m_first, m_orders);
        fill(m_second, m_sells);
        return;
    }
    // The spinner wins over orders already held, but only for a first-page load. Loading more
    // leaves m_loading alone, so the list stays in view and just the button changes.
    QWidget *state = m_loading ? m_spinner : m_orders.isEmpty() ? m_empty : m_list;
    if (currentWidget() != state)
        setCurrentWidget(state);
    fill(m_first, m_orders);
    m_loadMore->setVisible(m_hasMore);
    m_loadMore->setEnabled(!m_loadingMore);
    m_loadMore->setText(m_loadingMore ? QStringLiteral("加载中...") : QStringLiteral("加载更多"));
    m_end->setVisible(!m_hasMore);
    m_end->setText(QStringLiteral("已加载全部 %1 条记录").arg(m_orders.size()));
}

// Runs index for index with orders(), so in the pending view it covers the buys and not the sells.
QList<double> OrdersView::quantities() const
{
    QList<double> out;
    out.reserve(m_orders.size());
    for (const OrderInfo &order : m_orders)
        out << (m_quantity ? m_quantity(order) : order.amount());
    return out;
}
