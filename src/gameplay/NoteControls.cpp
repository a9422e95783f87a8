/*
 * Turns a line's control points into curves over distance. The constructor sorts each list once by
 * x, which the binary search in ControlAt relies on.
 */
#include "gameplay/NoteControls.hpp"

#include "chart/EaseUtility.hpp"

#include <algorithm>

namespace tovi {
namespace {

std::vector<ControlPoint> Points(const std::optional<std::vector<ControlPoint>>& list) {
    // A missing list becomes an empty one, for which ControlAt returns the neutral value.
    std::vector<ControlPoint> points = list.value_or(std::vector<ControlPoint>{});
    std::stable_sort(points.begin(), points.end(),
                     [](const ControlPoint& a, const ControlPoint& b) { return a.x < b.x; });
    return points;
}

} // namespace

float ControlAt(std::span<const ControlPoint> points, float distance, float neutral) {
    if (points.empty()) {
        return neutral;
    }
    if (!(distance > points.front().x)) {
        return points.front().value;
    }
    if (!(distance < points.back().x)) {
        return points.back().value;
    }
    // The end checks above guarantee a point on both sides, so farther is neither begin nor end.
    const auto farther = std::upper_bound(points.begin(), points.end(), distance,
                                          [](float d, const ControlPoint& p) { return d < p.x; });
    const ControlPoint& far = *farther;
    const ControlPoint& near = *(farther - 1);
    const float span = far.x - near.x;
    if (!(span > 0)) {
        return far.value;
    }
    // Progress runs from the far point to the near one. With values 1 at 0 and 3 at 10, distance
    // 2.5 and a linear ease, it is 0.75 and the result 1.5.
    const float eased = EaseUtility::Evaluate(far.easing, far.x - distance, span, 0, 0);
    return far.value + (near.value - far.value) * eased;
}

NoteControls::NoteControls(const JudgeLineSet& set)
    : alpha(Points(set.alphaControl)), pos(Points(set.posControl)), size(Points(set.sizeControl)),
      y(Points(set.yControl)), skew(Points(set.skewControl)) {}

} // namespace tovi
