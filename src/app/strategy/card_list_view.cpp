/*
 * Shows a model as a column of cards while keeping widgets only for rows near the viewport. Model
 * signals and resizes go through relayout(), which computes the row tops, sets the scroll range
 * and then places the cards; plain scrolling goes straight to placeRows() and reuses the stored
 * tops. Cards are direct children of the viewport, moved by hand, and pass between m_built and
 * m_spare. Both paths end in chainCards(), which keeps the Tab order in line with the rows.
 */
#include "app/strategy/card_list_view.h"

#include <QAbstractItemModel>
#include <QFocusEvent>
#include <QResizeEvent>
#include <QScrollBar>

#include <algorithm>

namespace {

// Cards are kept built this far above and below the viewport, as a part of its height, so a
// scroll step shows cards that exist already.
constexpr int kOverscanDivisor = 2;
// A change of width can show or hide the scroll bar, which changes the width again; the rounds
// settle after two.
constexpr int kMaxLayoutRounds = 4;

} // namespace

// Neither the model nor the binder is owned. No card is built here: the first layout comes with a
// resize or a model signal.
CardListView::CardListView(QAbstractItemModel *model, int identityRole, CardBinder *binder,
                           Margins margins, QWidget *parent)
    : QScrollArea(parent)
    , m_model(model)
    , m_identityRole(identityRole)
    , m_binder(binder)
    , m_margins(margins)
{
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFrameShape(QFrame::NoFrame);
    const auto rowsChanged = [this]() {
        onRowsChanged();
    };
    // Changed data has its own slot because the cached heights of those rows must go. The other
    // signals share one slot, which ignores their arguments and keeps the heights, since these are
    // stored by identity and not by row.
    connect(model, &QAbstractItemModel::dataChanged, this, &CardListView::onDataChanged);
    connect(model, &QAbstractItemModel::rowsInserted, this, rowsChanged);
    connect(model, &QAbstractItemModel::rowsRemoved, this, rowsChanged);
    connect(model, &QAbstractItemModel::rowsMoved, this, rowsChanged);
    connect(model, &QAbstractItemModel::layoutChanged, this, rowsChanged);
    connect(model, &QAbstractItemModel::modelReset, this, rowsChanged);
}

// With both pointers null, layoutOnce(), placeRows() and reveal() return early, so a later resize
// or scroll touches neither object. The cards already built stay as they are.
void CardListView::detach()
{
    if (m_model)
        disconnect(m_model, nullptr, this, nullptr);
    m_model = nullptr;
    m_binder = nullptr;
}

QList<QWidget *> CardListView::cards() const
{
    QList<QWidget *> out;
    out.reserve(m_built.size());
    for (const Built &built : m_built)
        out << built.card;
    return out;
}

int CardListView::rowOf(const QWidget *card) const
{
    for (const Built &built : m_built) {
        if (built.card == card)
            return built.row;
    }
    return -1;
}

void CardListView::resizeEvent(QResizeEvent *event)
{
    QScrollArea::resizeEvent(event);
    relayout(false);
}

bool CardListView::eventFilter(QObject *watched, QEvent *event)
{
    // Only Tab scrolls: a tap focuses nothing it does not already show, and scrolling under the
    // pointer between press and release would turn the tap into a miss.
    if (event->type() == QEvent::FocusIn) {
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        if (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason)
            reveal(static_cast<QWidget *>(watched));
    }
    return QScrollArea::eventFilter(watched, event);
}

// The base version is not called, as no single content widget exists to move: placeRows() puts the
// cards at their new offsets. During a layout the call is skipped, because layoutOnce() places the
// cards itself once the range is set.
void CardListView::scrollContentsBy(int, int)
{
    if (!m_laying)
        placeRows(false);
}

QString CardListView::identityOf(int row) const
{
    return m_model->index(row, 0).data(m_identityRole).toString();
}

// Asks the binder once per identity and keeps the answer. The cache holds heights for one width
// only, so layoutOnce() must clear it for a new width before calling this.
int CardListView::heightOf(int row, int width)
{
    const QString identity = identityOf(row);
    auto it = m_heights.constFind(identity);
    if (it == m_heights.constEnd())
        it = m_heights.insert(identity, m_binder->cardHeight(row, width));
    return *it;
}

void CardListView::onDataChanged(const QModelIndex &from, const QModelIndex &to)
{
    for (int row = from.row(); row <= to.row(); ++row)
        m_heights.remove(identityOf(row));
    relayout(true);
}

void CardListView::onRowsChanged()
{
    relayout(true);
}

// A call made while a layout runs only leaves a request for another round. For example, setting
// the range shows the scroll bar, the viewport narrows, resizeEvent() calls back in here, and the
// second round lays out at the new width. Rebind requests are joined by "or", so a later call with
// false cannot cancel an earlier true.
void CardListView::relayout(bool rebind)
{
    if (m_laying) {
        m_layAgain = true;
        m_rebindAgain = m_rebindAgain || rebind;
        return;
    }
    m_laying = true;
    m_layAgain = true;
    m_rebindAgain = rebind;
    for (int round = 0; m_layAgain && round < kMaxLayoutRounds; ++round) {
        m_layAgain = false;
        // The flag is cleared before the round starts, so a rebind asked for during the round is
        // kept for the next one.
        layoutOnce(std::exchange(m_rebindAgain, false));
    }
    m_laying = false;
}

void CardListView::layoutOnce(bool rebind)
{
    if (!m_model || !m_binder)
        return;
    const int width = viewport()->width();
    if (width != m_heightsWidth) {
        m_heights.clear();
        m_heightsWidth = width;
    }
    const int rows = m_model->rowCount();
    // One entry more than there are rows, so the height of any row is the difference of two
    // neighbours. With a top margin of 8 and heights 100 and 120 the tops are 8, 108 and 228.
    m_tops.resize(static_cast<size_t>(rows) + 1);
    int y = m_margins.top;
    for (int row = 0; row < rows; ++row) {
        m_tops[row] = y;
        y += heightOf(row, width);
    }
    m_tops[rows] = y;
    updateScrollRange();
    placeRows(rebind);
}

// Needs m_tops filled, which holds even for an empty model. Content of 1000 in a page of 600 gives
// a range of 0 to 400; content shorter than the page gives no scrolling.
void CardListView::updateScrollRange()
{
    const int content = m_tops.back() + m_margins.bottom;
    const int page = viewport()->height();
    QScrollBar *bar = verticalScrollBar();
    bar->setPageStep(page);
    bar->setRange(0, std::max(0, content - page));
}

// Picks the rows near the viewport, gives each a card and sets its geometry. It relies on m_tops
// matching the model's row count and on identities being unique, since cards are looked up by
// them. A card that keeps its entry is bound again only when rebind is set.
void CardListView::placeRows(bool rebind)
{
    if (!m_model || !m_binder)
        return;
    const int rows = m_model->rowCount();
    const int width = viewport()->width();
    const int scroll = verticalScrollBar()->value();
    const int overscan = viewport()->height() / kOverscanDivisor;
    // The rows whose cards reach into [above, below].
    int first = 0;
    int last = -1;
    if (rows > 0) {
        const int above = scroll - overscan;
        const int below = scroll + viewport()->height() + overscan;
        const auto begin = m_tops.begin();
        const auto end = m_tops.begin() + rows;
        // The last row starting at or before the upper edge is the one that spans it. With tops 0,
        // 100, 200, 300 and an edge at 150, upper_bound gives 2 and the row is 1. At the very top
        // the edge is negative, the result is -1 and the clamp makes it 0.
        first = static_cast<int>(std::upper_bound(begin, end, above) - begin) - 1;
        first = std::clamp(first, 0, rows - 1);
        last = static_cast<int>(std::lower_bound(begin, end, below) - begin) - 1;
        last = std::clamp(last, first, rows - 1);
    }

    // A card goes on showing its entry wherever that entry moved; the others are free.
    QHash<QString, QWidget *> byIdentity;
    for (const Built &built : std::as_const(m_built))
        byIdentity.insert(built.identity, built.card);
    QList<Built> next;
    next.reserve(last - first + 1);
    // Rows without a card wait until all rows have claimed theirs by identity. Filling them at
    // once could take a card that a later row still shows.
    QList<int> unplaced;
    for (int row = first; row <= last; ++row) {
        const QString identity = identityOf(row);
        QWidget *card = byIdentity.take(identity);
        if (card && rebind)
            m_binder->bindCard(card, row);
        next << Built{card, row, identity};
        if (!card)
            unplaced << static_cast<int>(next.size() - 1);
    }
    // Cards are taken from the end, so hidden spares are used up before cards that just lost their
    // row.
    QList<QWidget *> free = byIdentity.values();
    free << m_spare;
    m_spare.clear();
    for (int at : std::as_const(unplaced)) {
        Built &built = next[at];
        if (!free.isEmpty()) {
            built.card = free.takeLast();
            m_binder->bindCard(built.card, built.row);
        } else {
            built.card = m_binder->createCard(built.row);
            // setParent() hides the widget; the loop below shows it once it has its name and
            // place.
            built.card->setParent(viewport());
        }
    }
    for (QWidget *card : std::as_const(free))
        release(card);
    m_built = std::move(next);

    for (const Built &built : std::as_const(m_built)) {
        const QString name = m_binder->cardName(built.row);
        if (built.card->objectName() != name)
            built.card->setObjectName(name);
        built.card->setGeometry(0, m_tops[built.row] - scroll, width,
                                m_tops[built.row + 1] - m_tops[built.row]);
        if (built.card->isHidden())
            built.card->show();
    }
    chainCards();
}

void CardListView::chainCards()
{
    // Cards join the window's focus chain where they were built or re-parented, which is not
    // their row's place: they are put back in row order after the list itself.
    const QList<QWidget *> order = cards();
    // A scroll step that needs no different cards leaves the focus chain alone.
    if (order == m_chained)
        return;
    m_chained = order;
    QWidget *previous = this;
    for (QWidget *card : order) {
        setTabOrder(previous, card);
        card->installEventFilter(this); // once: installing again only moves it to the front
        previous = card;
        for (QWidget *inner : card->findChildren<QWidget *>()) {
            if (inner->focusPolicy() & Qt::TabFocus) {
                setTabOrder(previous, inner);
                inner->installEventFilter(this);
                previous = inner;
            }
        }
    }
}

void CardListView::reveal(QWidget *focused)
{
    if (!focused || !m_model || !viewport()->isAncestorOf(focused))
        return;
    QWidget *card = focused;
    // Climbs from the focused widget to the card itself, a direct child of the viewport. The
    // ancestor check above guarantees that the climb ends there.
    while (card->parentWidget() != viewport())
        card = card->parentWidget();
    const int row = rowOf(card);
    if (row < 0 || static_cast<size_t>(row) + 1 >= m_tops.size())
        return;
    QScrollBar *bar = verticalScrollBar();
    const int top = m_tops[row];
    const int bottom = m_tops[row + 1];
    const int page = viewport()->height();
    // Scrolls by the least amount that shows the card. With a page of 600 at value 200, a card
    // from 700 to 900 moves the value to 300. A card taller than the page is aligned by its top,
    // which is why the smaller value is taken.
    if (top < bar->value())
        bar->setValue(top);
    else if (bottom > bar->value() + page)
        bar->setValue(std::min(top, bottom - page));
}

void CardListView::release(QWidget *card)
{
    // A spare card answers to no row's name: a search by name finds only the cards in use.
    card->hide();
    card->setObjectName(QString());
    m_spare << card;
}
