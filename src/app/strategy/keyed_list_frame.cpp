#include "app/strategy/keyed_list_frame.h"

#include "core/providers/key_provider.h"
#include "core/utils/stale_clock.h"
#include "app/strategy/card_list_view.h"
#include "app/strategy/detail_parts.h"
#include "app/strategy/exchange_profile.h"
#include "app/theme/style_sheets.h"
#include "app/utils/app_scope.h"
#include "app/utils/notices.h"
#include "app/widgets/header_bar.h"
#include "app/widgets/pull_to_refresh.h"
#include "app/widgets/stale_marker.h"

#include <QAbstractItemModel>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

// Space above the first card and below the last.
constexpr CardListView::Margins kListMargins{.top = 7, .bottom = 12};

} // namespace

KeyedListFrame::KeyedListFrame(Setup setup, QWidget *parent)
    : QWidget(parent)
    , m_name(std::move(setup.name))
    , m_exchanges(std::move(setup.exchanges))
    , m_refreshInterval(setup.refreshInterval)
    , m_column(new QVBoxLayout(this))
    , m_header(new HeaderBar(setup.headerStyle))
    , m_summary(new SummaryBar(setup.summaryStyle, {}))
    , m_staleClock(new StaleClock(this))
    , m_staleMarker(new StaleMarker(*m_staleClock, this))
    , m_body(new QStackedWidget)
    , m_noKeyState(setup.noKeyState)
    , m_loadingState(spinnerPage(QStringLiteral("loadingState"), AppTheme::dark().colors.accent))
{
    setObjectName(m_name + QStringLiteral("ListPage"));
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(0);

    m_header->setLeading(new StrategySelector(setup.current, std::move(setup.onKindChanged)));
    m_column->addWidget(m_header);

    m_summary->setObjectName(m_name + QStringLiteral("Summary"));
    m_body->setObjectName(m_name + QStringLiteral("Body"));
    m_summary->hide();
    m_column->addWidget(m_summary);
    // The countdown goes between the totals and this line when there is a key to load for.
    m_column->addWidget(m_staleMarker);
    m_column->addWidget(m_body, 1);

    m_body->addWidget(m_noKeyState);
    m_body->addWidget(m_loadingState);
    m_body->setCurrentWidget(m_loadingState);
}

KeyedListFrame::~KeyedListFrame() = default;

void KeyedListFrame::addToTop(QWidget *widget)
{
    m_column->insertWidget(m_column->indexOf(m_summary), widget);
}

CardListView *KeyedListFrame::addList(const QString &name, QAbstractItemModel *model,
                                      int identityRole, CardBinder *binder, QWidget *emptyState)
{
    auto *list = new CardListView(model, identityRole, binder, kListMargins);
    list->setObjectName(name);
    list->setStyleSheet(scrollAreaSheet(AppTheme::dark().colors));
    new PullToRefresh(list, [this]() { return load(); });
    m_body->addWidget(list);
    m_body->addWidget(emptyState);
    m_lists << Shown{list, model, emptyState};
    return list;
}

void KeyedListFrame::showList(int index)
{
    m_shownList = index;
    redraw();
}

void KeyedListFrame::detachLists()
{
    for (const Shown &shown : m_lists)
        shown.list->detach();
}

void KeyedListFrame::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_started)
        return;
    // Only now does the page sit in its window, whose key selection it follows.
    m_started = true;
    m_keyIds = followedKeyIds();
    connect(&keys(), &KeyProvider::changed, this, [this]() { onKeyChanged(); });
    redraw();
    load();
    started();
}

KeyProvider &KeyedListFrame::keys()
{
    if (!m_keys)
        m_keys = &keyProvider(this);
    return *m_keys;
}

QList<ApiKey> KeyedListFrame::activeKeys()
{
    QList<ApiKey> out;
    for (Exchange exchange : m_exchanges) {
        if (std::optional<ApiKey> key = ExchangeProfile::of(exchange).activeKey(keys()))
            out << *key;
    }
    return out;
}

QList<std::optional<QString>> KeyedListFrame::followedKeyIds()
{
    QList<std::optional<QString>> out;
    for (Exchange exchange : m_exchanges) {
        const std::optional<ApiKey> key = ExchangeProfile::of(exchange).activeKey(keys());
        out << (key ? std::optional(key->id) : std::nullopt);
    }
    return out;
}

bool KeyedListFrame::hasKey()
{
    return !activeKeys().isEmpty();
}

QCoro::Task<> KeyedListFrame::load()
{
    const QList<ApiKey> active = activeKeys();
    if (active.isEmpty()) {
        m_loads.supersede();
        clearEntries();
        m_staleClock->reset();
        m_loading = false;
        redraw();
        co_return;
    }
    co_await loadEntries(active);
}

void KeyedListFrame::loaded(bool failed, const std::optional<QString> &error)
{
    if (!failed)
        m_staleClock->succeeded();
    else if (m_refreshBar)
        m_staleClock->failed(m_refreshBar->interval());
    m_loading = false;
    redraw();
    m_refreshController.reset();
    if (error)
        showErrorNotice(this, *error);
}

void KeyedListFrame::reloadOnTick()
{
    // A slow server must not gather a queue of loads: the running one brings fresh data anyway.
    if (!m_loads.isRunning())
        load();
}

void KeyedListFrame::onKeyChanged()
{
    QList<std::optional<QString>> ids = followedKeyIds();
    if (ids == m_keyIds) {
        redraw();
        return;
    }
    m_keyIds = std::move(ids);
    clearEntries();
    m_staleClock->reset(); // the figures it dated are gone
    if (hasKey()) {
        m_loading = true;
        redraw();
        load();
    } else {
        m_loads.supersede(); // a load still running for the former keys must not fill the list
        m_loading = false;
        redraw();
    }
}

void KeyedListFrame::redraw()
{
    // Before it is first shown the page has no window whose keys it could read.
    const bool keyed = m_started && hasKey();
    const bool totals = showsSummary(keyed);
    if (totals)
        m_summary->setItems(summaryItems());
    m_summary->setVisible(totals);
    buildBody(keyed);
}

void KeyedListFrame::buildBody(bool hasKey)
{
    // The countdown exists only while there is a key to load for.
    if (hasKey && !m_refreshBar) {
        m_refreshBar = new RefreshBar(
            m_refreshInterval, [this]() { reloadOnTick(); }, &m_refreshController);
        m_refreshBar->setObjectName(m_name + QStringLiteral("RefreshBar"));
        m_column->insertWidget(m_column->indexOf(m_summary) + 1, m_refreshBar);
    } else if (!hasKey && m_refreshBar) {
        delete m_refreshBar;
    }
    QWidget *state = m_noKeyState;
    if (hasKey && m_loading) {
        state = m_loadingState;
    } else if (hasKey) {
        const Shown &shown = m_lists.at(m_shownList);
        state = shown.model->rowCount() > 0 ? static_cast<QWidget *>(shown.list) : shown.emptyState;
    }
    if (m_body->currentWidget() == state)
        return;
    // The stack sizes only the page it shows, and only on its next layout pass: a list takes its
    // size now, so that it builds the cards for its real height when it appears.
    state->setGeometry(m_body->contentsRect());
    m_body->setCurrentWidget(state);
}
