#include "app/strategy/strategy_list_frame.h"

#include "core/models/strategy_reply.h"
#include "core/providers/key_provider.h"
#include "core/utils/api_feedback.h"
#include "core/utils/stale_clock.h"
#include "app/strategy/card_list_view.h"
#include "app/strategy/keyed_list_loader.h"
#include "app/theme/app_theme.h"
#include "app/theme/style_sheets.h"
#include "app/utils/app_scope.h"
#include "app/utils/notices.h"
#include "app/widgets/bottom_sheet.h"
#include "app/widgets/confirm_dialog.h"
#include "app/widgets/header_bar.h"
#include "app/widgets/icon_button.h"
#include "app/widgets/navigator.h"
#include "app/widgets/pull_to_refresh.h"
#include "app/widgets/spinner.h"
#include "app/widgets/stale_marker.h"

#include <QStackedWidget>
#include <QVBoxLayout>

using namespace std::chrono_literals;

namespace {

constexpr auto kRefreshInterval = 10s;
// Space above the first card and below the last.
constexpr CardListView::Margins kListMargins{.top = 7, .bottom = 12};

} // namespace

StrategyListFrame::StrategyListFrame(Setup setup, QWidget *parent)
    : QWidget(parent)
    , m_name(std::move(setup.name))
    , m_accountSheetTitle(std::move(setup.accountSheetTitle))
    , m_column(new QVBoxLayout(this))
    , m_summary(new SummaryBar)
    , m_staleClock(new StaleClock(this))
    , m_staleMarker(new StaleMarker(*m_staleClock, this))
    , m_body(new QStackedWidget)
    , m_noKeyState(setup.noKeyState)
    , m_loadingState(new QWidget)
    , m_emptyState(setup.emptyState)
{
    setObjectName(m_name + QStringLiteral("ListPage"));
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(0);

    auto *header = new HeaderBar;
    header->setLeading(new StrategySelector(setup.current, std::move(setup.onKindChanged)));
    IconButton *create = header->addAction(IconGlyph::Plus, QStringLiteral("createButton"));
    connect(create, &QToolButton::clicked, this, [this]() { openCreate(); });
    m_column->addWidget(header);

    m_summary->setObjectName(m_name + QStringLiteral("Summary"));
    m_body->setObjectName(m_name + QStringLiteral("Body"));
    m_summary->hide();
    m_column->addWidget(m_summary);
    // The countdown goes between the totals and this line when there is a key to load for.
    m_column->addWidget(m_staleMarker);
    m_column->addWidget(m_body, 1);

    m_body->addWidget(m_noKeyState);
    m_loadingState->setObjectName(QStringLiteral("loadingState"));
    auto *loadingColumn = new QVBoxLayout(m_loadingState);
    loadingColumn->addWidget(new Spinner(32), 0, Qt::AlignCenter);
    m_body->addWidget(m_loadingState);
    m_body->addWidget(m_emptyState);
    m_body->setCurrentWidget(m_loadingState);
}

StrategyListFrame::~StrategyListFrame() = default;

void StrategyListFrame::installList(QAbstractItemModel *model, int identityRole, CardBinder *binder)
{
    m_list = new CardListView(model, identityRole, binder, kListMargins);
    m_list->setObjectName(QStringLiteral("strategyList"));
    m_list->setStyleSheet(scrollAreaSheet(AppTheme::dark().colors));
    new PullToRefresh(m_list, [this]() { return load(); });
    m_body->insertWidget(m_body->indexOf(m_emptyState), m_list);
}

void StrategyListFrame::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_started)
        return;
    // Only now does the page sit in its window, whose key selection it follows.
    m_started = true;
    const std::optional<ApiKey> okx = keys().okxKey();
    const std::optional<ApiKey> bn = keys().bnKey();
    m_okxKeyId = okx ? std::optional(okx->id) : std::nullopt;
    m_bnKeyId = bn ? std::optional(bn->id) : std::nullopt;
    connect(&keys(), &KeyProvider::changed, this, [this]() { onKeyChanged(); });
    redraw();
    load();
}

KeyProvider &StrategyListFrame::keys()
{
    if (!m_keys)
        m_keys = &keyProvider(this);
    return *m_keys;
}

bool StrategyListFrame::hasKey()
{
    return keys().okxKey() || keys().bnKey();
}

const BotService &StrategyListFrame::botFor(const ApiKey &key) const
{
    return exchangeOf(key) == Exchange::okx ? m_okxBot : m_bnBot;
}

QCoro::Task<> StrategyListFrame::load()
{
    const QList<ApiKey> active = keyed_list::activeKeys(keys());
    if (active.isEmpty()) {
        supersedeLoads();
        clearEntries();
        m_staleClock->reset();
        m_loading = false;
        redraw();
        co_return;
    }
    co_await loadEntries(active);
}

void StrategyListFrame::loaded(bool failed, const std::optional<QString> &error)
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

void StrategyListFrame::reloadOnTick()
{
    // A slow server must not gather a queue of loads: the running one brings fresh data anyway.
    if (!loadRunning())
        load();
}

void StrategyListFrame::onKeyChanged()
{
    const std::optional<ApiKey> okx = keys().okxKey();
    const std::optional<ApiKey> bn = keys().bnKey();
    const std::optional<QString> okxId = okx ? std::optional(okx->id) : std::nullopt;
    const std::optional<QString> bnId = bn ? std::optional(bn->id) : std::nullopt;
    if (okxId == m_okxKeyId && bnId == m_bnKeyId) {
        redraw();
        return;
    }
    m_okxKeyId = okxId;
    m_bnKeyId = bnId;
    clearEntries();
    m_staleClock->reset(); // the figures it dated are gone
    if (okx || bn) {
        m_loading = true;
        redraw();
        load();
    } else {
        supersedeLoads(); // a load still running for the former keys must not fill the list
        m_loading = false;
        redraw();
    }
}

QCoro::Task<> StrategyListFrame::openScreen(Screen *screen)
{
    QPointer self(this);
    const Screen::Result result = co_await Navigator::open(this, screen);
    if (!self)
        co_return;
    if (result)
        showSuccessNotice(this, *result);
    co_await load();
}

QCoro::Task<> StrategyListFrame::pauseOrStart(ApiKey key, QString identity, QString displayId,
                                              bool running, BotCall call)
{
    QPointer self(this);
    // Held from the press (the pause question included) until the reply has been announced.
    std::optional<ActionsInFlight::Claim> inFlight = m_actions.claim(identity);
    if (!inFlight)
        co_return;
    if (running) {
        const bool yes =
            co_await confirmAction(this, ConfirmRequest{.title = QStringLiteral("暂停策略"),
                                                        .text = QStringLiteral("确认暂停 ") +
                                                                displayId + QStringLiteral(" 吗？"),
                                                        .cancelLabel = QStringLiteral("取消"),
                                                        .confirmLabel = QStringLiteral("暂停"),
                                                        .destructive = true});
        if (!self || !yes)
            co_return;
    }
    const QString fallback =
        running ? QStringLiteral("暂停策略失败") : QStringLiteral("启动策略失败");
    const ActionReply reply = co_await fetchReply(call(botFor(key)), fallback, actionOutcomeOf);
    if (!self)
        co_return;
    if (!reply.ok()) {
        showErrorNotice(this, *reply.error);
        co_return;
    }
    showSuccessNotice(this, running ? QStringLiteral("策略已暂停") : QStringLiteral("策略已启动"));
    inFlight.reset();
    co_await load();
}

QCoro::Task<> StrategyListFrame::openCreate()
{
    QPointer self(this);
    const QList<ApiKey> active = keyed_list::activeKeys(keys());
    if (active.isEmpty()) {
        showErrorNotice(this, QStringLiteral("请先在 API 页面选择账户"));
        co_return;
    }
    ApiKey chosen = active.first();
    if (active.size() == 2) {
        QList<SheetChoice> choices;
        for (const ApiKey &key : active) {
            const ExchangeProfile &profile = ExchangeProfile::of(key);
            choices << SheetChoice{.title = key.name,
                                   .subtitle = key.apiKeyMasked,
                                   .chipText = profile.chipText,
                                   .chipStyle = profile.chip()};
        }
        const std::optional<int> picked =
            co_await chooseFromSheet(this, m_accountSheetTitle, choices);
        if (!self || !picked || *picked < 0 || *picked >= active.size())
            co_return;
        chosen = active.at(*picked);
    }
    co_await openScreen(createScreenFor(chosen));
}

void StrategyListFrame::redraw()
{
    const bool keyed = hasKey();
    buildBody(keyed);
    if (keyed)
        m_summary->setItems(summaryItems());
}

void StrategyListFrame::buildBody(bool hasKey)
{
    // The totals and the countdown exist only while there is a key to load for.
    m_summary->setVisible(hasKey);
    if (hasKey && !m_refreshBar) {
        m_refreshBar = new RefreshBar(
            kRefreshInterval, [this]() { reloadOnTick(); }, &m_refreshController);
        m_refreshBar->setObjectName(m_name + QStringLiteral("RefreshBar"));
        m_column->insertWidget(m_column->indexOf(m_summary) + 1, m_refreshBar);
    } else if (!hasKey && m_refreshBar) {
        delete m_refreshBar;
    }
    QWidget *state = !hasKey            ? m_noKeyState
                     : m_loading        ? m_loadingState
                     : entryCount() > 0 ? static_cast<QWidget *>(m_list)
                                        : m_emptyState;
    if (m_body->currentWidget() == state)
        return;
    // The stack sizes only the page it shows, and only on its next layout pass: the list takes
    // its size now, so that it builds the cards for its real height when it appears.
    state->setGeometry(m_body->contentsRect());
    m_body->setCurrentWidget(state);
}
