/*
 * Runs the play one frame at a time: Update gathers the engine's input into a FrameInput, steps
 * the play field with it and passes the outcome on. The outcome goes to the replay, the judgement
 * lines, the listeners and result counters, and the heads-up display, in that order, before the
 * end of the level is looked at. The play state lives in field_, and its phase decides which of
 * these steps run.
 */
#include "play/LevelController.hpp"

#include "chart/TimingUtils.hpp"
#include "engine/Camera.hpp"
#include "engine/Input.hpp"
#include "engine/SceneObject.hpp"
#include "engine/Screen.hpp"
#include "engine/Time.hpp"
#include "engine/audio/AudioSettings.hpp"
#include "play/HealthBarManager.hpp"
#include "play/OverUI.hpp"

#include <algorithm>

namespace tovi {
namespace {

// The keys that are fingers in keyboard play: every letter, every digit and Space.
constexpr bool IsFingerKey(KeyCode key) {
    // Relies on KeyCode listing the letters and digits as one unbroken run from A to Alpha9.
    return (key >= KeyCode::A && key <= KeyCode::Alpha9) || key == KeyCode::Space;
}

} // namespace

LevelController::NowTime::operator double() const {
    const LevelController* controller = instance();
    return controller != nullptr ? controller->field_.state().nowTime : 0.0;
}

// The listener is kept as a bare pointer and used while the owner lives, so it must not die before
// the owner. Don't add one from inside OnJudgement: push_back can move the list that
// HandJudgements is walking.
void LevelController::AddJudgementListener(Component& owner, JudgementListener& listener) {
    listeners_.push_back({Ref<Component>(owner), &listener});
}

int32_t LevelController::CalculateScore() const {
    return field_.state().CalculateScore(HealthBarManager::isEnabled);
}

void LevelController::StartSyncMusicTime(double dspStart) {
    field_.progressControl().StartAudioAt(dspStart);
    field_.state().phase = PlayPhase::Running;
}

// Everything the frame's play reads from the engine, read once: the DSP clock, the frame's
// duration, the screen, where the play area and the view are, the touches.
FrameInput LevelController::ReadFrame() {
    FrameInput input;
    input.dspTime = AudioSettings::DspTime();
    input.deltaTime = Time::deltaTime();
    input.screenDelta = Utils::ScreenDelta();
    input.holdLengthFactor = Utils::HoldLengthFactor();
    if (const SceneObject* root = m_level.get()) {
        input.rootWorld = root->localToWorld();
    }
    const Camera* camera = Camera::main();
    const auto w = static_cast<float>(Screen::width());
    const auto h = static_cast<float>(Screen::height());
    // Corners and touches are converted at the same depth of 8; without a camera the corners
    // become zero and the touches keep their screen position.
    const Vector2 corners[4] = {{0, 0}, {w, 0}, {0, h}, {w, h}};
    for (size_t i = 0; i < 4; ++i) {
        const Vector3 world =
            camera != nullptr ? camera->ScreenToWorldPoint({corners[i].x, corners[i].y, 8}) : Vector3{};
        input.view[i] = {world.x, world.y};
    }
    touches_.clear();
    touchIdCount_ = 0;
    for (const Touch& touch : Input::touches()) {
        if (touchIdCount_ < JudgeControl::kFingers) {
            touchIds_[static_cast<size_t>(touchIdCount_++)] = touch.fingerId;
        }
        const Vector3 screen{touch.position.x, touch.position.y, 8};
        touches_.push_back({touch.phase, touch.position,
                            camera != nullptr ? camera->ScreenToWorldPoint(screen) : screen,
                            touch.pressFlick});
    }
    input.touches = touches_;
    keys_.clear();
    if (keyboardPlay) {
        for (int k = 0; k < static_cast<int>(KeyCode::Count); ++k) {
            const auto key = static_cast<KeyCode>(k);
            if (!IsFingerKey(key)) {
                continue;
            }
            // Pressed is tested before held, as a key can be both in its first frame and has to
            // count as Began; a key gives at most one entry a frame.
            if (Input::GetKeyDown(key)) {
                keys_.push_back({k, TouchPhase::Began});
            } else if (Input::GetKey(key)) {
                keys_.push_back({k, TouchPhase::Stationary});
            } else if (Input::GetKeyUp(key)) {
                keys_.push_back({k, TouchPhase::Ended});
            }
        }
    }
    input.keys = keys_;
    return input;
}

void LevelController::ShowLines() {
    const std::span<const LineState> states = field_.lines();
    for (size_t i = 0; i < judgelines.size() && i < states.size(); ++i) {
        if (JudgementLine* line = judgelines[i].get()) {
            line->Show(states[i]);
        }
    }
    attachedHud_.Follow(states, judgelines);
}

void LevelController::HandJudgements() {
    for (const JudgementRecord& record : field_.judgements()) {
        // Stays null when the record's line index is out of range or the line is gone, so
        // listeners must accept null.
        SceneObject* line = nullptr;
        if (record.line >= 0 && static_cast<size_t>(record.line) < judgelines.size()) {
            if (JudgementLine* owner = judgelines[static_cast<size_t>(record.line)].get()) {
                line = &owner->object();
            }
        }
        for (const Listener& entry : listeners_) {
            if (entry.owner) {
                entry.listener->OnJudgement(record, line);
            }
        }
    }
    // The result screen's hand-over record counts along.
    const PlayStatus& state = field_.state();
    // Copied, not added, so repeating this every frame counts nothing twice.
    OverUI::PerfectCount = state.counts.perfect;
    OverUI::GoodCount = state.counts.good;
    OverUI::BadCount = state.counts.bad;
    OverUI::MissCount = state.counts.miss;
    OverUI::GoodEarly = state.goodEarly;
    OverUI::GoodLate = state.goodLate;
}

void LevelController::Update() {
    if (failed_) {
        return;
    }
    // Taken before the step, so the frame whose step leaves the running phase is still recorded.
    const PlayPhase before = field_.state().phase;
    field_.Step(ReadFrame());
    if (before == PlayPhase::Running && !isAuto) {
        const JudgeControl& judge = field_.judgeControl();
        const auto fingers = static_cast<size_t>(judge.numOfFingers);
        // Keys can be fingers too, so there may be fewer ids than fingers: with numOfFingers at 3
        // and 2 touches, 3 fingers and 2 ids are captured.
        replay_.Capture(field_.state().nowTime, std::span(judge.fingers).first(fingers),
                        std::span(touchIds_).first(std::min(fingers, static_cast<size_t>(touchIdCount_))));
    }
    // After a hyper-mode failure the lines move under physics, and chart states must no longer be
    // applied to them.
    if (before != PlayPhase::Waiting && before != PlayPhase::Failed) {
        ShowLines();
    }
    HandJudgements();
    const PlayStatus& state = field_.state();
    hud.UpdateCombo(state, isAuto);
    hud.UpdateScore(state, HealthBarManager::isEnabled);
    hud.UpdateAcc(state);
    if (CheckHyperFailure()) {
        return;
    }
    // CheckLevelEnd moves the phase on from Running when the level is over, so this test keeps the
    // end from being handled twice.
    if (state.phase != PlayPhase::Running) {
        return;
    }
    hud.UpdateProgress(state, musicLength);
    CheckLevelEnd();
}

void LevelController::OnDestroy() {
    musicSource.Stop();
}

} // namespace tovi
