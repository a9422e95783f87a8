// Not a Google Benchmark program: writes one heavy chart file for measuring the chart tool's
// memory and time on inputs too large to keep in the repository:
//   make_heavy_chart pec|rpe|orvane|own FILE NOTES [PEC_EVENTS_PER_LINE]
#include "HeavyChart.hpp"
#include "HeavyTexts.hpp"
#include "chart/ChartWriter.hpp"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: make_heavy_chart pec|rpe|orvane|own FILE NOTES [PEC_EVENTS_PER_LINE]\n");
        return 2;
    }
    const std::string kind = argv[1];
    const int notes = std::atoi(argv[3]);
    std::string text;
    if (kind == "pec") {
        tovi::bench::HeavyPECShape shape;
        shape.notes = notes;
        if (argc > 4) {
            shape.eventsPerLine = std::atoi(argv[4]);
        }
        text = tovi::bench::GenerateHeavyPEC(shape);
    } else if (kind == "rpe") {
        tovi::bench::HeavyRPEShape shape;
        shape.notes = notes;
        text = tovi::bench::GenerateHeavyRPE(shape);
    } else if (kind == "orvane") {
        tovi::bench::HeavyOrvaneShape shape;
        shape.notes = notes;
        text = tovi::bench::GenerateHeavyOrvane(shape);
    } else if (kind == "own") {
        // The play benchmarks' density: 333 notes a second.
        text = tovi::ChartWriter::WriteChart(
            tovi::bench::GenerateHeavyChart(tovi::bench::PlayBenchShape(notes, notes / 333.0)));
    } else {
        std::fprintf(stderr, "unknown kind %s\n", kind.c_str());
        return 2;
    }
    std::ofstream(argv[2], std::ios::binary) << text;
    std::printf("%s: %zu bytes\n", argv[2], text.size());
    return 0;
}
