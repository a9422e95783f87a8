/*
 * Turns a play's hit offsets, in milliseconds, into a static histogram of images and texts.
 * AddHitErrorChart maps time to horizontal position with one function, so the Perfect band and the
 * zero line share a scale, and the bins divide the same width evenly. HitErrorStatsText supplies
 * the line below the plot and can be used without the chart. The chart does not follow later
 * changes to the offsets.
 */
#include "app/HitErrorChart.hpp"

#include "app/SceneParts.hpp"
#include "engine/NumberFormat.hpp"
#include "gameplay/HitOffsets.hpp"
#include "gameplay/NoteJudgement.hpp"
#include "util/LanguageDictionary.hpp"

#include <algorithm>
#include <array>

namespace tovi {
namespace {

using namespace scenes;

constexpr Vector2 kBottomLeft{0, 0};
// The strip below the plot that holds the labels and statistics; everything in the plot is raised
// by this much.
constexpr float kStatsHeight = 34;
constexpr Color kEarly{0.45f, 0.75f, 1, 0.95f};
constexpr Color kLate{1, 0.65f, 0.35f, 0.95f};
constexpr Color kPerfectBand{1, 0.93f, 0.55f, 0.16f};

} // namespace

std::string HitErrorStatsText(std::span<const float> offsetsMs) {
    // Leaves before the summary, since no hits have no mean to show.
    if (offsetsMs.empty()) {
        return Tr("NO_TIMED_HITS");
    }
    const HitErrorSummary summary = SummarizeHitErrors(offsetsMs);
    // Only a positive mean needs a sign added: 30.4 becomes "+30.4", and a negative one already
    // has its minus. A single hit has its own wording.
    return TrFormat(summary.count == 1 ? "HIT_STATS_ONE" : "HIT_STATS",
                    {std::string(summary.meanMs > 0 ? "+" : "") + FormatFixed(summary.meanMs, 1),
                     FormatFixed(summary.sdMs, 1), std::to_string(summary.count)});
}

SceneObject& AddHitErrorChart(SceneObject& parent, Vector2 anchor, Vector2 pivot, Vector2 size,
                              Vector2 position, std::span<const float> offsetsMs) {
    SceneObject& chart = SceneObject::Create("HitErrorChart", &parent);
    Place(chart, anchor, pivot, size, position);
    const float plotHeight = size.y - kStatsHeight;
    // The judgement constants are in seconds, the offsets in milliseconds.
    const float window = judgement::kClickOpen * 1000;
    // With a window of 200, -200 maps to 0, 0 to the middle and 200 to the full width.
    auto x = [&](float ms) { return (ms + window) / (2 * window) * size.x; };

    AddImage(chart, "Backdrop", kBottomLeft, kBottomLeft, {size.x, plotHeight}, {0, kStatsHeight},
             pictures::WhiteSquare(), {0, 0, 0, 0.35f});
    const float perfect = judgement::kPerfect * 1000;
    AddImage(chart, "PerfectWindow", kBottomLeft, kBottomLeft, {x(perfect) - x(-perfect), plotHeight},
             {x(-perfect), kStatsHeight}, pictures::WhiteSquare(), kPerfectBand);

    std::array<int, kHitErrorBins> bins{};
    HitErrorHistogram(offsetsMs, window, bins);
    // At least 1, so the heights below never divide by zero when all bins are empty.
    const int tallest = std::max(1, *std::max_element(bins.begin(), bins.end()));
    const float binWidth = size.x / kHitErrorBins;
    for (int i = 0; i < kHitErrorBins; ++i) {
        const int count = bins[static_cast<size_t>(i)];
        if (count == 0) {
            continue;
        }
        // The tallest bin stops 6 short of the plot's top and the others scale with it: 4 hits
        // against a tallest of 8 give half that height.
        const float height = (plotHeight - 6) * static_cast<float>(count) / static_cast<float>(tallest);
        const std::string name = "Bin" + std::to_string(i);
        // Each bar is 2 narrower than its bin and starts 1 in, which leaves a gap of 2 between
        // neighbours. Rare hits still show, at least 2 high. Bins 0 to 19 are early, 20 to 39
        // late.
        AddImage(chart, name.c_str(), kBottomLeft, kBottomLeft, {binWidth - 2, std::max(height, 2.0f)},
                 {i * binWidth + 1, kStatsHeight}, pictures::WhiteSquare(),
                 i < kHitErrorBins / 2 ? kEarly : kLate);
    }
    AddImage(chart, "Zero", kBottomLeft, {0.5f, 0}, {2, plotHeight}, {x(0), kStatsHeight},
             pictures::WhiteSquare(), {1, 1, 1, 0.8f});

    ui::Text& early = AddText(chart, "EarlyLabel", kBottomLeft, kBottomLeft, {160, kStatsHeight}, {0, 0}, 24,
                              TextAnchor::MiddleLeft, Tr("EARLY"));
    early.color = kEarly;
    ui::Text& late = AddText(chart, "LateLabel", {1, 0}, {1, 0}, {160, kStatsHeight}, {0, 0}, 24,
                             TextAnchor::MiddleRight, Tr("LATE"));
    late.color = kLate;
    // The 320 taken off is the width of the two labels, 160 on each side.
    AddText(chart, "Stats", {0.5f, 0}, {0.5f, 0}, {size.x - 320, kStatsHeight}, {0, 0}, 24,
            TextAnchor::MiddleCenter, HitErrorStatsText(offsetsMs));
    return chart;
}

} // namespace tovi
