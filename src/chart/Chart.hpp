// The in-memory chart every reader produces and the play scene consumes. Plain data: times in
// seconds, positions in play-area units, rotations in degrees, opacities 0 ... 1, note speeds
// already on the model's scale, whatever format the chart came from.
#pragma once

#include "chart/EaseUtility.hpp"
#include "chart/OrvaneValueSet.hpp"
#include "engine/Color.hpp"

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

// Which axis of a two-axis event a ValueSet takes.
enum class Axis { X, Y };

// One eased value event; endTime equals startTime for an instantaneous set.
struct ValueSet {
    float startTime{0};
    float endTime{0};
    float start{0};
    float end{0};
    EaseUtility::Ease ease{EaseUtility::Ease::Linear};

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

    bool operator==(const NoteData&) const = default;
};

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

    bool operator==(const JudgeLineSet&) const = default;
};

struct Chart {
    std::string chartVersion;
    float offset{0};
    int32_t numOfNotes{0};
    std::vector<JudgeLineSet> judgeLineList;

    bool operator==(const Chart&) const = default;
};

} // namespace tovi
