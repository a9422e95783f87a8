#include "gameplay/LineEvents.hpp"

#include "chart/ShapedEase.hpp"
#include "chart/TimingUtils.hpp"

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

float SelectBpm(std::span<const BpmGroup> bpm, double now) {
    if (bpm.empty()) {
        return 0;
    }
    if (bpm.size() == 1 || now <= bpm[0].time) {
        return bpm[0].bpm;
    }
    for (size_t i = 0; i + 1 < bpm.size(); ++i) {
        if (now <= bpm[i + 1].time) {
            return bpm[i].bpm;
        }
    }
    return bpm.back().bpm;
}

float GetSpeed(std::span<const SpeedEvent> speeds, double now) {
    for (const SpeedEvent& e : speeds) {
        if (const auto value =
                Utils::GetValueFromTimeAndValue(now, e.startTime, e.endTime, e.value, e.value)) {
            return *value;
        }
    }
    return 0;
}

} // namespace tovi
