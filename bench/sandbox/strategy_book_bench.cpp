// What a grid detail call waits for on a sandbox whose user holds as many grid strategies as a
// user may (four keys of 50), all trading while the market steps back to back on its own thread
// and every step stores what changed: the mean per call, and the longest wait seen; and the size
// of a full key's list reply once the market has traded.
#include <QTemporaryDir>

#include "sandbox/bots/grid/grid_book.h"
#include "sandbox/bots/grid/grid_config.h"
#include "sandbox/common/clock.h"
#include "sandbox/market/market_sim.h"
#include "sandbox/store/database.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

using namespace sandbox;

namespace {

constexpr int kKeys = 4;
constexpr int kPerKey = 50;

// Fine grids around the price the market opens at, so that most steps fill some order.
Json gridConfig(double price)
{
    return Json{{"symbol", "BTCUSDT"},   {"basePrice", price},  {"stepRatio", 0.0001},
                {"profitRatio", 0.0001}, {"stepAmount", 0.001}, {"maxPrice", price * 1.5},
                {"minPrice", price / 2}, {"orderNum", 20},      {"feeRatio", 0.0005}};
}

void gridDetailWhileMarketSteps(benchmark::State &state)
{
    QTemporaryDir dir;
    Database db((dir.path() + QStringLiteral("/sandbox.db")).toStdString());
    SimMarket market(17, unixNowMs());
    GridBook book(db, market);
    const std::int64_t userId = db.setPassword("trader", "salt", "hash", 1);
    const double price = market.snapshot().quote(*market.find(Exchange::Binance, "BTCUSDT")).last;
    auto parsed = parseGridConfig(Exchange::Binance, gridConfig(price), market);
    if (!std::holds_alternative<ParsedGridConfig>(parsed)) {
        state.SkipWithError(std::get<std::string>(parsed).c_str());
        return;
    }
    StrategyOwner owner;
    std::string key;
    for (int k = 0; k < kKeys; ++k) {
        KeyRecord record;
        record.userId = userId;
        record.name = "bn";
        record.exchange = "binance";
        record.apiKey = "bn-api-key-" + std::to_string(k);
        record.sealedSecret = "sealed";
        owner = StrategyOwner{userId, db.insertKey(record), Exchange::Binance};
        for (int i = 0; i < kPerKey; ++i) {
            const Reply created = book.create(owner, std::get<ParsedGridConfig>(parsed));
            if (created.status != 200) {
                state.SkipWithError("a strategy was refused");
                return;
            }
            key = created.body["data"]["key"].get<std::string>();
        }
    }

    std::atomic<bool> stop = false;
    std::atomic<long> steps = 0;
    std::thread stepper([&] {
        while (!stop) {
            book.onMarketStep(market.step(unixNowMs()));
            ++steps;
        }
    });
    // Timing starts with the market under way.
    while (steps == 0)
        std::this_thread::yield();
    double longest = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const Reply reply = book.detail(owner, key);
        const std::chrono::duration<double, std::milli> took =
            std::chrono::steady_clock::now() - start;
        longest = std::max(longest, took.count());
        benchmark::DoNotOptimize(reply);
    }
    stop = true;
    stepper.join();
    state.counters["longest_ms"] = longest;
    // The list of a full key, as it goes on the wire.
    state.counters["key_list_kB"] = static_cast<double>(book.list(owner).body.dump().size()) / 1024;
    state.counters["steps"] = static_cast<double>(steps);
}

} // namespace

BENCHMARK(gridDetailWhileMarketSteps)->UseRealTime()->Unit(benchmark::kMillisecond);
