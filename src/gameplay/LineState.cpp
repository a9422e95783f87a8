/*
 * Works out how one judgement line stands at a game time: its place, turn, scale, colour, alpha,
 * speed and text. The constructor copies and sorts the chart's events, and Evaluate reads them
 * through cursors kept from call to call; those for scale and colour only move forward, while the
 * tempo's walks both ways. FollowParent then adds the parent's place and turn to the results in
 * place, so it may run only once after each Evaluate.
 */
#include "gameplay/LineState.hpp"

#include "chart/ShapedEase.hpp"
#include "chart/TimingUtils.hpp"
#include "gameplay/CustomText.hpp"
#include "gameplay/LineEvents.hpp"
#include "gameplay/NoteJudgement.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace tovi {
namespace {

// The walks stop at the first event that has not started, so in an unsorted list it would hide
// started ones behind it. The sort is stable so that of two events with one start the later in the
// list still wins.
template <class Event>
void SortByStart(std::vector<Event>& events) {
    std::stable_sort(events.begin(), events.end(),
                     [](const Event& a, const Event& b) { return a.startTime < b.startTime; });
}

// The eased value of the last started event from `cursor` on, or `value` when none started.
float WalkEased(const std::vector<ValueSet>& events, size_t& cursor, double now, float value,
                std::span<const EaseShape> shapes) {
    for (size_t i = cursor; i < events.size(); ++i) {
        const ValueSet& e = events[i];
        if (!(static_cast<double>(e.startTime) < now)) {
            break;
        }
        // With starts at 1, 2 and 4 and now at 3, the cursor ends on index 1 with the value of the
        // event that starts at 2, and the next call begins there.
        cursor = i;
        value = ShapedValue(now, e.startTime, e.endTime, e.start, e.end, e.ease, FindShape(e.shape, shapes));
    }
    return value;
}

// The RPE frame, in which a parent turns its children's offsets, has other units across than up.
constexpr float kRPEPerPlayX = 675.0f / 9.0f;
// That is 75 units across and 90 up, so an offset must be scaled before it is turned and scaled
// back after.
constexpr float kRPEPerPlayY = 450.0f / 5.0f;

} // namespace

LineState::LineState(const JudgeLineSet& set, const LineLook& look)
    : spriteScale(look.spriteScale), bpm_(set.bpm), moveXEvents_(set.moveXEvents),
      moveYEvents_(set.moveYEvents), rotateEvents_(set.rotateEvents), alphaEvents_(set.alphaEvents),
      useCustom_(set.useCustom), customSet_(set.customSet), AP_(look.AP), FC_(look.FC),
      hasCustomText_(look.hasCustomText), controls_(set), scroll_(set.speedEvents) {
    if (set.easeShapes) {
        shapes_ = *set.easeShapes;
    }
    rotateWithFather_ = set.rotateWithFather.value_or(false);
    cover = set.isCover.value_or(true);
    zOrder = set.zOrder.value_or(0);
    if (set.anchor) {
        anchor = {(*set.anchor)[0], (*set.anchor)[1]};
        anchored = true;
    }
    for (LayeredEvents* layers : {&moveXEvents_, &moveYEvents_, &rotateEvents_, &alphaEvents_}) {
        for (auto& layer : *layers) {
            SortByStart(layer);
        }
    }
    if (customSet_) {
        SortByStart(customSet_->scaleXEvents);
        SortByStart(customSet_->scaleYEvents);
        SortByStart(customSet_->colorEvents);
        SortByStart(customSet_->textEvents);
    }
    std::vector<ValueSet> gifEvents;
    if (useCustom_ && customSet_ && customSet_->gifEvents) {
        gifEvents = *customSet_->gifEvents;
        SortByStart(gifEvents);
    }
    gif_ = GifFrameClock(look.frameDelays, std::move(gifEvents));
    // The walks keep current events taken from these lists, so they are made only after the
    // sorting and once shapes_ is filled.
    nowMoveX_ = LayerWalks(moveXEvents_, shapes_);
    nowMoveY_ = LayerWalks(moveYEvents_, shapes_);
    nowRotate_ = LayerWalks(rotateEvents_, shapes_);
    nowAlpha_ = LayerWalks(alphaEvents_, shapes_);
    shownText_.reserve(64);
}

// In the order the line's own update had: tempo, position, rotation, scale, colour, alpha,
// speed, custom text. The colour takes the alpha of the frame before; the alpha step then sets
// the picture's alpha, clamped.
void LineState::Evaluate(double now, FCAP fcap, float screenDelta) {
    scroll_.SetNow(now);
    UpdateBpm(now);
    playPosition = {nowMoveX_.Evaluate(moveXEvents_, now, shapes_),
                    nowMoveY_.Evaluate(moveYEvents_, now, shapes_)};
    rotation = nowRotate_.Evaluate(rotateEvents_, now, shapes_);
    AffineMatrix::CosSin(rotation, cosine_, sine_);
    UpdateScale(now, screenDelta);
    UpdateColor(now, fcap);
    alpha = nowAlpha_.Evaluate(alphaEvents_, now, shapes_);
    color.a = std::clamp(alpha, 0.0f, 1.0f);
    speed = scroll_.SpeedAt(now);
    UpdateCustomText(now);
    gifFrame = gif_.Frame(now, shapes_);
}

// The parent must be finished for this frame, its own FollowParent included, or the child would
// miss the grandparent's place and turn.
void LineState::FollowParent(const LineState& parent) {
    // Both turns were worked out by the lines' own evaluation: no trigonometry here.
    const float c = parent.cosine_;
    const float s = parent.sine_;
    const float x = playPosition.x * kRPEPerPlayX;
    const float y = playPosition.y * kRPEPerPlayY;
    // Take a parent at (1, 2) with a quarter turn (c 0, s 1) and a child at (3, 0): 225 units
    // across become 225 up, which is 2.5 here, so the child ends at (1, 4.5).
    playPosition = {parent.playPosition.x + (x * c - y * s) * (1 / kRPEPerPlayX),
                    parent.playPosition.y + (x * s + y * c) * (1 / kRPEPerPlayY)};
    // Chosen, not branched on: children that do and do not turn with their parents alternate.
    const float turnedC = cosine_ * c - sine_ * s;
    // These are the sum formulas for cosine and sine; the pair is stored so that this line's own
    // children can use it in turn.
    const float turnedS = sine_ * c + cosine_ * s;
    const bool turns = rotateWithFather_;
    rotation = turns ? rotation + parent.rotation : rotation;
    cosine_ = turns ? turnedC : cosine_;
    sine_ = turns ? turnedS : sine_;
}

void LineState::UpdateBpm(double now) {
    if (bpm_.empty()) {
        nowBpm = 0;
        return;
    }
    // A group becomes current once now is strictly past its time; the cursor walks either way.
    while (bpmIndex_ + 1 < bpm_.size() && now > bpm_[bpmIndex_ + 1].time) {
        ++bpmIndex_;
    }
    while (bpmIndex_ > 0 && !(now > bpm_[bpmIndex_].time)) {
        --bpmIndex_;
    }
    // The index stops at 0, so the first tempo already holds before its own time: with groups at
    // 10 and 20, now at 5 gives the first one's.
    nowBpm = bpm_[bpmIndex_].bpm;
}

void LineState::UpdateScale(double now, float screenDelta) {
    if (!useCustom_ || !customSet_) {
        return;
    }
    float sx = WalkEased(customSet_->scaleXEvents, nowScaleXIndex_, now,
                         std::numeric_limits<float>::quiet_NaN(), shapes_);
    // NaN marks that no event has started, since 0 could be a real scale. The scale then stays as
    // it was, which is the template's until a first event starts.
    sx = std::isnan(sx) ? spriteScale.x : sx * screenDelta;
    // When the image is given but empty, the height is not multiplied by screenDelta: at a
    // screenDelta of 1.2, event values of 2 give 2.4 across and 2 up.
    const bool plain = customSet_->customLineImage && customSet_->customLineImage->empty();
    float sy = WalkEased(customSet_->scaleYEvents, nowScaleYIndex_, now,
                         std::numeric_limits<float>::quiet_NaN(), shapes_);
    sy = std::isnan(sy) ? spriteScale.y : sy * (plain ? 1.0f : screenDelta);
    spriteScale = {sx, sy};
}

void LineState::UpdateColor(double now, FCAP fcap) {
    Color colour = fcap == FCAP::AllPerfect ? AP_ : fcap == FCAP::FullCombo ? FC_ : Color{1, 1, 1, 1};
    colour.a = alpha;
    if (useCustom_ && customSet_ && !customSet_->colorEvents.empty()) {
        // Having colour events is enough to drop the combo's colour: the line is black until the
        // first one starts.
        colour = {0, 0, 0, alpha};
        const auto& events = customSet_->colorEvents;
        for (size_t i = nowColorIndex_; i < events.size(); ++i) {
            const ColorSet& e = events[i];
            if (!(static_cast<double>(e.startTime) < now)) {
                break;
            }
            nowColorIndex_ = i;
            const EaseShape* shape = FindShape(e.shape, shapes_);
            colour.r = ShapedValue(now, e.startTime, e.endTime, e.start.r, e.end.r, e.ease, shape);
            colour.g = ShapedValue(now, e.startTime, e.endTime, e.start.g, e.end.g, e.ease, shape);
            colour.b = ShapedValue(now, e.startTime, e.endTime, e.start.b, e.end.b, e.ease, shape);
        }
    }
    color = colour;
}

void LineState::UpdateCustomText(double now) {
    showsText = useCustom_ && hasCustomText_;
    if (!showsText || !customSet_ || customSet_->textEvents.empty()) {
        return;
    }
    // Having text events is enough to hide the picture, even before the first one starts.
    spriteOn = false;
    EvaluateTextEvents(customSet_->textEvents, nowTextIndex_, now, shownText_);
}

// The bit in `fingers` is tested first because positionX of a lifted finger still holds its last
// projection; with no bits set the answer is false.
bool LineState::HasPointX(float x, uint32_t fingers, float area) const {
    for (int slot = 0; slot < kFingerSlots; ++slot) {
        if ((fingers >> slot & 1u) != 0 &&
            judgement::NoteInJudgeArea(positionX[static_cast<size_t>(slot)], x, area)) {
            return true;
        }
    }
    return false;
}

} // namespace tovi
