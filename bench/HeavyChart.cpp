/*
 * Fills a chart from a shape, drawing all random values from one generator seeded by that shape.
 * Lines and their events are made first, then the notes are dealt out to the lines. Since every
 * draw advances the same generator, adding, removing or moving one changes everything generated
 * after it, and so the figures of benchmarks that use the chart.
 */
#include "HeavyChart.hpp"

#include <algorithm>
#include <random>

namespace tovi::bench {
namespace {

using Ease = EaseUtility::Ease;

// Splits the time into equal steps and puts one event in the first 80 % of each, so events are in
// time order and leave gaps between them. With 600 seconds and 40 events a step is 15 seconds, and
// event 1 runs from 15 to 27. Zero events give an empty layer.
std::vector<ValueSet> Layer(std::mt19937& random, int events, double seconds, float low, float high) {
    std::uniform_real_distribution<float> value(low, high);
    std::vector<ValueSet> layer;
    layer.reserve(static_cast<size_t>(events));
    const double step = seconds / std::max(events, 1);
    for (int i = 0; i < events; ++i) {
        const auto start = static_cast<float>(i * step);
        const auto end = static_cast<float>((i + 0.8) * step);
        layer.emplace_back(start, end, value(random), value(random), static_cast<Ease>(random() % 31));
    }
    return layer;
}

} // namespace

Chart GenerateHeavyChart(const HeavyChartShape& shape) {
    std::mt19937 random(shape.seed);
    Chart chart;
    chart.chartVersion = "heavy";
    chart.offset = kHeavyChartOffset;
    chart.numOfNotes = shape.notes;
    chart.judgeLineList.resize(static_cast<size_t>(shape.lines));

    for (int i = 0; i < shape.lines; ++i) {
        JudgeLineSet& line = chart.judgeLineList[static_cast<size_t>(i)];
        line.bpm = {{140, 0, 0}, {170, 256, 109.71428571428571}};
        // Speed steps follow one another without gaps: 200 steps over 600 seconds last 3 seconds
        // each, with speeds rising from 1 to 4 in halves and starting over every seven steps.
        const double rampStep = shape.seconds / std::max(shape.speedSteps, 1);
        for (int k = 0; k < shape.speedSteps; ++k) {
            const auto start = static_cast<float>(k * rampStep);
            // The last step is stretched to 9999 so that a speed still applies after the chart's
            // nominal end.
            const bool last = k + 1 == shape.speedSteps;
            line.speedEvents.push_back(
                {start, last ? 9999.0f : static_cast<float>((k + 1) * rampStep), 1.0f + 0.5f * (k % 7)});
        }
        for (int layer = 0; layer < shape.layers; ++layer) {
            line.moveXEvents.push_back(Layer(random, shape.eventsPerLayer, shape.seconds, -8, 8));
            line.moveYEvents.push_back(Layer(random, shape.eventsPerLayer, shape.seconds, -4, 4));
            line.rotateEvents.push_back(Layer(random, shape.eventsPerLayer, shape.seconds, -180, 180));
            line.alphaEvents.push_back(Layer(random, shape.eventsPerLayer, shape.seconds, 0, 1));
        }
        if (i < shape.customLines) {
            line.useCustom = true;
            CustomSet& custom = line.customSet.emplace();
            custom.scaleXEvents = Layer(random, shape.eventsPerLayer, shape.seconds, 0.5f, 2);
            custom.scaleYEvents = Layer(random, shape.eventsPerLayer, shape.seconds, 0.5f, 2);
            // A plain layer supplies the times and easing here; its start and end values become
            // one component of the first colour and another of the second.
            for (const ValueSet& event : Layer(random, shape.eventsPerLayer, shape.seconds, 0, 1)) {
                custom.colorEvents.push_back({event.startTime,
                                              event.endTime,
                                              {event.start, 1, 1, 1},
                                              {1, event.end, 1, 1},
                                              event.ease});
            }
            custom.textEvents.push_back({0, 10, "3", "0", Ease::Linear});
        }
    }

    // Notes spread evenly over the chart's time and its lines.
    std::uniform_real_distribution<float> position(-8, 8);
    // Each note sits in the middle of its own time slot, so every list it is appended to stays
    // sorted by time. 100000 notes over 600 seconds have 6 ms slots, the first note at 3 ms.
    // Asking for notes requires at least one line, as the line is picked by a remainder.
    for (int n = 0; n < shape.notes; ++n) {
        JudgeLineSet& line = chart.judgeLineList[static_cast<size_t>(random() % chart.judgeLineList.size())];
        NoteData note;
        note.type = static_cast<NoteType>(random() % 4);
        note.time = shape.seconds * (n + 0.5) / shape.notes;
        // Holds last 0.25 to 1.125 seconds in eighths; only they use up a draw here.
        note.holdTime = note.type == NoteType::Hold ? 0.25 + (random() % 8) * 0.125 : 0;
        note.positionX = position(random);
        note.speed = shape.noteSpeed;
        note.isFake = shape.fakeEvery > 0 && random() % static_cast<uint32_t>(shape.fakeEvery) == 0;
        note.size = 1;
        note.alpha = 1;
        note.visibleTime = 999999;
        note.index = n;
        (random() % 4 == 0 ? line.notesBelow : line.notesAbove).push_back(note);
    }
    return chart;
}

HeavyChartShape PlayBenchShape(int notes, double seconds) {
    HeavyChartShape shape;
    shape.notes = notes;
    shape.seconds = seconds;
    shape.lines = 200;
    shape.layers = 4;
    // Both counts grow with the length, keeping the density constant: 600 seconds give 300 events
    // per layer and 600 speed steps. Note density is up to the caller's two arguments.
    shape.eventsPerLayer = static_cast<int>(seconds / 2);
    shape.speedSteps = static_cast<int>(seconds);
    shape.customLines = 20;
    shape.fakeEvery = 20;
    shape.noteSpeed = 1;
    return shape;
}

} // namespace tovi::bench
