// What `chart info` reports about a chart: counts of lines, notes and events.
#pragma once

#include "chart/Chart.hpp"

#include <cstdint>
#include <string>

namespace tovi {

struct EventCounts {
    int64_t speed{0};
    int64_t moveX{0};
    int64_t moveY{0};
    int64_t rotate{0};
    int64_t alpha{0};
    int64_t scaleX{0};
    int64_t scaleY{0};
    int64_t color{0};
    int64_t paint{0};
    int64_t text{0};
};

struct ChartSummary {
    std::string chartVersion;
    float offset{0};
    int64_t lines{0};
    int64_t linesWithCustomEvents{0};
    int32_t declaredNotes{0};
    int64_t notes{0};
    int64_t realNotes{0};
    int64_t fakeNotes{0};
    int64_t click{0};
    int64_t drag{0};
    int64_t hold{0};
    int64_t flick{0};
    // Latest time + holdTime over all notes; 0 without notes.
    double lastNoteEnd{0};
    int64_t tempoGroups{0};
    EventCounts events;
};

ChartSummary Summarize(const Chart& chart);

// Human-readable lines, one fact per line.
std::string FormatSummaryText(const ChartSummary& summary);

// One JSON object.
std::string FormatSummaryJson(const ChartSummary& summary);

} // namespace tovi
