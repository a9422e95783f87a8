// Easing curves beyond the plain kinds: a cubic Bézier curve, and a slice of any curve scaled
// back to run from 0 to 1.
#pragma once

#include "chart/Chart.hpp"
#include "chart/EaseUtility.hpp"

#include <cstdint>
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

// A shape made ready for one ease: its Bézier points bounded and the curve's values at the ends
// of its slice worked out once, so that an event evaluated every frame solves its curve once a
// frame instead of three times. Gives ShapedFraction's results exactly.
class PreparedShape {
public:
    PreparedShape() = default;
    PreparedShape(EaseUtility::Ease ease, const EaseShape& shape);

    // ShapedFraction(ease, shape, t) for the ease and shape this was made from.
    float Fraction(float t) const;

private:
    // How the slice maps the curve: all of it, a part scaled back to 0 ... 1, or a part whose
    // ends give the same value (linear).
    enum class Slice : uint8_t { Whole, Scaled, Flat };

    float Curve(float u) const;

    EaseUtility::Ease ease_{EaseUtility::Ease::Linear};
    bool bezier_{false};
    Slice slice_{Slice::Whole};
    // Bounded control points: x1, y1, x2, y2.
    double x1_{0};
    double y1_{0};
    double x2_{1};
    double y2_{1};
    float left_{0};
    float right_{1};
    // The curve at the slice's ends.
    float from_{0};
    float to_{1};
};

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

// The same with the event's shape prepared for its ease.
inline float ShapedValue(double now, float startTime, float endTime, float startVal, float endVal,
                         const PreparedShape& shape) {
    if (static_cast<double>(startTime) < now && now < static_cast<double>(endTime)) {
        const float t = (static_cast<float>(now) - startTime) / (endTime - startTime);
        return (endVal - startVal) * shape.Fraction(t) + startVal;
    }
    return endVal;
}

} // namespace tovi
