/*
 * Reads values from event lists at one game time: sums of eased layers, the tempo and the speed.
 * EvaluateLayers and LayerWalks reach the same sums by two routes, the first with the caller's
 * cursors, the second with its own cursors and copies of the current events. An event has started
 * once its start is strictly before now, and these cursors never step back, so layers must be
 * ascending by start. SelectBpm and GetSpeed keep no state and search from the front.
 */
#include "gameplay/LineEvents.hpp"

#include "chart/ShapedEase.hpp"
#include "chart/TimingUtils.hpp"

#include <limits>

namespace tovi {

float EvaluateLayer(std::span<const ValueSet> layer, size_t& cursor, double now,
                    std::span<const EaseShape> shapes) {
    float value = 0;
    for (size_t i = cursor; i < layer.size(); ++i) {
        const ValueSet& e = layer[i];
        // Events are ascending by start: the walk can stop at the first that has not started.
        if (!(static_cast<double>(e.startTime) < now)) {
            break;
        }
        cursor = i;
        // Each started event overwrites the value before it. With starts 0, 2 and 5 and now 3, the
        // second event gives the result and the cursor ends at 1.
        value = ShapedValue(now, e.startTime, e.endTime, e.start, e.end, e.ease, FindShape(e.shape, shapes));
    }
    return value;
}

float EvaluateLayers(const LayeredEvents& layers, std::span<size_t> cursors, double now,
                     std::span<const EaseShape> shapes) {
    float sum = 0;
    for (size_t layer = 0; layer < layers.size() && layer < cursors.size(); ++layer) {
        sum += EvaluateLayer(layers[layer], cursors[layer], now, shapes);
    }
    return sum;
}

LayerWalks::LayerWalks(const LayeredEvents& layers, std::span<const EaseShape> shapes)
    : walks_(layers.size()) {
    for (size_t k = 0; k < layers.size(); ++k) {
        Take(walks_[k], layers[k], shapes);
    }
}

void LayerWalks::Take(Walk& walk, const std::vector<ValueSet>& layer, std::span<const EaseShape> shapes) {
    if (walk.cursor < layer.size()) {
        walk.current = layer[walk.cursor];
    } else {
        walk.current = ValueSet{};
        // No comparison with NaN is true, so the start test in Evaluate fails at every time and an
        // empty layer adds 0.
        walk.current.startTime = std::numeric_limits<float>::quiet_NaN();
    }
    const EaseShape* shape = FindShape(walk.current.shape, shapes);
    walk.shaped = shape != nullptr;
    if (shape != nullptr) {
        walk.shape = PreparedShape(walk.current.ease, *shape);
    }
    walk.nextStart = walk.cursor + 1 < layer.size() ? static_cast<double>(layer[walk.cursor + 1].startTime)
                                                    : std::numeric_limits<double>::infinity();
}

float LayerWalks::Evaluate(const LayeredEvents& layers, double now, std::span<const EaseShape> shapes) {
    float sum = 0;
    for (size_t k = 0; k < walks_.size() && k < layers.size(); ++k) {
        Walk& walk = walks_[k];
        float value = 0;
        if (static_cast<double>(walk.current.startTime) < now) {
            // Several events may start between two frames; they are stepped over and only the last
            // is eased. An infinite nextStart ends the loop.
            while (walk.nextStart < now) {
                ++walk.cursor;
                Take(walk, layers[k], shapes);
            }
            const ValueSet& e = walk.current;
            value = walk.shaped ? ShapedValue(now, e.startTime, e.endTime, e.start, e.end, walk.shape)
                                : Utils::GetValueFromTimeAndValue(now, e.startTime, e.endTime, e.start, e.end,
                                                                  e.ease);
        }
        sum += value;
    }
    return sum;
}

float SelectBpm(std::span<const BpmGroup> bpm, double now) {
    if (bpm.empty()) {
        return 0;
    }
    if (bpm.size() == 1 || now <= bpm[0].time) {
        return bpm[0].bpm;
    }
    // With groups at 0, 10 and 20, now 10 still gives the first and 10.5 the second.
    for (size_t i = 0; i + 1 < bpm.size(); ++i) {
        if (now <= bpm[i + 1].time) {
            return bpm[i].bpm;
        }
    }
    return bpm.back().bpm;
}

float GetSpeed(std::span<const SpeedEvent> speeds, double now) {
    for (const SpeedEvent& e : speeds) {
        // Start and end value are equal, so the call serves to test whether now lies in the event.
        if (const auto value =
                Utils::GetValueFromTimeAndValue(now, e.startTime, e.endTime, e.value, e.value)) {
            return *value;
        }
    }
    return 0;
}

} // namespace tovi
