// How a judgement line reads its events at the game time: layered values with forward cursors,
// the tempo in effect, and the speed at a moment.
#pragma once

#include "chart/Chart.hpp"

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

// The tempo in effect at `now`: a group becomes current once now is strictly past its time.
// A line without tempo groups has none (0).
float SelectBpm(std::span<const BpmGroup> bpm, double now);

// The value of the first speed event in list order with startTime < now < endTime, or 0.
float GetSpeed(std::span<const SpeedEvent> speeds, double now);

} // namespace tovi
