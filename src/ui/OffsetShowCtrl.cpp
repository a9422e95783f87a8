/*
 * A coroutine sets the rhythm and per-frame updates act on it. PlayAudio resets the note's timer
 * and steps the counter; Update sounds a beat once the counter has passed the last one played,
 * while Note::Update turns the timer into a height and reports the landing. RePlay starts the loop
 * and StopLoop ends it; the loop handle tells Update whether to act.
 */
#include "ui/OffsetShowCtrl.hpp"

#include "engine/Input.hpp"
#include "engine/SceneObject.hpp"
#include "engine/Screen.hpp"
#include "engine/Time.hpp"
#include "util/SettingTable.hpp"

namespace tovi {
namespace {

// Far out of view, for a note that has landed.
constexpr float kAway = 100000;

} // namespace

void OffsetShowCtrl::Note::Update() {
    timer -= Time::deltaTime();
    OffsetShowCtrl* owner = ctrl.get();
    ui::RectTransform* rect = object().GetComponent<ui::RectTransform>();
    if (owner == nullptr || rect == nullptr) {
        return;
    }
    // At an offset of 0.2 a fresh note starts at (1.5 - 0.2) * 500 = 650 units and lands after 1.3
    // s, 0.2 s before the third beat.
    const double ahead = timer - owner->nowOffset;
    rect->SetAnchoredPosition({0, over ? kAway : static_cast<float>(ahead * kUnitsPerSecond)});
    // The flag limits each drop to one landing until PlayAudio clears it.
    if (!over && ahead < 0) {
        over = true;
        owner->Landed();
    }
}

void OffsetShowCtrl::Start() {
    if (ui::RectTransform* rect = note.get()) {
        Note* found = rect->object().GetComponent<Note>();
        n = found != nullptr ? *found : rect->object().AddComponent<Note>();
        n->ctrl = this;
    }
    RePlay();
}

void OffsetShowCtrl::RePlay() {
    // Ending the running loop first keeps two routines from stepping the same counter.
    StopLoop();
    loop_ = StartRoutine(PlayAudio());
}

void OffsetShowCtrl::StopLoop() {
    if (loop_ != RoutineHandle{}) {
        StopRoutine(loop_);
        loop_ = {};
    }
    audio.Stop();
    if (Note* falling = n.get()) {
        // The note still updates without the loop; this makes it park itself and skip Landed.
        falling->over = true;
    }
}

Routine OffsetShowCtrl::PlayAudio() {
    // Round after round until stopped: each drops the note anew.
    for (;;) {
        if (Note* falling = n.get()) {
            falling->timer = 1.5;
            falling->over = false;
        }
        for (int beat = 0; beat < 3; ++beat) {
            co_await WaitRealtime{0.5};
            counter += 0.5f;
        }
        co_await WaitRealtime{0.5};
    }
}

float OffsetShowCtrl::NoteHeight() const {
    const Note* falling = n.get();
    return falling != nullptr ? static_cast<float>((falling->timer - nowOffset) * kUnitsPerSecond) : 0;
}

void OffsetShowCtrl::Update() {
    if (!looping()) {
        return;
    }
    if (Input::GetPointerDown() && Input::pointerPosition().x < static_cast<float>(Screen::width() / 2)) {
        if (ui::RectTransform* line = judgeline.get(); line != nullptr && showline) {
            SceneObject& mark = showline(&line->object());
            mark.SetActive(true);
            if (ui::RectTransform* rect = mark.GetComponent<ui::RectTransform>()) {
                // The timer runs on after the landing, so at offset 0 a press 0.1 s late leaves
                // its mark at -50.
                rect->SetAnchoredPosition({0, NoteHeight()});
            }
            Destroy(mark, 0.75f);
        }
    }
    if (counter > lastCounter || firstFrame_) {
        firstFrame_ = false;
        audio.SetClip(beatClip);
        audio.Stop();
        audio.Play();
        lastCounter = counter;
    }
}

void OffsetShowCtrl::Landed() {
    const float volume = ReadSetting(&SettingsSnapshot::hitSoundsVolume);
    if (volume > 0 && hitClip) {
        AudioSource::PlayClipOnce(hitClip, volume);
    }
    if (ui::RectTransform* rect = note.get(); rect != nullptr && effect) {
        // The burst hangs on the note's parent because the note itself moves out of view on its
        // next update.
        SceneObject* parent = rect->object().parent();
        SceneObject& burst = effect(parent);
        burst.SetActive(true);
        if (ui::RectTransform* at = burst.GetComponent<ui::RectTransform>()) {
            at->SetAnchoredPosition({0, 0});
        }
        Destroy(burst, 0.5f);
    }
}

} // namespace tovi
