// The work of one keystroke in the funding rates search: filtering and sorting 2,000 rows, and
// repainting a full viewport of painted rows. Run it in a Release build. The keystroke reports
// the median and the 95th percentile of single keystrokes: the CPU time of the thread that runs
// them (p50_us, p95_us) and of the whole process (process_p95_us), which adds the work Qt hands
// to its thread pool for large fills.
#include "app/funding/funding_rates_model.h"
#include "app/funding/funding_row_delegate.h"
#include "app/theme/app_theme.h"

#include <QCoreApplication>
#include <QImage>
#include <QJsonObject>
#include <QListView>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>
#include <random>
#include <vector>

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

// The rates as the page holds them after a load, ready for the search.
const FundingSearch &search2000()
{
    static const FundingSearch search(rates2000());
    return search;
}

// CPU time of the calling thread or of the whole process, in microseconds.
double cpuUs(clockid_t clock)
{
    timespec t{};
    clock_gettime(clock, &t);
    return static_cast<double>(t.tv_sec) * 1e6 + static_cast<double>(t.tv_nsec) / 1e3;
}

double percentile(std::vector<double> values, double fraction)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const auto at = static_cast<size_t>(fraction * static_cast<double>(values.size() - 1) + 0.5);
    return values[std::min(at, values.size() - 1)];
}

const QString &queryOf(int letters)
{
    static const QString one = QStringLiteral("b");
    static const QString three = QStringLiteral("btc");
    return letters == 1 ? one : three;
}

void BM_FundingFilterSort(benchmark::State &state)
{
    const QString &query = queryOf(static_cast<int>(state.range(0)));
    const auto mode = static_cast<FundingSortMode>(state.range(1));
    qsizetype shown = 0;
    const FundingSearch &search = search2000();
    for (auto _ : state) {
        QList<FundingRate> rows = search.filtered(query, mode);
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
        view.setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
        view.resize(420, 760);
        view.show();
        model.setRows(search2000().filtered(QString(), FundingSortMode::RateAsc));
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
    std::vector<double> times;
    std::vector<double> processTimes;
    for (auto _ : state) {
        const double start = cpuUs(CLOCK_THREAD_CPUTIME_ID);
        const double processStart = cpuUs(CLOCK_PROCESS_CPUTIME_ID);
        table.model.setRows(search2000().filtered(steps[step], FundingSortMode::RateAsc));
        step = (step + 1) % std::size(steps);
        table.view.doItemsLayout();
        QCoreApplication::processEvents();
        table.paint();
        benchmark::DoNotOptimize(table.frame.constBits());
        times.push_back(cpuUs(CLOCK_THREAD_CPUTIME_ID) - start);
        processTimes.push_back(cpuUs(CLOCK_PROCESS_CPUTIME_ID) - processStart);
    }
    state.counters["p50_us"] = percentile(times, 0.50);
    state.counters["p95_us"] = percentile(times, 0.95);
    state.counters["process_p95_us"] = percentile(processTimes, 0.95);
}
BENCHMARK(BM_FundingKeystroke)->Unit(benchmark::kMicrosecond);

} // namespace
