// How a judgement line reads its events at the game time: layered values with forward cursors,
// the tempo in effect, and the speed at a moment.
#pragma once

#include "chart/Chart.hpp"
#include "chart/ShapedEase.hpp"

#include <span>
#include <vector>

namespace tovi {

// The value of one layer at `now`: the last event from `cursor` on whose start lies before now,
// eased (its end value once over); 0 before any has started. The cursor moves to that event and
// never back.
// Events naming a shape among `shapes` take it.
float EvaluateLayer(std::span<const ValueSet> layer, size_t& cursor, double now,
                    std::span<const EaseShape> shapes = {});

// Sum of every layer, each with its own cursor; `cursors` has one entry per layer.
float EvaluateLayers(const LayeredEvents& layers, std::span<size_t> cursors, double now,
                     std::span<const EaseShape> shapes = {});

// EvaluateLayers over one kind's layers, with each layer's current event kept at hand beside the
// others (its shape prepared for its ease): a frame reads these few records instead of every
// layer's list, which it goes back to only when the next event starts. `layers` and `shapes`
// must stay as they are while this is used, and be the same at every call.
class LayerWalks {
public:
    LayerWalks() = default;
    explicit LayerWalks(const LayeredEvents& layers, std::span<const EaseShape> shapes = {});

    // EvaluateLayers(layers, cursors, now, shapes) with fresh cursors moved on the same way.
    float Evaluate(const LayeredEvents& layers, double now, std::span<const EaseShape> shapes = {});

private:
    struct Walk {
        // The event at the cursor (never starting, for an empty layer) and the start of the next
        // (infinite when there is none).
        ValueSet current;
        // Whether the current event names one of the shapes, and that shape for its ease.
        bool shaped{false};
        PreparedShape shape;
        double nextStart{0};
        size_t cursor{0};
    };
    static void Take(Walk& walk, const std::vector<ValueSet>& layer, std::span<const EaseShape> shapes);

    std::vector<Walk> walks_;
};

// The tempo in effect at `now`: a group becomes current once now is strictly past its time.
// A line without tempo groups has none (0).
float SelectBpm(std::span<const BpmGroup> bpm, double now);

// The value of the first speed event in list order with startTime < now < endTime, or 0.
float GetSpeed(std::span<const SpeedEvent> speeds, double now);

} // namespace tovi
