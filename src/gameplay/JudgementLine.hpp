// A live judgement line: evaluates its chart line's events at the game time (tempo, position,
// rotation, scale, colour, alpha, speed, custom text), gives the scrolled distance to any time,
// keeps the notes open for touch judgement and the fingers projected onto it, and answers which
// note a finger hits.
#pragma once

#include "chart/Chart.hpp"
#include "engine/Color.hpp"
#include "engine/Component.hpp"
#include "engine/SpriteRenderer.hpp"
#include "engine/TextMesh.hpp"
#include "gameplay/ScrollDistance.hpp"

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace tovi {

class Finger;
class Note;

class JudgementLine final : public Behaviour {
public:
    static constexpr int kFingerSlots = 10;
    // The line picture's vertical scale: a 1 x 1 pixel picture at 100 pixels per unit becomes a
    // line 0.0831 units thick.
    static constexpr float kLineScaleY = 8.31f;

    float speed{0};
    float alpha{0};
    std::vector<SpeedEvent> speeds;
    LayeredEvents moveXEvents;
    LayeredEvents moveYEvents;
    LayeredEvents rotateEvents;
    LayeredEvents alphaEvents;
    bool useCustom{false};
    std::optional<CustomSet> customSet;
    std::vector<BpmGroup> bpm;
    float nowBpm{0};
    // Colours while every judgement is Perfect, and while the combo holds with a Good in it.
    Color AP{1.0f, 0.93f, 0.55f, 1};
    Color FC{0.62f, 0.85f, 1.0f, 1};
    Ref<SpriteRenderer> lineShow;
    Ref<TextMesh> customTextShow;
    Ref<TextMesh> lineNumShow;
    std::array<float, kFingerSlots> positionX{};
    std::vector<Ref<Note>> nearJudgeNotes;

    std::vector<size_t> nowMoveXIndex;
    std::vector<size_t> nowMoveYIndex;
    std::vector<size_t> nowRotateIndex;
    std::vector<size_t> nowAlphaIndex;
    size_t nowColorIndex{0};
    size_t nowScaleXIndex{0};
    size_t nowScaleYIndex{0};
    size_t nowTextIndex{0};

    void Awake() override;
    void Update() override;

    // Once the chart line's fields are copied in: sorts events that came out of order (a layer
    // holds its last value until the next event starts, so only start order matters) and builds
    // the scroll integral.
    void Prepare();
    void SetJudgeLineImage();
    void UpdateJudgeLineColor();
    float GetSpeed(double time) const;
    void UpdateSpeed() { speed = GetSpeed(Now()); }
    // Half the area under the speed curve from now to time (negative for past times).
    float GetSpeedDistance(double time);
    // Area under the speed curve from max(now, start) to end, for hold bodies.
    float HoldArea(double now, double start, double end);
    Note* GetNearestNote(Finger& finger);
    bool HasPointX(float x) const;
    static bool NoteInJudgeArea(float fingerX, float noteX);

    const ScrollDistance& scroll() const { return scroll_; }

private:
    static double Now();
    void UpdateJudgeLineBpm();
    void UpdateJudgeLinePosition();
    void UpdateJudgeLineRotation();
    void UpdateJudgeLineScale();
    void UpdateJudgeLineAlpha();
    void UpdateCustomText();

    ScrollDistance scroll_;
    size_t bpmIndex_{0};
    std::string shownText_;
    std::vector<Ref<Note>> scratch_;
};

} // namespace tovi
