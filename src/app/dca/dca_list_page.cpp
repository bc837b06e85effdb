/*
 * Supplies what is particular to DCA to a general list page: fetching and filtering a key's
 * strategies, their order, the card and its height, the totals, and the start and stop calls. The
 * base class gets the first of these through its constructor and the rest through the methods
 * below. Card widgets are reused for different entries, so a tap first asks which entry the card
 * shows at that moment. Heights come from m_sizer, without a card for each entry.
 */
#include "app/dca/dca_list_page.h"

#include "core/models/strategy_reply.h"
#include "core/presentation/dca_figures.h"
#include "app/dca/dca_create_page.h"
#include "app/dca/dca_detail_page.h"
#include "app/strategy/detail_parts.h"
#include "app/strategy/figure_view.h"
#include "app/theme/app_theme.h"

#include <QJsonValue>
#include <QVariant>

namespace {

// Buys and sells are added, not netted: 30 bought and 20 sold today rank as 50, although the net
// buy is 10. The list puts the largest sum first.
double todayMoney(const DCAStrategy &strategy)
{
    return strategy.profitReport.todayBuyMoney + strategy.profitReport.todaySellMoney;
}

QString loadFailedText(const ApiKey &key)
{
    return QStringLiteral("加载 ") + key.name + QStringLiteral(" 的定投策略失败");
}

} // namespace

DcaListPage::DcaListPage(StrategyType current, StrategySelector::ChangeCallback onChanged,
                         QWidget *parent)
    : KeyedListPage(
          Setup{.name = QStringLiteral("dca"),
                .current = current,
                .onKindChanged = std::move(onChanged),
                .noKeyState =
                    emptyStatePage(IconGlyph::Key, QStringLiteral("请先在 API 页面选择账户"),
                                   QStringLiteral("noKeyState")),
                .emptyState = emptyStatePage(IconGlyph::Inbox,
                                             QStringLiteral("暂无定投策略，点右上角 + 创建"),
                                             QStringLiteral("emptyState")),
                .accountSheetTitle = QStringLiteral("选择要创建定投策略的账户")},
          [this](const ApiKey &key) {
              // The failure text names the account, so the user can tell which key's strategies
              // failed to load. The same text reaches dcaListOf() as its fallback.
              return fetchReply(botFor(key)->listDCA(key.id, key.apiKey), loadFailedText(key),
                                [](const QJsonObject &reply, const QString &fallback) {
                                    return dcaListOf(reply, fallback, isDcaItem);
                                });
          },
          [](const DCAStrategy &a, const DCAStrategy &b) { return todayMoney(a) > todayMoney(b); },
          parent)
{}

DcaListPage::~DcaListPage() = default;

QList<DcaCard *> DcaListPage::cards() const
{
    QList<DcaCard *> out;
    // The cast is unchecked and holds only because buildCard() makes nothing but DcaCard.
    for (QWidget *card : listView()->cards())
        out << static_cast<DcaCard *>(card);
    return out;
}

// A given type decides alone, whatever its case: "DCA" passes and "grid" fails, even with a detail
// that looks like DCA. Only an item without a type is judged by the shape of its detail.
bool DcaListPage::isDcaItem(const QJsonObject &item)
{
    const QString type = item.value(QLatin1String("strategyType")).toVariant().toString().toLower();
    if (!type.isEmpty())
        return type == QLatin1String("dca");
    const QJsonValue detail = item.value(QLatin1String("detail"));
    if (!detail.isObject())
        return false;
    const QJsonObject body = detail.toObject();
    const QJsonValue cycleState = body.value(QLatin1String("cycleState"));
    // A cycle state that is missing or null proves nothing, so the config is tried next.
    if (!cycleState.isUndefined() && !cycleState.isNull())
        return true;
    const QJsonValue config = body.value(QLatin1String("config"));
    // Only the presence of the member counts, not its value.
    return config.isObject() && config.toObject().contains(QLatin1String("period"));
}

// Used for building, refilling and measuring alike, so the sizer wraps the same chips as the card
// on screen. The texts are also part of its cache key.
QList<StrategyCardTag> DcaListPage::tagsFor(const Entry &entry)
{
    const ColorRoles &c = AppTheme::dark().colors;
    const ChipStyle exchange = entry.profile().chip();
    return {
        {entry.profile().chipText, exchange.text, exchange.fill, std::nullopt},
        {QStringLiteral("DCA"), c.violet, withAlpha(c.violet, 0.14), std::nullopt},
        {entry.accountLabel(), c.mutedText, c.inputFill, c.hairline},
    };
}

QWidget *DcaListPage::buildCard(const Entry &entry)
{
    auto *card = new DcaCard(entry.record, tagsFor(entry));
    // The card shows other strategies as the list scrolls: it acts on the one it shows now.
    card->setActions(
        [this, card]() {
            // When the card shows no entry, the tap does nothing.
            if (auto shown = entryShownBy(card))
                openScreen(new DcaDetailPage(shown->key, shown->record));
        },
        [this, card]() {
            if (auto shown = entryShownBy(card))
                toggleStrategy(*shown);
        });
    return card;
}

void DcaListPage::showOnCard(QWidget *card, const Entry &entry)
{
    static_cast<DcaCard *>(card)->setStrategy(entry.record, tagsFor(entry));
}

// Measured from the entry alone, so it works for an entry that has no card.
int DcaListPage::cardHeightFor(const Entry &entry, int width)
{
    return m_sizer.height(entry.record, tagsFor(entry), width);
}

QString DcaListPage::cardNameFor(const Entry &entry) const
{
    return QStringLiteral("dcaCard_") + entry.record.key;
}

// Sums over all entries in the model: one with 100 bought and 40 sold and another with 20 bought
// and 50 sold give 60 - 30 = 30. With no entries both totals are 0.
QList<SummaryItem> DcaListPage::summaryItems() const
{
    double netBuy = 0;
    double todayNetBuy = 0;
    for (const Entry &entry : model().entries()) {
        const ProfitReport &report = entry.record.profitReport;
        netBuy += report.buyMoney - report.sellMoney;
        todayNetBuy += report.todayBuyMoney - report.todaySellMoney;
    }
    return {
        summaryItem(QStringLiteral("净买入"), dcaNetBuyFigure(netBuy)),
        summaryItem(QStringLiteral("今日净买入"), dcaNetBuyFigure(todayNetBuy)),
    };
}

Screen *DcaListPage::createScreenFor(const ApiKey &key)
{
    // No strategy is passed, which puts the form in create mode.
    return new DcaCreatePage(key);
}

// The entry is taken by value so that it lives in the coroutine through the wait; a reference
// could dangle if the list were reloaded meanwhile.
QCoro::Task<> DcaListPage::toggleStrategy(Entry entry)
{
    // Read once, before the wait, so the direction stays the one the user saw. Status 1 leads to a
    // stop, any other status to a start.
    const bool running = entry.record.status == 1;
    const QString keyId = entry.key.id;
    const QString strategyKey = entry.record.key;
    // The callback holds its own copies of the ids and the direction, so it does not depend on the
    // entry.
    co_await pauseOrStart(entry.key, entry.identity, entry.record.displayId(), running,
                          [running, keyId, strategyKey](const BotService &service) {
                              return running ? service->stopDCA(keyId, strategyKey)
                                             : service->startDCA(keyId, strategyKey);
                          });
}
