/*
 * Runs a play frame by frame. Update gathers the engine's clock, screen and input into one
 * FrameInput, steps the play with it, then passes what came out to the lines, the listeners and
 * the heads-up display, in that order. The music runs the other way: the private overrides here
 * let the play schedule and stop the audio source. A hyper mode failure leaves through BreakApart,
 * the end of the music through EndLevel.
 */
#include "play/LevelController.hpp"

#include "chart/TimingUtils.hpp"
#include "engine/Camera.hpp"
#include "engine/Input.hpp"
#include "engine/Log.hpp"
#include "engine/SceneObject.hpp"
#include "engine/Screen.hpp"
#include "engine/Time.hpp"
#include "engine/audio/AudioSettings.hpp"
#include "play/HealthBarManager.hpp"
#include "play/PauseGame.hpp"

#include <algorithm>

namespace tovi {
namespace {

// The keys that are fingers in keyboard play: every letter, every digit and Space.
constexpr bool IsFingerKey(KeyCode key) {
    // The range test rests on the order of KeyCode: letters and digits must stay one unbroken run
    // from A to Alpha9.
    return (key >= KeyCode::A && key <= KeyCode::Alpha9) || key == KeyCode::Space;
}

} // namespace

LevelController::NowTime::operator double() const {
    const LevelController* controller = instance();
    return controller != nullptr && controller->play_ ? controller->play_->state().nowTime : 0.0;
}

// The listener is kept as a bare pointer and only the owner is checked before a call, so the
// listener must live at least as long as its owner. Adding it twice hands it each record twice.
void LevelController::AddJudgementListener(Component& owner, JudgementListener& listener) {
    listeners_.push_back({Ref<Component>(owner), &listener});
}

int32_t LevelController::CalculateScore() const {
    return play_->CalculateScore();
}

void LevelController::PlayScheduled(double dspTime, double fromTime) {
    Log::Info("PlayMusic");
    musicSource.SetTime(fromTime);
    musicSource.PlayScheduled(dspTime);
}

void LevelController::PauseScheduled(double dspTime) {
    musicSource.PauseScheduled(dspTime);
}

void LevelController::UnPauseScheduled(double dspTime) {
    musicSource.UnPauseScheduled(dspTime);
}

void LevelController::Stop() {
    musicSource.Stop();
}

// Everything the frame's play reads from the engine, read once: the DSP clock, the frame's
// duration, the screen, where the play area and the view are, the touches.
FrameInput LevelController::ReadFrame() {
    FrameInput input;
    input.dspTime = AudioSettings::DspTime();
    input.scheduleLead = AudioSettings::SafeScheduleLead();
    input.deltaTime = Time::deltaTime();
    input.screenDelta = Utils::ScreenDelta();
    input.holdLengthFactor = Utils::HoldLengthFactor();
    if (const SceneObject* root = m_level.get()) {
        input.rootWorld = root->localToWorld();
    }
    const Camera* camera = Camera::main();
    // The play area's corners: the screen's, or those of the part a kept chart aspect leaves.
    const Rect area = camera != nullptr ? camera->viewRect()
                                        : Rect{0, 0, static_cast<float>(Screen::width()),
                                               static_cast<float>(Screen::height())};
    const float x0 = area.x;
    const float x1 = area.x + area.width;
    const float y0 = area.y;
    const float y1 = area.y + area.height;
    const Vector2 corners[4] = {{x0, y0}, {x1, y0}, {x0, y1}, {x1, y1}};
    for (size_t i = 0; i < 4; ++i) {
        // Corners and touches are unprojected at the same depth, 8, so that their world positions
        // can be compared. Without a camera the corners all become the origin.
        const Vector3 world =
            camera != nullptr ? camera->ScreenToWorldPoint({corners[i].x, corners[i].y, 8}) : Vector3{};
        input.view[i] = {world.x, world.y};
    }
    events_.clear();
    for (const InputEvent& event : Input::events()) {
        PlayInputEvent play;
        play.time = event.time;
        play.phase = event.phase;
        if (event.kind == InputEvent::Kind::Touch) {
            play.source = PlayInputEvent::Source::Touch;
            play.id = event.fingerId;
            play.pixel = event.position;
            const Vector3 screen{event.position.x, event.position.y, 8};
            play.world = camera != nullptr ? camera->ScreenToWorldPoint(screen) : screen;
            play.pressFlick = event.pressFlick;
        } else if (event.kind == InputEvent::Kind::Key && keyboardPlay && IsFingerKey(event.key) &&
                   !event.repeat) {
            play.source = PlayInputEvent::Source::Key;
            // Key codes and finger ids may share numbers; the source tells them apart. Repeats
            // were dropped above, so a held key presses once.
            play.id = static_cast<int>(event.key);
        } else {
            continue;
        }
        events_.push_back(play);
    }
    input.events = events_;
    input.eventTime = Input::eventTime();
    return input;
}

void LevelController::ShowLines() {
    const std::span<const LineState> states = field().lines();
    // Stops at the shorter of the two lists, and passes over a line whose object is gone.
    for (size_t i = 0; i < judgelines.size() && i < states.size(); ++i) {
        if (JudgementLine* line = judgelines[i].get()) {
            line->Show(states[i]);
        }
    }
    attachedHud_.Follow(states, judgelines);
}

void LevelController::HandJudgements(std::span<const JudgementRecord> records) {
    for (const JudgementRecord& record : records) {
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
}

void LevelController::Update() {
    if (failed_) {
        return;
    }
    // Read before Step, which can change it. The frame that fails still shows its lines, since the
    // phase before it was not Failed; later frames no longer place them, so they do not undo what
    // BreakApart set loose.
    const PlayPhase before = play_->phase();
    const PlayFrameOutput out = play_->Step(ReadFrame());
    if (out.started) {
        if (PauseGame* pause = pauseManager.get()) {
            pause->StartGame();
        }
    }
    // The lines moved unless the play had not begun, or had failed already.
    if (play_->phase() != PlayPhase::Waiting && before != PlayPhase::Failed) {
        ShowLines();
    }
    HandJudgements(out.judgements);
    const PlayStatus& state = play_->state();
    hud.UpdateCombo(state, isAuto);
    hud.UpdateScore(state, play_->hyper());
    hud.UpdateAcc(state);
    if (out.failed) {
        BreakApart();
    }
    // Progress is left as it was once the play is not running, and the end of the level is looked
    // for only here.
    if (!state.IsRunning()) {
        if (out.ended) {
            EndLevel();
        }
        return;
    }
    hud.UpdateProgress(state, musicLength);
}

void LevelController::OnDestroy() {
    musicSource.Stop();
}

} // namespace tovi
