#include "gameplay/LineState.hpp"

#include "chart/TimingUtils.hpp"
#include "gameplay/CustomText.hpp"
#include "gameplay/LineEvents.hpp"
#include "gameplay/NoteJudgement.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace tovi {
namespace {

template <class Event>
void SortByStart(std::vector<Event>& events) {
    std::stable_sort(events.begin(), events.end(),
                     [](const Event& a, const Event& b) { return a.startTime < b.startTime; });
}

// The eased value of the last started event from `cursor` on, or `value` when none started.
float WalkEased(const std::vector<ValueSet>& events, size_t& cursor, double now, float value) {
    for (size_t i = cursor; i < events.size(); ++i) {
        const ValueSet& e = events[i];
        if (!(static_cast<double>(e.startTime) < now)) {
            break;
        }
        cursor = i;
        value = Utils::GetValueFromTimeAndValue(now, e.startTime, e.endTime, e.start, e.end, e.ease);
    }
    return value;
}

} // namespace

LineState::LineState(const JudgeLineSet& set, const LineLook& look)
    : spriteScale(look.spriteScale), bpm_(set.bpm), moveXEvents_(set.moveXEvents),
      moveYEvents_(set.moveYEvents), rotateEvents_(set.rotateEvents), alphaEvents_(set.alphaEvents),
      useCustom_(set.useCustom), customSet_(set.customSet), AP_(look.AP), FC_(look.FC),
      hasCustomText_(look.hasCustomText), scroll_(set.speedEvents) {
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
    nowMoveX_ = LayerWalks(moveXEvents_);
    nowMoveY_ = LayerWalks(moveYEvents_);
    nowRotate_ = LayerWalks(rotateEvents_);
    nowAlpha_ = LayerWalks(alphaEvents_);
    shownText_.reserve(64);
}

// In the order the line's own update had: tempo, position, rotation, scale, colour, alpha,
// speed, custom text. The colour takes the alpha of the frame before; the alpha step then sets
// the picture's alpha, clamped.
void LineState::Evaluate(double now, FCAP fcap, float screenDelta) {
    scroll_.SetNow(now);
    UpdateBpm(now);
    localPosition = {nowMoveX_.Evaluate(moveXEvents_, now) * screenDelta,
                     nowMoveY_.Evaluate(moveYEvents_, now), 0};
    rotation = nowRotate_.Evaluate(rotateEvents_, now);
    local_ = AffineMatrix::TRS(localPosition, rotation, {1, 1, 1});
    UpdateScale(now, screenDelta);
    UpdateColor(now, fcap);
    alpha = nowAlpha_.Evaluate(alphaEvents_, now);
    color.a = std::clamp(alpha, 0.0f, 1.0f);
    speed = scroll_.SpeedAt(now);
    UpdateCustomText(now);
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
    nowBpm = bpm_[bpmIndex_].bpm;
}

void LineState::UpdateScale(double now, float screenDelta) {
    if (!useCustom_ || !customSet_) {
        return;
    }
    float sx =
        WalkEased(customSet_->scaleXEvents, nowScaleXIndex_, now, std::numeric_limits<float>::quiet_NaN());
    sx = std::isnan(sx) ? spriteScale.x : sx * screenDelta;
    const bool plain = customSet_->customLineImage && customSet_->customLineImage->empty();
    float sy =
        WalkEased(customSet_->scaleYEvents, nowScaleYIndex_, now, std::numeric_limits<float>::quiet_NaN());
    sy = std::isnan(sy) ? spriteScale.y : sy * (plain ? 1.0f : screenDelta);
    spriteScale = {sx, sy};
}

void LineState::UpdateColor(double now, FCAP fcap) {
    Color colour = fcap == FCAP::AllPerfect ? AP_ : fcap == FCAP::FullCombo ? FC_ : Color{1, 1, 1, 1};
    colour.a = alpha;
    if (useCustom_ && customSet_ && !customSet_->colorEvents.empty()) {
        colour = {0, 0, 0, alpha};
        const auto& events = customSet_->colorEvents;
        for (size_t i = nowColorIndex_; i < events.size(); ++i) {
            const ColorSet& e = events[i];
            if (!(static_cast<double>(e.startTime) < now)) {
                break;
            }
            nowColorIndex_ = i;
            colour.r =
                Utils::GetValueFromTimeAndValue(now, e.startTime, e.endTime, e.start.r, e.end.r, e.ease);
            colour.g =
                Utils::GetValueFromTimeAndValue(now, e.startTime, e.endTime, e.start.g, e.end.g, e.ease);
            colour.b =
                Utils::GetValueFromTimeAndValue(now, e.startTime, e.endTime, e.start.b, e.end.b, e.ease);
        }
    }
    color = colour;
}

void LineState::UpdateCustomText(double now) {
    showsText = useCustom_ && hasCustomText_;
    if (!showsText || !customSet_ || customSet_->textEvents.empty()) {
        return;
    }
    spriteOn = false;
    EvaluateTextEvents(customSet_->textEvents, nowTextIndex_, now, shownText_);
}

bool LineState::HasPointX(float x, int fingers) const {
    const int count = std::min(fingers, kFingerSlots);
    for (int slot = 0; slot < count; ++slot) {
        if (judgement::NoteInJudgeArea(positionX[static_cast<size_t>(slot)], x)) {
            return true;
        }
    }
    return false;
}

} // namespace tovi
