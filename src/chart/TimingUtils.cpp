/*
 * Converts between beats and seconds, interpolates event values and derives two layout factors
 * from the play area's aspect ratio. GetTimeFromBeat extends the stored start second of one tempo
 * group, so its list must already be sorted and timed.
 */
#include "chart/TimingUtils.hpp"

#include "engine/Camera.hpp"
#include "engine/Log.hpp"

#include <charconv>
#include <climits>
#include <cmath>
#include <string>

namespace tovi::Utils {
namespace {

// The play area's: the screen, or the part of it a kept chart aspect leaves.
float ScreenAspect() {
    return Camera::MainAspect();
}

} // namespace

std::optional<float> GetValueFromTimeAndValue(double now, float startTime, float endTime, float startVal,
                                              float endVal) {
    // The negated comparisons also turn a NaN time away, and the open span keeps the division
    // below from meeting a zero length.
    if (!(static_cast<double>(startTime) < now) || !(now < static_cast<double>(endTime))) {
        return std::nullopt;
    }
    const float span = endTime - startTime;
    const float change = endVal - startVal;
    return static_cast<float>((now - startTime) / span * change + startVal);
}

float GetValueFromTimeAndValue(double now, float startTime, float endTime, float startVal, float endVal,
                               EaseUtility::Ease ease) {
    if (static_cast<double>(startTime) < now && now < static_cast<double>(endTime)) {
        const float t = static_cast<float>(now) - startTime;
        const float d = endTime - startTime;
        const float e = EaseUtility::Evaluate(ease, t, d, 0, 0);
        return (endVal - startVal) * e + startVal;
    }
    return endVal;
}

double GetTimeFromBeatTime(float beatTime, float bpm) {
    // 0.03125 is 1/32: at 120 bpm, 64 units give 60 / 120 * 64 / 32 = 1 second.
    const float seconds = 60 / bpm * beatTime * 0.03125f;
    // Written as a comparison so that a NaN (tempo 0 at time 0) also lands on the cap.
    return seconds < 1024.0f ? seconds : 1024.0f;
}

double GetTimeFromBeat(float beat, const std::vector<BpmGroup>& bpm) {
    if (bpm.empty()) {
        return 0;
    }
    const BpmGroup& first = bpm.front();
    if (bpm.size() == 1 || beat <= first.beat) {
        return 60.0 / first.bpm * beat;
    }
    size_t selected = bpm.size() - 1;
    // Takes the first group whose successor starts at or after the beat. With starts 0, 4 and 8,
    // beat 4 selects group 0 and beat 9 keeps the last. TempoCursor::Seconds must choose alike.
    for (size_t i = 0; i + 1 < bpm.size(); ++i) {
        if (beat <= bpm[i + 1].beat) {
            selected = i;
            break;
        }
    }
    const BpmGroup& group = bpm[selected];
    const float beats = beat - group.beat;
    return group.time + 60.0 / group.bpm * beats;
}

int GetBeatTimeFromTime(double time, float bpm) {
    const float beatTime = std::nearbyint(static_cast<float>(time) * 32 / (60 / bpm));
    // NaN and out-of-range values are caught before the cast, since converting them to int is
    // undefined.
    if (std::isnan(beatTime)) {
        return 0;
    }
    if (beatTime >= 32767.0f) {
        return 32767;
    }
    if (beatTime <= static_cast<float>(INT_MIN)) {
        return INT_MIN;
    }
    return static_cast<int>(beatTime);
}

float ScreenDelta() {
    // 0.5625 is 9/16, so a 4:3 area gives 0.75 and anything wider than 16:9 stays at 1.
    const float value = ScreenAspect() * 0.5625f;
    return value < 1 ? value : 1;
}

void SetScreenDelta(float value) {
    char digits[32];
    const auto result = std::to_chars(digits, digits + sizeof digits, value);
    Log::Info("ScreenDelta is not able to set : " + std::string(digits, result.ptr));
}

float HoldLengthFactor() {
    const float r = ScreenAspect();
    return r < 0.5625f ? r : 1;
}

} // namespace tovi::Utils
