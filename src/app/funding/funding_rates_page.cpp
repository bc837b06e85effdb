/*
 * Loads the funding rates, picks the rows to show and puts either the table or a state widget in
 * the body. The search field, the sort selector and each load store their result in members and
 * then call redraw(), which derives the rows and the visible state from those members alone. Loads
 * start in the constructor, on the refresh bar's countdown and on a pull; the tickets of m_loads
 * decide whose reply counts. Because load() calls redraw() before it first waits, the widgets must
 * be built before the constructor starts it.
 */
#include "app/funding/funding_rates_page.h"

#include "core/utils/api_feedback.h"
#include "core/utils/stale_clock.h"
#include "app/funding/funding_history_page.h"
#include "app/funding/funding_row_delegate.h"
#include "app/funding/funding_states.h"
#include "app/theme/icons.h"
#include "app/theme/style_sheets.h"
#include "app/utils/notices.h"
#include "app/widgets/drop_down.h"
#include "app/widgets/header_bar.h"
#include "app/widgets/keyboard_focus.h"
#include "app/widgets/navigator.h"
#include "app/widgets/pull_to_refresh.h"
#include "app/widgets/stale_marker.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QListView>
#include <QPointer>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <tuple>

namespace {

QWidget *hairlineRule()
{
    auto *rule = new QWidget;
    rule->setObjectName(QStringLiteral("refreshRule"));
    rule->setFixedHeight(1);
    rule->setAttribute(Qt::WA_StyledBackground);
    rule->setStyleSheet(fillSheet(AppTheme::dark().colors.hairline));
    return rule;
}

// Filling happens before the page connects to currentIndexChanged, so the jump from index -1 to 0
// on the first addItem() does not reach setSortMode(). The first option therefore has to be the
// mode m_sortMode starts with, or the selector and the rows would disagree.
QComboBox *sortSelector()
{
    const AppTheme &theme = AppTheme::dark();
    auto *combo = new DropDown;
    combo->setObjectName(QStringLiteral("sortSelector"));
    combo->setFont(theme.font(TextRole::label, QFont::Medium));
    combo->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    // No underline and no box: the drop-down reads as part of the header.
    combo->setStyleSheet(bareDropDownSheet(theme.colors.text));
    // Items go in without gaps or reordering, since the page uses the item's index to look up the
    // mode in fundingSortOptions().
    for (const FundingSortOption &option : fundingSortOptions())
        combo->addItem(option.label, option.value);
    return combo;
}

} // namespace

FundingRatesPage::FundingRatesPage(QWidget *parent)
    : QWidget(parent)
    , m_model(new FundingRatesModel(this))
    , m_staleClock(new StaleClock(this))
{
    setObjectName(QStringLiteral("fundingRatesPage"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto *header = new HeaderBar;
    header->showBackButton();
    header->setTitle(QStringLiteral("资金费率"));
    m_sort = sortSelector();
    header->addActionWidget(m_sort);
    column->addWidget(header);
    // A tab has nothing beneath it: the navigator turns going back into a return to the first
    // tab, as Escape and the mouse's back button do.
    connect(header, &HeaderBar::backRequested, this, [this]() {
        if (Navigator *navigator = Navigator::of(this))
            navigator->back();
    });
    // The index is -1 when a combo box has no current item, so it is checked before it selects an
    // option.
    connect(m_sort, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (index >= 0 && index < fundingSortOptions().size())
            setSortMode(fundingSortOptions().at(index).mode);
    });

    // A slow server must not gather a queue of loads: the running one brings fresh rates anyway.
    m_refreshBar = new RefreshBar(
        kRefreshInterval,
        [this]() {
            if (!m_loads.isRunning())
                load();
        },
        &m_refreshController);
    column->addWidget(m_refreshBar);
    column->addWidget(new StaleMarker(*m_staleClock, this));
    column->addWidget(hairlineRule());
    column->addWidget(buildSearchBox());

    // The list comes first because the body stack takes it as its content state.
    m_listState = buildList();
    const BodyStates states =
        makeBodyStates(QStringLiteral("fundingBody"), m_listState, IconGlyph::Search,
                       QStringLiteral("没有找到匹配的交易对"));
    m_body = states.stack;
    m_spinnerState = states.spinner;
    m_errorState = states.error;
    m_emptyState = states.empty;
    column->addWidget(m_body, 1);

    redraw();
    load();
}

// The clear action needs no slot of its own: clearing the field emits textChanged, and setQuery()
// then hides the action and redraws. textEdited would not do here, as it stays silent when the
// text is changed by code.
QWidget *FundingRatesPage::buildSearchBox()
{
    const AppTheme &theme = AppTheme::dark();
    auto *box = new QWidget;
    box->setObjectName(QStringLiteral("searchBox"));
    auto *line = new QHBoxLayout(box);
    line->setContentsMargins(16, 10, 16, 10);
    m_search = new QLineEdit;
    m_search->setObjectName(QStringLiteral("searchField"));
    m_search->setPlaceholderText(QStringLiteral("搜索币种..."));
    m_search->setFont(theme.font(TextRole::body));
    m_search->setStyleSheet(textFieldSheet(theme.textField));
    QAction *icon = m_search->addAction(makeIcon(IconGlyph::Search, theme.colors.mutedText, 16),
                                        QLineEdit::LeadingPosition);
    icon->setObjectName(QStringLiteral("searchIcon"));
    m_clearSearch = m_search->addAction(makeIcon(IconGlyph::Close, theme.colors.mutedText, 16),
                                        QLineEdit::TrailingPosition);
    m_clearSearch->setObjectName(QStringLiteral("clearSearch"));
    m_clearSearch->setToolTip(QStringLiteral("Clear"));
    m_clearSearch->setVisible(false);
    connect(m_clearSearch, &QAction::triggered, m_search, &QLineEdit::clear);
    connect(m_search, &QLineEdit::textChanged, this, &FundingRatesPage::setQuery);
    line->addWidget(m_search);
    return box;
}

// The heading sits above the list view rather than in it, so it stays put while the rows scroll.
QWidget *FundingRatesPage::buildList()
{
    const AppTheme &theme = AppTheme::dark();
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("listState"));
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *heading = new TableHeading({QStringLiteral("币种"), QStringLiteral("费率"),
                                      QStringLiteral("交易所"), QStringLiteral("周期")},
                                     rateColumnWeights());
    heading->setObjectName(QStringLiteral("fundingHeading"));
    column->addWidget(heading);

    m_list = new QListView;
    m_list->setObjectName(QStringLiteral("fundingList"));
    m_list->setModel(m_model);
    m_list->setItemDelegate(new FundingRowDelegate(m_list));
    m_list->setMouseTracking(true);
    m_list->viewport()->setAttribute(Qt::WA_Hover); // the row under the pointer is tinted
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setCursor(Qt::PointingHandCursor);
    m_list->viewport()->setAutoFillBackground(false);
    m_list->setStyleSheet(listViewSheet(theme.colors));
    // The count row is a valid index without a rate behind it: with 6 rates it is row 6, and
    // rateAt(6) would read past the end of the rows. Clicks and Enter share this check.
    const auto openRow = [this](const QModelIndex &index) {
        if (index.isValid() && !FundingRatesModel::isCountLine(index))
            openHistory(m_model->rateAt(index.row()));
    };
    connect(m_list, &QListView::clicked, this, openRow);
    KeyboardFocus::onEnter(m_list, openRow);
    // A pull gets the task of its load and, unlike the countdown, does not ask whether one is
    // already running.
    m_pull = new PullToRefresh(m_list, [this]() { return load(); });
    column->addWidget(m_list, 1);
    return page;
}

// Failures arrive in two ways, as an exception from the request or as an error inside the reply;
// both end up in m_error. A failure leaves m_rates and the search index untouched.
QCoro::Task<> FundingRatesPage::load()
{
    // The page can be destroyed while the request waits, so no member may be touched after the
    // co_await until this pointer has been checked.
    QPointer self(this);
    // Pulls and the countdown may overlap: only the newest load's reply is shown.
    const quint64 ticket = m_loads.begin();
    m_error.clear();
    redraw();
    std::optional<FundingRatesReply> reply;
    std::optional<QString> failure;
    try {
        reply = co_await m_api.getRates();
    } catch (...) {
        // The message is taken inside the handler because std::current_exception() is null once
        // the handler has ended.
        failure = exceptionMessage(std::current_exception());
    }
    if (!self)
        co_return; // the main screen went away
    // If a pull starts while a countdown load waits, the older load leaves here without changing
    // the rows, the error or the stale clock.
    if (!m_loads.finish(ticket))
        co_return; // a newer load took over
    if (reply && !reply->error) {
        m_rates = std::move(reply->rows);
        // Both must be replaced together: redraw() takes the rows from the index but asks m_rates
        // whether anything was loaded.
        m_searchIndex = FundingSearch(m_rates);
        m_loading = false;
        // The empty list reports a load without errors, so there is no notice to show and the
        // result is dropped.
        std::ignore = m_loads.announcement({});
        m_staleClock->succeeded();
        redraw();
        m_refreshController.reset();
        co_return;
    }
    // From here on failure holds a text: either the handler set it, or a reply exists and carries
    // an error, since a reply without one has already returned.
    if (reply)
        failure = std::move(reply->error);
    // The old rows stay; the text shows only while there are none.
    m_error = *failure;
    m_staleClock->failed(m_refreshBar->interval());
    m_loading = false;
    redraw();
    // A server that is away fails every reload until it is back: one notice for the streak.
    if (const std::optional<QString> notice = m_loads.announcement({m_error}))
        showErrorNotice(this, *notice);
}

// The row is taken by value because the caller passes a reference into the model, whose rows a
// reload can replace while the history screen is open.
QCoro::Task<> FundingRatesPage::openHistory(FundingRate row)
{
    co_await Navigator::open(this, new FundingHistoryPage(std::move(row)));
}

void FundingRatesPage::setQuery(const QString &query)
{
    // This follows the raw text, not the trimmed query: a single space shows the clear action
    // although the list still holds every row.
    m_clearSearch->setVisible(!query.isEmpty());
    if (query == m_query)
        return;
    m_query = query;
    redraw();
}

void FundingRatesPage::setSortMode(FundingSortMode mode)
{
    if (mode == m_sortMode)
        return;
    m_sortMode = mode;
    redraw();
}

// The order of the tests matters. The spinner and the error need m_rates to be empty, so a failed
// reload with rows on hand keeps the table. What passes all tests gets the empty state, for
// example 50 loaded rates and a query that matches none.
void FundingRatesPage::redraw()
{
    m_model->setRows(m_searchIndex.filtered(m_query, m_sortMode));
    const int shown = m_model->rateCount();
    m_errorState->setText(m_error);
    QWidget *state = m_emptyState;
    if (m_loading && m_rates.isEmpty())
        state = m_spinnerState;
    else if (!m_error.isEmpty() && m_rates.isEmpty())
        state = m_errorState;
    else if (shown > 0)
        state = m_listState;
    m_body->setCurrentWidget(state);
}
