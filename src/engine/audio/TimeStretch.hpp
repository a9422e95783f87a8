// The mixer's time-stretch stage: a clip played faster or slower with its pitch kept.
//
// Output frame k of a start at clip frame p plays the clip at p + k × tempo, exactly: the position
// the mixer reports moves on by tempo each frame, and the stage's own delay is cut out by
// starting its reading ahead (or behind) by the delay measured for that tempo. The device side
// uses Start and Mix only; neither allocates once the stage has run at each tempo's buffer
// sizes, which the constructor does for the slowest and the fastest tempo.
#pragma once

#include "engine/audio/AudioClip.hpp"

#include <array>
#include <cstdint>
#include <memory>

namespace soundtouch {
class SoundTouch;
}

namespace tovi {

class TimeStretch {
public:
    static constexpr double kMinTempo = 0.5;
    static constexpr double kMaxTempo = 2.0;

    explicit TimeStretch(int sampleRate);
    ~TimeStretch();
    TimeStretch(const TimeStretch&) = delete;
    TimeStretch& operator=(const TimeStretch&) = delete;

    // Starts over: the next output frame plays the clip at `position` (frames), each frame after
    // it `tempo` frames further. `delay` is OutputDelay(tempo).
    void Start(const AudioClip& clip, double position, double tempo, double delay);
    // Adds `frames` stretched frames to out (stereo, interleaved) at volume. True when the clip
    // has run out; the rest of out is left as it was.
    bool Mix(const AudioClip& clip, float volume, float* out, int frames);
    // Clip frame the next output frame plays.
    double Position() const { return position_; }

    // Output frames by which the stretched sound lags what it stretches at this tempo and rate
    // (negative: it runs ahead), measured once per tempo on a test sound. Main thread.
    static double OutputDelay(double tempo, int sampleRate);

private:
    static constexpr int kChunk = 256;

    void Feed(const AudioClip& clip);

    std::unique_ptr<soundtouch::SoundTouch> touch_;
    std::array<float, kChunk * 2> input_{};
    std::array<float, kChunk * 2> output_{};
    int sampleRate_ = 0;
    double tempo_ = 1.0;
    double position_ = 0.0;
    int64_t readFrame_ = 0; // next clip frame handed to the stage; before 0 is silence
};

} // namespace tovi
