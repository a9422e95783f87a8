// Reading heavy RPE and PEC charts, against simdjson's bare parse of the same RPE bytes and
// against reading the PEC file's bytes; and how load time follows the number of tempo groups.
#include "BareParse.hpp"
#include "HeavyTexts.hpp"
#include "chart/PECChartReader.hpp"
#include "chart/RPEChartReader.hpp"
#include "chart/TempoList.hpp"
#include "chart/TimingUtils.hpp"
#include "engine/Files.hpp"

#include <benchmark/benchmark.h>
#include <filesystem>
#include <fstream>
#include <string>

namespace tovi::bench {
namespace {

// About 10 MB.
const std::string& HeavyRPE() {
    // Built on the first call and kept for the rest of the run. The benchmarks here fetch it
    // before their loops, so generating the text is never part of a measured pass.
    static const std::string text = GenerateHeavyRPE({});
    return text;
}

// About 5 MB.
const std::string& HeavyPEC() {
    static const std::string text = GenerateHeavyPEC({});
    return text;
}

void BM_RPE_SimdjsonBareParse(benchmark::State& state) {
    MeasureBareParse(state, HeavyRPE());
}
BENCHMARK(BM_RPE_SimdjsonBareParse)->Unit(benchmark::kMillisecond);

void BM_ReadRPEChart(benchmark::State& state) {
    const std::string& text = HeavyRPE();
    size_t speedEvents = 0;
    for (auto _ : state) {
        // Declared inside the loop so that each pass hands the reader an empty optional. The chart
        // is local too, so the time of a pass includes destroying it.
        std::optional<std::string> illustration;
        Chart chart = RPEChartReader::ReadRPEChart(text, std::string("/bench"), illustration);
        // Starts again from zero on each pass, so the counter gives the events of one chart and
        // not a sum that grows with the number of iterations.
        speedEvents = 0;
        for (const JudgeLineSet& line : chart.judgeLineList) {
            speedEvents += line.speedEvents.size();
        }
        benchmark::DoNotOptimize(chart);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
    state.counters["speedEvents"] = static_cast<double>(speedEvents);
}
BENCHMARK(BM_ReadRPEChart)->Unit(benchmark::kMillisecond);

// The same chart with 1 ... 4096 tempo groups: the time should stay nearly flat.
void BM_ReadRPEChart_TempoGroups(benchmark::State& state) {
    // Lines and notes stay fixed while the argument sets only the tempo groups. The text is built
    // before the loop, and the MB counter shows its size for each argument, so a longer time can
    // be told apart from a longer text.
    HeavyRPEShape shape;
    shape.lines = 100;
    shape.notes = 10000;
    shape.tempoGroups = static_cast<int>(state.range(0));
    const std::string text = GenerateHeavyRPE(shape);
    for (auto _ : state) {
        std::optional<std::string> illustration;
        Chart chart = RPEChartReader::ReadRPEChart(text, std::nullopt, illustration);
        benchmark::DoNotOptimize(chart);
    }
    state.counters["MB"] = static_cast<double>(text.size()) / 1e6;
}
BENCHMARK(BM_ReadRPEChart_TempoGroups)->Arg(1)->Arg(64)->Arg(1024)->Arg(4096)->Unit(benchmark::kMillisecond);

void BM_PEC_ReadBytes(benchmark::State& state) {
    const std::filesystem::path path = std::filesystem::temp_directory_path() / "tovi-bench-heavy.pec";
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before the first read.
    std::ofstream(path, std::ios::binary) << HeavyPEC();
    for (auto _ : state) {
        std::string bytes = ReadAllBytes(path);
        benchmark::DoNotOptimize(bytes);
    }
    std::filesystem::remove(path);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * HeavyPEC().size()));
    state.counters["MB"] = static_cast<double>(HeavyPEC().size()) / 1e6;
}
BENCHMARK(BM_PEC_ReadBytes)->Unit(benchmark::kMillisecond);

void BM_ReadPECChart(benchmark::State& state) {
    const std::string& text = HeavyPEC();
    for (auto _ : state) {
        Chart chart = PECChartReader::ReadPECChart(text, std::nullopt, std::nullopt);
        benchmark::DoNotOptimize(chart);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ReadPECChart)->Unit(benchmark::kMillisecond);

// One beat-to-second conversion over 1024 tempo groups: the plain scan against the cursor.
std::vector<BpmGroup> ManyGroups() {
    std::vector<BpmGroup> groups;
    for (int g = 0; g < 1024; ++g) {
        // Groups are two beats apart with tempos cycling from 120 to 126: g = 8 gives 121 at 16,
        // and the last, g = 1023, stands at 2046.
        groups.push_back({120.0f + static_cast<float>(g % 7), static_cast<float>(g) * 2, 0});
    }
    SortAndTimeTempoList(groups);
    return groups;
}

void BM_Seconds_Scan(benchmark::State& state) {
    const std::vector<BpmGroup> groups = ManyGroups();
    float beat = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(Utils::GetTimeFromBeat(beat, groups));
        // Steps up through all the groups, about five queries to each, and returns to 0 once past
        // 2048, just beyond the last group at 2046.
        beat = beat > 2048 ? 0 : beat + 0.37f;
    }
}
BENCHMARK(BM_Seconds_Scan);

void BM_Seconds_Cursor(benchmark::State& state) {
    const std::vector<BpmGroup> groups = ManyGroups();
    // Made once outside the loop, so only the lookups are timed.
    const TempoCursor cursor(groups);
    float beat = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(cursor.Seconds(beat));
        // Must stay the same sequence as in BM_Seconds_Scan, or the two times no longer compare.
        beat = beat > 2048 ? 0 : beat + 0.37f;
    }
}
BENCHMARK(BM_Seconds_Cursor);

} // namespace
} // namespace tovi::bench

BENCHMARK_MAIN();
