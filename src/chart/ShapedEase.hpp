// Easing curves beyond the plain kinds: a cubic Bézier curve, and a slice of any curve scaled
// back to run from 0 to 1.
#pragma once

#include "chart/Chart.hpp"
#include "chart/EaseUtility.hpp"

#include <optional>
#include <span>

namespace tovi {

// The Bézier easing with ends (0, 0) and (1, 1) and control points (x1, y1), (x2, y2) at the
// fraction t of the way: the curve parameter s with x(s) = t is solved for, the result is y(s).
// Control x values outside 0 ... 1 are taken at the nearest bound, so that x(s) stays monotone.
float BezierEase(const std::array<float, 4>& points, float t);

// The fraction of the way an event of `ease` and `shape` has come at fraction t (0 ... 1): the
// Bézier curve when the shape has points, else the plain curve, then the slice easingLeft ...
// easingRight of it. A slice whose ends give the same value (easingLeft = easingRight) has no
// scale; it runs linearly.
float ShapedFraction(EaseUtility::Ease ease, const EaseShape& shape, float t);

// The shape an event names among its line's shapes; none for an absent or unknown index.
inline const EaseShape* FindShape(std::optional<int32_t> index, std::span<const EaseShape> shapes) {
    if (!index || *index < 0 || static_cast<size_t>(*index) >= shapes.size()) {
        return nullptr;
    }
    return &shapes[static_cast<size_t>(*index)];
}

// An eased value at `now` as Utils::GetValueFromTimeAndValue gives it, with the event's shape
// when it has one: endVal outside the open span.
float ShapedValue(double now, float startTime, float endTime, float startVal, float endVal,
                  EaseUtility::Ease ease, const EaseShape* shape);

} // namespace tovi
