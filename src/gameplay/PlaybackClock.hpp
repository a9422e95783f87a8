// Turns the audio DSP clock, which advances in whole buffers, into a smooth game time: each frame
// the time moves by the average frame length of the last 60 frames, never past the exact DSP
// position, and pauses are cut out of it.
#pragma once

namespace tovi {

class PlaybackClock {
public:
    static constexpr int kFramesPerMeasurement = 60;

    // Game time 0 lies at this DSP time.
    void StartAudio(double dspNow);
    void PauseAudio(double dspNow) { pauseTime_ = dspNow; }
    // Moves the start forward by the paused span, so the game time continues where it stopped.
    void ResumeAudio(double dspNow) { ResumeAudio(dspNow, dspNow); }
    // The same for a resume scheduled at `resumeAt` (a little after `dspNow`): the paused span
    // runs to resumeAt, while the next frame-time measurement starts from now.
    void ResumeAudio(double resumeAt, double dspNow);

    // One frame of play; returns the game time.
    double Advance(double dspNow);
    // The game time Advance(dspNow) would give, without advancing.
    double Peek(double dspNow) const;

    double nowTime() const { return nowTime_; }
    double startTime() const { return startTime_; }
    double pauseTime() const { return pauseTime_; }
    double deltaDspTime() const { return deltaDspTime_; }

private:
    double startTime_{0};
    double lastDspTime_{0};
    double deltaDspTime_{0};
    double targetTime_{0};
    double pauseTime_{0};
    double nowTime_{0};
    int frameCounter_{0};
};

} // namespace tovi
