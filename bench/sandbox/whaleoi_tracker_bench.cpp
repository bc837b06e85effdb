// What one market step of the Whale OI engine costs while a user's exchange keys, as many as the
// sandbox keeps, arrive behind the tracker's back (the next step reads them and follows them in
// turn): the mean step until every key is followed, and the longest one, which every request to
// the engine may wait behind.
#include <QTemporaryDir>

#include "sandbox/account/key_service.h"
#include "sandbox/bots/whaleoi/whaleoi_book.h"
#include "sandbox/market/market_sim.h"
#include "sandbox/store/database.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <string>

using namespace sandbox;

namespace {

constexpr std::int64_t kStart = 1'699'999'980'000;
constexpr std::int64_t kMinute = 60'000;

void whaleOiStepWhileKeysArrive(benchmark::State &state)
{
    double longest = 0;
    double total = 0;
    long steps = 0;
    std::size_t strategies = 0;
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir dir;
        Database db((dir.path() + QStringLiteral("/sandbox.db")).toStdString());
        SimMarket market(11, kStart);
        WhaleOiBook book(db, market, WhaleOiBook::Options{5, kStart + 1000, false});
        const std::int64_t userId = db.setPassword("trader", "salt", "hash", 1);
        std::vector<StrategyOwner> owners;
        for (std::size_t k = 0; k < KeyService::kMaxKeysPerUser; ++k) {
            KeyRecord key;
            key.userId = userId;
            key.name = "bn";
            key.exchange = "binance";
            key.apiKey = "bn-api-key-" + std::to_string(k);
            key.sealedSecret = "sealed";
            owners.push_back(StrategyOwner{userId, db.insertKey(key), Exchange::Binance});
        }
        state.ResumeTiming();
        // Until every key has its strategies; each step reads the keys again (a new minute).
        // Asked for its list only once the keys are read, a key is not followed by the asking.
        const auto followed = [&] {
            return std::all_of(owners.begin(), owners.end(), [&](const StrategyOwner &owner) {
                return !book.list(owner).body["data"].empty();
            });
        };
        std::int64_t minute = 0;
        do {
            MarketSnapshot snapshot = market.snapshot();
            snapshot.time = kStart + ++minute * kMinute + 500;
            const auto start = std::chrono::steady_clock::now();
            book.onMarketStep(snapshot);
            const std::chrono::duration<double, std::milli> took =
                std::chrono::steady_clock::now() - start;
            longest = std::max(longest, took.count());
            total += took.count();
            ++steps;
        } while (!followed());
        strategies = 0;
        for (const StrategyOwner &owner : owners)
            strategies += book.list(owner).body["data"].size();
    }
    state.counters["longest_step_ms"] = longest;
    state.counters["mean_step_ms"] = steps > 0 ? total / static_cast<double>(steps) : 0;
    state.counters["steps"] = static_cast<double>(steps) / static_cast<double>(state.iterations());
    state.counters["strategies"] = static_cast<double>(strategies);
}

} // namespace

BENCHMARK(whaleOiStepWhileKeysArrive)->UseRealTime()->Unit(benchmark::kMillisecond);
