// The play history of a store holding 10,000 plays, in a real file with every write synced: the
// history panel's query (the newest 20 plays of a level), the command's (every play of a level),
// the menu's (how often and when last, of every level at once, and of one), and keeping one play.
// Two layouts: 10,000 plays spread over 100 levels, and all 10,000 of one level.
#include "engine/prefs/PlayHistory.hpp"
#include "engine/prefs/PrefsStore.hpp"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <sqlite3.h>
#include <string>

namespace tovi::bench {
namespace {

constexpr int kPlays = 10000;

std::string ChartOf(int level) {
    char digest[40];
    std::snprintf(digest, sizeof digest, "%032x", level);
    return digest;
}

// A store of kPlays plays over `levels` levels, written in one transaction (the program itself
// writes each play in a transaction of its own, which would take minutes here).
std::unique_ptr<PrefsStore> FilledStore(const std::filesystem::path& file, int levels) {
    std::filesystem::remove(file);
    { PrefsStore made(file); }
    sqlite3* db = nullptr;
    sqlite3_open(file.c_str(), &db);
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(
        db,
        "INSERT INTO plays (chart, played_at, score, accuracy, perfect, good, bad, miss, early, "
        "late, max_combo, rank, input, hyper, failed, replay) VALUES (?1, ?2, ?3, 0.95, 900, 50, "
        "10, 40, 20, 30, 400, 'a', 'touch', 0, 0, '/data/Replays/some-replay.json')",
        -1, &insert, nullptr);
    for (int i = 0; i < kPlays; ++i) {
        const std::string chart = ChartOf(i % levels);
        sqlite3_bind_text(insert, 1, chart.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int64(insert, 2, 1'700'000'000'000 + int64_t{i} * 60'000);
        sqlite3_bind_int(insert, 3, 800000 + i % 200000);
        sqlite3_step(insert);
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    return std::make_unique<PrefsStore>(file);
}

std::filesystem::path BenchFile() {
    return std::filesystem::temp_directory_path() / "tovi-play-history-bench.sqlite";
}

void BM_NewestTwentyOfALevel(benchmark::State& state) {
    const auto store = FilledStore(BenchFile(), static_cast<int>(state.range(0)));
    const std::string chart = ChartOf(0);
    for (auto _ : state) {
        benchmark::DoNotOptimize(store->History().Newest(chart, 20));
    }
    state.counters["plays of the level"] = static_cast<double>(kPlays / state.range(0));
}
BENCHMARK(BM_NewestTwentyOfALevel)->Arg(100)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_EveryPlayOfALevel(benchmark::State& state) {
    const auto store = FilledStore(BenchFile(), static_cast<int>(state.range(0)));
    const std::string chart = ChartOf(0);
    for (auto _ : state) {
        benchmark::DoNotOptimize(store->History().All(chart));
    }
    state.counters["plays of the level"] = static_cast<double>(kPlays / state.range(0));
}
BENCHMARK(BM_EveryPlayOfALevel)->Arg(100)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_SummaryOfALevel(benchmark::State& state) {
    const auto store = FilledStore(BenchFile(), static_cast<int>(state.range(0)));
    const std::string chart = ChartOf(0);
    for (auto _ : state) {
        benchmark::DoNotOptimize(store->History().SummaryOf(chart));
    }
}
BENCHMARK(BM_SummaryOfALevel)->Arg(100)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_SummariesOfEveryLevel(benchmark::State& state) {
    const auto store = FilledStore(BenchFile(), static_cast<int>(state.range(0)));
    for (auto _ : state) {
        benchmark::DoNotOptimize(store->History().Summaries());
    }
}
BENCHMARK(BM_SummariesOfEveryLevel)->Arg(100)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_KeepOnePlay(benchmark::State& state) {
    const auto store = FilledStore(BenchFile(), 100);
    StoredPlay play;
    play.chart = ChartOf(7);
    play.score = 912345;
    play.rank = "s";
    play.replay = "/data/Replays/some-replay.json";
    for (auto _ : state) {
        play.playedAtMs += 1;
        store->History().Add(play);
    }
}
BENCHMARK(BM_KeepOnePlay)->Unit(benchmark::kMillisecond)->Iterations(50);

} // namespace
} // namespace tovi::bench

BENCHMARK_MAIN();
