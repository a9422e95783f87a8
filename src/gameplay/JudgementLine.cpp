#include "gameplay/JudgementLine.hpp"

#include "chart/TimingUtils.hpp"
#include "engine/Log.hpp"
#include "engine/SceneObject.hpp"
#include "gameplay/CustomText.hpp"
#include "gameplay/Finger.hpp"
#include "gameplay/JudgeControl.hpp"
#include "gameplay/LevelController.hpp"
#include "gameplay/LineEvents.hpp"
#include "gameplay/Note.hpp"
#include "play/LevelInfo.hpp"

#include <algorithm>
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

double JudgementLine::Now() {
    return LevelController::nowTime;
}

void JudgementLine::Awake() {
    if (SpriteRenderer* line = lineShow.get()) {
        const Vector3 scale = line->object().localScale();
        line->object().SetLocalScale({scale.x, kLineScaleY, scale.z});
    }
}

void JudgementLine::Prepare() {
    for (LayeredEvents* layers : {&moveXEvents, &moveYEvents, &rotateEvents, &alphaEvents}) {
        for (auto& layer : *layers) {
            SortByStart(layer);
        }
    }
    if (customSet) {
        SortByStart(customSet->scaleXEvents);
        SortByStart(customSet->scaleYEvents);
        SortByStart(customSet->colorEvents);
        SortByStart(customSet->textEvents);
    }
    nowMoveXIndex.assign(moveXEvents.size(), 0);
    nowMoveYIndex.assign(moveYEvents.size(), 0);
    nowRotateIndex.assign(rotateEvents.size(), 0);
    nowAlphaIndex.assign(alphaEvents.size(), 0);
    scroll_ = ScrollDistance(speeds);
    shownText_.reserve(64);
    nearJudgeNotes.reserve(32);
    scratch_.reserve(32);
}

void JudgementLine::SetJudgeLineImage() {
    if (!useCustom || !customSet || !customSet->customLineImage) {
        return;
    }
    const std::string& path = *customSet->customLineImage;
    if (path.empty() || path == "null") {
        return;
    }
    SpriteRenderer* line = lineShow.get();
    if (line == nullptr) {
        return;
    }
    try {
        line->sprite = LevelInfo::GetSprite(path);
    } catch (const Error& e) {
        // The line keeps its default picture rather than stopping the level.
        Log::Warning("Line picture " + path + " cannot be shown: " + e.Describe());
    }
}

void JudgementLine::Update() {
    UpdateJudgeLineBpm();
    UpdateJudgeLinePosition();
    UpdateJudgeLineRotation();
    UpdateJudgeLineScale();
    UpdateJudgeLineColor();
    UpdateJudgeLineAlpha();
    UpdateSpeed();
    UpdateCustomText();
}

void JudgementLine::UpdateJudgeLineBpm() {
    const double now = Now();
    if (bpm.empty()) {
        nowBpm = 0;
        return;
    }
    // A group becomes current once now is strictly past its time; the cursor walks either way.
    while (bpmIndex_ + 1 < bpm.size() && now > bpm[bpmIndex_ + 1].time) {
        ++bpmIndex_;
    }
    while (bpmIndex_ > 0 && !(now > bpm[bpmIndex_].time)) {
        --bpmIndex_;
    }
    nowBpm = bpm[bpmIndex_].bpm;
}

void JudgementLine::UpdateJudgeLinePosition() {
    const double now = Now();
    const float x = EvaluateLayers(moveXEvents, nowMoveXIndex, now) * Utils::ScreenDelta();
    const float y = EvaluateLayers(moveYEvents, nowMoveYIndex, now);
    object().SetLocalPosition({x, y, 0});
}

void JudgementLine::UpdateJudgeLineRotation() {
    object().SetLocalRotation(EvaluateLayers(rotateEvents, nowRotateIndex, Now()));
}

void JudgementLine::UpdateJudgeLineScale() {
    SpriteRenderer* line = lineShow.get();
    if (!useCustom || !customSet || line == nullptr) {
        return;
    }
    const double now = Now();
    const Vector3 scale = line->object().localScale();
    const float screen = Utils::ScreenDelta();
    float sx =
        WalkEased(customSet->scaleXEvents, nowScaleXIndex, now, std::numeric_limits<float>::quiet_NaN());
    sx = std::isnan(sx) ? scale.x : sx * screen;
    const bool plain = customSet->customLineImage && customSet->customLineImage->empty();
    float sy =
        WalkEased(customSet->scaleYEvents, nowScaleYIndex, now, std::numeric_limits<float>::quiet_NaN());
    sy = std::isnan(sy) ? scale.y : sy * (plain ? 1.0f : screen);
    line->object().SetLocalScale({sx, sy, 1});
}

void JudgementLine::UpdateJudgeLineColor() {
    SpriteRenderer* line = lineShow.get();
    if (line == nullptr) {
        return;
    }
    Color colour{1, 1, 1, alpha};
    if (const LevelController* controller = LevelController::instance()) {
        switch (controller->FCAPState) {
        case LevelController::FCAP::AllPerfect:
            colour = AP;
            break;
        case LevelController::FCAP::FullCombo:
            colour = FC;
            break;
        case LevelController::FCAP::None:
            colour = {1, 1, 1, 1};
            break;
        }
        colour.a = alpha;
    }
    if (useCustom && customSet && !customSet->colorEvents.empty()) {
        const double now = Now();
        colour = {0, 0, 0, alpha};
        const auto& events = customSet->colorEvents;
        for (size_t i = nowColorIndex; i < events.size(); ++i) {
            const ColorSet& e = events[i];
            if (!(static_cast<double>(e.startTime) < now)) {
                break;
            }
            nowColorIndex = i;
            colour.r =
                Utils::GetValueFromTimeAndValue(now, e.startTime, e.endTime, e.start.r, e.end.r, e.ease);
            colour.g =
                Utils::GetValueFromTimeAndValue(now, e.startTime, e.endTime, e.start.g, e.end.g, e.ease);
            colour.b =
                Utils::GetValueFromTimeAndValue(now, e.startTime, e.endTime, e.start.b, e.end.b, e.ease);
        }
    }
    line->color = colour;
}

void JudgementLine::UpdateJudgeLineAlpha() {
    alpha = EvaluateLayers(alphaEvents, nowAlphaIndex, Now());
    if (SpriteRenderer* line = lineShow.get()) {
        line->color.a = std::clamp(alpha, 0.0f, 1.0f);
    }
}

float JudgementLine::GetSpeed(double time) const {
    return scroll_.SpeedAt(time);
}

float JudgementLine::GetSpeedDistance(double time) {
    scroll_.SetNow(Now());
    return scroll_.Distance(time);
}

float JudgementLine::HoldArea(double now, double start, double end) {
    scroll_.SetNow(now);
    return scroll_.HoldArea(start, end);
}

void JudgementLine::UpdateCustomText() {
    TextMesh* text = customTextShow.get();
    SpriteRenderer* line = lineShow.get();
    if (!useCustom || text == nullptr) {
        return;
    }
    if (line != nullptr) {
        text->color = line->color;
        text->object().SetLocalScale(line->object().localScale());
    }
    if (!customSet || customSet->textEvents.empty()) {
        return;
    }
    if (line != nullptr && line->enabled()) {
        line->SetEnabled(false);
    }
    EvaluateTextEvents(customSet->textEvents, nowTextIndex, Now(), shownText_);
    if (text->text != shownText_) {
        text->text = shownText_;
    }
}

bool JudgementLine::NoteInJudgeArea(float fingerX, float noteX) {
    return judgement::NoteInJudgeArea(fingerX, noteX);
}

bool JudgementLine::HasPointX(float x) const {
    const LevelController* controller = LevelController::instance();
    const JudgeControl* judge = controller != nullptr ? controller->judgeControl.get() : nullptr;
    const int fingers = judge != nullptr ? std::min(judge->numOfFingers, kFingerSlots) : 0;
    for (int slot = 0; slot < fingers; ++slot) {
        if (NoteInJudgeArea(positionX[static_cast<size_t>(slot)], x)) {
            return true;
        }
    }
    return false;
}

Note* JudgementLine::GetNearestNote(Finger& finger) {
    if (finger.index < 0 || finger.index >= kFingerSlots) {
        return nullptr;
    }
    const float fingerX = positionX[static_cast<size_t>(finger.index)];
    if (!finger.isNewFlick && !finger.isFirstClick()) {
        return nullptr;
    }
    if (nearJudgeNotes.empty()) {
        return nullptr;
    }
    const float screen = Utils::ScreenDelta();
    auto inRange = [&](const Note& note) {
        return NoteInJudgeArea(fingerX, note.noteData.positionX * screen);
    };

    if (nearJudgeNotes.size() == 1) {
        Note* note = nearJudgeNotes.front().get();
        if (note == nullptr || !inRange(*note)) {
            return nullptr;
        }
        if (note->type == NoteType::Flick) {
            if (finger.isNewFlick) {
                note->HitNote(finger);
            }
            return nullptr;
        }
        return finger.isFirstClick() ? note : nullptr;
    }

    // Catching a flick takes it out of the list, so walk the notes registered when the lookup
    // began. The earliest candidate is kept as it comes, so any number of notes in range works.
    scratch_.assign(nearJudgeNotes.begin(), nearJudgeNotes.end());
    Note* earliest = nullptr;
    for (const Ref<Note>& ref : scratch_) {
        Note* note = ref.get();
        if (note == nullptr || !inRange(*note)) {
            continue;
        }
        if (note->type == NoteType::Flick) {
            if (finger.isNewFlick) {
                note->HitNote(finger);
            }
            continue;
        }
        if (earliest == nullptr || note->noteData.time < earliest->noteData.time) {
            earliest = note;
        }
    }
    return earliest != nullptr && finger.isFirstClick() ? earliest : nullptr;
}

} // namespace tovi
