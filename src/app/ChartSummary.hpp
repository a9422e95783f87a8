// What `chart info` reports about a chart: where it came from, its format, counts of lines,
// layers, notes and events, and its effects file and pack keys.
#pragma once

#include "app/ChartSource.hpp"
#include "app/EffectsReport.hpp"
#include "app/NewerFields.hpp"
#include "chart/Chart.hpp"

#include <cstdint>
#include <map>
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
    // Lines by their number of event layers (the most of any of the four layered kinds).
    std::map<int64_t, int64_t> layersPerLine;
    int32_t declaredNotes{0};
    int64_t notes{0};
    int64_t realNotes{0};
    int64_t fakeNotes{0};
    int64_t click{0};
    int64_t drag{0};
    int64_t hold{0};
    int64_t flick{0};
    // Latest time + holdTime over all notes; 0 without notes. This is the chart's duration.
    double lastNoteEnd{0};
    // Tempo groups of all lines together, and of the longest tempo list of one line.
    int64_t tempoGroups{0};
    int64_t tempoGroupsLargest{0};
    EventCounts events;
    // Newer RPE fields the chart uses, and those of them the play does not honour.
    NewerFieldUse newer;
    // Present when the chart was read from a file or folder.
    std::optional<ChartSource> source;
    // The source's background videos as the decoder finds them.
    std::vector<VideoCheck> videos;
};

ChartSummary Summarize(const Chart& chart);
ChartSummary Summarize(const ChartSource& source);

// Human-readable lines, one fact per line.
std::string FormatSummaryText(const ChartSummary& summary);

// One JSON object.
std::string FormatSummaryJson(const ChartSummary& summary);

} // namespace tovi
