// A Whale OI detail reply's work on each 5-second reload: a day of 5-minute bars, an hour of
// 1-minute bars, 50 positions and 200 closed positions, from the reply's text to the records and
// every value of the summary card (with the positions' floating results). Parse and read are also
// measured on their own.
#include "core/models/whaleoi_detail.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <benchmark/benchmark.h>

namespace {

// 288 bars of 5 minutes and 1440 bars of 1 minute both span 24 hours.
constexpr int fiveMinuteBars = 288;
constexpr int oneMinuteBars = 1440;
constexpr int positionCount = 50;
constexpr int closedCount = 200;
// A fixed time in milliseconds, not the clock's, so every run decodes the same payload.
constexpr qint64 now = 1'700'000'000'000;

// One bar whose values depend only on `i`. The remainders repeat with different periods, so the
// fields do not move in step: i = 100 gives close 64003.75 (100 % 97 = 3) and oiQty 120493.5 (100
// % 53 = 47), while cvdCum climbs by 3.5 per bar without wrapping.
QJsonObject barJson(qint64 ts, int i)
{
    return QJsonObject{{"ts", double(ts)},
                       {"close", 64000 + (i % 97) * 1.25},
                       {"oiQty", 120000 + (i % 53) * 10.5},
                       {"cvdCum", -5000 + i * 3.5},
                       {"fundingRate", 0.0001},
                       {"liqShortVal", (i % 7) * 1500.0},
                       {"liqLongVal", (i % 5) * 900.0},
                       {"di1h", (i % 11) - 5.5}};
}

// Builds the whole reply as compact text, in the code and data envelope that the benchmarks unwrap
// before decoding.
QByteArray payloadText()
{
    QJsonArray bars5m;
    // Oldest first: bar 0 lies 24 hours before `now`, and the last one 5 minutes before it.
    for (int i = 0; i < fiveMinuteBars; ++i)
        bars5m.append(barJson(now - qint64(fiveMinuteBars - i) * 300'000, i));
    QJsonArray bars1m;
    for (int i = 0; i < oneMinuteBars; ++i)
        bars1m.append(barJson(now - qint64(oneMinuteBars - i) * 60'000, i));
    QJsonArray positions;
    // Sides alternate, starting with SELL, and every third position from the first is "opening":
    // 17 of the 50, against 33 "open".
    for (int i = 0; i < positionCount; ++i)
        positions.append(QJsonObject{{"side", i % 2 ? "BUY" : "SELL"},
                                     {"entryPrice", 63500 + i * 10.0},
                                     {"qty", 0.5 + i},
                                     {"status", i % 3 ? "open" : "opening"},
                                     {"orderId", QString::number(900000 + i)},
                                     {"entryTime", "2023-11-14T21:05:00Z"}});
    QJsonArray history;
    // Every third row is "sl", and pnlUsdt runs through -4.5 to 3.5 in steps of 1, so gains and
    // losses are both present.
    for (int i = 0; i < closedCount; ++i)
        history.append(QJsonObject{{"side", i % 2 ? "BUY" : "SELL"},
                                   {"qty", 1 + i % 4},
                                   {"result", i % 3 ? "tp" : "sl"},
                                   {"entryPrice", 64000 + i},
                                   {"closePrice", 64100 - i},
                                   {"holdTime", "1h 5m"},
                                   {"pnlUsdt", (i % 9) - 4.5}});
    QJsonArray logs;
    // The logs run the other way from the bars, newest first: entry 0 is at `now` and the only
    // "spike", entry 9 is 45 minutes earlier.
    for (int i = 0; i < 10; ++i)
        logs.append(QJsonObject{{"ts", double(now - i * 300'000)},
                                {"netPct", 0.01 * i},
                                {"result", i == 0 ? "spike" : "waiting"}});
    const QJsonObject data{
        {"config", QJsonObject{{"symbol", "BTCUSDT"}}},
        {"status", 1},
        {"current", barJson(now, 1)},
        {"bars5m", bars5m},
        {"bars1m", bars1m},
        {"currentDi1h", 2.4},
        {"currentDi30m", -1.1},
        {"liqFadeConfig", QJsonObject{{"enabled", true}}},
        {"liqFadeState",
         QJsonObject{
             {"phase", "armed"}, {"peakLiq", 2'500'000}, {"barsWaited", 3}, {"barLogs", logs}}},
        {"positions", positions},
        {"stats",
         QJsonObject{
             {"winCount", 120}, {"lossCount", 80}, {"totalTrades", 200}, {"totalPnl", 321.5}}},
        {"history", history},
    };
    return QJsonDocument(QJsonObject{{"code", 0}, {"data", data}}).toJson(QJsonDocument::Compact);
}

// Every figure the summary card and the positions show.
double summaryValues(const WhaleOIDetail &detail)
{
    // Without a summary the sum starts at 0, and the positions are still added. Returning one
    // total that uses every figure lets the caller keep all of the work from being optimised away.
    const std::optional<WhaleOISummary> summary = WhaleOISummary::of(detail);
    double sum = summary ? summary->oiChange24h + summary->oiChange1h + summary->oiChange5m +
                               summary->cvdChange24h + summary->cvdChange1h + summary->cvdChange5m +
                               summary->priceChangePct
                         : 0.0;
    // Read once, so that all positions are valued at the same price.
    const double price = detail.markPrice();
    for (const WhaleOIPosition &p : detail.positions) {
        if (p.isListed())
            sum += p.unrealisedPnl(price);
    }
    return sum;
}

// Guards the timings: if the payload's field names and the decoder no longer matched, a benchmark
// would time the reading of empty lists and look fast. SkipWithError only marks the run as failed,
// so the caller must return on false.
bool checkPayload(benchmark::State &state, const WhaleOIDetail &detail)
{
    if (detail.bars5m.size() != fiveMinuteBars || detail.bars1m.size() != oneMinuteBars ||
        detail.positions.size() != positionCount || detail.history.size() != closedCount) {
        state.SkipWithError("the payload does not decode to its bars and positions");
        return false;
    }
    return true;
}

void BM_WhaleOIDetailParse(benchmark::State &state)
{
    // Built outside the loop, so that only the parsing is timed.
    const QByteArray text = payloadText();
    for (auto _ : state) {
        // The document is local to the pass, so freeing it counts towards the time as well.
        const QJsonDocument doc = QJsonDocument::fromJson(text);
        benchmark::DoNotOptimize(doc);
    }
    // The size of the reply, reported beside the time as a plain number, not as a rate.
    state.counters["bytes"] = double(text.size());
}
BENCHMARK(BM_WhaleOIDetailParse)->Unit(benchmark::kMicrosecond);

void BM_WhaleOIDetailRead(benchmark::State &state)
{
    // Parsed once before the loop, which leaves only the step from JSON objects to records in the
    // measurement.
    const QJsonObject data =
        QJsonDocument::fromJson(payloadText()).object().value("data").toObject();
    // This decoded copy serves the check alone; the loop makes its own on each pass.
    if (!checkPayload(state, WhaleOIDetail::fromJson(data)))
        return;
    for (auto _ : state) {
        const WhaleOIDetail detail = WhaleOIDetail::fromJson(data);
        benchmark::DoNotOptimize(detail);
    }
}
BENCHMARK(BM_WhaleOIDetailRead)->Unit(benchmark::kMicrosecond);

void BM_WhaleOIDetailSummary(benchmark::State &state)
{
    // Decoded once, so the loop times nothing but the summary and the position results.
    const WhaleOIDetail detail = WhaleOIDetail::fromJson(
        QJsonDocument::fromJson(payloadText()).object().value("data").toObject());
    if (!checkPayload(state, detail))
        return;
    for (auto _ : state)
        benchmark::DoNotOptimize(summaryValues(detail));
}
BENCHMARK(BM_WhaleOIDetailSummary)->Unit(benchmark::kMicrosecond);

// The whole budgeted step: text to document to records to summary.
void BM_WhaleOIDetailDecodeAndSummary(benchmark::State &state)
{
    // Uses the same payload as the read and summary benchmarks, which check its counts, so no
    // check is repeated here.
    const QByteArray text = payloadText();
    for (auto _ : state) {
        const QJsonDocument doc = QJsonDocument::fromJson(text);
        // The Latin-1 view looks the key up without building a QString on each timed pass.
        const WhaleOIDetail detail =
            WhaleOIDetail::fromJson(doc.object().value(QLatin1StringView("data")).toObject());
        benchmark::DoNotOptimize(summaryValues(detail));
    }
}
BENCHMARK(BM_WhaleOIDetailDecodeAndSummary)->Unit(benchmark::kMicrosecond);

} // namespace
