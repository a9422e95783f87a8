// What the RPE reader makes of the fields newer editor versions write: easing shapes, note
// controls, heads-up attachments, note styles and eased speed ramps.
#pragma once

#include "chart/Chart.hpp"
#include "chart/TempoList.hpp"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tovi {

// The versions from which a field is read.
namespace rpe {
constexpr int32_t kSpeedEasingVersion = 162;
constexpr int32_t kRotateWithFatherVersion = 163;
// From here speed easing means something no source settles; it is read as linear.
constexpr int32_t kChangedSpeedEasingVersion = 170;
} // namespace rpe

// One keyframe of a control list as written: the value under the list's own key.
struct RPEControl {
    float x{0};
    int32_t easing{1};
    std::optional<float> alpha;
    std::optional<float> pos;
    std::optional<float> size;
    std::optional<float> y;
    std::optional<float> skew;
};

enum class ControlKind { Alpha, Pos, Size, Y, Skew };

// The shape of an event's easing, or none when it is the plain curve. `where` names the event
// for the errors: Bézier x values outside 0 ... 1, a point list that is not four numbers, a
// slice that is empty (easingLeft = easingRight) or outside 0 ... 1.
std::optional<EaseShape> ReadEaseShape(int32_t bezier, const std::vector<float>& points, float left,
                                       float right, const std::string& where);

// The index of `shape` among `shapes`, added when new.
int32_t ShapeIndex(std::vector<EaseShape>& shapes, const EaseShape& shape);

// A control list in play units, its keyframes by x. Raises ChartFormatError for a list that
// is empty or not in order of x.
std::vector<ControlPoint> ReadControls(const std::vector<RPEControl>& list, ControlKind kind,
                                       const std::string& where);

// The heads-up element a line's attachUI names; none for an unknown name.
std::optional<AttachUI> ParseAttachUI(std::string_view name);
std::string_view AttachUIName(AttachUI ui);

// The index of `style` among `styles`, added when new.
int32_t StyleIndex(std::vector<NoteStyle>& styles, const NoteStyle& style);

// An eased speed ramp from `start` to `end` between beats a and e: constant steps of stepBeat
// beats whose areas follow distance(t) = D (k f(t) + c t) (f the sliced easing, t the fraction
// of the ramp), so the distance is exact at every step's end; a curve whose slopes at both ends
// are equal has no such form and ramps linearly. Steps are cut as the linear ramps are.
std::vector<SpeedEvent> EasedSpeedSteps(float start, float end, float a, float e, EaseUtility::Ease ease,
                                        float left, float right, const TempoCursor& seconds, float stepBeat,
                                        int32_t maxSteps);

} // namespace tovi
