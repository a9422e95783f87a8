// The playback clock of a play: the audio DSP clock turned into the game time, smoothed and with
// pauses cut out. It steps once a frame, on the DSP time read once for that frame.
#pragma once

#include "gameplay/PlaybackClock.hpp"

namespace tovi {

class ProgressControl {
public:
    // Game time 0 lies at `dspTime`.
    void StartAudioAt(double dspTime) { clock_.StartAudio(dspTime); }
    void PauseAudioAt(double dspTime) { clock_.PauseAudio(dspTime); }
    // The clock continues as if the pause ended at `resumeAt`; `dspNow` is the DSP time now.
    void ResumeAudioAt(double resumeAt, double dspNow) { clock_.ResumeAudio(resumeAt, dspNow); }
    // One frame of play; returns the game time.
    double Advance(double dspNow) { return clock_.Advance(dspNow); }

    const PlaybackClock& clock() const { return clock_; }

private:
    PlaybackClock clock_;
};

} // namespace tovi
