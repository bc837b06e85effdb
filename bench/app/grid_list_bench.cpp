// The work of one grid list reload with 200 strategies on the two keys: decoding the two list
// replies, and showing the result: as the list shows it (the kit's view builds only the cards
// around the viewport), and, for comparison, as a column of 200 card widgets would. Run it in a
// Release build.
#include "card_list_support.h"

#include "core/models/strategy.h"
#include "app/grid/strategy_card.h"
#include "app/strategy/card_list_view.h"
#include "app/strategy/keyed_list_model.h"
#include "app/theme/app_theme.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPixmap>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>

namespace {

// One key's list reply, as the bot service sends it, with `count` strategies; `move` shifts the
// prices (a later reply of the same strategies).
QByteArray listReply(int count, int seed, int move = 0)
{
    QJsonArray items;
    for (int i = 0; i < count; ++i) {
        const double price = 100 + (i * 7 + seed + move) % 900;
        items.append(QJsonObject{
            {QStringLiteral("key"), QStringLiteral("k%1-%2").arg(seed).arg(i)},
            {QStringLiteral("instId"), QStringLiteral("COIN%1-USDT-SWAP").arg(i)},
            {QStringLiteral("status"), i % 3 ? 1 : 0},
            {QStringLiteral("detail"),
             QJsonObject{{QStringLiteral("currentAsk"), QString::number(price + 0.5)},
                         {QStringLiteral("currentBid"), price},
                         {QStringLiteral("pricePrecision"), 2},
                         {QStringLiteral("buyLiveN"), 2},
                         {QStringLiteral("sellLiveN"), 2},
                         {QStringLiteral("doneBuyN"), i % 4}}},
            {QStringLiteral("config"), QJsonObject{{QStringLiteral("basePrice"), price},
                                                   {QStringLiteral("stepRatio"), 0.002},
                                                   {QStringLiteral("profitRatio"), 0.004},
                                                   {QStringLiteral("stepAmount"), 0.01},
                                                   {QStringLiteral("orderNum"), 2}}},
            {QStringLiteral("tradeStats"),
             QJsonObject{{QStringLiteral("totalTradeMoney"), price * 1000}}},
            {QStringLiteral("profitReport"),
             QJsonObject{{QStringLiteral("todayBuyMoney"), price * (i % 5)},
                         {QStringLiteral("todaySellMoney"), price * (i % 3)},
                         {QStringLiteral("profit"), price / 10 - 20},
                         {QStringLiteral("positionLoss"), 5 - price / 100}}},
        });
    }
    return QJsonDocument(QJsonObject{{QStringLiteral("code"), 0}, {QStringLiteral("data"), items}})
        .toJson(QJsonDocument::Compact);
}

// Both replies decoded, joined and sorted by today's money, as a reload does.
QList<Strategy> decodeAndSort(const QByteArray &okx, const QByteArray &bn)
{
    QList<Strategy> out;
    for (const QByteArray *reply : {&okx, &bn}) {
        const QJsonArray items =
            QJsonDocument::fromJson(*reply).object().value(QLatin1String("data")).toArray();
        for (const QJsonValue &item : items)
            out << Strategy::fromJson(item.toObject());
    }
    std::stable_sort(out.begin(), out.end(), [](const Strategy &a, const Strategy &b) {
        return a.profitReport.todayBuyMoney + a.profitReport.todaySellMoney >
               b.profitReport.todayBuyMoney + b.profitReport.todaySellMoney;
    });
    return out;
}

QList<StrategyCardTag> tagsFor(int index)
{
    const ColorRoles &c = AppTheme::dark().colors;
    const QColor exchange = index % 2 ? c.accent : c.amber;
    return {{index % 2 ? QStringLiteral("OKX") : QStringLiteral("BN"), exchange,
             withAlpha(exchange, 0.1), std::nullopt},
            {QStringLiteral("main"), c.mutedText, c.inputFill, c.hairline}};
}

void BM_DecodeTwoGridLists(benchmark::State &state)
{
    const QByteArray okx = listReply(100, 1);
    const QByteArray bn = listReply(100, 2);
    for (auto _ : state)
        benchmark::DoNotOptimize(decodeAndSort(okx, bn));
}
BENCHMARK(BM_DecodeTwoGridLists)->Unit(benchmark::kMillisecond);

// For comparison, a column of card widgets, one per strategy. A periodic reload: every card exists
// and takes the new figures in place, then the column lays itself out again.
void BM_UpdateGridCardsInPlace(benchmark::State &state)
{
    const QList<Strategy> first = decodeAndSort(listReply(100, 1), listReply(100, 2));
    const QList<Strategy> second = decodeAndSort(listReply(100, 3), listReply(100, 4));
    QWidget content;
    auto *column = new QVBoxLayout(&content);
    QList<StrategyCard *> cards;
    for (int i = 0; i < first.size(); ++i) {
        cards << new StrategyCard(first.at(i), {}, {}, tagsFor(i));
        column->addWidget(cards.last());
    }
    content.resize(420, 200 * 190);
    column->activate();
    bool flip = false;
    for (auto _ : state) {
        const QList<Strategy> &next = (flip = !flip) ? second : first;
        for (int i = 0; i < cards.size(); ++i)
            cards.at(i)->setStrategy(next.at(i), tagsFor(i));
        column->activate();
    }
}
BENCHMARK(BM_UpdateGridCardsInPlace)->Unit(benchmark::kMillisecond);

// For comparison: the first load of a column of card widgets, 200 cards built and laid out.
void BM_BuildGridCards(benchmark::State &state)
{
    const QList<Strategy> strategies = decodeAndSort(listReply(100, 1), listReply(100, 2));
    for (auto _ : state) {
        auto content = std::make_unique<QWidget>();
        auto *column = new QVBoxLayout(content.get());
        for (int i = 0; i < strategies.size(); ++i)
            column->addWidget(new StrategyCard(strategies.at(i), {}, {}, tagsFor(i)));
        content->resize(420, 200 * 190);
        column->activate();
    }
}
BENCHMARK(BM_BuildGridCards)->Unit(benchmark::kMillisecond);

// One scroll step of 120 pixels (a wheel notch) and the repaint of the viewport, through the
// whole list and back to its top.
void scrollSteps(benchmark::State &state, QScrollBar &bar, QWidget &viewport, QPixmap &frame)
{
    int value = 0;
    for (auto _ : state) {
        value += 120;
        if (value > bar.maximum())
            value = 0;
        bar.setValue(value);
        viewport.render(&frame);
    }
}

// For comparison: scrolling a column of 200 card widgets.
void BM_ScrollGridCardColumn(benchmark::State &state)
{
    const QList<Strategy> strategies = decodeAndSort(listReply(100, 1), listReply(100, 2));
    QScrollArea area;
    area.setWidgetResizable(true);
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    for (int i = 0; i < strategies.size(); ++i)
        column->addWidget(new StrategyCard(strategies.at(i), {}, {}, tagsFor(i)));
    area.setWidget(content);
    area.resize(420, 700);
    area.show();
    QCoreApplication::processEvents();
    QPixmap frame(area.viewport()->size());
    scrollSteps(state, *area.verticalScrollBar(), *area.viewport(), frame);
}
BENCHMARK(BM_ScrollGridCardColumn)->Unit(benchmark::kMillisecond);

} // namespace

// The grid list's cards as the kit's view shows them: the first show of 200 strategies (only the
// cards in and around the viewport are built), a reload that updates them in place, and one scroll
// step with its repaint.
namespace {

using GridModel = KeyedListModel<Strategy>;
using card_list_bench::entriesOf;
using card_list_bench::ListWindow;

// The grid page's cards: built, shown and measured the same way.
struct GridBinder final : card_list_bench::Binder<Strategy, StrategyCard, StrategyCardSizer>
{
    explicit GridBinder(const GridModel &model)
        : Binder(model, QStringLiteral("strategyCard_"), tagsFor,
                 [](const Strategy &strategy, const QList<StrategyCardTag> &tags) {
                     return new StrategyCard(strategy, {}, {}, tags);
                 })
    {}
};

void BM_ShowGridList(benchmark::State &state)
{
    card_list_bench::showList<GridBinder>(
        state, entriesOf(decodeAndSort(listReply(100, 1), listReply(100, 2))));
}
BENCHMARK(BM_ShowGridList)->Unit(benchmark::kMillisecond);

void BM_UpdateGridListInPlace(benchmark::State &state)
{
    const QList<KeyedEntry<Strategy>> reloads[2] = {
        entriesOf(decodeAndSort(listReply(100, 1), listReply(100, 2))),
        entriesOf(decodeAndSort(listReply(100, 1, 37), listReply(100, 2, 37)))};
    card_list_bench::reloadList<GridBinder>(
        state, reloads[0],
        [&](int i) -> const QList<KeyedEntry<Strategy>> & { return reloads[i]; });
}
BENCHMARK(BM_UpdateGridListInPlace)->Unit(benchmark::kMillisecond);

// A whole reload: both replies decoded and sorted, then the shown list updated in place.
void BM_ReloadGridList(benchmark::State &state)
{
    const QByteArray replies[2][2] = {{listReply(100, 1), listReply(100, 2)},
                                      {listReply(100, 1, 37), listReply(100, 2, 37)}};
    card_list_bench::reloadList<GridBinder>(
        state, entriesOf(decodeAndSort(replies[0][0], replies[0][1])),
        [&](int i) { return entriesOf(decodeAndSort(replies[i][0], replies[i][1])); });
}
BENCHMARK(BM_ReloadGridList)->Unit(benchmark::kMillisecond);

void BM_ScrollGridList(benchmark::State &state)
{
    ListWindow w;
    GridModel model;
    GridBinder binder(model);
    auto view = w.showList(model, binder);
    model.setEntries(entriesOf(decodeAndSort(listReply(100, 1), listReply(100, 2))));
    QPixmap frame(view->viewport()->size());
    scrollSteps(state, *view->verticalScrollBar(), *view->viewport(), frame);
    view->detach();
}
BENCHMARK(BM_ScrollGridList)->Unit(benchmark::kMillisecond);

} // namespace
