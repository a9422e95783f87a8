// The playback clock of a play: the audio DSP clock turned into the game time, smoothed and with
// pauses cut out. It steps once a frame, on the DSP time read once for that frame. A practice
// play runs the game time from a later start and at another rate: game time = origin + rate x the
// DSP seconds played.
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
    // Game time `origin` lies at the start, and the game time moves `rate` seconds a DSP second.
    void SetRate(double rate, double origin) {
        rate_ = rate;
        origin_ = origin;
    }
    // One frame of play; returns the game time.
    double Advance(double dspNow) { return origin_ + rate_ * clock_.Advance(dspNow); }
    // The game time Advance(dspNow) would give, without advancing.
    double Peek(double dspNow) const { return origin_ + rate_ * clock_.Peek(dspNow); }
    double rate() const { return rate_; }

    const PlaybackClock& clock() const { return clock_; }

private:
    PlaybackClock clock_;
    double rate_{1};
    double origin_{0};
};

} // namespace tovi
