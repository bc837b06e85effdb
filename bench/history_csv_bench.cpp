// The CSV text of a large history, as an export builds it on a worker thread: 20,000 grid or DCA
// orders, 20,000 closed Whale OI trades, 20,000 past fundings.
#include "core/models/history_csv.h"

#include <QJsonValue>

#include <benchmark/benchmark.h>

namespace {

// Sets both the input size and the item count per iteration, so the rate each benchmark reports is
// in rows per second.
constexpr int recordCount = 20000;
constexpr qint64 firstMs = 1700000000000;

void orderHistory(benchmark::State &state)
{
    QList<OrderInfo> orders;
    QList<double> quantities;
    for (int i = 0; i < recordCount; ++i) {
        OrderInfo order;
        order.side = i % 2 ? QStringLiteral("sell") : QStringLiteral("buy");
        order.px = QString::number(65000 + i * 0.5, 'f', 1);
        order.avgPx = order.px;
        order.sz = QStringLiteral("0.01");
        order.accFillSz = QStringLiteral("0.01");
        // Newest first: each order is a minute older than the one before it.
        order.uTime = QString::number(firstMs - i * 60000LL);
        orders.append(order);
        // Runs parallel to `orders`, one quantity per order at the same index, cycling from 0.01
        // to 0.07.
        quantities.append(0.01 * (1 + i % 7));
    }
    // The input is built before the loop, so only the CSV text is timed, including freeing it.
    for (auto _ : state)
        benchmark::DoNotOptimize(orderHistoryCsv(orders, quantities));
    state.SetItemsProcessed(state.iterations() * recordCount);
}
BENCHMARK(orderHistory)->Unit(benchmark::kMillisecond);

void whaleOITrades(benchmark::State &state)
{
    QList<WhaleOITrade> trades;
    for (int i = 0; i < recordCount; ++i) {
        WhaleOITrade trade;
        trade.symbol = QStringLiteral("SYM%1USDT").arg(i % 300);
        trade.isLong = i % 2;
        trade.result = i % 3 ? QStringLiteral("tp") : QStringLiteral("sl");
        // Cycles through eleven values from -6.85 to 6.85, zero included, independently of
        // `result`.
        trade.pnlUsdt = (i % 11 - 5) * 1.37;
        trade.entryPrice = QString::number(0.1 + i * 0.001, 'f', 4);
        trade.closePrice = QString::number(0.1 + i * 0.0011, 'f', 4);
        // The minute is padded to two digits, so i = 5 gives 08:05.
        trade.entryTime = QStringLiteral("2024-03-14T08:%1:00Z").arg(i % 60, 2, 10, QChar(u'0'));
        trade.closeTime = QStringLiteral("2024-03-14T09:%1:00Z").arg(i % 60, 2, 10, QChar(u'0'));
        trade.holdTime = QStringLiteral("1h");
        trade.entryOI = 12345678.0 + i;
        trade.entryCVD = -4321.5 + i;
        trade.entryFunding = 0.0001 * (i % 5);
        trades.append(trade);
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(whaleOITradesCsv(trades));
    state.SetItemsProcessed(state.iterations() * recordCount);
}
BENCHMARK(whaleOITrades)->Unit(benchmark::kMillisecond);

void fundingHistory(benchmark::State &state)
{
    QList<FundingHistoryRecord> records;
    // One funding every eight hours, newest first. The offset has to be 64-bit: 19,999 steps of
    // 28,800,000 ms are far beyond the range of an int.
    for (int i = 0; i < recordCount; ++i)
        records.append(FundingHistoryRecord{firstMs - i * 28800000LL, 0.0001 * (i % 9 - 4), {}});
    for (auto _ : state)
        benchmark::DoNotOptimize(fundingHistoryCsv(records));
    state.SetItemsProcessed(state.iterations() * recordCount);
}
BENCHMARK(fundingHistory)->Unit(benchmark::kMillisecond);

} // namespace
