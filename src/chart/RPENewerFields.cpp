/*
 * Checks and converts raw chart values into the types the chart keeps, raising ChartFormatError
 * for shapes and control lists it cannot use. The functions share no mutable state: the caller
 * owns the shape and style tables and passes them in, and the indices handed back stay valid here
 * because entries are only appended. ReadEaseShape checks an easing slice, while EasedSpeedSteps
 * samples one through ShapedFraction to cut a ramp into constant-speed steps. Attachment names are
 * looked up in both directions in a single table.
 */
#include "chart/RPENewerFields.hpp"

#include "chart/ChartFormatError.hpp"
#include "chart/PECChartReader.hpp"
#include "chart/ShapedEase.hpp"

#include <algorithm>
#include <array>
#include <cmath>

namespace tovi {
namespace {

// Applied to the x of control keyframes: 450 becomes 5 and 90 becomes 1.
constexpr float kPlayPerRPEY = 5.0f / 450.0f;

// NaN fails both comparisons, so it is refused along with values out of range.
bool InUnit(float v) {
    return v >= 0 && v <= 1;
}

// Reads only the field that belongs to kind, so a keyframe holding just alpha yields 1 in a Size
// list. A missing key gives 0 for Skew and 1 for the other kinds.
float ControlValue(const RPEControl& point, ControlKind kind) {
    switch (kind) {
    case ControlKind::Alpha:
        return point.alpha.value_or(1);
    case ControlKind::Pos:
        return point.pos.value_or(1);
    case ControlKind::Size:
        return point.size.value_or(1);
    case ControlKind::Y:
        return point.y.value_or(1);
    case ControlKind::Skew:
        return point.skew.value_or(0);
    }
    return 1;
}

// Names are compared whole and with case, so combo cannot match combonumber whatever their order.
// Parsing and naming both scan this table, so a new element needs one entry here and a larger
// array size.
constexpr std::array<std::pair<std::string_view, AttachUI>, 7> kAttachNames{{
    {"pause", AttachUI::Pause},
    {"combonumber", AttachUI::ComboNumber},
    {"combo", AttachUI::Combo},
    {"score", AttachUI::Score},
    {"bar", AttachUI::Bar},
    {"name", AttachUI::Name},
    {"level", AttachUI::Level},
}};

} // namespace

std::optional<EaseShape> ReadEaseShape(int32_t bezier, const std::vector<float>& points, float left,
                                       float right, const std::string& where) {
    EaseShape shape;
    if (bezier == 1) {
        if (points.size() != 4) {
            throw ChartFormatError(where + ".bezierPoints: expected four numbers x1, y1, x2, y2");
        }
        // Bounding x keeps x from falling along the curve, which the solver in BezierEase relies
        // on; y may overshoot 0 ... 1 but must be finite.
        if (!InUnit(points[0]) || !InUnit(points[2]) || !std::isfinite(points[1]) ||
            !std::isfinite(points[3])) {
            throw ChartFormatError(where + ".bezierPoints: the x values must lie in 0 ... 1");
        }
        shape.bezierPoints = std::array<float, 4>{points[0], points[1], points[2], points[3]};
    }
    // A NaN bound compares unequal to 0 and 1, so it enters here and fails InUnit. A left above
    // right is accepted and runs the slice backwards along the curve.
    if (left != 0 || right != 1) {
        if (!InUnit(left) || !InUnit(right)) {
            throw ChartFormatError(where + ": easingLeft and easingRight must lie in 0 ... 1");
        }
        if (left == right) {
            throw ChartFormatError(where + ": easingLeft equals easingRight, so the easing slice is empty");
        }
        shape.easingLeft = left;
        shape.easingRight = right;
    }
    if (!shape.bezierPoints && shape.easingLeft == 0 && shape.easingRight == 1) {
        return std::nullopt;
    }
    return shape;
}

// Equal shapes share one entry: passing A, B, A to an empty table returns 0, 1, 0.
int32_t ShapeIndex(std::vector<EaseShape>& shapes, const EaseShape& shape) {
    const auto found = std::find(shapes.begin(), shapes.end(), shape);
    if (found != shapes.end()) {
        return static_cast<int32_t>(found - shapes.begin());
    }
    shapes.push_back(shape);
    return static_cast<int32_t>(shapes.size() - 1);
}

std::vector<ControlPoint> ReadControls(const std::vector<RPEControl>& list, ControlKind kind,
                                       const std::string& where) {
    if (list.empty()) {
        throw ChartFormatError(where + ": an empty control list");
    }
    std::vector<ControlPoint> out;
    out.reserve(list.size());
    for (size_t i = 0; i < list.size(); ++i) {
        const RPEControl& point = list[i];
        // Equal x values pass. The finite test is needed because a NaN x would slip through the
        // order comparison.
        if (!std::isfinite(point.x) || (i > 0 && point.x < list[i - 1].x)) {
            throw ChartFormatError(where + "[" + std::to_string(i) +
                                   "].x: the keyframes are not in order of x");
        }
        // Easing numbers out of range move to the nearest bound: 0 reads as 1 and 40 as 29.
        out.push_back({point.x * kPlayPerRPEY, ControlValue(point, kind),
                       PECChartReader::ParseEase(std::clamp(point.easing, 1, 29))});
    }
    return out;
}

std::optional<AttachUI> ParseAttachUI(std::string_view name) {
    for (const auto& [text, ui] : kAttachNames) {
        if (text == name) {
            return ui;
        }
    }
    return std::nullopt;
}

std::string_view AttachUIName(AttachUI ui) {
    for (const auto& [text, value] : kAttachNames) {
        if (value == ui) {
            return text;
        }
    }
    return "none";
}

int32_t StyleIndex(std::vector<NoteStyle>& styles, const NoteStyle& style) {
    const auto found = std::find(styles.begin(), styles.end(), style);
    if (found != styles.end()) {
        return static_cast<int32_t>(found - styles.begin());
    }
    styles.push_back(style);
    return static_cast<int32_t>(styles.size() - 1);
}

std::vector<SpeedEvent> EasedSpeedSteps(float start, float end, float a, float e, EaseUtility::Ease ease,
                                        float left, float right, const TempoCursor& seconds, float stepBeat,
                                        int32_t maxSteps) {
    const EaseShape slice{std::nullopt, left, right};
    auto f = [&](float t) { return static_cast<double>(ShapedFraction(ease, slice, t)); };
    // One-sided slopes of second order, exact for quadratic curves.
    constexpr double h = 1e-3;
    const double slope0 = (-3 * f(0) + 4 * f(static_cast<float>(h)) - f(static_cast<float>(2 * h))) / (2 * h);
    const double slope1 =
        (3 * f(1) - 4 * f(static_cast<float>(1 - h)) + f(static_cast<float>(1 - 2 * h))) / (2 * h);
    double k = 0;
    double c = start;
    // Equal end slopes, as a linear easing has, would make the division for k one by zero.
    const bool curved = std::abs(slope1 - slope0) > 1e-6;
    if (curved) {
        // This choice makes the slope of k f(t) + c t equal start at t = 0 and end at t = 1. For f
        // = t * t, start 1 and end 3, the slopes are 0 and 2, so k = 1, c = 1 and the whole
        // distance is 2.
        k = (static_cast<double>(end) - start) / (slope1 - slope0);
        c = start - k * slope0;
    }
    // Distance over the whole ramp's duration, as a fraction of it.
    auto distance = [&](double t) {
        return curved ? k * f(static_cast<float>(t)) + c * t : start * t + 0.5 * (end - start) * t * t;
    };
    const float n = (e - a) / stepBeat;
    const auto endSeconds = static_cast<float>(seconds.Seconds(e));
    std::vector<SpeedEvent> events;
    // A ramp without positive length gets no steps, only the closing event.
    if (n > 0) {
        // The count may be fractional: 2.5 steps cut the ramp at 0, 0.4, 0.8 and 1, the last step
        // being half as long as the others.
        const float steps = std::min(n, static_cast<float>(maxSteps));
        events.reserve(static_cast<size_t>(std::ceil(steps)) + 1);
        const float span = e - a;
        float stepStart = static_cast<float>(seconds.Seconds(a));
        for (int i = 0; static_cast<float>(i) < steps; ++i) {
            // The last step takes its end directly from the ramp's end, so rounding leaves no gap
            // before the closing event.
            const bool last = !(static_cast<float>(i + 1) < steps);
            const double u0 = static_cast<double>(i) / steps;
            const double u1 = last ? 1.0 : static_cast<double>(i + 1) / steps;
            const float stepEnd =
                last ? endSeconds
                     : static_cast<float>(seconds.Seconds(a + span * static_cast<float>(i + 1) / steps));
            // The mean speed over the step, which covers the same distance as the curve does
            // between u0 and u1.
            const double value = (distance(u1) - distance(u0)) / (u1 - u0);
            events.push_back({stepStart, stepEnd, static_cast<float>(value)});
            stepStart = stepEnd;
        }
    }
    events.push_back({endSeconds, endSeconds, end});
    return events;
}

} // namespace tovi
