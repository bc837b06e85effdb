// The work of one keystroke in the funding rates search: filtering and sorting 2,000 rows, and
// repainting a full viewport of painted rows. Run it in a Release build.
#include "app/funding/funding_rates_model.h"
#include "app/funding/funding_row_delegate.h"
#include "app/theme/app_theme.h"

#include <QCoreApplication>
#include <QImage>
#include <QJsonObject>
#include <QListView>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <random>

namespace {

// Half OKX ids ("ABC-USDT-SWAP"), half Binance ids ("ABCUSDT"), coins of 2 to 6 letters with
// the letter mix of real tickers, a few of them holding "BTC".
const QList<FundingRate> &rates2000()
{
    static const QList<FundingRate> rates = [] {
        std::mt19937 random(20240314);
        std::uniform_int_distribution<int> length(2, 6);
        std::uniform_int_distribution<int> letter(0, 25);
        std::normal_distribution<double> rate(0.0001, 0.0003);
        QList<FundingRate> out;
        for (int i = 0; i < 2000; ++i) {
            QString coin;
            if (i % 97 == 0)
                coin = QStringLiteral("BTC");
            for (int n = length(random); coin.size() < n;)
                coin += QChar(u'A' + letter(random));
            const bool okx = i % 2 == 0;
            const QString id =
                okx ? coin + QStringLiteral("-USDT-SWAP") : coin + QStringLiteral("USDT");
            out.append(FundingRate::fromJson(
                QJsonObject{{QStringLiteral("instId"), id},
                            {QStringLiteral("fundingRate"), QString::number(rate(random), 'f', 8)},
                            {QStringLiteral("nextFundingTime"), QStringLiteral("1700000000000")},
                            {QStringLiteral("fundingIntervalHours"), 8}},
                okx ? QStringLiteral("OKX") : QStringLiteral("BN")));
        }
        return out;
    }();
    return rates;
}

const QString &queryOf(int letters)
{
    static const QString one = QStringLiteral("b");
    static const QString three = QStringLiteral("btc");
    return letters == 1 ? one : three;
}

void BM_FundingFilterSort(benchmark::State &state)
{
    const QList<FundingRate> &rates = rates2000();
    const QString &query = queryOf(static_cast<int>(state.range(0)));
    const auto mode = static_cast<FundingSortMode>(state.range(1));
    qsizetype shown = 0;
    for (auto _ : state) {
        QList<FundingRate> rows = filteredRates(rates, query, mode);
        shown = rows.size();
        benchmark::DoNotOptimize(rows.data());
    }
    state.counters["rows"] = static_cast<double>(shown);
}
BENCHMARK(BM_FundingFilterSort)
    ->ArgNames({"letters", "sort"})
    ->ArgsProduct({{1, 3}, {0, 1, 2}})
    ->Unit(benchmark::kMicrosecond);

// A 420 x 760 table (about 12 rows in view) as the tab shows it.
struct Table
{
    Table()
    {
        view.setModel(&model);
        view.setItemDelegate(new FundingRowDelegate(&view));
        view.setUniformItemSizes(true);
        view.setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
        view.resize(420, 760);
        view.show();
        model.setRows(filteredRates(rates2000(), QString(), FundingSortMode::RateAsc));
        QCoreApplication::processEvents();
    }

    void paint()
    {
        frame.fill(AppTheme::dark().colors.background);
        view.viewport()->render(&frame, QPoint(), QRegion(), QWidget::DrawChildren);
    }

    FundingRatesModel model;
    QListView view;
    QImage frame{420, 760, QImage::Format_ARGB32_Premultiplied};
};

void BM_FundingRepaintViewport(benchmark::State &state)
{
    Table table;
    for (auto _ : state) {
        table.paint();
        benchmark::DoNotOptimize(table.frame.constBits());
    }
    state.counters["rowsInView"] = static_cast<double>(
        table.view.viewport()->height() / table.view.visualRect(table.model.index(0)).height());
}
BENCHMARK(BM_FundingRepaintViewport)->Unit(benchmark::kMicrosecond);

// One keystroke end to end: typing "btc" and deleting it again, each step filtering and sorting,
// updating the model in place, laying the view out and repainting it.
void BM_FundingKeystroke(benchmark::State &state)
{
    Table table;
    const QString steps[] = {QStringLiteral("b"),  QStringLiteral("bt"), QStringLiteral("btc"),
                             QStringLiteral("bt"), QStringLiteral("b"),  QString()};
    std::size_t step = 0;
    for (auto _ : state) {
        table.model.setRows(filteredRates(rates2000(), steps[step], FundingSortMode::RateAsc));
        step = (step + 1) % std::size(steps);
        table.view.doItemsLayout();
        QCoreApplication::processEvents();
        table.paint();
        benchmark::DoNotOptimize(table.frame.constBits());
    }
}
BENCHMARK(BM_FundingKeystroke)->Unit(benchmark::kMicrosecond);

} // namespace
