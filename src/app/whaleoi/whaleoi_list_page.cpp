#include "app/whaleoi/whaleoi_list_page.h"

#include "core/providers/key_provider.h"
#include "core/utils/api_feedback.h"
#include "core/utils/json_member.h"
#include "core/utils/number_text.h"
#include "core/utils/stale_clock.h"
#include "app/strategy/card_list_view.h"
#include "app/strategy/detail_parts.h"
#include "app/theme/app_theme.h"
#include "app/theme/style_sheets.h"
#include "app/utils/app_scope.h"
#include "app/utils/notices.h"
#include "app/whaleoi/whaleoi_cards.h"
#include "app/whaleoi/whaleoi_create_page.h"
#include "app/whaleoi/whaleoi_detail_page.h"
#include "app/whaleoi/whaleoi_history_page.h"
#include "app/widgets/confirm_dialog.h"
#include "app/widgets/header_bar.h"
#include "app/widgets/icon_button.h"
#include "app/widgets/navigator.h"
#include "app/widgets/pull_to_refresh.h"
#include "app/widgets/stale_marker.h"
#include "app/widgets/summary_bar.h"

#include <QHBoxLayout>
#include <QHash>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <memory>
#include <tuple>

using namespace std::chrono_literals;

namespace {

constexpr auto kRefreshInterval = 15s;
constexpr auto kRetryInterval = 2s;
constexpr CardListView::Margins kListMargins{.top = 7, .bottom = 12};
constexpr int kIconPx = 16;
constexpr int kTabHeight = 36;

const QString kNoKeyText = QStringLiteral("请先在\"我的\"→\"API 管理\"中选择 Binance 账户");

// The records of one reply as list entries of `key`: each named by `idOf`, or by its place when
// that name repeats, so that two records never share a card.
template <typename Record, typename IdOf>
QList<KeyedEntry<Record>> entriesOf(const ApiKey &key, const QList<Record> &records, IdOf idOf)
{
    QHash<QString, int> uses;
    for (const Record &record : records)
        ++uses[idOf(record)];
    QList<KeyedEntry<Record>> out;
    out.reserve(records.size());
    for (qsizetype i = 0; i < records.size(); ++i) {
        const QString id = idOf(records.at(i));
        out << KeyedEntry<Record>{key, records.at(i),
                                  uses.value(id) > 1 ? keyed_list::identityAt(key.id, i)
                                                     : keyed_list::identityOf(key.id, id)};
    }
    return out;
}

// The tickers of a tickers reply, each price read from the text it arrived in; a request that
// throws gives exceptionMessage. Never throws.
QCoro::Task<WhaleOITickerReply> fetchTickers(QCoro::Task<ApiClient::Reply> request)
{
    ApiClient::Reply reply;
    try {
        reply = co_await std::move(request);
    } catch (...) {
        co_return WhaleOITickerReply::failure(
            exceptionMessage(std::current_exception(), kRequestFailed));
    }
    const std::optional<QByteArray> dataText = rawMemberText(reply.body, u"data");
    co_return whaleOITickersOf(reply.object, kRequestFailed,
                               dataText ? std::optional<QByteArrayView>(*dataText) : std::nullopt);
}

} // namespace

// The gainers tab's cards: built for the visible rows, re-bound as the list scrolls.
class WhaleOIListPage::TickerBinder final : public CardBinder
{
public:
    explicit TickerBinder(WhaleOIListPage &page)
        : m_page(page)
    {}

    QWidget *createCard(int row) override
    {
        auto *card = new WhaleOITickerCard(m_page.m_tickerModel->entry(row).record);
        card->setTapAction([this, card]() {
            const int shown = m_page.m_gainersList->rowOf(card);
            if (shown >= 0)
                m_page.openTicker(m_page.m_tickerModel->entry(shown).record);
        });
        return card;
    }
    void bindCard(QWidget *card, int row) override
    {
        static_cast<WhaleOITickerCard *>(card)->setTicker(m_page.m_tickerModel->entry(row).record);
    }
    QString cardName(int row) const override
    {
        return QStringLiteral("tickerCard_") + m_page.m_tickerModel->entry(row).record.symbol;
    }
    int cardHeight(int row, int width) override
    {
        if (!m_probe)
            m_probe = std::make_unique<WhaleOITickerCard>(m_page.m_tickerModel->entry(row).record);
        // Every ticker card is as tall as any other: nothing on it wraps.
        Q_UNUSED(width);
        if (m_height < 0)
            m_height = m_probe->sizeHint().height();
        return m_height;
    }

private:
    WhaleOIListPage &m_page;
    std::unique_ptr<WhaleOITickerCard> m_probe;
    int m_height = -1;
};

// The positions tab's cards.
class WhaleOIListPage::StrategyBinder final : public CardBinder
{
public:
    explicit StrategyBinder(WhaleOIListPage &page)
        : m_page(page)
    {}

    QWidget *createCard(int row) override
    {
        auto *card = new WhaleOIStrategyCard(m_page.m_strategyModel->entry(row).record);
        // The card shows other strategies as the list scrolls: it acts on the one it shows now.
        const auto shownKey = [this, card]() -> std::optional<QString> {
            const int shown = m_page.m_positionsList->rowOf(card);
            if (shown < 0)
                return std::nullopt;
            return m_page.m_strategyModel->entry(shown).record.key;
        };
        card->setActions(
            [this, shownKey]() {
                if (const auto key = shownKey())
                    m_page.openStrategyDetail(*key);
            },
            [this, shownKey]() {
                if (const auto key = shownKey())
                    m_page.startStrategy(*key);
            });
        return card;
    }
    void bindCard(QWidget *card, int row) override
    {
        static_cast<WhaleOIStrategyCard *>(card)->setStrategy(
            m_page.m_strategyModel->entry(row).record);
    }
    QString cardName(int row) const override
    {
        return QStringLiteral("whaleoiCard_") + m_page.m_strategyModel->entry(row).record.key;
    }
    int cardHeight(int row, int width) override
    {
        // The start button does not change the height: it sits beside the status chip.
        Q_UNUSED(width);
        if (!m_probe)
            m_probe =
                std::make_unique<WhaleOIStrategyCard>(m_page.m_strategyModel->entry(row).record);
        if (m_height < 0)
            m_height = m_probe->sizeHint().height();
        return m_height;
    }

private:
    WhaleOIListPage &m_page;
    std::unique_ptr<WhaleOIStrategyCard> m_probe;
    int m_height = -1;
};

WhaleOIListPage::WhaleOIListPage(StrategyType current, StrategySelector::ChangeCallback onChanged,
                                 QWidget *parent, ApiClient &client)
    : QWidget(parent)
    , m_client(client)
    , m_api(client)
    , m_column(new QVBoxLayout(this))
    , m_gainersTabButton(new QPushButton(QStringLiteral("自动监控榜")))
    , m_positionsTabButton(new QPushButton(QStringLiteral("持仓与统计")))
    , m_staleClock(new StaleClock(this))
    , m_staleMarker(new StaleMarker(*m_staleClock, this))
    , m_body(new QStackedWidget)
    , m_tickerModel(new TickerModel(this))
    , m_strategyModel(new StrategyModel(this))
    , m_tickerBinder(std::make_unique<TickerBinder>(*this))
    , m_strategyBinder(std::make_unique<StrategyBinder>(*this))
{
    const AppTheme &theme = AppTheme::dark();
    const ColorRoles &c = theme.colors;
    setObjectName(QStringLiteral("whaleoiListPage"));
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(0);

    HeaderBarStyle headerStyle = theme.headerBar;
    headerStyle.iconPx = kIconPx;
    auto *header = new HeaderBar(headerStyle);
    header->setLeading(new StrategySelector(current, std::move(onChanged)));
    IconButton *history = header->addAction(IconGlyph::History, QStringLiteral("historyButton"));
    connect(history, &QToolButton::clicked, this, [this]() { openHistory(); });
    IconButton *settings = header->addAction(IconGlyph::Gear, QStringLiteral("settingsButton"));
    connect(settings, &QToolButton::clicked, this, [this]() { openSettings(); });
    m_column->addWidget(header);

    auto *tabs = new QWidget;
    tabs->setObjectName(QStringLiteral("whaleoiTabs"));
    auto *tabRow = new QHBoxLayout(tabs);
    tabRow->setContentsMargins(12, 10, 12, 4);
    tabRow->setSpacing(8);
    const QString tabSheet = segmentTabSheet(c, TextRole::label);
    for (const auto &[button, tab, name] :
         {std::tuple{m_gainersTabButton, gainersTab, "gainersTabButton"},
          std::tuple{m_positionsTabButton, positionsTab, "positionsTabButton"}}) {
        button->setObjectName(QString::fromLatin1(name));
        button->setCheckable(true);
        button->setFixedHeight(kTabHeight);
        button->setCursor(Qt::PointingHandCursor);
        button->setStyleSheet(tabSheet);
        tabRow->addWidget(button, 1);
        connect(button, &QPushButton::clicked, this, [this, t = tab]() { selectTab(t); });
    }
    m_column->addWidget(tabs);

    SummaryBarStyle totalsStyle = theme.summaryBar;
    totalsStyle.fill = c.background;
    totalsStyle.hairline = Qt::transparent;
    totalsStyle.valueRole = TextRole::subtitle;
    totalsStyle.valueWeight = QFont::DemiBold;
    m_summary = new SummaryBar(totalsStyle, {});
    m_summary->setObjectName(QStringLiteral("whaleoiSummary"));
    m_column->addWidget(m_summary);
    // The countdown goes above this line while there is a key to load for.
    m_column->addWidget(m_staleMarker);

    m_body->setObjectName(QStringLiteral("whaleoiBody"));
    m_column->addWidget(m_body, 1);
    m_noKeyState = emptyStatePage(IconGlyph::Key, kNoKeyText, QStringLiteral("noKeyState"));
    m_loadingState = spinnerPage(QStringLiteral("loadingState"), c.accent);
    m_gainersEmpty = emptyStatePage(IconGlyph::Satellite, QStringLiteral("暂无监控数据，等待刷新"),
                                    QStringLiteral("gainersEmptyState"), 28);
    m_positionsEmpty =
        emptyStatePage(IconGlyph::PieChart, QStringLiteral("暂无进行中的策略或交易记录"),
                       QStringLiteral("positionsEmptyState"), 28);
    m_gainersList = new CardListView(m_tickerModel, KeyedListModelBase::IdentityRole,
                                     m_tickerBinder.get(), kListMargins);
    m_gainersList->setObjectName(QStringLiteral("gainersList"));
    m_positionsList = new CardListView(m_strategyModel, KeyedListModelBase::IdentityRole,
                                       m_strategyBinder.get(), kListMargins);
    m_positionsList->setObjectName(QStringLiteral("positionsList"));
    for (CardListView *list : {m_gainersList, m_positionsList}) {
        list->setStyleSheet(scrollAreaSheet(c));
        new PullToRefresh(list, [this]() { return load(); });
    }
    for (QWidget *state :
         {m_noKeyState, m_loadingState, m_gainersEmpty, static_cast<QWidget *>(m_gainersList),
          m_positionsEmpty, static_cast<QWidget *>(m_positionsList)})
        m_body->addWidget(state);
    m_body->setCurrentWidget(m_loadingState);
    redraw();
}

WhaleOIListPage::~WhaleOIListPage()
{
    // The lists let go of their models and binders, which go before the lists themselves.
    m_gainersList->detach();
    m_positionsList->detach();
}

QList<WhaleOITickerCard *> WhaleOIListPage::tickerCards() const
{
    QList<WhaleOITickerCard *> out;
    for (QWidget *card : m_gainersList->cards())
        out << static_cast<WhaleOITickerCard *>(card);
    return out;
}

QList<WhaleOIStrategyCard *> WhaleOIListPage::strategyCards() const
{
    QList<WhaleOIStrategyCard *> out;
    for (QWidget *card : m_positionsList->cards())
        out << static_cast<WhaleOIStrategyCard *>(card);
    return out;
}

KeyProvider &WhaleOIListPage::keys()
{
    if (!m_keys)
        m_keys = &keyProvider(this);
    return *m_keys;
}

std::optional<ApiKey> WhaleOIListPage::activeKey()
{
    return keys().bnKey();
}

void WhaleOIListPage::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_started)
        return;
    // Only now does the page sit in its window, whose key selection it follows.
    m_started = true;
    const std::optional<ApiKey> key = activeKey();
    m_lastKeyId = key ? std::optional(key->id) : std::nullopt;
    connect(&keys(), &KeyProvider::changed, this, [this]() { onKeyChanged(); });
    redraw();
    load();
    m_retry = new QTimer(this);
    m_retry->setInterval(kRetryInterval);
    connect(m_retry, &QTimer::timeout, this, [this]() { onRetryTick(); });
    m_retry->start();
}

void WhaleOIListPage::onRetryTick()
{
    if (!m_tickers.isEmpty()) {
        // The server reports gainers: from now on only the refresh bar reloads.
        m_retry->stop();
        m_retry->deleteLater(); // it is the one emitting now
        m_retry = nullptr;
        return;
    }
    // A slow server must not gather a queue of loads: the running one brings fresh data anyway.
    if (m_loadsRunning == 0)
        load();
}

QCoro::Task<> WhaleOIListPage::load()
{
    QPointer self(this);
    const quint64 ticket = ++m_loadGeneration;
    const std::optional<ApiKey> key = activeKey();
    if (!key) {
        m_tickers.clear();
        m_strategies.clear();
        m_staleClock->reset();
        m_loading = false;
        redraw();
        co_return;
    }
    ++m_loadsRunning;
    // Both requests start now and run together.
    auto tickers = fetchTickers(m_api.getWhaleOITickersWithBody(key->id));
    auto strategies =
        fetchReply(m_api.listWhaleOI(key->id, key->apiKey), kRequestFailed, &whaleOIListOf);
    WhaleOITickerReply tickerReply = co_await std::move(tickers);
    WhaleOIListReply strategyReply = co_await std::move(strategies);
    if (!self)
        co_return;
    --m_loadsRunning;
    if (ticket != m_loadGeneration)
        co_return; // a newer load started meanwhile (or the key changed): its result counts
    // Failed loads are silent: a list whose reply failed keeps what it had.
    if (tickerReply.ok())
        m_tickers = std::move(tickerReply.records);
    if (strategyReply.ok())
        m_strategies = std::move(strategyReply.records);
    if (tickerReply.ok() && strategyReply.ok())
        m_staleClock->succeeded();
    else if (m_refreshBar)
        m_staleClock->failed(m_refreshBar->interval());
    m_loading = false;
    redraw();
    m_refreshController.reset();
}

void WhaleOIListPage::onKeyChanged()
{
    const std::optional<ApiKey> key = activeKey();
    const std::optional<QString> id = key ? std::optional(key->id) : std::nullopt;
    if (id == m_lastKeyId)
        return;
    m_lastKeyId = id;
    m_tickers.clear();
    m_strategies.clear();
    m_staleClock->reset(); // the figures it dated are gone
    if (key) {
        m_loading = true;
        redraw();
        load();
    } else {
        ++m_loadGeneration; // a load still running for the former key must not fill the lists
        m_loading = false;
        redraw();
    }
}

void WhaleOIListPage::selectTab(Tab tab)
{
    m_tab = tab;
    redraw();
}

void WhaleOIListPage::redraw()
{
    const std::optional<ApiKey> key = m_started ? activeKey() : std::nullopt;
    // The rows name their key by id only: the screen keeps no copy of the exchange secret.
    ApiKey owner;
    if (key)
        owner.id = key->id;
    m_tickerModel->setEntries(
        entriesOf(owner, m_tickers, [](const WhaleOITicker &t) { return t.symbol; }));
    m_strategyModel->setEntries(entriesOf(owner, whaleOIShownStrategies(m_strategies),
                                          [](const WhaleOIListItem &s) { return s.key; }));

    m_gainersTabButton->setChecked(m_tab == gainersTab);
    m_positionsTabButton->setChecked(m_tab == positionsTab);

    const ColorRoles &c = AppTheme::dark().colors;
    const WhaleOITotals totals = whaleOITotals(m_strategies);
    m_summary->setItems({
        {QStringLiteral("持仓中"), QString::number(totals.openPositions),
         totals.openPositions < 1 ? c.text : c.accent},
        {QStringLiteral("累计收益"), QStringLiteral("$") + fixedDecimal(totals.pnl, 2),
         signColour(totals.pnl)},
    });
    m_summary->setVisible(m_tab == positionsTab);
    showBody(key.has_value());
}

void WhaleOIListPage::showBody(bool hasKey)
{
    // The countdown exists only while there is a key to load for.
    if (hasKey && !m_refreshBar) {
        m_refreshBar = new RefreshBar(
            kRefreshInterval,
            [this]() {
                if (m_loadsRunning == 0)
                    load();
            },
            &m_refreshController);
        m_refreshBar->setObjectName(QStringLiteral("whaleoiRefreshBar"));
        m_column->insertWidget(m_column->indexOf(m_staleMarker), m_refreshBar);
    } else if (!hasKey && m_refreshBar) {
        delete m_refreshBar;
    }
    QWidget *state = nullptr;
    if (!hasKey)
        state = m_noKeyState;
    else if (m_loading)
        state = m_loadingState;
    else if (m_tab == gainersTab)
        state =
            m_tickerModel->rowCount() > 0 ? static_cast<QWidget *>(m_gainersList) : m_gainersEmpty;
    else
        state = m_strategyModel->rowCount() > 0 ? static_cast<QWidget *>(m_positionsList)
                                                : m_positionsEmpty;
    if (m_body->currentWidget() == state)
        return;
    // The stack sizes only the page it shows, and only on its next layout pass: a list takes its
    // size now, so that it builds the cards for its real height when it appears.
    state->setGeometry(m_body->contentsRect());
    m_body->setCurrentWidget(state);
}

QCoro::Task<> WhaleOIListPage::openTicker(WhaleOITicker ticker)
{
    QPointer self(this);
    if (!activeKey())
        co_return;
    if (ticker.opensDetail()) {
        openStrategyDetail(ticker.key);
        co_return;
    }
    const bool yes = co_await confirmAction(
        this, ConfirmRequest{.title = QStringLiteral("加入监控"),
                             .text = QStringLiteral("确定要强制加入 ") + ticker.symbol +
                                     QStringLiteral(" 到监控列表吗？"),
                             .cancelLabel = QStringLiteral("取消"),
                             .confirmLabel = QStringLiteral("确定"),
                             .destructive = false});
    if (!self || !yes)
        co_return;
    const std::optional<ApiKey> key = activeKey();
    if (!key)
        co_return;
    QJsonObject reply;
    try {
        // The body holds the exchange secret: it lives only inside this request.
        reply = co_await m_api.createWhaleOI(
            key->id, whaleOIForceAddBody(key->apiKey, key->secretKey, ticker.symbol));
    } catch (...) {
        const QString message = exceptionMessage(std::current_exception());
        if (self)
            showErrorNotice(this, message);
        co_return;
    }
    if (!self)
        co_return;
    if (!isApiSuccess(reply)) {
        showErrorNotice(this, apiErrorMessage(reply));
        co_return;
    }
    // The detail opens from the card once it shows the symbol as tracked.
    showSuccessNotice(this, ticker.symbol + QStringLiteral(" 已加入监控"));
    load();
}

QCoro::Task<> WhaleOIListPage::openStrategyDetail(QString strategyKey)
{
    QPointer self(this);
    const std::optional<ApiKey> key = activeKey();
    if (!key || strategyKey.isEmpty())
        co_return;
    Q_EMIT detailRequested(*key, strategyKey);
    co_await Navigator::open(this, new WhaleOIDetailPage(*key, strategyKey, nullptr, m_client));
    // Positions may have been opened or closed meanwhile.
    if (self)
        co_await load();
}

QCoro::Task<> WhaleOIListPage::startStrategy(QString strategyKey)
{
    QPointer self(this);
    const std::optional<ApiKey> key = activeKey();
    if (!key || strategyKey.isEmpty())
        co_return;
    // The button stays as it is; a press while this strategy's start waits does nothing.
    std::optional<ActionsInFlight::Claim> inFlight = m_actions.claim(strategyKey);
    if (!inFlight)
        co_return;
    const ActionReply reply = co_await fetchReply(m_api.startWhaleOI(key->id, strategyKey),
                                                  QStringLiteral("启动失败"), actionOutcomeOf);
    if (!self)
        co_return;
    if (!reply.ok()) {
        showErrorNotice(this, *reply.error);
        co_return;
    }
    showSuccessNotice(this, QStringLiteral("策略已启动"));
    inFlight.reset();
    co_await load();
}

QCoro::Task<> WhaleOIListPage::openSettings()
{
    QPointer self(this);
    const std::optional<ApiKey> key = activeKey();
    if (!key) {
        showErrorNotice(this, kNoKeyText);
        co_return;
    }
    const Screen::Result result =
        co_await Navigator::open(this, new WhaleOICreatePage(*key, nullptr, m_client));
    if (!self)
        co_return;
    if (result && !result->isEmpty())
        showSuccessNotice(this, *result);
    co_await load();
}

QCoro::Task<> WhaleOIListPage::openHistory()
{
    const std::optional<ApiKey> key = activeKey();
    if (!key) {
        showErrorNotice(this, kNoKeyText);
        co_return;
    }
    co_await Navigator::open(this, new WhaleOIHistoryPage(*key, nullptr, m_client));
}
