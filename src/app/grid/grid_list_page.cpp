/*
 * Supplies the grid-specific parts of a keyed list page: how strategies are loaded for a key, how
 * they are sorted, what a card shows and what a tap or toggle does. The base page holds the
 * entries and calls the overrides here to build, refill, measure and name cards. Cards are reused
 * while scrolling, so their actions look up the current entry at the moment of the click. Toggling
 * and opening run as coroutines on a copy of that entry.
 */
#include "app/grid/grid_list_page.h"

#include "core/models/strategy_reply.h"
#include "core/utils/api_feedback.h"
#include "core/utils/fmt.h"
#include "app/grid/grid_detail_body.h"
#include "app/grid/grid_form.h"
#include "app/strategy/detail_parts.h"
#include "app/theme/app_theme.h"
#include "app/utils/notices.h"

namespace {

// Buys and sells are added, not netted: 300 bought and 200 sold count as 500. The sort and the
// summary both use this, so they agree.
double todayMoney(const Strategy &strategy)
{
    return strategy.profitReport.todayBuyMoney + strategy.profitReport.todaySellMoney;
}

} // namespace

GridListPage::GridListPage(StrategyType current, StrategySelector::ChangeCallback onChanged,
                           QWidget *parent)
    : KeyedListPage(
          Setup{.name = QStringLiteral("grid"),
                .current = current,
                .onKindChanged = std::move(onChanged),
                .noKeyState =
                    emptyStatePage(IconGlyph::Key, QStringLiteral("请先在 API 页面选择账户"),
                                   QStringLiteral("noKeyState")),
                .emptyState = emptyStatePage(
                    IconGlyph::Inbox, QStringLiteral("当前已选账户还没有策略，点右上角 + 创建"),
                    QStringLiteral("emptyState")),
                .accountSheetTitle = QStringLiteral("选择要创建策略的账户")},
          [this](const ApiKey &key) {
              // This lambda is created before the page's own member exists, so it should use only
              // what the base provides, as botFor does.
              return fetchReply(botFor(key)->listStrategies(key.id, key.apiKey),
                                keyed_list::loadFailedText(key), strategyListOf);
          },
          [](const Strategy &a, const Strategy &b) { return todayMoney(a) > todayMoney(b); },
          parent)
{}

GridListPage::~GridListPage() = default;

// The cast holds because buildCard makes nothing but StrategyCard.
QList<StrategyCard *> GridListPage::cards() const
{
    QList<StrategyCard *> out;
    for (QWidget *card : listView()->cards())
        out << static_cast<StrategyCard *>(card);
    return out;
}

QList<StrategyCardTag> GridListPage::tagsFor(const Entry &entry)
{
    const ColorRoles &c = AppTheme::dark().colors;
    const ExchangeProfile &profile = entry.profile();
    const ChipStyle exchange = profile.chip();
    return {
        {profile.chipText, exchange.text, exchange.fill, std::nullopt},
        {entry.accountLabel(), c.mutedText, c.inputFill, c.hairline},
    };
}

QWidget *GridListPage::buildCard(const Entry &entry)
{
    // Built with empty actions first, because the real ones need the card's pointer to find its
    // entry. If the card shows no entry at the click, nothing happens.
    auto *card = new StrategyCard(entry.record, {}, {}, tagsFor(entry));
    // The card shows other strategies as the list scrolls: it acts on the one it shows now.
    card->setActions(
        [this, card]() {
            if (auto shown = entryShownBy(card))
                openDetail(*shown);
        },
        [this, card]() {
            if (auto shown = entryShownBy(card))
                toggleStrategy(*shown);
        });
    return card;
}

void GridListPage::showOnCard(QWidget *card, const Entry &entry)
{
    static_cast<StrategyCard *>(card)->setStrategy(entry.record, tagsFor(entry));
}

// Must use the same record and tags as showOnCard, or the reserved height would not fit the card's
// content.
int GridListPage::cardHeightFor(const Entry &entry, int width)
{
    return m_sizer.height(entry.record, tagsFor(entry), width);
}

QString GridListPage::cardNameFor(const Entry &entry) const
{
    return QStringLiteral("strategyCard_") + entry.record.key;
}

// Totals span the entries of both exchanges. With five strategies, three of them at status 1, the
// last item reads "3/5"; an empty list gives "0/0".
QList<SummaryItem> GridListPage::summaryItems() const
{
    double totalTrade = 0;
    double today = 0;
    int running = 0;
    for (const Entry &entry : model().entries()) {
        totalTrade += entry.record.tradeStats.totalTradeMoney;
        today += todayMoney(entry.record);
        running += entry.record.status == 1 ? 1 : 0;
    }
    return {
        {QStringLiteral("累计成交"), QStringLiteral("$") + fmt(totalTrade, 0), std::nullopt},
        {QStringLiteral("今日成交"), QStringLiteral("$") + fmt(today, 0), std::nullopt},
        {QStringLiteral("运行中"),
         QStringLiteral("%1/%2").arg(running).arg(model().entries().size()),
         AppTheme::dark().colors.profit},
    };
}

Screen *GridListPage::createScreenFor(const ApiKey &key)
{
    return new GridForm(exchangeOf(key));
}

// `entry` is taken by value so that the coroutine keeps its own copy: the one in the click handler
// is gone once the handler returns.
QCoro::Task<> GridListPage::toggleStrategy(Entry entry)
{
    // The direction is fixed from the entry as it was tapped, so a reload during the wait can't
    // turn a stop into a start.
    const bool running = entry.record.status == 1;
    const QString keyId = entry.key.id;
    const QString strategyKey = entry.record.key;
    co_await pauseOrStart(entry.key, entry.identity, entry.record.displayId(), running,
                          [running, keyId, strategyKey](const BotService &service) {
                              return running ? service->stopStrategy(keyId, strategyKey)
                                             : service->startStrategy(keyId, strategyKey);
                          });
}

// The record from the list is passed along, giving the detail screen something to show until its
// own detail has loaded.
QCoro::Task<> GridListPage::openDetail(Entry entry)
{
    co_await openScreen(new GridDetailBody(exchangeOf(entry.key), entry.record));
}
