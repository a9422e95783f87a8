/*
 * Evaluates easings that follow a Bézier curve, use only a slice of a curve, or both. A curve
 * value comes from SolveBezier when control points are given and from the plain easing otherwise;
 * a slice is then rescaled to run from 0 to 1. ShapedFraction does this afresh on each call,
 * whereas PreparedShape works out the slice ends once and reuses them in Fraction. ShapedValue
 * maps the fraction onto an event's time and value range.
 */
#include "chart/ShapedEase.hpp"

#include "chart/TimingUtils.hpp"

#include <algorithm>
#include <cmath>

namespace tovi {
namespace {

// One coordinate of the cubic with ends 0 and 1 and inner control values a, b.
double Cubic(double a, double b, double s) {
    const double r = 1 - s;
    return 3 * r * r * s * a + 3 * r * s * s * b + s * s * s;
}

// The derivative of Cubic by s. With a = 1 and b = 0 it is 0 at s = 0.5, which is why the solver
// cannot divide by it unchecked.
double CubicSlope(double a, double b, double s) {
    const double r = 1 - s;
    return 3 * r * r * a + 6 * r * s * (b - a) + 3 * s * s * (1 - b);
}

float PlainFraction(EaseUtility::Ease ease, float t) {
    return EaseUtility::Evaluate(ease, t, 1, 0, 0);
}

double BoundedX(float x) {
    return std::clamp(static_cast<double>(x), 0.0, 1.0);
}

double FiniteY(float y, double fallback) {
    return std::isfinite(y) ? y : fallback;
}

// The Bézier easing of bounded control points at t.
float SolveBezier(double x1, double y1, double x2, double y2, float t) {
    // The negated test also catches NaN, which yields 0.
    if (!(t > 0)) {
        return 0;
    }
    if (!(t < 1)) {
        return 1;
    }
    // x(s) rises from 0 to 1: Newton steps from t, kept inside a bisection bracket.
    double low = 0;
    double high = 1;
    double s = t;
    for (int i = 0; i < 32; ++i) {
        const double x = Cubic(x1, x2, s) - t;
        if (std::abs(x) < 1e-7) {
            break;
        }
        (x < 0 ? low : high) = s;
        const double slope = CubicSlope(x1, x2, s);
        // A nearly flat slope would throw the Newton step far off, so the bracket's midpoint is
        // taken instead; the next test does the same for a step that leaves the bracket.
        double next = slope > 1e-9 ? s - x / slope : (low + high) / 2;
        if (!(next > low && next < high)) {
            next = (low + high) / 2;
        }
        s = next;
    }
    return static_cast<float>(Cubic(y1, y2, s));
}

} // namespace

float BezierEase(const std::array<float, 4>& points, float t) {
    return SolveBezier(BoundedX(points[0]), FiniteY(points[1], 0), BoundedX(points[2]), FiniteY(points[3], 1),
                       t);
}

float ShapedFraction(EaseUtility::Ease ease, const EaseShape& shape, float t) {
    auto curve = [&](float u) {
        return shape.bezierPoints ? BezierEase(*shape.bezierPoints, u) : PlainFraction(ease, u);
    };
    const float left = shape.easingLeft;
    const float right = shape.easingRight;
    if (left == 0 && right == 1) {
        return curve(t);
    }
    const float from = curve(left);
    const float to = curve(right);
    // A slice whose ends have the same height cannot be rescaled without dividing by about zero,
    // so it falls back to linear progress.
    if (!(std::abs(to - from) > 1e-9f) || !std::isfinite(to - from)) {
        return t;
    }
    // For a curve t * t sliced 0.5 ... 1, t = 0.5 reads the curve at 0.75: (0.5625 - 0.25) / (1 -
    // 0.25) is about 0.417.
    return (curve(left + (right - left) * t) - from) / (to - from);
}

PreparedShape::PreparedShape(EaseUtility::Ease ease, const EaseShape& shape)
    : ease_(ease), bezier_(shape.bezierPoints.has_value()), left_(shape.easingLeft),
      right_(shape.easingRight) {
    if (bezier_) {
        const std::array<float, 4>& points = *shape.bezierPoints;
        x1_ = BoundedX(points[0]);
        y1_ = FiniteY(points[1], 0);
        x2_ = BoundedX(points[2]);
        y2_ = FiniteY(points[3], 1);
    }
    if (left_ == 0 && right_ == 1) {
        return;
    }
    // Curve reads the control values, so these calls must come after they are set above.
    from_ = Curve(left_);
    to_ = Curve(right_);
    slice_ = !(std::abs(to_ - from_) > 1e-9f) || !std::isfinite(to_ - from_) ? Slice::Flat : Slice::Scaled;
}

float PreparedShape::Curve(float u) const {
    return bezier_ ? SolveBezier(x1_, y1_, x2_, y2_, u) : PlainFraction(ease_, u);
}

// Must give the same results as ShapedFraction; a change to the slice rules belongs in both.
float PreparedShape::Fraction(float t) const {
    switch (slice_) {
    case Slice::Whole:
        return Curve(t);
    case Slice::Flat:
        return t;
    case Slice::Scaled:
        break;
    }
    return (Curve(left_ + (right_ - left_) * t) - from_) / (to_ - from_);
}

float ShapedValue(double now, float startTime, float endTime, float startVal, float endVal,
                  EaseUtility::Ease ease, const EaseShape* shape) {
    if (shape == nullptr) {
        return Utils::GetValueFromTimeAndValue(now, startTime, endTime, startVal, endVal, ease);
    }
    // Both bounds are strict, so an event of zero length never reaches the division and gives
    // endVal.
    if (static_cast<double>(startTime) < now && now < static_cast<double>(endTime)) {
        const float t = (static_cast<float>(now) - startTime) / (endTime - startTime);
        return (endVal - startVal) * ShapedFraction(ease, *shape, t) + startVal;
    }
    return endVal;
}

} // namespace tovi
