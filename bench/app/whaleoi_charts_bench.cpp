// The nine charts of a Whale OI detail over a day of five-minute bars and a day of one-minute bars:
// computing what they draw, and painting each of them whole at 600 × 240 into an image, as a card
// does when its bars or its size change. Run it in a Release build.
#include "app/theme/chart_style.h"
#include "app/whaleoi/whaleoi_chart_card.h"
#include "app/whaleoi/whaleoi_charts.h"

#include <QImage>
#include <QPainter>
#include <QSemaphore>
#include <QThreadPool>

#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <random>

namespace {

using whaleoi::charts::ChartGeometry;

const QSize kCardSize(600, 240);

// `count` bars of `minutes` each up to now: a small coin drifting around 0.52 USDT with about
// 120 M of open interest, a wandering volume delta, liquidations in a bar out of three, and on
// the five-minute bars the 1-hour DI value.
QList<WhaleOIBar> dayOfBars(int count, int minutes, bool withDi, unsigned seed)
{
    std::mt19937 random(seed);
    std::normal_distribution<double> step(0, 1);
    std::uniform_real_distribution<double> unit(0, 1);
    const qint64 end = 1709773500000; // 2024-03-07 01:05 UTC
    double price = 0.5234;
    double oi = 1.2e8;
    double cvd = 0;
    QList<WhaleOIBar> bars;
    bars.reserve(count);
    for (int i = 0; i < count; ++i) {
        price *= 1 + 0.002 * step(random);
        oi *= 1 + 0.003 * step(random);
        cvd += 2e5 * step(random);
        WhaleOIBar b;
        b.ts = end - qint64(count - 1 - i) * minutes * 60000;
        b.hasTs = true;
        b.close = price;
        b.oiQty = oi;
        b.hasOiQty = true;
        b.cvdCum = cvd;
        b.hasCvdCum = true;
        b.fundingRate = 0.0001;
        if (unit(random) < 0.33) {
            b.liqShortVal = oi * 0.002 * unit(random);
            b.liqLongVal = oi * 0.002 * unit(random);
        }
        if (withDi)
            b.di1h = 3 * std::sin(i / 20.0) + 0.5 * step(random);
        bars << b;
    }
    return bars;
}

struct Card
{
    WhaleOIChartKind kind;
    const QList<WhaleOIBar> *bars;
};

struct Payload
{
    QList<WhaleOIBar> bars5m = dayOfBars(288, 5, true, 5);
    QList<WhaleOIBar> bars1m = dayOfBars(1440, 1, false, 1);

    // The cards of the detail screen, top to bottom.
    [[nodiscard]] std::array<Card, 9> cards() const
    {
        return {{{WhaleOIChartKind::Scatter, &bars5m},
                 {WhaleOIChartKind::Scatter, &bars1m},
                 {WhaleOIChartKind::OIBars, &bars5m},
                 {WhaleOIChartKind::OIBars, &bars1m},
                 {WhaleOIChartKind::LiqBars, &bars5m},
                 {WhaleOIChartKind::LiqBars, &bars1m},
                 {WhaleOIChartKind::TimeSeries, &bars5m},
                 {WhaleOIChartKind::TimeSeries, &bars1m},
                 {WhaleOIChartKind::DIBars, &bars5m}}};
    }
};

const Payload &payload()
{
    static const Payload p;
    return p;
}

void BM_NineChartGeometries(benchmark::State &state)
{
    const ChartStyle &style = ChartStyle::get();
    const auto cards = payload().cards();
    for (auto _ : state) {
        for (const Card &card : cards) {
            ChartGeometry g =
                whaleoi::charts::chartGeometry(card.kind, *card.bars, kCardSize, style);
            benchmark::DoNotOptimize(g);
        }
    }
}
BENCHMARK(BM_NineChartGeometries)->Unit(benchmark::kMillisecond);

// Painting only: the geometry is ready, as a card keeps it between its bars' changes.
void BM_PaintNineCharts(benchmark::State &state)
{
    const ChartStyle &style = ChartStyle::get();
    QList<ChartGeometry> geometries;
    for (const Card &card : payload().cards())
        geometries << whaleoi::charts::chartGeometry(card.kind, *card.bars, kCardSize, style);
    QImage image(kCardSize, QImage::Format_ARGB32_Premultiplied);
    const QString title = QStringLiteral("OI vs Price (24h · 5m)");
    for (auto _ : state) {
        for (const ChartGeometry &g : geometries) {
            image.fill(Qt::transparent);
            QPainter painter(&image);
            paintChartCard(painter, kCardSize, title, g, style);
        }
    }
    if (image.pixel(300, 120) == 0)
        state.SkipWithError("the charts painted nothing");
}
// CPU time of the whole process: the raster engine's pool threads do part of the work.
BENCHMARK(BM_PaintNineCharts)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

// One card of the screen (0 to 8, top to bottom) painted whole, to see where the time goes.
void BM_PaintChart(benchmark::State &state)
{
    const ChartStyle &style = ChartStyle::get();
    const Card card = payload().cards()[static_cast<std::size_t>(state.range(0))];
    const ChartGeometry g = whaleoi::charts::chartGeometry(card.kind, *card.bars, kCardSize, style);
    QImage image(kCardSize, QImage::Format_ARGB32_Premultiplied);
    const QString title = QStringLiteral("chart");
    for (auto _ : state) {
        image.fill(Qt::transparent);
        QPainter painter(&image);
        paintChartCard(painter, kCardSize, title, g, style);
    }
}
BENCHMARK(BM_PaintChart)->DenseRange(0, 8)->Unit(benchmark::kMicrosecond);

} // namespace

namespace {

// Where the time of the nine charts goes: each layer of every chart on its own (0 the card with
// its title and nothing else, then lines, rectangles, circles, paths, texts).
void BM_PaintNineChartsLayer(benchmark::State &state)
{
    const ChartStyle &style = ChartStyle::get();
    QList<ChartGeometry> layers;
    for (const Card &card : payload().cards()) {
        const ChartGeometry full =
            whaleoi::charts::chartGeometry(card.kind, *card.bars, kCardSize, style);
        ChartGeometry only;
        only.plot = full.plot;
        only.range = full.range;
        switch (state.range(0)) {
        case 1:
            only.lines = full.lines;
            break;
        case 2:
            only.rects = full.rects;
            break;
        case 3:
            only.circles = full.circles;
            break;
        case 4:
            only.paths = full.paths;
            break;
        case 5:
            only.texts = full.texts;
            break;
        default:
            break;
        }
        layers << only;
    }
    QImage image(kCardSize, QImage::Format_ARGB32_Premultiplied);
    const QString title = QStringLiteral("OI vs Price (24h · 5m)");
    for (auto _ : state) {
        for (const ChartGeometry &g : layers) {
            image.fill(Qt::transparent);
            QPainter painter(&image);
            paintChartCard(painter, kCardSize, title, g, style);
        }
    }
}
BENCHMARK(BM_PaintNineChartsLayer)->DenseRange(0, 5)->Unit(benchmark::kMillisecond);

} // namespace

namespace {

// The same nine paints run by a thread of the global pool. The raster engine hands large fills
// (over about 96 spans: the card's panel, tall bars, long lines) to that pool in pieces unless it
// is already running on it, and each hand-off costs wake-ups; on a busy machine they dominate.
void BM_PaintNineChartsOnPoolThread(benchmark::State &state)
{
    const ChartStyle &style = ChartStyle::get();
    QList<ChartGeometry> geometries;
    for (const Card &card : payload().cards())
        geometries << whaleoi::charts::chartGeometry(card.kind, *card.bars, kCardSize, style);
    QImage image(kCardSize, QImage::Format_ARGB32_Premultiplied);
    const QString title = QStringLiteral("OI vs Price (24h · 5m)");
    QThreadPool *pool = QThreadPool::globalInstance();
    for (auto _ : state) {
        QSemaphore done;
        pool->start([&]() {
            for (const ChartGeometry &g : geometries) {
                image.fill(Qt::transparent);
                QPainter painter(&image);
                paintChartCard(painter, kCardSize, title, g, style);
            }
            done.release();
        });
        done.acquire();
    }
}
BENCHMARK(BM_PaintNineChartsOnPoolThread)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();

} // namespace
