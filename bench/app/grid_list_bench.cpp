// The work of one grid list reload with 200 strategies on the two keys: decoding the two list
// replies, and showing the result on cards that already exist (the in-place update) or on new
// ones (the first load). Run it in a Release build.
#include "core/models/strategy.h"
#include "app/grid/strategy_card.h"
#include "app/theme/app_theme.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QVBoxLayout>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>

namespace {

// One key's list reply, as the bot service sends it, with `count` strategies.
QByteArray listReply(int count, int seed)
{
    QJsonArray items;
    for (int i = 0; i < count; ++i) {
        const double price = 100 + (i * 7 + seed) % 900;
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

// A periodic reload: every card exists and takes the new figures in place, then the list lays
// itself out again.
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

// The first load: 200 cards are built and laid out.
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

} // namespace
