// The playback clock of the play scene: turns the audio DSP clock into the game time that every
// play-scene component reads (LevelController::nowTime), smoothed and with pauses cut out.
#pragma once

#include "engine/Component.hpp"
#include "gameplay/PlaybackClock.hpp"

namespace tovi {

class ProgressControl final : public Behaviour {
public:
    void Start() override;
    void Update() override;

    // Game time 0 lies at the DSP time now.
    void StartAudio();
    // Game time 0 lies at `dspTime`.
    void StartAudioAt(double dspTime);
    void PauseAudio();
    void PauseAudioAt(double dspTime) { clock_.PauseAudio(dspTime); }
    void ResumeAudio();
    // The clock continues as if the pause ended at `dspTime`.
    void ResumeAudioAt(double dspTime);

    const PlaybackClock& clock() const { return clock_; }

private:
    PlaybackClock clock_;
};

} // namespace tovi
