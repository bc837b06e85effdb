// The lists' work per reply: parse a list of 200 grid strategies with 50 filled orders per side,
// decode every record, and turn every figure a strategy card shows into text; and the records of
// a list of 200 DCA strategies.
#include "core/models/strategy.h"
#include "core/models/strategy_reply.h"
#include "core/utils/fmt.h"
#include "core/utils/number_text.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <benchmark/benchmark.h>

#include <vector>

using namespace Qt::StringLiterals;

namespace {

// The length of both list replies. The item rates multiply by it, and readList compares the
// decoded record count with it.
constexpr int strategyCount = 200;
constexpr int ordersPerSide = 50;

// Half OKX-shaped items (texts, members in "detail"), half Binance-shaped (numbers, top level),
// as the list joins the replies of both exchanges.
QJsonObject order(int i, bool okx, bool buy)
{
    // Buys step down from 65000 and sells step up, 12.5 at a time: i = 3 gives 64962.5 for a buy
    // and 65037.5 for a sell.
    const double price = 65000 + (buy ? -i : i) * 12.5;
    // A higher i is a later order, one minute apart, which gives the oldest-first order that
    // orders() relies on. The cast makes the product 64-bit.
    const qint64 time = 1700000000000 + static_cast<qint64>(i) * 60000;
    if (okx) {
        return QJsonObject{{"px", QString::number(price, 'f', 1)},
                           {"avgPx", QString::number(price - 0.3, 'f', 1)},
                           {"sz", "0.01"},
                           {"accFillSz", "0.01"},
                           {"side", buy ? "buy" : "sell"},
                           {"uTime", QString::number(time)}};
    }
    // Prices and quantities are texts in this shape too; only updateTime is a number. The side is
    // in capitals, and the average price is zero on every order.
    return QJsonObject{{"price", QString::number(price, 'f', 2)},
                       {"avgPrice", "0.00"},
                       {"origQty", "0.010"},
                       {"executedQty", "0.010"},
                       {"side", buy ? "BUY" : "SELL"},
                       {"updateTime", time}};
}

// Each strategy starts seven orders further on, so strategy 2 covers order numbers 14 to 63.
// Neighbours share part of their range but never have the same list.
QJsonArray orders(int strategy, bool okx, bool buy)
{
    QJsonArray list;
    // Services send oldest first; decoding puts the newest first.
    for (int i = 0; i < ordersPerSide; ++i)
        list.append(order(strategy * 7 + i, okx, buy));
    return list;
}

// OKX nests a strategy's figures in "detail", Binance keeps them at the top of the item.
void placeFigures(QJsonObject &item, const QJsonObject &figures, bool okx)
{
    if (okx) {
        item.insert("detail", figures);
    } else {
        // insert() replaces a member of the same name, so a figure must not share its name with a
        // member the item already has, such as "key" or "status".
        for (auto it = figures.begin(); it != figures.end(); ++it)
            item.insert(it.key(), it.value());
    }
}

// A list reply of `strategyCount` items made by `item`.
QByteArray listReplyOf(QJsonObject (*item)(int))
{
    // `item` is a plain function pointer, so the grid and DCA replies get the same envelope.
    // Compact output keeps indentation out of the byte counts the benchmarks report.
    QJsonArray data;
    for (int i = 0; i < strategyCount; ++i)
        data.append(item(i));
    return QJsonDocument(QJsonObject{{"code", 0}, {"data", data}}).toJson(QJsonDocument::Compact);
}

QJsonObject strategyItem(int i)
{
    // Even items are OKX-shaped and odd ones Binance-shaped, so a reply of 200 holds 100 of each,
    // alternating.
    const bool okx = i % 2 == 0;
    // The name an exchange does not use is present as an empty text rather than left out. Several
    // figures are texts in one shape and numbers in the other, so a decoder has to accept both
    // forms of the same member.
    const QJsonObject config{{"symbol", okx ? "" : "BTCUSDT"},
                             {"instId", okx ? "BTC-USDT-SWAP" : ""},
                             {"instType", "SWAP"},
                             {"basePrice", okx ? QJsonValue("64000") : QJsonValue(64000.0 + i)},
                             {"stepRatio", 0.002},
                             {"profitRatio", "0.004"},
                             {"stepAmount", 100},
                             {"maxPrice", 70000},
                             {"minPrice", 60000},
                             {"orderNum", 10},
                             {"feeRatio", 0.0005}};
    const QJsonObject report{
        {"profit", 12.345 + i},    {"positionLoss", okx ? QJsonValue("-3.21") : QJsonValue(-3.21)},
        {"todayBuyMoney", 1500.5}, {"todaySellMoney", "1499.25"},
        {"buyAmount", 0.5},        {"sellAmount", 0.49}};
    // The traded total grows with i, from 0 for the first strategy to 24,875,149.25 for the last,
    // so the texts differ in length from card to card.
    const QJsonObject figures{{"currentAsk", okx ? QJsonValue("65010.5") : QJsonValue(65010.5)},
                              {"currentBid", 65010.4},
                              {"pricePrecision", okx ? QJsonValue("1") : QJsonValue(2)},
                              {"config", config},
                              {"tradeStats", QJsonObject{{"totalTradeMoney", 125000.75 * i}}},
                              {"profitReport", report},
                              {"buyLiveN", 5},
                              {"sellLiveN", 5},
                              {"doneBuyN", i % 3},
                              {"doneSellN", 0}};
    // The ids and filled orders stay at the top of the item for both exchanges; only `figures`
    // moves. Live ids come as texts on one side and as numbers on the other, five each, matching
    // buyLiveN and sellLiveN.
    QJsonObject item{{"key", QStringLiteral("strategy-%1").arg(i)},
                     {"status", okx ? QJsonValue("1") : QJsonValue(2)},
                     {"buyLiveOrdIds", QJsonArray{"1", "2", "3", "4", "5"}},
                     {"sellLiveOrdIds", QJsonArray{6, 7, 8, 9, 10}},
                     {"doneBuyOrders", orders(i, okx, true)},
                     {"doneSellOrders", orders(i, okx, false)}};
    placeFigures(item, figures, okx);
    return item;
}

const QByteArray &listReply()
{
    // Built once, on the first call, and then shared by every benchmark that asks for it. The
    // benchmarks fetch it before their loops, so building it is never timed.
    static const QByteArray reply = listReplyOf(strategyItem);
    return reply;
}

// What the grid list does with a reply as ApiClient hands it over: read its strategies.
QList<Strategy> decode(const QByteArray &reply)
{
    return strategyListOf(QJsonDocument::fromJson(reply).object(), QString()).records;
}

// A ratio as the card's title shows it: 0.002 as "0.2%".
QString percent(double ratio)
{
    const double v = ratio * 100;
    // Zero returns at once. For other values the trailing zeros go first and then a bare point:
    // 2.00 becomes "2." and then "2". The point also stops the loop from eating zeros of the whole
    // part, so 10.00 ends as "10".
    if (v == 0)
        return QStringLiteral("0%");
    QString text = fixedDecimal(v, 2);
    while (text.endsWith(u'0'))
        text.chop(1);
    if (text.endsWith(u'.'))
        text.chop(1);
    return text + u'%';
}

// Every text of one card: title, current price, change against the base price, volumes, live
// and pending order counts, profit and exposure.
QStringList cardTexts(const Strategy &s)
{
    // The ask is preferred and the bid stands in when there is no ask. With neither above zero,
    // the price text is "--".
    const double price = s.currentAsk > 0 ? s.currentAsk : s.currentBid;
    const double base = s.config.basePrice;
    QString delta = QStringLiteral("0.00");
    // A zero base would divide by zero, and a zero price would read as a fall of 100%, so either
    // one leaves the change at "0.00". For strategy 0, a price of 65010.5 over a base of 64000 is
    // a rise of about 1.58%, and a plus sign is put in front.
    if (base != 0 && price != 0) {
        const double p = (price - base) / base * 100;
        delta = (p >= 0 ? QStringLiteral("+") : QString()) + fixedDecimal(p, 2);
    }
    const ProfitReport &r = s.profitReport;
    return {s.displayId() + u"  步长"_s + percent(s.config.stepRatio) + u"  止盈"_s +
                percent(s.config.profitRatio),
            price > 0 ? u'$' + fmtPrice(price, s.pricePrecision) : QStringLiteral("--"),
            delta + u'%',
            u'$' + fmt(s.tradeStats.totalTradeMoney, 0),
            u'$' + fmt(r.todayBuyMoney + r.todaySellMoney, 0),
            QString::number(s.buyLiveN) + u" / "_s + QString::number(s.sellLiveN),
            QString::number(s.doneBuyN) + u" / "_s + QString::number(s.doneSellN),
            u'$' + fmt(r.profit, 2),
            u'$' + fmt(r.positionLoss, 2)};
}

void BM_ParseGridListReply(benchmark::State &state)
{
    // Taken before the loop, so that the first call, which builds the reply, stays out of the
    // timing.
    const QByteArray &reply = listReply();
    for (auto _ : state) {
        QJsonDocument doc = QJsonDocument::fromJson(reply);
        benchmark::DoNotOptimize(doc);
    }
    state.SetBytesProcessed(state.iterations() * reply.size());
}
BENCHMARK(BM_ParseGridListReply)->Unit(benchmark::kMillisecond);

void BM_DecodeGridList(benchmark::State &state)
{
    const QByteArray &reply = listReply();
    for (auto _ : state) {
        // The list is destroyed at the end of each round, so the figure covers parsing, decoding
        // and freeing the records.
        QList<Strategy> strategies = decode(reply);
        benchmark::DoNotOptimize(strategies);
    }
    state.SetItemsProcessed(state.iterations() * strategyCount);
    state.SetBytesProcessed(state.iterations() * reply.size());
}
BENCHMARK(BM_DecodeGridList)->Unit(benchmark::kMillisecond);

// The records alone, from a reply already parsed, by the list's reader.
template <typename Read> void readList(benchmark::State &state, const QByteArray &text, Read read)
{
    // Parsed once, outside the loop. The difference between this benchmark and the one that
    // decodes from bytes is therefore mainly the JSON parse.
    const QJsonObject reply = QJsonDocument::fromJson(text).object();
    // A reply the reader refuses would leave nothing to measure.
    if (read(reply, QString()).records.size() != strategyCount)
        state.SkipWithError("the reply did not decode into every strategy");
    // After SkipWithError the loop runs zero rounds, so a refused reply is reported as an error
    // and not as a very fast result.
    for (auto _ : state) {
        auto list = read(reply, QString());
        benchmark::DoNotOptimize(list.records.data());
    }
    state.SetItemsProcessed(state.iterations() * strategyCount);
}

// The records alone, one Record::fromJson per item, as callers outside the list readers do.
template <typename Record> void readListPerItem(benchmark::State &state, const QByteArray &text)
{
    // The array is taken out of the reply once, so the loop times neither the parse nor the
    // reply's envelope.
    const QJsonArray data =
        QJsonDocument::fromJson(text).object().value(QLatin1String("data")).toArray();
    for (auto _ : state) {
        std::vector<Record> out;
        // The full size is reserved up front, so the vector never regrows and moves records while
        // it is timed; one allocation per round remains.
        out.reserve(static_cast<size_t>(data.size()));
        for (const QJsonValueConstRef item : data)
            out.push_back(Record::fromJson(item.toObject()));
        benchmark::DoNotOptimize(out.data());
    }
    // The rate can use strategyCount because listReplyOf puts exactly that many items in "data".
    state.SetItemsProcessed(state.iterations() * strategyCount);
}

void BM_ReadGridList(benchmark::State &state)
{
    readList(state, listReply(), strategyListOf);
}
BENCHMARK(BM_ReadGridList)->Unit(benchmark::kMillisecond);

void BM_ReadGridListPerItem(benchmark::State &state)
{
    readListPerItem<Strategy>(state, listReply());
}
BENCHMARK(BM_ReadGridListPerItem)->Unit(benchmark::kMillisecond);

void BM_FormatGridCards(benchmark::State &state)
{
    // Decoded once, so the loop times only the making of texts. One round covers the cards of all
    // strategies.
    const QList<Strategy> strategies = decode(listReply());
    for (auto _ : state) {
        for (const Strategy &s : strategies) {
            QStringList texts = cardTexts(s);
            benchmark::DoNotOptimize(texts);
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(strategies.size()));
}
BENCHMARK(BM_FormatGridCards)->Unit(benchmark::kMicrosecond);

void BM_DecodeAndFormatGridList(benchmark::State &state)
{
    const QByteArray &reply = listReply();
    for (auto _ : state) {
        // decode() returns a temporary list, which the range for keeps alive until its last card
        // is done. Parsing, decoding, formatting and freeing all count towards the round.
        for (const Strategy &s : decode(reply)) {
            QStringList texts = cardTexts(s);
            benchmark::DoNotOptimize(texts);
        }
    }
    state.SetItemsProcessed(state.iterations() * strategyCount);
}
BENCHMARK(BM_DecodeAndFormatGridList)->Unit(benchmark::kMillisecond);

// DCA items of both exchanges, with their period state and the whole profit report: half
// OKX-shaped (texts, members in "detail"), half Binance-shaped (numbers, top level).
QJsonObject dcaItem(int i)
{
    const bool okx = i % 2 == 0;
    // Writes a figure the way the item's exchange does: 120 becomes the text "120.0000" for OKX
    // and stays a number for Binance.
    const auto figure = [okx](double value) {
        return okx ? QJsonValue(QString::number(value, 'f', 4)) : QJsonValue(value);
    };
    // Unlike the figures below, these amounts and ratios are numbers for both exchanges. "7d"
    // falls on every fourth item, starting with 0; those are all even, so only OKX-shaped items
    // carry it.
    const QJsonObject config{{"symbol", okx ? "" : "BTCUSDT"},
                             {"instId", okx ? "BTC-USDT-SWAP" : ""},
                             {"instType", "SWAP"},
                             {"period", i % 4 ? "1d" : "7d"},
                             {"minAmount", 50.0},
                             {"maxAmount", 200.0},
                             {"maxDip", 0.05},
                             {"minOrderAmount", 10.0},
                             {"maxBuyPrice", 70000.0},
                             {"minSellPrice", 60000.0},
                             {"minSellQty", 0.001},
                             {"maxSellQty", 0.01},
                             {"maxRise", 0.05},
                             {"feeRatio", 0.0005},
                             {"profitRatio", 0.02}};
    // The cycled buy amount moves with i, so the period states differ from record to record.
    const QJsonObject cycle{{"buyBasePrice", figure(65500)}, {"sellBasePrice", figure(64500)},
                            {"periodLow", figure(63900.5)},  {"periodHigh", figure(66100.25)},
                            {"accBuyAmount", figure(120)},   {"cycledBuyAmount", figure(40 + i)},
                            {"accSellQty", figure(0.005)},   {"cycledSellQty", figure(0.001)}};
    const QJsonObject report{{"buyAmount", figure(0.5)},
                             {"buyAvgPrice", figure(64800)},
                             {"buyMoney", figure(32400 + i)},
                             {"sellAmount", figure(0.2)},
                             {"sellAvgPrice", figure(65300)},
                             {"sellMoney", figure(13060)},
                             {"profit", figure(12.345 + i)},
                             {"positionLoss", figure(-3.21)},
                             {"fee", figure(1.5)},
                             {"pendingBuyAmount", figure(0)},
                             {"pendingSellAmount", figure(0)},
                             {"todayBuyMoney", figure(150.5)},
                             {"todaySellMoney", figure(99.25)}};
    // buyLiveN follows the exchange here: 0 on the OKX-shaped items and 1 on the Binance-shaped
    // ones.
    const QJsonObject figures{{"currentAsk", figure(65010.5)},
                              {"currentBid", figure(65010.4)},
                              {"pricePrecision", okx ? QJsonValue("1") : QJsonValue(2)},
                              {"config", config},
                              {"cycleState", cycle},
                              {"tradeStats", QJsonObject{{"totalTradeMoney", figure(45460.0 * i)}}},
                              {"profitReport", report},
                              {"buyLiveN", i % 2},
                              {"sellLiveN", 0}};
    // These items carry no order lists, so times per strategy do not compare directly with those
    // of the grid list.
    QJsonObject item{{"key", QStringLiteral("dca-%1").arg(i)},
                     {"strategyType", "dca"},
                     {"status", okx ? QJsonValue("1") : QJsonValue(0)}};
    placeFigures(item, figures, okx);
    return item;
}

const QByteArray &dcaListReply()
{
    static const QByteArray reply = listReplyOf(dcaItem);
    return reply;
}

// What the DCA list does with a reply as ApiClient hands it over: read its strategies.
void BM_DecodeDcaList(benchmark::State &state)
{
    const QByteArray &reply = dcaListReply();
    for (auto _ : state) {
        // The parse is inside the loop, unlike in BM_ReadDcaList, which starts from a parsed
        // reply.
        QList<DCAStrategy> strategies =
            dcaListOf(QJsonDocument::fromJson(reply).object(), QString()).records;
        benchmark::DoNotOptimize(strategies);
    }
    state.SetItemsProcessed(state.iterations() * strategyCount);
    state.SetBytesProcessed(state.iterations() * reply.size());
}
BENCHMARK(BM_DecodeDcaList)->Unit(benchmark::kMillisecond);

void BM_ReadDcaList(benchmark::State &state)
{
    // readList calls its reader with the reply and a second text; the lambda passes both on and
    // returns the whole result, whose `records` readList checks and measures.
    readList(state, dcaListReply(), [](const QJsonObject &reply, const QString &fallback) {
        return dcaListOf(reply, fallback);
    });
}
BENCHMARK(BM_ReadDcaList)->Unit(benchmark::kMillisecond);

void BM_ReadDcaListPerItem(benchmark::State &state)
{
    // Reads the same reply as BM_ReadDcaList, so the two figures compare the list reader with
    // item-by-item decoding.
    readListPerItem<DCAStrategy>(state, dcaListReply());
}
BENCHMARK(BM_ReadDcaListPerItem)->Unit(benchmark::kMillisecond);

} // namespace
