// Decoding of reply bodies as the client does it (the shape check, then Qt's parser): a Whale OI
// detail-sized reply, the detail read from it, and the worst bodies the bounds still admit (nested
// lists at the depth limit, a flat list of bars, each with as many lists or objects as admitted),
// which tell why large bodies are parsed on a worker thread: they take longer than a frame.
#include "core/models/whaleoi_detail.h"
#include "core/services/reply_decoding.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <benchmark/benchmark.h>

namespace {

constexpr qint64 now = 1'700'000'000'000;
const QString json = QStringLiteral("application/json");

QByteArray barText(qint64 ts, int i)
{
    return QJsonDocument(QJsonObject{{"ts", double(ts)},
                                     {"close", 64000 + (i % 97) * 1.25},
                                     {"oiQty", 120000 + (i % 53) * 10.5},
                                     {"cvdCum", -5000 + i * 3.5},
                                     {"fundingRate", 0.0001},
                                     {"liqShortVal", (i % 7) * 1500.0},
                                     {"liqLongVal", (i % 5) * 900.0},
                                     {"di1h", (i % 11) - 5.5}})
        .toJson(QJsonDocument::Compact);
}

QByteArray barsText(int count, qint64 step)
{
    QByteArray out("[");
    for (int i = 0; i < count; ++i) {
        if (i > 0)
            out += ',';
        out += barText(now - qint64(count - i) * step, i);
    }
    return out + ']';
}

// A detail reply as the bot service sends it: a day of 5-minute bars, a day of 1-minute bars,
// 50 positions and 200 closed positions.
QByteArray detailReply()
{
    QByteArray positions("[");
    for (int i = 0; i < 50; ++i)
        positions += QByteArray(i ? "," : "") +
                     R"({"side":"BUY","entryPrice":63500.0,"qty":1.5,"status":"open","orderId":)" +
                     QByteArray::number(900000 + i) + R"(,"entryTime":"2023-11-14T21:05:00Z"})";
    positions += ']';
    QByteArray history("[");
    for (int i = 0; i < 200; ++i)
        history += QByteArray(i ? "," : "") +
                   R"({"side":"SELL","qty":2,"result":"tp","entryPrice":64000,"closePrice":)"
                   R"(63900,"holdTime":"1h 5m","pnlUsdt":)" +
                   QByteArray::number(i % 9 - 4.5) + '}';
    history += ']';
    return R"({"code":0,"data":{"config":{"symbol":"BTCUSDT"},"status":1,"current":)" +
           barText(now, 1) + R"(,"bars5m":)" + barsText(288, 300'000) + R"(,"bars1m":)" +
           barsText(1440, 60'000) +
           R"(,"currentDi1h":2.4,"currentDi30m":-1.1,"liqFadeConfig":{"enabled":true},)"
           R"("positions":)" +
           positions + R"(,"stats":{"winCount":120,"lossCount":80},"history":)" + history + "}}";
}

// `piece` repeated in a list until the body is just under `bytes`.
QByteArray filled(const QByteArray &piece, qint64 bytes)
{
    const qint64 count = (bytes - 2) / (piece.size() + 1);
    QByteArray out;
    out.reserve(bytes);
    out += '[';
    for (qint64 i = 0; i < count; ++i) {
        if (i > 0)
            out += ',';
        out += piece;
    }
    return out + ']';
}

// `count` copies of `piece` in a list.
QByteArray repeated(const QByteArray &piece, qsizetype count)
{
    QByteArray out("[");
    for (qsizetype i = 0; i < count; ++i) {
        if (i > 0)
            out += ',';
        out += piece;
    }
    return out + ']';
}

// Nested lists as deep as the limit admits, as many as the bound of lists admits.
QByteArray nestedAtTheBounds()
{
    const int depth = reply_decoding::kMaxDepth - 1; // one level for the list around them
    return repeated(QByteArray(depth, '[') + QByteArray(depth, ']'),
                    (reply_decoding::kMaxContainers - 1) / depth);
}

// As many bars as the bound of objects admits.
QByteArray flatBarsAtTheBounds()
{
    return R"({"code":0,"data":{"bars1m":)" +
           repeated(R"({"ts":1,"close":1,"oiQty":1})", reply_decoding::kMaxContainers - 3) + "}}";
}

// A body at the byte cap that the nesting check refuses: the check is all it costs.
QByteArray listsAtTheCap()
{
    return filled("[]", reply_decoding::kMaxBytes);
}

void decode(benchmark::State &state, const QByteArray &body)
{
    const reply_decoding::Decoded first = reply_decoding::decodeBody(body, json);
    if (first.refusal || (!first.value.isObject() && !first.value.isArray())) {
        state.SkipWithError("the body does not decode");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(reply_decoding::decodeBody(body, json));
    state.counters["bytes"] = double(body.size());
    state.SetBytesProcessed(qint64(state.iterations()) * body.size());
}

void BM_ReplyDecodeDetail(benchmark::State &state)
{
    decode(state, detailReply());
}
BENCHMARK(BM_ReplyDecodeDetail)->Unit(benchmark::kMillisecond);

// Decoding and reading the detail: what one reload of the detail screen costs before drawing.
void BM_ReplyDecodeAndReadDetail(benchmark::State &state)
{
    const QByteArray body = detailReply();
    for (auto _ : state) {
        const reply_decoding::Decoded decoded = reply_decoding::decodeBody(body, json);
        const WhaleOIDetail detail =
            WhaleOIDetail::fromJson(decoded.value.toObject().value("data").toObject());
        benchmark::DoNotOptimize(detail);
        state.counters["bars"] = double(detail.bars5m.size() + detail.bars1m.size());
    }
    state.counters["bytes"] = double(body.size());
}
BENCHMARK(BM_ReplyDecodeAndReadDetail)->Unit(benchmark::kMillisecond);

// The shape check alone over a body of nothing but lists, read to its end (a body it refuses
// stops at the bound of lists).
void BM_ReplyShapeCheckAtTheCap(benchmark::State &state)
{
    const QByteArray body = listsAtTheCap();
    for (auto _ : state)
        benchmark::DoNotOptimize(reply_decoding::shapeRefusal(body, reply_decoding::kMaxDepth,
                                                              reply_decoding::kMaxBytes));
    state.SetBytesProcessed(qint64(state.iterations()) * body.size());
}
BENCHMARK(BM_ReplyShapeCheckAtTheCap)->Unit(benchmark::kMillisecond);

void BM_ReplyDecodeNestedAtTheBounds(benchmark::State &state)
{
    decode(state, nestedAtTheBounds());
}
BENCHMARK(BM_ReplyDecodeNestedAtTheBounds)->Unit(benchmark::kMillisecond);

// A flat list of bars at the bounds, decoded and read: the reader keeps its bound of bars.
void BM_ReplyDecodeAndReadFlatBarsAtTheBounds(benchmark::State &state)
{
    const QByteArray body = flatBarsAtTheBounds();
    for (auto _ : state) {
        const reply_decoding::Decoded decoded = reply_decoding::decodeBody(body, json);
        const WhaleOIDetail detail =
            WhaleOIDetail::fromJson(decoded.value.toObject().value("data").toObject());
        benchmark::DoNotOptimize(detail);
        state.counters["bars"] = double(detail.bars1m.size());
    }
    state.counters["bytes"] = double(body.size());
}
BENCHMARK(BM_ReplyDecodeAndReadFlatBarsAtTheBounds)->Unit(benchmark::kMillisecond);

} // namespace
