#include "gameplay/ScrollDistance.hpp"

#include <algorithm>
#include <cmath>

namespace tovi {

float ScrollDistanceByWalk(std::span<const SpeedEvent> speeds, double now, double time) {
    if (speeds.empty()) {
        return 0;
    }
    const auto nowF = static_cast<float>(now);
    float sum = 0;
    size_t visited = 0;
    for (const SpeedEvent& e : speeds) {
        if (!(static_cast<double>(e.startTime) <= time)) {
            break;
        }
        if (e.endTime > nowF) {
            sum += (e.startTime < nowF ? e.endTime - nowF : e.endTime - e.startTime) * e.value;
        }
        ++visited;
    }
    if (visited == 0) {
        const SpeedEvent& first = speeds.front();
        return static_cast<float>((time - nowF) * first.value) * 0.5f;
    }
    const SpeedEvent& last = speeds[visited - 1];
    return (sum - static_cast<float>((last.endTime - time) * last.value)) * 0.5f;
}

float HoldAreaByWalk(std::span<const SpeedEvent> speeds, double now, double start, double end) {
    const double lo = std::max(now, start);
    float sum = 0;
    for (const SpeedEvent& e : speeds) {
        if (e.endTime >= start && e.endTime >= now && e.startTime < end) {
            sum += e.value * static_cast<float>(std::min(end, static_cast<double>(e.endTime)) -
                                                std::max(lo, static_cast<double>(e.startTime)));
        }
    }
    return sum;
}

ScrollDistance::ScrollDistance(std::vector<SpeedEvent> speeds) : speeds_(std::move(speeds)) {
    prefix_.resize(speeds_.size() + 1);
    for (size_t k = 0; k < speeds_.size(); ++k) {
        const SpeedEvent& e = speeds_[k];
        // Each event's area rounded as the walk rounds it, summed without further rounding.
        prefix_[k + 1] = prefix_[k] + static_cast<double>((e.endTime - e.startTime) * e.value);
        if (e.endTime < e.startTime || (k + 1 < speeds_.size() && e.endTime > speeds_[k + 1].startTime) ||
            (k > 0 && speeds_[k - 1].startTime > e.startTime)) {
            disjoint_ = false;
        }
        if (k + 1 < speeds_.size() && e.endTime != speeds_[k + 1].startTime) {
            regular_ = false;
        }
        if (!std::isfinite(e.startTime) || !std::isfinite(e.endTime)) {
            finite_ = false;
        }
    }
    regular_ = regular_ && disjoint_;
    SetNow(now_);
}

void ScrollDistance::SetNow(double now) {
    now_ = now;
    nowF_ = static_cast<float>(now);
    // Walk the cursor to the first event whose start is not before nowF_, in either direction.
    while (startedBeforeNow_ < speeds_.size() && speeds_[startedBeforeNow_].startTime < nowF_) {
        ++startedBeforeNow_;
    }
    while (startedBeforeNow_ > 0 && !(speeds_[startedBeforeNow_ - 1].startTime < nowF_)) {
        --startedBeforeNow_;
    }
    if (!disjoint_ || !finite_) {
        return;
    }
    // The same for the searches of a frame: ends and starts are in order on such lines.
    while (endedBeforeNow_ < speeds_.size() && !(speeds_[endedBeforeNow_].endTime >= now)) {
        ++endedBeforeNow_;
    }
    while (endedBeforeNow_ > 0 && speeds_[endedBeforeNow_ - 1].endTime >= now) {
        --endedBeforeNow_;
    }
    while (startedBeforeNowD_ < speeds_.size() &&
           static_cast<double>(speeds_[startedBeforeNowD_].startTime) < now) {
        ++startedBeforeNowD_;
    }
    while (startedBeforeNowD_ > 0 &&
           !(static_cast<double>(speeds_[startedBeforeNowD_ - 1].startTime) < now)) {
        --startedBeforeNowD_;
    }
    while (startedByNow_ < speeds_.size() && static_cast<double>(speeds_[startedByNow_].startTime) <= now) {
        ++startedByNow_;
    }
    while (startedByNow_ > 0 && !(static_cast<double>(speeds_[startedByNow_ - 1].startTime) <= now)) {
        --startedByNow_;
    }
}

size_t ScrollDistance::CountStartedBy(double time) const {
    const auto it = std::partition_point(speeds_.begin(), speeds_.end(), [time](const SpeedEvent& e) {
        return static_cast<double>(e.startTime) <= time;
    });
    return static_cast<size_t>(it - speeds_.begin());
}

float ScrollDistance::Distance(double time, size_t visited) const {
    if (!disjoint_ || speeds_.empty()) {
        return ScrollDistanceByWalk(speeds_, now_, time);
    }
    if (visited == 0) {
        return static_cast<float>((time - nowF_) * speeds_.front().value) * 0.5f;
    }
    // Events that start before now can only add their remainder when they hold now: disjoint
    // events before that one have ended. Events from now on add their whole span.
    const size_t s = startedBeforeNow_;
    double sum = 0;
    if (s <= visited) {
        if (s > 0) {
            const SpeedEvent& holding = speeds_[s - 1];
            if (holding.endTime > nowF_) {
                sum += static_cast<double>((holding.endTime - nowF_) * holding.value);
            }
        }
        sum += Whole(s, visited);
    }
    // The last step in single precision like the walk: with a long final event both terms are
    // large and their float rounding shows in the difference.
    const SpeedEvent& last = speeds_[visited - 1];
    return (static_cast<float>(sum) - static_cast<float>((last.endTime - time) * last.value)) * 0.5f;
}

float ScrollDistance::HoldArea(double start, double end) const {
    if (!disjoint_) {
        return HoldAreaByWalk(speeds_, now_, start, end);
    }
    // Disjoint events end in order, so the ones that count form one run: from the first whose
    // end reaches max(start, now) to the last that starts before `end`.
    const auto first = std::partition_point(speeds_.begin(), speeds_.end(), [&](const SpeedEvent& e) {
        return !(e.endTime >= start && e.endTime >= now_);
    });
    const auto stop =
        std::partition_point(first, speeds_.end(), [end](const SpeedEvent& e) { return e.startTime < end; });
    if (first == stop) {
        return 0;
    }
    return HoldAreaOver(static_cast<size_t>(first - speeds_.begin()),
                        static_cast<size_t>(stop - speeds_.begin()), start, end);
}

ScrollDistance::HoldSpan ScrollDistance::FindHoldSpan(double start, double end) const {
    const auto from = std::partition_point(speeds_.begin(), speeds_.end(),
                                           [start](const SpeedEvent& e) { return !(e.endTime >= start); });
    const auto to = std::partition_point(speeds_.begin(), speeds_.end(),
                                         [end](const SpeedEvent& e) { return e.startTime < end; });
    return {static_cast<uint32_t>(from - speeds_.begin()), static_cast<uint32_t>(to - speeds_.begin())};
}

float ScrollDistance::HoldArea(double start, double end, HoldSpan span) const {
    if (!disjoint_ || !finite_) {
        return HoldArea(start, end);
    }
    // The run of the search above: both of its ends are monotone in time, so each is the later
    // of the hold's own bound and the one now sets.
    const size_t a = std::max<size_t>(span.from, endedBeforeNow_);
    const size_t b = std::max<size_t>(a, span.to);
    if (a == b) {
        return 0;
    }
    return HoldAreaOver(a, b, start, end);
}

float ScrollDistance::HoldAreaOver(size_t a, size_t b, double start, double end) const {
    const double lo = std::max(now_, start);
    auto part = [&](const SpeedEvent& e) {
        return e.value * (std::min(end, static_cast<double>(e.endTime)) -
                          std::max(lo, static_cast<double>(e.startTime)));
    };
    if (b - a == 1) {
        return static_cast<float>(part(speeds_[a]));
    }
    return static_cast<float>(part(speeds_[a]) + Whole(a + 1, b - 1) + part(speeds_[b - 1]));
}

} // namespace tovi

namespace tovi {

float ScrollDistance::SpeedAt(double now) const {
    if (!disjoint_) {
        for (const SpeedEvent& e : speeds_) {
            if (static_cast<double>(e.startTime) < now && now < static_cast<double>(e.endTime)) {
                return e.value;
            }
        }
        return 0;
    }
    // Disjoint events: only the last one starting before now can hold it.
    size_t started = startedBeforeNowD_;
    if (now != now_ || !finite_) {
        started = static_cast<size_t>(std::partition_point(speeds_.begin(), speeds_.end(),
                                                           [now](const SpeedEvent& e) {
                                                               return static_cast<double>(e.startTime) < now;
                                                           }) -
                                      speeds_.begin());
    }
    if (started == 0) {
        return 0;
    }
    const SpeedEvent& e = speeds_[started - 1];
    return now < static_cast<double>(e.endTime) ? e.value : 0;
}

double ScrollDistance::Floor(double time) const {
    if (speeds_.empty()) {
        return 0;
    }
    const size_t visited = time == now_ && disjoint_ && finite_ ? startedByNow_ : CountStartedBy(time);
    if (visited == 0) {
        const SpeedEvent& first = speeds_.front();
        return 0.5 * ((time - first.startTime) * first.value) + 0.5 * (first.startTime * first.value);
    }
    const SpeedEvent& last = speeds_[visited - 1];
    // Area up to the first event's start counts as the first speed taken backwards to 0.
    const SpeedEvent& first = speeds_.front();
    const double before = static_cast<double>(first.startTime) * first.value;
    return 0.5 * (before + prefix_[visited] - (last.endTime - time) * last.value);
}

} // namespace tovi
