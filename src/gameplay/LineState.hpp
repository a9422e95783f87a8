// A judgement line at the frame's game time: its chart line's events evaluated once a frame
// (tempo, position, rotation, custom scale and colour, alpha, speed, custom text), the scrolled
// distance from now to any time, its placement in the play area, and the fingers projected onto
// it. Plain data: the line's scene object only shows what this holds.
#pragma once

#include "chart/Chart.hpp"
#include "engine/Color.hpp"
#include "engine/Matrix.hpp"
#include "gameplay/GifFrameClock.hpp"
#include "gameplay/LineEvents.hpp"
#include "gameplay/NoteControls.hpp"
#include "gameplay/PlayStatus.hpp"
#include "gameplay/ScrollDistance.hpp"

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace tovi {

// What the line's scene template brings: the line picture's scale and the state colours.
struct LineLook {
    Vector2 spriteScale{1, 1};
    // While every judgement is Perfect, and while the combo holds with a Good in it.
    Color AP{1, 1, 1, 1};
    Color FC{1, 1, 1, 1};
    bool hasCustomText{false};
    // Seconds each frame of an animated line picture shows (none: a still picture).
    std::vector<float> frameDelays;
};

class LineState {
public:
    static constexpr int kFingerSlots = 10;

    // Copies the chart line's events, sorting those that came out of order by start (a layer
    // holds its last value until the next event starts, so only start order matters).
    LineState(const JudgeLineSet& set, const LineLook& look);

    // The frame's own values at `now`; `fcap` picks the colour. Cursors only move forward.
    void Evaluate(double now, FCAP fcap, float screenDelta);
    // After Evaluate, for a line whose parent has taken its own parent's frame this frame: the
    // line's own position becomes an offset in the parent's frame, and its rotation takes the
    // parent's when it rotates with it.
    void FollowParent(const LineState& parent);
    // Last in a frame (after FollowParent): the line's place in the play area and in the world
    // once the play area's root is at `rootWorld`.
    void PlaceIn(const AffineMatrix& rootWorld, float screenDelta) {
        localPosition = {playPosition.x * screenDelta, playPosition.y, 0};
        local_ = AffineMatrix::TRS(localPosition, cosine_, sine_, {1, 1, 1});
        world_ = rootWorld * local_;
        toLocal_ = world_.Inverse();
    }

    // Half the area under the speed curve from the frame's now to `time` (negative for past
    // times), the last event's speed continued past its end.
    float GetSpeedDistance(double time) const { return scroll_.Distance(time); }
    // The same for a note, whose place among the speed events was found once.
    float GetSpeedDistance(double time, size_t started) const { return scroll_.Distance(time, started); }
    // Area under the speed curve from max(now, start) to end, for hold bodies.
    float HoldArea(double start, double end) const { return scroll_.HoldArea(start, end); }
    // The same for a hold, whose place among the speed events was found once.
    float HoldArea(double start, double end, ScrollDistance::HoldSpan span) const {
        return scroll_.HoldArea(start, end, span);
    }
    float GetSpeed(double time) const { return scroll_.SpeedAt(time); }
    const ScrollDistance& scroll() const { return scroll_; }

    // Is any finger of `fingers` (the slots down, a bit each) within reach of line-local x?
    bool HasPointX(float x, uint32_t fingers, float area = 1) const;

    // The frame's values.
    // Notes that passed to the wrong side of the line before their time stay hidden (false:
    // they show).
    bool cover{true};
    // Larger is drawn above.
    int32_t zOrder{0};
    // The point of the line's picture at its position (and the pivot of its turn and scale).
    Vector2 anchor{0.5f, 0.5f};
    bool anchored{false};
    // Factors on the line's notes by their distance.
    const NoteControls& controls() const { return controls_; }
    // Position before the screen factor, in play units (the parent's offset applied).
    Vector2 playPosition;
    float speed{0};
    // Sum of the alpha layers, not clamped.
    float alpha{0};
    float nowBpm{0};
    Vector3 localPosition;
    float rotation{0};
    // The line picture's colour (alpha clamped to 0 ... 1) and scale; off once text events
    // exist (a text line draws only its text).
    Color color{1, 1, 1, 1};
    Vector2 spriteScale{1, 1};
    bool spriteOn{true};
    // The custom text and whether the line shows one.
    bool showsText{false};
    const std::string& text() const { return shownText_; }
    // The frame of an animated line picture shown (-1: a still picture), and how many it has.
    int32_t gifFrame{-1};
    int32_t gifFrames() const { return gif_.frames(); }
    const AffineMatrix& local() const { return local_; }
    const AffineMatrix& world() const { return world_; }
    // World to the line's own frame (x along the line, y across it).
    const AffineMatrix& toLocal() const { return toLocal_; }

    // Per finger slot, the finger's line-local x (written by touch judgement).
    std::array<float, kFingerSlots> positionX{};

private:
    void UpdateBpm(double now);
    void UpdateScale(double now, float screenDelta);
    void UpdateColor(double now, FCAP fcap);
    void UpdateCustomText(double now);

    std::vector<BpmGroup> bpm_;
    std::vector<EaseShape> shapes_;
    bool rotateWithFather_{false};
    LayeredEvents moveXEvents_;
    LayeredEvents moveYEvents_;
    LayeredEvents rotateEvents_;
    LayeredEvents alphaEvents_;
    bool useCustom_{false};
    std::optional<CustomSet> customSet_;
    Color AP_;
    Color FC_;
    bool hasCustomText_{false};
    NoteControls controls_;
    ScrollDistance scroll_;
    GifFrameClock gif_;

    LayerWalks nowMoveX_;
    LayerWalks nowMoveY_;
    LayerWalks nowRotate_;
    LayerWalks nowAlpha_;
    size_t nowColorIndex_{0};
    size_t nowScaleXIndex_{0};
    size_t nowScaleYIndex_{0};
    size_t nowTextIndex_{0};
    size_t bpmIndex_{0};
    // The frame's turn (the parent's included): cosine and sine of the rotation, worked out once.
    float cosine_{1};
    float sine_{0};
    std::string shownText_;
    AffineMatrix local_;
    AffineMatrix world_;
    AffineMatrix toLocal_;
};

} // namespace tovi
