/*
 * Game time is the DSP time minus startTime_, approached in even steps once a first measurement
 * exists. Advance must run once per frame, because its calls are what the measurement counts.
 */
#include "gameplay/PlaybackClock.hpp"

namespace tovi {

void PlaybackClock::StartAudio(double dspNow) {
    startTime_ = dspNow;
    lastDspTime_ = dspNow;
}

void PlaybackClock::ResumeAudio(double resumeAt, double dspNow) {
    frameCounter_ = 0;
    // Started at 10, paused at 15 and resumed at 18, the start becomes 13, so DSP time 18 gives 5
    // again.
    startTime_ += resumeAt - pauseTime_;
    lastDspTime_ = dspNow;
}

double PlaybackClock::Advance(double dspNow) {
    targetTime_ = dspNow - startTime_;
    if (frameCounter_ >= kFramesPerMeasurement) {
        frameCounter_ = 0;
        deltaDspTime_ = dspNow - lastDspTime_;
        lastDspTime_ = dspNow;
    }
    if (deltaDspTime_ <= 0) {
        // No measurement yet: follow the DSP clock exactly, never backwards.
        if (targetTime_ > nowTime_) {
            nowTime_ = targetTime_;
        }
    } else {
        // If 60 frames took 0.96 s, each call steps 0.016 s.
        const double step = nowTime_ + deltaDspTime_ / kFramesPerMeasurement;
        if (step >= targetTime_) {
            nowTime_ = targetTime_;
        } else if (targetTime_ > nowTime_) {
            nowTime_ = step;
        }
    }
    ++frameCounter_;
    return nowTime_;
}

double PlaybackClock::Peek(double dspNow) const {
    PlaybackClock copy = *this;
    return copy.Advance(dspNow);
}

} // namespace tovi
