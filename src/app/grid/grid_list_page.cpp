#include "app/grid/grid_list_page.h"

#include "core/providers/key_provider.h"
#include "core/utils/api_feedback.h"
#include "core/utils/fmt.h"
#include "app/grid/binance/bn_create_page.h"
#include "app/grid/binance/bn_detail_page.h"
#include "app/grid/okx/okx_create_page.h"
#include "app/grid/okx/okx_detail_page.h"
#include "app/grid/strategy_card.h"
#include "app/theme/app_theme.h"
#include "app/utils/app_scope.h"
#include "app/utils/notices.h"
#include "app/widgets/bottom_sheet.h"
#include "app/widgets/confirm_dialog.h"
#include "app/widgets/header_bar.h"
#include "app/widgets/icon_button.h"
#include "app/widgets/navigator.h"
#include "app/widgets/pull_to_refresh.h"
#include "app/widgets/spinner.h"
#include "app/widgets/summary_bar.h"

#include <QJsonArray>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <vector>

using namespace std::chrono_literals;

namespace {

constexpr auto kRefreshInterval = 10s;
// Between the parts of a card's identity; never part of a key id or a strategy key.
constexpr QChar kIdentitySeparator(u'\x1f');

ChipStyle exchangeChipStyle(bool isOkx)
{
    const AppTheme &theme = AppTheme::dark();
    return isOkx ? theme.tintChip(theme.colors.accent, 0.10)
                 : theme.tintChip(theme.colors.amber, 0.14);
}

double todayMoney(const Strategy &strategy)
{
    return strategy.profitReport.todayBuyMoney + strategy.profitReport.todaySellMoney;
}

} // namespace

GridListPage::GridListPage(StrategyType current, StrategySelector::ChangeCallback onChanged,
                           QWidget *parent)
    : QWidget(parent)
    , m_column(new QVBoxLayout(this))
    , m_summary(new SummaryBar)
    , m_body(new QStackedWidget)
{
    const AppTheme &theme = AppTheme::dark();
    setObjectName(QStringLiteral("gridListPage"));
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(0);

    auto *header = new HeaderBar;
    header->setLeading(new StrategySelector(current, std::move(onChanged)));
    IconButton *create = header->addAction(IconGlyph::Plus, QStringLiteral("createButton"));
    connect(create, &QToolButton::clicked, this, [this]() { openCreate(); });
    m_column->addWidget(header);

    m_summary->setObjectName(QStringLiteral("gridSummary"));
    m_body->setObjectName(QStringLiteral("gridBody"));
    m_summary->hide();
    m_column->addWidget(m_summary);
    m_column->addWidget(m_body, 1);

    m_noKeyState = gridEmptyState(IconGlyph::Key, QStringLiteral("请先在 API 页面选择账户"),
                                  QStringLiteral("noKeyState"));
    m_body->addWidget(m_noKeyState);

    m_loadingState = new QWidget;
    m_loadingState->setObjectName(QStringLiteral("loadingState"));
    auto *loadingColumn = new QVBoxLayout(m_loadingState);
    loadingColumn->addWidget(new Spinner(32), 0, Qt::AlignCenter);
    m_body->addWidget(m_loadingState);

    m_list = new QScrollArea;
    m_list->setObjectName(QStringLiteral("strategyList"));
    m_list->setWidgetResizable(true);
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setStyleSheet(theme.scrollAreaSheet());
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("strategyListContent"));
    m_cardColumn = new QVBoxLayout(content);
    m_cardColumn->setContentsMargins(0, 7, 0, 12);
    m_cardColumn->setSpacing(0);
    m_cardColumn->addStretch(1);
    m_list->setWidget(content);
    new PullToRefresh(m_list, [this]() { return load(); });
    m_body->addWidget(m_list);

    m_emptyState =
        gridEmptyState(IconGlyph::Inbox, QStringLiteral("当前已选账户还没有策略，点右上角 + 创建"),
                       QStringLiteral("emptyState"));
    m_body->addWidget(m_emptyState);
    m_body->setCurrentWidget(m_loadingState);
}

GridListPage::~GridListPage() = default;

void GridListPage::showEvent(QShowEvent *event)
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

KeyProvider &GridListPage::keys()
{
    if (!m_keys)
        m_keys = &keyProvider(this);
    return *m_keys;
}

QList<ApiKey> GridListPage::activeKeys()
{
    QList<ApiKey> out;
    if (keys().okxKey())
        out << *keys().okxKey();
    if (keys().bnKey())
        out << *keys().bnKey();
    return out;
}

QList<StrategyCard *> GridListPage::cards() const
{
    QList<StrategyCard *> out;
    for (int i = 0; i < m_cardColumn->count(); ++i) {
        if (auto *card = qobject_cast<StrategyCard *>(m_cardColumn->itemAt(i)->widget()))
            out << card;
    }
    return out;
}

GridListPage::StrategyEntry GridListPage::makeEntry(const ApiKey &key, const Strategy &strategy)
{
    return StrategyEntry{
        .key = key,
        .strategy = strategy,
        .exchangeLabel = key.isOkx() ? QStringLiteral("OKX") : QStringLiteral("BN"),
        .isOkx = key.isOkx(),
        .accountLabel = key.name.isEmpty() ? key.apiKeyMasked : key.name,
        .identity =
            key.id + kIdentitySeparator + QStringLiteral("key") + kIdentitySeparator + strategy.key,
    };
}

void GridListPage::makeIdentitiesUnique(QList<StrategyEntry> &entries)
{
    // Strategies without a key (or with a repeated one) would otherwise share one card, whose
    // tap acts on the first of them.
    QHash<QString, int> uses;
    for (const StrategyEntry &entry : entries)
        ++uses[entry.identity];
    for (qsizetype i = 0; i < entries.size(); ++i) {
        StrategyEntry &entry = entries[i];
        if (uses.value(entry.identity) > 1)
            entry.identity = entry.key.id + kIdentitySeparator + QStringLiteral("at") +
                             kIdentitySeparator + QString::number(i);
    }
}

const GridService &GridListPage::serviceFor(const StrategyEntry &entry) const
{
    return entry.isOkx ? m_okxApi : m_bnApi;
}

QCoro::Task<> GridListPage::load()
{
    QPointer self(this);
    const quint64 ticket = ++m_loadGeneration;
    const QList<ApiKey> active = activeKeys();
    if (active.isEmpty()) {
        m_entries.clear();
        m_loading = false;
        redraw();
        co_return;
    }
    // Started together, awaited after: both keys load at the same time.
    std::vector<QCoro::Task<LoadBundle>> running;
    for (const ApiKey &key : active)
        running.push_back(loadForKey(key));
    ++m_loadsRunning;
    QList<LoadBundle> bundles;
    for (auto &task : running)
        bundles << co_await std::move(task);
    if (!self)
        co_return;
    --m_loadsRunning;
    if (ticket != m_loadGeneration)
        co_return; // a newer load started meanwhile (another key, a pull): its result is shown

    QList<StrategyEntry> joined;
    QStringList errors;
    for (const LoadBundle &bundle : bundles) {
        joined << bundle.entries;
        if (bundle.error)
            errors << *bundle.error;
    }
    // Stable, so strategies with the same money keep their place between reloads.
    std::stable_sort(joined.begin(), joined.end(),
                     [](const StrategyEntry &a, const StrategyEntry &b) {
                         return todayMoney(a.strategy) > todayMoney(b.strategy);
                     });
    m_entries = std::move(joined);
    m_loading = false;
    redraw();
    m_refreshController.reset();
    if (errors.isEmpty()) {
        m_errorShown = false;
    } else if (!m_errorShown) {
        showErrorNotice(this, errors.first());
        m_errorShown = true;
    }
}

void GridListPage::reloadOnTick()
{
    // A slow server must not gather a queue of loads: the running one brings fresh data anyway.
    if (m_loadsRunning == 0)
        load();
}

QCoro::Task<GridListPage::LoadBundle> GridListPage::loadForKey(ApiKey key)
{
    const QString fallback = QStringLiteral("加载 ") + key.name + QStringLiteral(" 的策略失败");
    try {
        // Only the service is read from this page, before the await: the bundle outlives it.
        const QJsonObject reply =
            co_await (key.isOkx() ? m_okxApi : m_bnApi)->listStrategies(key.id, key.apiKey);
        const QJsonValue data = reply.value(QLatin1String("data"));
        if (!isApiSuccess(reply) || !data.isArray())
            co_return LoadBundle{{}, apiErrorMessage(reply, fallback)};
        LoadBundle bundle;
        for (const QJsonValue &item : data.toArray()) {
            if (item.isObject())
                bundle.entries << makeEntry(key, Strategy::fromJson(item.toObject()));
        }
        makeIdentitiesUnique(bundle.entries);
        co_return bundle;
    } catch (...) {
        co_return LoadBundle{{}, exceptionMessage(std::current_exception(), fallback)};
    }
}

void GridListPage::onKeyChanged()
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
    m_entries.clear();
    if (okx || bn) {
        m_loading = true;
        redraw();
        load();
    } else {
        ++m_loadGeneration; // a load still running for the former keys must not fill the list
        m_loading = false;
        redraw();
    }
}

std::optional<GridListPage::StrategyEntry> GridListPage::entryFor(const QString &identity) const
{
    for (const StrategyEntry &entry : m_entries) {
        if (entry.identity == identity)
            return entry;
    }
    return std::nullopt;
}

QCoro::Task<> GridListPage::toggleStrategy(StrategyEntry entry)
{
    QPointer self(this);
    const bool running = entry.strategy.status == 1;
    if (running) {
        const bool yes = co_await confirmAction(
            this, ConfirmRequest{.title = QStringLiteral("暂停策略"),
                                 .text = QStringLiteral("确认暂停 ") + entry.strategy.displayId() +
                                         QStringLiteral(" 吗？"),
                                 .cancelLabel = QStringLiteral("取消"),
                                 .confirmLabel = QStringLiteral("暂停"),
                                 .destructive = true});
        if (!self || !yes)
            co_return;
    }
    const QString fallback =
        running ? QStringLiteral("暂停策略失败") : QStringLiteral("启动策略失败");
    QJsonObject reply;
    try {
        const GridService &service = serviceFor(entry);
        // Not a conditional expression: GCC 12 runs both awaits of `c ? co_await a : co_await b`.
        if (running)
            reply = co_await service->stopStrategy(entry.key.id, entry.strategy.key);
        else
            reply = co_await service->startStrategy(entry.key.id, entry.strategy.key);
    } catch (...) {
        const QString message = exceptionMessage(std::current_exception(), fallback);
        if (self)
            showErrorNotice(this, message);
        co_return;
    }
    if (!self)
        co_return;
    if (!isApiSuccess(reply)) {
        showErrorNotice(this, apiErrorMessage(reply, fallback));
        co_return;
    }
    showSuccessNotice(this, running ? QStringLiteral("策略已暂停") : QStringLiteral("策略已启动"));
    co_await load();
}

QCoro::Task<> GridListPage::openDetail(StrategyEntry entry)
{
    QPointer self(this);
    Screen *detail = entry.isOkx ? static_cast<Screen *>(new OkxDetailPage(entry.strategy))
                                 : static_cast<Screen *>(new BnDetailPage(entry.strategy));
    const Screen::Result result = co_await Navigator::open(this, detail);
    if (!self)
        co_return;
    if (result)
        showSuccessNotice(this, *result);
    co_await load();
}

QCoro::Task<> GridListPage::openCreate()
{
    QPointer self(this);
    const QList<ApiKey> active = activeKeys();
    if (active.isEmpty()) {
        showErrorNotice(this, QStringLiteral("请先在 API 页面选择账户"));
        co_return;
    }
    ApiKey chosen = active.first();
    if (active.size() == 2) {
        QList<SheetChoice> choices;
        for (const ApiKey &key : active) {
            choices << SheetChoice{.title = key.name,
                                   .subtitle = key.apiKeyMasked,
                                   .chipText =
                                       key.isOkx() ? QStringLiteral("OKX") : QStringLiteral("BN"),
                                   .chipStyle = exchangeChipStyle(key.isOkx())};
        }
        const std::optional<int> picked =
            co_await chooseFromSheet(this, QStringLiteral("选择要创建策略的账户"), choices);
        if (!self || !picked || *picked < 0 || *picked >= active.size())
            co_return;
        chosen = active.at(*picked);
    }
    Screen *create = chosen.isOkx() ? static_cast<Screen *>(new OkxCreatePage)
                                    : static_cast<Screen *>(new BnCreatePage);
    const Screen::Result result = co_await Navigator::open(this, create);
    if (!self)
        co_return;
    if (result)
        showSuccessNotice(this, *result);
    co_await load();
}

void GridListPage::redraw()
{
    const bool hasKey = keys().okxKey() || keys().bnKey();
    buildBody(hasKey);
    if (!hasKey)
        return;
    double totalTrade = 0;
    double today = 0;
    int running = 0;
    for (const StrategyEntry &entry : m_entries) {
        totalTrade += entry.strategy.tradeStats.totalTradeMoney;
        today += todayMoney(entry.strategy);
        running += entry.strategy.status == 1 ? 1 : 0;
    }
    m_summary->setItems({
        {QStringLiteral("累计成交"), QStringLiteral("$") + fmt(totalTrade, 0), std::nullopt},
        {QStringLiteral("今日成交"), QStringLiteral("$") + fmt(today, 0), std::nullopt},
        {QStringLiteral("运行中"), QStringLiteral("%1/%2").arg(running).arg(m_entries.size()),
         AppTheme::dark().colors.profit},
    });
    fillCards();
}

void GridListPage::buildBody(bool hasKey)
{
    // The totals and the countdown exist only while there is a key to load for.
    m_summary->setVisible(hasKey);
    if (hasKey && !m_refreshBar) {
        m_refreshBar = new RefreshBar(
            kRefreshInterval, [this]() { reloadOnTick(); }, &m_refreshController);
        m_refreshBar->setObjectName(QStringLiteral("gridRefreshBar"));
        m_column->insertWidget(m_column->indexOf(m_summary) + 1, m_refreshBar);
    } else if (!hasKey && m_refreshBar) {
        delete m_refreshBar;
    }
    QWidget *state = !hasKey                ? m_noKeyState
                     : m_loading            ? m_loadingState
                     : !m_entries.isEmpty() ? static_cast<QWidget *>(m_list)
                                            : m_emptyState;
    if (m_body->currentWidget() != state)
        m_body->setCurrentWidget(state);
}

void GridListPage::fillCards()
{
    const ColorRoles &c = AppTheme::dark().colors;
    // Cards are kept per strategy and updated in place: a reload neither flickers nor scrolls.
    QList<StrategyCard *> wanted;
    for (const StrategyEntry &entry : m_entries) {
        QPointer<StrategyCard> &card = m_cards[entry.identity];
        const ChipStyle exchange = exchangeChipStyle(entry.isOkx);
        const QList<StrategyCardTag> tags{
            {entry.exchangeLabel, exchange.text, exchange.fill, std::nullopt},
            {entry.accountLabel, c.mutedText, c.inputFill, c.hairline},
        };
        if (!card) {
            const QString identity = entry.identity;
            card = new StrategyCard(
                entry.strategy,
                [this, identity]() {
                    if (auto current = entryFor(identity))
                        openDetail(*current);
                },
                [this, identity]() {
                    if (auto current = entryFor(identity))
                        toggleStrategy(*current);
                },
                tags);
            card->setObjectName(QStringLiteral("strategyCard_") + entry.strategy.key);
        } else {
            card->setStrategy(entry.strategy, tags);
        }
        if (!wanted.contains(card))
            wanted << card;
    }
    for (auto it = m_cards.begin(); it != m_cards.end();) {
        if (!it.value() || !wanted.contains(it.value())) {
            delete it.value();
            it = m_cards.erase(it);
        } else {
            ++it;
        }
    }
    for (int i = 0; i < wanted.size(); ++i) {
        if (m_cardColumn->indexOf(wanted.at(i)) != i) {
            m_cardColumn->removeWidget(wanted.at(i));
            m_cardColumn->insertWidget(i, wanted.at(i));
        }
        wanted.at(i)->setVisible(true);
    }
}
