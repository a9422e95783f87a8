/*
 * Feeds the audio DSP time to a PlaybackClock on start, pause and resume. Update advances that
 * clock and publishes the result in LevelController::nowTime.
 */
#include "gameplay/ProgressControl.hpp"

#include "engine/audio/AudioSettings.hpp"
#include "gameplay/LevelController.hpp"
#include "play/PauseGame.hpp"

namespace tovi {

void ProgressControl::Start() {
    clock_ = PlaybackClock();
}

void ProgressControl::StartAudio() {
    StartAudioAt(AudioSettings::DspTime());
}

void ProgressControl::StartAudioAt(double dspTime) {
    clock_.StartAudio(dspTime);
}

void ProgressControl::PauseAudio() {
    clock_.PauseAudio(AudioSettings::DspTime());
}

void ProgressControl::ResumeAudio() {
    clock_.ResumeAudio(AudioSettings::DspTime());
}

void ProgressControl::ResumeAudioAt(double dspTime) {
    // The pause is cut out up to dspTime, while frame measurement restarts from the present DSP
    // time.
    clock_.ResumeAudio(dspTime, AudioSettings::DspTime());
}

void ProgressControl::Update() {
    if (PauseGame::IsPause || !PauseGame::IsStart) {
        return;
    }
    LevelController::nowTime = clock_.Advance(AudioSettings::DspTime());
}

} // namespace tovi
