// Reading a large own-format chart, against simdjson's bare parse of the same bytes.
#include "BareParse.hpp"
#include "HeavyChart.hpp"
#include "chart/ChartReader.hpp"
#include "chart/ChartWriter.hpp"

#include <benchmark/benchmark.h>
#include <simdjson.h>
#include <string>

namespace tovi::bench {
namespace {

// About 20 MB of own-format JSON.
const std::string& HeavyOwnChart() {
    static const std::string text = [] {
        HeavyChartShape shape;
        shape.notes = 100000;
        shape.lines = 150;
        shape.eventsPerLayer = 25;
        return ChartWriter::WriteChart(GenerateHeavyChart(shape));
    }();
    return text;
}

void BM_SimdjsonBareParse(benchmark::State& state) {
    MeasureBareParse(state, HeavyOwnChart());
}
BENCHMARK(BM_SimdjsonBareParse)->Unit(benchmark::kMillisecond);

// The same parse with a new parser each time: what a first load pays for the parser's buffers.
void BM_SimdjsonBareParseFreshParser(benchmark::State& state) {
    const std::string& text = HeavyOwnChart();
    for (auto _ : state) {
        simdjson::dom::parser parser;
        simdjson::dom::element root;
        if (parser.parse(text.data(), text.size()).get(root) != simdjson::SUCCESS) {
            state.SkipWithError("parse failed");
        }
        benchmark::DoNotOptimize(root);
    }
}
BENCHMARK(BM_SimdjsonBareParseFreshParser)->Unit(benchmark::kMillisecond);

void BM_ReadChart(benchmark::State& state) {
    const std::string& text = HeavyOwnChart();
    for (auto _ : state) {
        Chart chart = ChartReader::ReadChart(text);
        benchmark::DoNotOptimize(chart);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ReadChart)->Unit(benchmark::kMillisecond);

void BM_WriteChart(benchmark::State& state) {
    const Chart chart = ChartReader::ReadChart(HeavyOwnChart());
    for (auto _ : state) {
        std::string text = ChartWriter::WriteChart(chart);
        benchmark::DoNotOptimize(text);
    }
}
BENCHMARK(BM_WriteChart)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace tovi::bench

BENCHMARK_MAIN();
