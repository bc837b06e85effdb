// The work of the Whale OI positions section on a detail reload: the first show of 50 listed
// positions with the results card, a later payload with moved prices shown on the same blocks,
// and painting the section. Run it in a Release build.
#include "core/models/whaleoi_detail.h"
#include "core/services/api_client.h"
#include "app/whaleoi/whaleoi_trading.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonObject>

#include <benchmark/benchmark.h>

namespace {

// A payload with `count` positions, every third one still opening, and 200 closed positions;
// `move` shifts the current price.
WhaleOIDetail tradingDetail(int count, int move)
{
    QJsonArray positions;
    for (int i = 0; i < count; ++i) {
        positions.append(QJsonObject{
            {QStringLiteral("orderId"), 1000 + i},
            {QStringLiteral("side"), i % 2 ? QStringLiteral("SELL") : QStringLiteral("BUY")},
            {QStringLiteral("qty"), 0.5 + i},
            {QStringLiteral("status"), i % 3 ? QStringLiteral("open") : QStringLiteral("opening")},
            {QStringLiteral("entryPrice"), 100.0 + i * 0.1},
            {QStringLiteral("entryTime"), QStringLiteral("2024-03-07T01:05:00Z")}});
    }
    QJsonArray history;
    for (int i = 0; i < 200; ++i) {
        history.append(QJsonObject{{QStringLiteral("side"), QStringLiteral("BUY")},
                                   {QStringLiteral("qty"), 1.0},
                                   {QStringLiteral("result"), QStringLiteral("tp")},
                                   {QStringLiteral("entryPrice"), 100.0},
                                   {QStringLiteral("closePrice"), 101.0},
                                   {QStringLiteral("holdTime"), QStringLiteral("5m")},
                                   {QStringLiteral("pnlUsdt"), 1.0}});
    }
    return WhaleOIDetail::fromJson(QJsonObject{
        {QStringLiteral("current"), QJsonObject{{QStringLiteral("close"), 101.0 + move * 0.25}}},
        {QStringLiteral("positions"), positions},
        {QStringLiteral("stats"), QJsonObject{{QStringLiteral("winCount"), 120},
                                              {QStringLiteral("lossCount"), 80},
                                              {QStringLiteral("totalTrades"), 200},
                                              {QStringLiteral("totalPnl"), 42.5 + move}}},
        {QStringLiteral("history"), history}});
}

WhaleOITradingContext benchContext()
{
    return WhaleOITradingContext{{}, QStringLiteral("wk-1"), &ApiClient::shared(), {}};
}

void BM_PositionsFirstShow(benchmark::State &state)
{
    const WhaleOIDetail detail = tradingDetail(50, 0);
    for (auto _ : state) {
        WhaleOIPositionsSection section(benchContext());
        section.resize(400, 2000);
        section.setDetail(detail);
        section.grab();
        if (section.positionBlocks().size() != 50)
            state.SkipWithError("the payload did not show 50 positions");
    }
}
BENCHMARK(BM_PositionsFirstShow)->Unit(benchmark::kMillisecond);

// A reload with moved prices: every block keeps its widgets and takes new texts.
void BM_PositionsReloadInPlace(benchmark::State &state)
{
    const WhaleOIDetail first = tradingDetail(50, 0);
    const WhaleOIDetail later = tradingDetail(50, 1);
    WhaleOIPositionsSection section(benchContext());
    section.resize(400, 2000);
    section.setDetail(first);
    section.grab();
    bool flip = false;
    for (auto _ : state) {
        flip = !flip;
        section.setDetail(flip ? later : first);
    }
    QCoreApplication::processEvents();
}
BENCHMARK(BM_PositionsReloadInPlace)->Unit(benchmark::kMillisecond);

// Painting the whole section, all 50 blocks at once; a screen paints only what it scrolls into
// view.
void BM_PositionsPaint(benchmark::State &state)
{
    WhaleOIPositionsSection section(benchContext());
    section.resize(400, 2000);
    section.setDetail(tradingDetail(50, 0));
    section.grab();
    for (auto _ : state)
        section.grab();
}
BENCHMARK(BM_PositionsPaint)->Unit(benchmark::kMillisecond);

} // namespace
