// The nine chart cards of the Whale OI detail over a day of five-minute bars and an hour and a
// day of one-minute bars, and each chart with too little to draw, on the panel background.
#include "screenshots/shots.h"

#include "app/theme/whaleoi_style.h"
#include "app/whaleoi/whaleoi_chart_card.h"

#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <random>

namespace {

// `count` bars of `minutes` each up to 2024-03-07 09:05 UTC: a coin drifting around 0.52 USDT
// with about 120 M of open interest, a wandering volume delta, liquidations in some bars, and on
// the five-minute bars the 1-hour DI value.
QList<WhaleOIBar> dayOfBars(int count, int minutes, bool withDi, unsigned seed)
{
    std::mt19937 random(seed);
    std::normal_distribution<double> step(0, 1);
    std::uniform_real_distribution<double> unit(0, 1);
    const qint64 end = 1709802300000;
    double price = 0.5234;
    double oi = 1.2e8;
    double cvd = 0;
    QList<WhaleOIBar> bars;
    for (int i = 0; i < count; ++i) {
        price *= 1 + 0.002 * step(random) + 0.0003;
        oi *= 1 + 0.003 * step(random) + 0.0004;
        cvd += 2e5 * step(random) + 3e4;
        WhaleOIBar b;
        b.ts = end - qint64(count - 1 - i) * minutes * 60000;
        b.hasTs = true;
        b.close = price;
        b.oiQty = oi;
        b.hasOiQty = true;
        b.cvdCum = cvd;
        b.hasCvdCum = true;
        if (unit(random) < 0.3)
            b.liqShortVal = oi * 0.001 * unit(random);
        if (unit(random) < 0.3)
            b.liqLongVal = oi * 0.0008 * unit(random);
        if (withDi)
            b.di1h = 3 * std::sin(i / 20.0) + 0.5 * step(random);
        bars << b;
    }
    return bars;
}

struct Chart
{
    const char *title;
    WhaleOIChartKind kind;
    QList<WhaleOIBar> bars;
};

// A column of cards as the detail lists them: 12 pixels from the window's edges, 10 apart.
void shootColumn(Shots &shots, const QList<Chart> &charts, const QString &name)
{
    QWidget window;
    window.setAutoFillBackground(true);
    QPalette palette = window.palette();
    palette.setColor(QPalette::Window, WhaleOIStyle::get().background);
    window.setPalette(palette);
    auto *column = new QVBoxLayout(&window);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(10);
    for (const Chart &chart : charts) {
        auto *card = new WhaleOIChartCard(QString::fromUtf8(chart.title), chart.kind, &window);
        card->setBars(chart.bars);
        column->addWidget(card);
    }
    column->addStretch();
    window.resize(420, 24 + 250 * int(charts.size()) - 10);
    window.show();
    shots.saveWholeHeight(window, name, 100);
}

} // namespace

void shootWhaleOICharts(Shots &shots)
{
    const QList<WhaleOIBar> bars5m = dayOfBars(288, 5, true, 5);
    const QList<WhaleOIBar> bars1m = dayOfBars(60, 1, false, 1);
    const QList<WhaleOIBar> day1m = dayOfBars(1440, 1, false, 7);
    shootColumn(shots,
                {{"OI vs Price — 24小时 (5m)", WhaleOIChartKind::Scatter, bars5m},
                 {"OI vs Price — 1小时 (1m)", WhaleOIChartKind::Scatter, bars1m},
                 {"OI 变化 — 24小时 (5m)", WhaleOIChartKind::OIBars, bars5m}},
                QStringLiteral("cards-1-3"));
    shootColumn(shots,
                {{"OI 变化 — 1小时 (1m)", WhaleOIChartKind::OIBars, bars1m},
                 {"爆仓 — 24小时 (5m)", WhaleOIChartKind::LiqBars, bars5m},
                 {"爆仓 — 1小时 (1m)", WhaleOIChartKind::LiqBars, bars1m}},
                QStringLiteral("cards-4-6"));
    shootColumn(shots,
                {{"CVD & Price — 24小时 (5m)", WhaleOIChartKind::TimeSeries, bars5m},
                 {"CVD & Price — 1小时 (1m)", WhaleOIChartKind::TimeSeries, bars1m},
                 {"DI (1h) — 24小时 (5m)", WhaleOIChartKind::DIBars, bars5m}},
                QStringLiteral("cards-7-9"));
    // A day of one-minute bars: the thinnest bars and the densest scatter and lines.
    shootColumn(shots,
                {{"OI vs Price — 1小时 (1m)", WhaleOIChartKind::Scatter, day1m},
                 {"OI 变化 — 1小时 (1m)", WhaleOIChartKind::OIBars, day1m},
                 {"CVD & Price — 1小时 (1m)", WhaleOIChartKind::TimeSeries, day1m}},
                QStringLiteral("day-of-1m-bars"));

    // Too little to draw. Two equal bars make the scatter's degenerate fit; open interest 0
    // everywhere hides the liquidations that are given.
    QList<WhaleOIBar> twoEqual = bars5m.mid(0, 1) + bars5m.mid(0, 1);
    QList<WhaleOIBar> noOi = bars5m.mid(0, 20);
    for (WhaleOIBar &b : noOi) {
        b.oiQty = 0;
        b.liqShortVal = 1000;
    }
    QList<WhaleOIBar> calmDi = bars5m.mid(0, 40);
    for (WhaleOIBar &b : calmDi)
        b.di1h = std::clamp(*b.di1h / 3, -1.0, 1.0);
    shootColumn(shots,
                {{"OI vs Price — 24小时 (5m)", WhaleOIChartKind::Scatter, bars5m.mid(0, 1)},
                 {"OI vs Price — 24小时 (5m)", WhaleOIChartKind::Scatter, twoEqual},
                 {"OI 变化 — 24小时 (5m)", WhaleOIChartKind::OIBars, bars5m.mid(0, 1)}},
                QStringLiteral("empty-scatter-oi"));
    shootColumn(shots,
                {{"爆仓 — 24小时 (5m)", WhaleOIChartKind::LiqBars, noOi},
                 {"爆仓 — 1小时 (1m)", WhaleOIChartKind::LiqBars, {}},
                 {"CVD & Price — 24小时 (5m)", WhaleOIChartKind::TimeSeries, {}}},
                QStringLiteral("empty-liq-series"));
    shootColumn(shots,
                {{"DI (1h) — 24小时 (5m)", WhaleOIChartKind::DIBars, bars5m.mid(0, 1)},
                 {"DI (1h) — 24小时 (5m)", WhaleOIChartKind::DIBars, calmDi}},
                QStringLiteral("empty-di-and-calm-di"));
}
