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

double CubicSlope(double a, double b, double s) {
    const double r = 1 - s;
    return 3 * r * r * a + 6 * r * s * (b - a) + 3 * s * s * (1 - b);
}

float PlainFraction(EaseUtility::Ease ease, float t) {
    return EaseUtility::Evaluate(ease, t, 1, 0, 0);
}

} // namespace

float BezierEase(const std::array<float, 4>& points, float t) {
    if (!(t > 0)) {
        return 0;
    }
    if (!(t < 1)) {
        return 1;
    }
    const double x1 = std::clamp(static_cast<double>(points[0]), 0.0, 1.0);
    const double x2 = std::clamp(static_cast<double>(points[2]), 0.0, 1.0);
    const double y1 = std::isfinite(points[1]) ? points[1] : 0.0;
    const double y2 = std::isfinite(points[3]) ? points[3] : 1.0;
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
        double next = slope > 1e-9 ? s - x / slope : (low + high) / 2;
        if (!(next > low && next < high)) {
            next = (low + high) / 2;
        }
        s = next;
    }
    return static_cast<float>(Cubic(y1, y2, s));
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
    if (!(std::abs(to - from) > 1e-9f) || !std::isfinite(to - from)) {
        return t;
    }
    return (curve(left + (right - left) * t) - from) / (to - from);
}

float ShapedValue(double now, float startTime, float endTime, float startVal, float endVal,
                  EaseUtility::Ease ease, const EaseShape* shape) {
    if (shape == nullptr) {
        return Utils::GetValueFromTimeAndValue(now, startTime, endTime, startVal, endVal, ease);
    }
    if (static_cast<double>(startTime) < now && now < static_cast<double>(endTime)) {
        const float t = (static_cast<float>(now) - startTime) / (endTime - startTime);
        return (endVal - startVal) * ShapedFraction(ease, *shape, t) + startVal;
    }
    return endVal;
}

} // namespace tovi
