// The scrolled distance of a judgement line: half the area under its speed curve between the game
// time and a note's time, the last event's speed continued past its end. Every note asks for it
// every frame, so the line answers from prefix sums instead of walking its speed events.
#pragma once

#include "chart/Chart.hpp"

#include <cstdint>
#include <span>
#include <vector>

namespace tovi {

// The distance exactly as the event walk defines it: every event whose start is at or before
// `time` is visited in order; those ending after now add their remaining area; the last visited
// event's speed is taken back from its end to `time`. A time before the first event's start
// (no event visited) continues the first event's speed backwards.
float ScrollDistanceByWalk(std::span<const SpeedEvent> speeds, double now, double time);

// Area under the speed curve from max(now, start) to end over the events that reach it, as the
// hold body's length uses it.
float HoldAreaByWalk(std::span<const SpeedEvent> speeds, double now, double start, double end);

class ScrollDistance {
public:
    ScrollDistance() = default;
    explicit ScrollDistance(std::vector<SpeedEvent> speeds);

    const std::vector<SpeedEvent>& speeds() const { return speeds_; }

    // Moves the game time; cheap when it only moves forward a little, as it does every frame.
    void SetNow(double now);

    // ScrollDistanceByWalk(speeds, now, time) for the now last set, within float rounding.
    float Distance(double time) const { return Distance(time, CountStartedBy(time)); }
    // The same, with `started` = StartedBy(time) worked out once for a time that stays.
    float Distance(double time, size_t started) const;
    // Number of events whose start is at or before `time` (double comparison).
    size_t StartedBy(double time) const { return CountStartedBy(time); }

    // HoldAreaByWalk(speeds, now, start, end) for the now last set, within float rounding.
    float HoldArea(double start, double end) const;
    // Where a hold's events lie among the speed events, found once for a hold that stays.
    struct HoldSpan {
        // The first event ending at or after the hold's start, and the first starting at or
        // after its end.
        uint32_t from{0};
        uint32_t to{0};
    };
    HoldSpan FindHoldSpan(double start, double end) const;
    // HoldArea(start, end) with `span` = FindHoldSpan(start, end).
    float HoldArea(double start, double end, HoldSpan span) const;

    // The value of the first speed event, in list order, with startTime < now < endTime; 0 when
    // none holds now (so exactly on a boundary).
    float SpeedAt(double now) const;

    // Half the area under the curve from 0 to `time`, continued past the ends like Distance.
    // On a regular line Distance(time) = Floor(time) - Floor(now) for every time from now on, so
    // the floor orders notes by how far they are from the line.
    double Floor(double time) const;

    // The speed events are disjoint, in order and touching end to start, as the readers write
    // them; only then does Floor stand in for Distance.
    bool regular() const { return regular_; }

private:
    // Number of events whose start is at or before `time` (double comparison).
    size_t CountStartedBy(double time) const;
    // The area of events [a, b) from max(now, start) to end, with a < b.
    float HoldAreaOver(size_t a, size_t b, double start, double end) const;
    // Integral of the curve from the start of event `from` to the end of event `to - 1`.
    double Whole(size_t from, size_t to) const { return prefix_[to] - prefix_[from]; }

    std::vector<SpeedEvent> speeds_;
    // prefix_[k] = area of events 0 .. k-1, each over its own span.
    std::vector<double> prefix_;
    // Events that overlap one another (or run backwards) fall back to the walk.
    bool disjoint_{true};
    // Every event time is a number: searches over the events can be split and resumed.
    bool finite_{true};
    bool regular_{true};
    double now_{0};
    float nowF_{0};
    // Number of events whose start lies before nowF_ (float comparison); moves with SetNow.
    size_t startedBeforeNow_{0};
    // Number of events that end before now_ (double comparison); moves with SetNow.
    size_t endedBeforeNow_{0};
    // Number of events whose start lies before now_ (double comparison); moves with SetNow.
    size_t startedBeforeNowD_{0};
    // Number of events whose start is at or before now_; moves with SetNow.
    size_t startedByNow_{0};
};

} // namespace tovi
