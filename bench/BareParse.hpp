// The baseline chart reading is measured against: simdjson's parse of the same bytes, nothing
// mapped, with one parser reused as the readers do.
#pragma once

#include <benchmark/benchmark.h>
#include <cstdint>
#include <simdjson.h>
#include <string>

namespace tovi::bench {

inline void MeasureBareParse(benchmark::State& state, const std::string& text) {
    simdjson::dom::parser parser;
    for (auto _ : state) {
        simdjson::dom::element root;
        if (parser.parse(text.data(), text.size()).get(root) != simdjson::SUCCESS) {
            state.SkipWithError("parse failed");
        }
        benchmark::DoNotOptimize(root);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
    state.counters["MB"] = static_cast<double>(text.size()) / 1e6;
}

} // namespace tovi::bench
