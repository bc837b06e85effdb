#include "app/whaleoi/whaleoi_list_page.h"

#include "core/providers/key_provider.h"
#include "core/utils/api_feedback.h"
#include "core/utils/json_member.h"
#include "core/utils/number_text.h"
#include "app/strategy/card_list_view.h"
#include "app/strategy/detail_parts.h"
#include "app/theme/app_theme.h"
#include "app/theme/style_sheets.h"
#include "app/utils/notices.h"
#include "app/whaleoi/whaleoi_cards.h"
#include "app/whaleoi/whaleoi_create_page.h"
#include "app/whaleoi/whaleoi_detail_page.h"
#include "app/whaleoi/whaleoi_history_page.h"
#include "app/widgets/confirm_dialog.h"
#include "app/widgets/header_bar.h"
#include "app/widgets/icon_button.h"
#include "app/widgets/navigator.h"
#include "app/widgets/summary_bar.h"

#include <QHBoxLayout>
#include <QHash>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

#include <memory>
#include <tuple>

using namespace std::chrono_literals;

namespace {

constexpr auto kRefreshInterval = 15s;
constexpr auto kRetryInterval = 2s;
constexpr int kIconPx = 16;
constexpr int kTabHeight = 36;

// Shared by the body's no-key state and by the notices of openSettings() and openHistory().
const QString kNoKeyText = QStringLiteral("请先在\"我的\"→\"API 管理\"中选择 Binance 账户");

HeaderBarStyle headerStyle()
{
    HeaderBarStyle style = AppTheme::dark().headerBar;
    style.iconPx = kIconPx;
    return style;
}

// The totals sit on the page's background, without the bar's hairline.
SummaryBarStyle totalsStyle()
{
    const AppTheme &theme = AppTheme::dark();
    SummaryBarStyle style = theme.summaryBar;
    style.fill = theme.colors.background;
    style.hairline = Qt::transparent;
    style.valueRole = TextRole::subtitle;
    style.valueWeight = QFont::DemiBold;
    return style;
}

// The records of one reply as list entries of `key`: each named by `idOf`, or by its place when
// that name repeats, so that two records never share a card.
template <typename Record, typename IdOf>
QList<KeyedEntry<Record>> entriesOf(const ApiKey &key, const QList<Record> &records, IdOf idOf)
{
    // Names are counted before any entry is made, so that the first holder of a repeated name is
    // told apart as well: with symbols A, B, A the first and third records are named by their
    // places 0 and 2, while B keeps its own name.
    QHash<QString, int> uses;
    for (const Record &record : records)
        ++uses[idOf(record)];
    QList<KeyedEntry<Record>> out;
    out.reserve(records.size());
    for (qsizetype i = 0; i < records.size(); ++i) {
        const QString id = idOf(records.at(i));
        // A place name belongs to the position, not to the record: when the reply's order changes,
        // a repeated record may take another identity.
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
        // The row is looked up at the tap and not captured here, since bindCard() may have given
        // the card another ticker by then. A negative row means that the list has no row for the
        // card, and the tap does nothing.
        card->setTapAction([this, card]() {
            const int shown = m_page.m_gainersList->rowOf(card);
            if (shown >= 0)
                m_page.openTicker(m_page.m_tickerModel->entry(shown).record);
        });
        return card;
    }
    void bindCard(QWidget *card, int row) override
    {
        // The cast relies on the list handing back only cards that createCard() made.
        static_cast<WhaleOITickerCard *>(card)->setTicker(m_page.m_tickerModel->entry(row).record);
    }
    QString cardName(int row) const override
    {
        return QStringLiteral("tickerCard_") + m_page.m_tickerModel->entry(row).record.symbol;
    }
    int cardHeight(int row, int width) override
    {
        // The probe is a card that is never shown. It is made from the first row asked about, and
        // its size hint is measured once and then answers for every row.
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
            // A card without a row yields no key, which turns both actions below into no-ops.
            const int shown = m_page.m_positionsList->rowOf(card);
            if (shown < 0)
                return std::nullopt;
            return m_page.m_strategyModel->entry(shown).record.key;
        };
        // The first action opens the detail and the second starts the strategy. Both ask for the
        // key anew when they run.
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
    : KeyedListFrame(Setup{.name = QStringLiteral("whaleoi"),
                           .exchanges = {Exchange::binance},
                           .refreshInterval = kRefreshInterval,
                           .current = current,
                           .onKindChanged = std::move(onChanged),
                           .headerStyle = headerStyle(),
                           .summaryStyle = totalsStyle(),
                           .noKeyState = emptyStatePage(IconGlyph::Key, kNoKeyText,
                                                        QStringLiteral("noKeyState"))},
                     parent)
    , m_client(client)
    , m_api(client)
    , m_gainersTabButton(new QPushButton(QStringLiteral("自动监控榜")))
    , m_positionsTabButton(new QPushButton(QStringLiteral("持仓与统计")))
    , m_tickerModel(new TickerModel(this))
    , m_strategyModel(new StrategyModel(this))
    , m_tickerBinder(std::make_unique<TickerBinder>(*this))
    , m_strategyBinder(std::make_unique<StrategyBinder>(*this))
{
    IconButton *history = header().addAction(IconGlyph::History, QStringLiteral("historyButton"));
    connect(history, &QToolButton::clicked, this, [this]() { openHistory(); });
    IconButton *settings = header().addAction(IconGlyph::Gear, QStringLiteral("settingsButton"));
    connect(settings, &QToolButton::clicked, this, [this]() { openSettings(); });

    auto *tabs = new QWidget;
    tabs->setObjectName(QStringLiteral("whaleoiTabs"));
    auto *tabRow = new QHBoxLayout(tabs);
    tabRow->setContentsMargins(12, 10, 12, 4);
    tabRow->setSpacing(8);
    const QString tabSheet = segmentTabSheet(AppTheme::dark().colors, TextRole::label);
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
    addToTop(tabs);

    // Added in the order of the tabs: a tab's number is its list's.
    m_gainersList =
        addList(QStringLiteral("gainersList"), m_tickerModel, KeyedListModelBase::IdentityRole,
                m_tickerBinder.get(),
                emptyStatePage(IconGlyph::Satellite, QStringLiteral("暂无监控数据，等待刷新"),
                               QStringLiteral("gainersEmptyState"), 28));
    m_positionsList =
        addList(QStringLiteral("positionsList"), m_strategyModel, KeyedListModelBase::IdentityRole,
                m_strategyBinder.get(),
                emptyStatePage(IconGlyph::PieChart, QStringLiteral("暂无进行中的策略或交易记录"),
                               QStringLiteral("positionsEmptyState"), 28));
    selectTab(gainersTab);
}

WhaleOIListPage::~WhaleOIListPage()
{
    // The lists let go of their models and binders, which go before the lists themselves.
    detachLists();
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

std::optional<ApiKey> WhaleOIListPage::activeKey()
{
    return keys().bnKey();
}

void WhaleOIListPage::started()
{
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
    if (!loadState().isRunning())
        load();
}

QCoro::Task<> WhaleOIListPage::loadEntries(QList<ApiKey> keys)
{
    QPointer self(this);
    const ApiKey key = keys.first(); // the Binance key, the only one followed
    const quint64 ticket = loadState().begin();
    // Both requests start now and run together.
    auto tickers = fetchTickers(m_api.getWhaleOITickersWithBody(key.id));
    auto strategies =
        fetchReply(m_api.listWhaleOI(key.id, key.apiKey), kRequestFailed, &whaleOIListOf);
    WhaleOITickerReply tickerReply = co_await std::move(tickers);
    WhaleOIListReply strategyReply = co_await std::move(strategies);
    if (!self || !loadState().finish(ticket))
        co_return; // a newer load started meanwhile (or the key changed): its result counts
    // Failed loads are silent: a list whose reply failed keeps what it had.
    if (tickerReply.ok())
        m_tickers = std::move(tickerReply.records);
    if (strategyReply.ok())
        m_strategies = std::move(strategyReply.records);
    showEntries(key.id);
    loaded(!tickerReply.ok() || !strategyReply.ok(), std::nullopt);
}

void WhaleOIListPage::clearEntries()
{
    m_tickers.clear();
    m_strategies.clear();
    showEntries({});
}

void WhaleOIListPage::showEntries(const QString &keyId)
{
    // The rows name their key by id only: the screen keeps no copy of the exchange secret.
    ApiKey owner;
    owner.id = keyId;
    m_tickerModel->setEntries(
        entriesOf(owner, m_tickers, [](const WhaleOITicker &t) { return t.symbol; }));
    m_strategyModel->setEntries(entriesOf(owner, whaleOIShownStrategies(m_strategies),
                                          [](const WhaleOIListItem &s) { return s.key; }));
}

void WhaleOIListPage::selectTab(Tab tab)
{
    m_tab = tab;
    m_gainersTabButton->setChecked(m_tab == gainersTab);
    m_positionsTabButton->setChecked(m_tab == positionsTab);
    showList(tab);
}

bool WhaleOIListPage::showsSummary(bool hasKey) const
{
    // The totals belong to the positions tab, with or without a key.
    Q_UNUSED(hasKey);
    return m_tab == positionsTab;
}

QList<SummaryItem> WhaleOIListPage::summaryItems() const
{
    const ColorRoles &c = AppTheme::dark().colors;
    const WhaleOITotals totals = whaleOITotals(m_strategies);
    return {
        {QStringLiteral("持仓中"), QString::number(totals.openPositions),
         totals.openPositions < 1 ? c.text : c.accent},
        {QStringLiteral("累计收益"), QStringLiteral("$") + fixedDecimal(totals.pnl, 2),
         signColour(totals.pnl)},
    };
}

// Opens the detail of a ticker that has one; for any other it offers to force the symbol into the
// monitor. The ticker is taken by value, because a reload may replace the model's rows while the
// dialog is open.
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
    // Asked for again, since the active key may have changed or gone while the dialog was open.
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
    // A request that got through can still carry a refusal in its reply, so this check is needed
    // besides the catch.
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
    // Emitted before the page opens, so listeners hear of the request even while the detail is
    // still to come.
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
    std::optional<ActionsInFlight::Claim> inFlight = actionsInFlight().claim(strategyKey);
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
    // The header buttons stay usable without a key, so the reason is shown here, whereas the card
    // actions just return.
    if (!key) {
        showErrorNotice(this, kNoKeyText);
        co_return;
    }
    const Screen::Result result =
        co_await Navigator::open(this, new WhaleOICreatePage(*key, nullptr, m_client));
    if (!self)
        co_return;
    // The result carries the text to announce. Without one no notice appears, but the lists are
    // reloaded either way.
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
    // No member is touched after the wait, so no QPointer guards it, and no reload follows.
    co_await Navigator::open(this, new WhaleOIHistoryPage(*key, nullptr, m_client));
}
