/*
 * Turns frame delays into running end times, then picks a frame from an event's eased value or
 * from the time within the loop. Frame advances the event cursor before choosing, so it expects
 * times that do not go back.
 */
#include "gameplay/GifFrameClock.hpp"

#include "chart/ShapedEase.hpp"

#include <algorithm>
#include <cmath>

namespace tovi {

GifFrameClock::GifFrameClock(std::span<const float> delays, std::vector<ValueSet> events)
    : events_(std::move(events)) {
    ends_.reserve(delays.size());
    double end = 0;
    for (const float delay : delays) {
        // A negative delay counts as zero, which keeps ends_ ascending for the binary search in
        // Looping.
        end += delay > 0 ? delay : 0;
        ends_.push_back(end);
    }
}

int32_t GifFrameClock::Frame(double now, std::span<const EaseShape> shapes) {
    const int32_t count = frames();
    if (count == 0) {
        return -1;
    }
    for (size_t i = cursor_; i < events_.size(); ++i) {
        if (!(static_cast<double>(events_[i].startTime) < now)) {
            break;
        }
        cursor_ = i;
        started_ = true;
    }
    if (!started_ || !(now <= static_cast<double>(events_[cursor_].endTime))) {
        return Looping(now);
    }
    const ValueSet& e = events_[cursor_];
    const float value =
        ShapedValue(now, e.startTime, e.endTime, e.start, e.end, e.ease, FindShape(e.shape, shapes));
    if (!(value > 0)) {
        return 0;
    }
    // With 4 frames, 0.5 gives frame 2, while 1 gives 4 and is cut to 3.
    return static_cast<int32_t>(std::min<double>(std::floor(static_cast<double>(value) * count), count - 1));
}

int32_t GifFrameClock::Looping(double now) const {
    const double length = ends_.back();
    if (!(length > 0) || !std::isfinite(now)) {
        return 0;
    }
    double t = std::fmod(now, length);
    if (t < 0) {
        t += length;
    }
    // With ends 0.25 and 0.75, t = 0.25 is already frame 1.
    const auto frame = std::upper_bound(ends_.begin(), ends_.end(), t) - ends_.begin();
    return static_cast<int32_t>(
        std::min<std::ptrdiff_t>(frame, static_cast<std::ptrdiff_t>(ends_.size()) - 1));
}

} // namespace tovi
