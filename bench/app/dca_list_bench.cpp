// The work of one DCA list reload with 200 strategies on the two keys, the same shapes as the grid
// list's: decoding the two list replies (OKX items with texts in "detail", Binance items with
// numbers at the top level), the first show of the list in the kit's view, and a reload that
// updates the cards in place. Run it in a Release build.
#include "card_list_support.h"

#include "core/models/strategy.h"
#include "core/models/strategy_reply.h"
#include "app/dca/dca_card.h"
#include "app/strategy/card_list_view.h"
#include "app/strategy/keyed_list_model.h"
#include "app/theme/app_theme.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPixmap>
#include <QScrollBar>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>

namespace {

// OKX sends its figures as texts, Binance as numbers.
QJsonValue figure(bool okx, double value)
{
    return okx ? QJsonValue(QString::number(value, 'f', 4)) : QJsonValue(value);
}

// One key's list reply, as the bot service of that exchange sends it, with `count` strategies;
// `move` shifts the prices and the money (a later reply of the same strategies).
QByteArray dcaListReply(int count, int seed, bool okx, int move = 0)
{
    QJsonArray items;
    for (int i = 0; i < count; ++i) {
        const double price = 100 + (i * 7 + seed + move) % 900;
        const QJsonObject config{
            {QStringLiteral("instId"), okx ? QStringLiteral("COIN%1-USDT-SWAP").arg(i) : QString()},
            {QStringLiteral("symbol"), okx ? QString() : QStringLiteral("COIN%1USDT").arg(i)},
            {QStringLiteral("instType"), QStringLiteral("SWAP")},
            {QStringLiteral("period"), i % 4 ? QStringLiteral("1d") : QStringLiteral("7d")},
            {QStringLiteral("minAmount"), 50.0},
            {QStringLiteral("maxAmount"), 200.0},
            {QStringLiteral("maxDip"), 0.05},
            {QStringLiteral("minOrderAmount"), 10.0},
            {QStringLiteral("maxBuyPrice"), price * 1.2},
            {QStringLiteral("minSellPrice"), price * 0.8},
            {QStringLiteral("minSellQty"), 0.1},
            {QStringLiteral("maxSellQty"), 1.0},
            {QStringLiteral("maxRise"), 0.05},
            {QStringLiteral("feeRatio"), 0.0005},
            {QStringLiteral("profitRatio"), 0.02}};
        const QJsonObject cycle{{QStringLiteral("buyBasePrice"), figure(okx, price * 1.01)},
                                {QStringLiteral("sellBasePrice"), figure(okx, price * 0.99)},
                                {QStringLiteral("periodLow"), figure(okx, price * 0.97)},
                                {QStringLiteral("periodHigh"), figure(okx, price * 1.03)},
                                {QStringLiteral("accBuyAmount"), figure(okx, 120.0)},
                                {QStringLiteral("cycledBuyAmount"), figure(okx, 40.0 + i % 50)},
                                {QStringLiteral("accSellQty"), figure(okx, 0.5)},
                                {QStringLiteral("cycledSellQty"), figure(okx, 0.1)}};
        const QJsonObject report{
            {QStringLiteral("buyAmount"), figure(okx, 2.5)},
            {QStringLiteral("buyAvgPrice"), figure(okx, price)},
            {QStringLiteral("buyMoney"), figure(okx, price * (i % 7 + move % 3))},
            {QStringLiteral("sellAmount"), figure(okx, 1.25)},
            {QStringLiteral("sellAvgPrice"), figure(okx, price * 1.02)},
            {QStringLiteral("sellMoney"), figure(okx, price * (i % 5))},
            {QStringLiteral("profit"), figure(okx, price / 10 - 20)},
            {QStringLiteral("positionLoss"), figure(okx, 5 - price / 100)},
            {QStringLiteral("fee"), figure(okx, 0.25)},
            {QStringLiteral("pendingBuyAmount"), figure(okx, 0)},
            {QStringLiteral("pendingSellAmount"), figure(okx, 0)},
            {QStringLiteral("todayBuyMoney"), figure(okx, price * (i % 5))},
            {QStringLiteral("todaySellMoney"), figure(okx, price * (i % 3))}};
        const QJsonObject figures{
            {QStringLiteral("currentAsk"), figure(okx, price + 0.5)},
            {QStringLiteral("currentBid"), figure(okx, price)},
            {QStringLiteral("pricePrecision"), okx ? QJsonValue(QStringLiteral("2")) : 2},
            {QStringLiteral("config"), config},
            {QStringLiteral("cycleState"), cycle},
            {QStringLiteral("tradeStats"),
             QJsonObject{{QStringLiteral("totalTradeMoney"), figure(okx, price * 1000)}}},
            {QStringLiteral("profitReport"), report},
            {QStringLiteral("buyLiveN"), i % 2},
            {QStringLiteral("sellLiveN"), 0}};
        QJsonObject item{
            {QStringLiteral("key"), QStringLiteral("d%1-%2").arg(seed).arg(i)},
            {QStringLiteral("strategyType"), QStringLiteral("dca")},
            {QStringLiteral("status"), i % 3 ? 1 : 0},
        };
        if (okx) {
            item.insert(QStringLiteral("detail"), figures);
        } else {
            for (auto it = figures.begin(); it != figures.end(); ++it)
                item.insert(it.key(), it.value());
        }
        items.append(item);
    }
    return QJsonDocument(QJsonObject{{QStringLiteral("code"), 0}, {QStringLiteral("data"), items}})
        .toJson(QJsonDocument::Compact);
}

double todayMoney(const DCAStrategy &s)
{
    return s.profitReport.todayBuyMoney + s.profitReport.todaySellMoney;
}

// Both replies decoded, joined and sorted by today's money, as a reload does.
QList<DCAStrategy> decodeAndSort(const QByteArray &okx, const QByteArray &bn)
{
    QList<DCAStrategy> out;
    for (const QByteArray *reply : {&okx, &bn})
        out << dcaListOf(QJsonDocument::fromJson(*reply).object(), QString()).records;
    std::stable_sort(out.begin(), out.end(), [](const DCAStrategy &a, const DCAStrategy &b) {
        return todayMoney(a) > todayMoney(b);
    });
    return out;
}

QList<DCAStrategy> firstReload()
{
    return decodeAndSort(dcaListReply(100, 1, true), dcaListReply(100, 2, false));
}

QList<DCAStrategy> laterReload()
{
    return decodeAndSort(dcaListReply(100, 1, true, 37), dcaListReply(100, 2, false, 37));
}

// The chips of the DCA list: exchange, "DCA", account.
QList<StrategyCardTag> tagsFor(int index)
{
    const ColorRoles &c = AppTheme::dark().colors;
    const QColor exchange = index % 2 ? c.accent : c.amber;
    return {{index % 2 ? QStringLiteral("OKX") : QStringLiteral("BN"), exchange,
             withAlpha(exchange, 0.14), std::nullopt},
            {QStringLiteral("DCA"), c.violet, withAlpha(c.violet, 0.14), std::nullopt},
            {QStringLiteral("main"), c.mutedText, c.inputFill, c.hairline}};
}

void BM_DecodeTwoDcaLists(benchmark::State &state)
{
    const QByteArray okx = dcaListReply(100, 1, true);
    const QByteArray bn = dcaListReply(100, 2, false);
    // A reply the reader refuses would leave nothing to measure.
    if (decodeAndSort(okx, bn).size() != 200)
        state.SkipWithError("the replies did not decode into 200 strategies");
    for (auto _ : state)
        benchmark::DoNotOptimize(decodeAndSort(okx, bn));
}
BENCHMARK(BM_DecodeTwoDcaLists)->Unit(benchmark::kMillisecond);

using DcaModel = KeyedListModel<DCAStrategy>;
using card_list_bench::entriesOf;

// The DCA page's cards, built, shown and measured as the page does.
struct DcaBinder final : card_list_bench::Binder<DCAStrategy, DcaCard, DcaCardSizer>
{
    explicit DcaBinder(const DcaModel &model)
        : Binder(model, QStringLiteral("dcaCard_"), tagsFor,
                 [](const DCAStrategy &strategy, const QList<StrategyCardTag> &tags) {
                     return new DcaCard(strategy, tags);
                 })
    {}
};

void BM_ShowDcaList(benchmark::State &state)
{
    card_list_bench::showList<DcaBinder>(state, entriesOf(firstReload()));
}
BENCHMARK(BM_ShowDcaList)->Unit(benchmark::kMillisecond);

void BM_UpdateDcaListInPlace(benchmark::State &state)
{
    const QList<KeyedEntry<DCAStrategy>> reloads[2] = {entriesOf(firstReload()),
                                                       entriesOf(laterReload())};
    card_list_bench::reloadList<DcaBinder>(
        state, reloads[0],
        [&](int i) -> const QList<KeyedEntry<DCAStrategy>> & { return reloads[i]; });
}
BENCHMARK(BM_UpdateDcaListInPlace)->Unit(benchmark::kMillisecond);

// A whole reload: both replies decoded and sorted, then the shown list updated in place.
void BM_ReloadDcaList(benchmark::State &state)
{
    const QByteArray replies[2][2] = {
        {dcaListReply(100, 1, true), dcaListReply(100, 2, false)},
        {dcaListReply(100, 1, true, 37), dcaListReply(100, 2, false, 37)}};
    card_list_bench::reloadList<DcaBinder>(state, entriesOf(firstReload()), [&](int i) {
        return entriesOf(decodeAndSort(replies[i][0], replies[i][1]));
    });
}
BENCHMARK(BM_ReloadDcaList)->Unit(benchmark::kMillisecond);

} // namespace
