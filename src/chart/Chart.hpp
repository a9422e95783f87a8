// The in-memory chart every reader produces and the play scene consumes. Plain data: times in
// seconds, positions in play-area units, rotations in degrees, opacities 0 ... 1, note speeds
// already on the model's scale, whatever format the chart came from.
#pragma once

#include "chart/EaseUtility.hpp"
#include "chart/OrvaneValueSet.hpp"
#include "engine/Color.hpp"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tovi {

enum class NoteType : int32_t { Click = 0, Drag = 1, Hold = 2, Flick = 3 };

// One tempo segment; the first group of a list starts at second 0.
struct BpmGroup {
    float bpm{0};
    float beat{0};
    double time{0};

    bool operator==(const BpmGroup&) const = default;
};

struct SpeedEvent {
    float startTime{0};
    float endTime{0};
    float value{0};

    bool operator==(const SpeedEvent&) const = default;
};

// What a value event makes of its curve beyond the plain ease: a cubic Bézier curve in its place
// (points x1, y1, x2, y2, ends at 0, 0 and 1, 1), and the slice easingLeft ... easingRight of the
// curve scaled back to 0 ... 1. Kept once per line and named by index from the events, since
// few events have one.
struct EaseShape {
    std::optional<std::array<float, 4>> bezierPoints;
    float easingLeft{0};
    float easingRight{1};

    bool operator==(const EaseShape&) const = default;
};

// Which axis of a two-axis event a ValueSet takes.
enum class Axis { X, Y };

// One eased value event; endTime equals startTime for an instantaneous set.
struct ValueSet {
    float startTime{0};
    float endTime{0};
    float start{0};
    float end{0};
    EaseUtility::Ease ease{EaseUtility::Ease::Linear};
    // Index into the line's easeShapes; absent: the plain ease.
    std::optional<int32_t> shape;

    ValueSet() = default;
    ValueSet(float startTime, float endTime, float start, float end,
             EaseUtility::Ease ease = EaseUtility::Ease::Linear)
        : startTime(startTime), endTime(endTime), start(start), end(end), ease(ease) {}
    // Splits a move event: X takes start / end, Y takes start2 / end2.
    ValueSet(const OrvaneValueSet& pvs, Axis axis)
        : startTime(pvs.startTime), endTime(pvs.endTime), start(axis == Axis::X ? pvs.start : pvs.start2),
          end(axis == Axis::X ? pvs.end : pvs.end2), ease(pvs.ease) {}

    bool operator==(const ValueSet&) const = default;
};

struct ColorSet {
    float startTime{0};
    float endTime{0};
    Color start;
    Color end;
    EaseUtility::Ease ease{EaseUtility::Ease::Linear};
    // Index into the line's easeShapes; absent: the plain ease.
    std::optional<int32_t> shape;

    ColorSet() = default;
    ColorSet(float startTime, float endTime, Color start, Color end,
             EaseUtility::Ease ease = EaseUtility::Ease::Linear, std::optional<int32_t> shape = std::nullopt)
        : startTime(startTime), endTime(endTime), start(start), end(end), ease(ease), shape(shape) {}

    bool operator==(const ColorSet&) const = default;
};

struct TextSet {
    float startTime{0};
    float endTime{0};
    std::optional<std::string> start;
    std::optional<std::string> end;
    EaseUtility::Ease ease{EaseUtility::Ease::Linear};

    bool operator==(const TextSet&) const = default;
};

// Extended line events, used only when the line's useCustom is set.
struct CustomSet {
    // Full path of a picture replacing the line's; absent, empty or "null" keeps the default.
    std::optional<std::string> customLineImage;
    std::vector<ValueSet> scaleXEvents;
    std::vector<ValueSet> scaleYEvents;
    std::vector<ColorSet> colorEvents;
    std::vector<ValueSet> paintEvents;
    std::vector<TextSet> textEvents;
    // The frame of an animated line picture, 0 (first) ... 1 (last); outside them the picture
    // loops by itself.
    std::optional<std::vector<ValueSet>> gifEvents;

    bool operator==(const CustomSet&) const = default;
};

struct NoteData {
    NoteType type{NoteType::Click};
    double time{0};
    double holdTime{0};
    float positionX{0};
    float speed{0};
    bool isFake{false};
    float size{0};
    float alpha{0};
    float visibleTime{0};
    float yOffset{0};
    int32_t index{0};
    // Index into the line's noteStyles; absent: the plain note.
    std::optional<int32_t> style;

    bool operator==(const NoteData&) const = default;
};

// What sets a note apart beyond its place and time; shared by the notes of a line that look
// alike.
struct NoteStyle {
    // Factor on the width of the note's judgement area.
    float judgeArea{1};
    // Multiplied into the note's picture.
    std::optional<Color> tint;
    // Colour of its Perfect and Good effects.
    std::optional<Color> tintHitEffects;
    // Full path of the note's own hit sound.
    std::optional<std::string> hitsound;

    bool operator==(const NoteStyle&) const = default;
};

// One keyframe of a note control: at a note's distance x above its line (play units) the
// control's value; between keyframes the value eases from the farther one towards the nearer
// with the farther one's easing.
struct ControlPoint {
    float x{0};
    float value{1};
    EaseUtility::Ease easing{EaseUtility::Ease::Linear};

    bool operator==(const ControlPoint&) const = default;
};

// The heads-up elements a line can carry in place of its own picture.
enum class AttachUI : int32_t { None = 0, Pause, ComboNumber, Combo, Score, Bar, Name, Level };

// A layered event list: the line's value is the sum of its layers' values; each layer is
// ascending by startTime, reads 0 before its first event and holds an event's end value until
// the next one starts.
using LayeredEvents = std::vector<std::vector<ValueSet>>;

struct JudgeLineSet {
    std::vector<BpmGroup> bpm;
    std::vector<SpeedEvent> speedEvents;
    std::vector<NoteData> notesAbove;
    std::vector<NoteData> notesBelow;
    LayeredEvents moveXEvents;
    LayeredEvents moveYEvents;
    LayeredEvents rotateEvents;
    LayeredEvents alphaEvents;
    bool useCustom{false};
    std::optional<CustomSet> customSet;

    // Newer line fields; absent, each leaves the line as it was.
    // The parent line's index: the line's position is an offset in the parent's frame (turned
    // by the parent's rotation in the RPE frame, whose x and y units differ).
    std::optional<int32_t> father;
    // The line's rotation adds the parent's.
    std::optional<bool> rotateWithFather;
    // Larger is drawn above; equal keeps list order.
    std::optional<int32_t> zOrder;
    // false: notes that passed to the wrong side of the line stay visible.
    std::optional<bool> isCover;
    // Already applied to bpm and every time of the line; kept to say where they came from.
    std::optional<float> bpmfactor;
    // The heads-up element that follows the line, which is then not drawn itself.
    std::optional<AttachUI> attachUI;
    // The point of the line's picture (or text) at its position, 0 ... 1 each way.
    std::optional<std::array<float, 2>> anchor;
    // The line picture is an animated GIF (customSet's gifEvents pick its frame).
    std::optional<bool> isGif;
    // Note controls over a note's distance: opacity, position along the line, size, distance
    // and skew factors.
    std::optional<std::vector<ControlPoint>> alphaControl;
    std::optional<std::vector<ControlPoint>> posControl;
    std::optional<std::vector<ControlPoint>> sizeControl;
    std::optional<std::vector<ControlPoint>> yControl;
    std::optional<std::vector<ControlPoint>> skewControl;
    std::optional<std::vector<EaseShape>> easeShapes;
    std::optional<std::vector<NoteStyle>> noteStyles;

    bool operator==(const JudgeLineSet&) const = default;
};

struct Chart {
    std::string chartVersion;
    float offset{0};
    int32_t numOfNotes{0};
    std::vector<JudgeLineSet> judgeLineList;
    // What the reader met beyond the oldest form of its format: the newer fields the chart uses,
    // and those of them it could not honour (with how they were read instead).
    std::optional<std::vector<std::string>> newerFields;
    std::optional<std::vector<std::string>> unsupportedFields;

    bool operator==(const Chart&) const = default;
};

} // namespace tovi
