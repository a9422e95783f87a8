// A device that plays what the mixer mixes: the headless virtual device, or a real one. Each
// output owns a mixer at its own rate. The newest output made is the current one, which
// AudioSource, AudioSettings and the clip loader use.
#pragma once

#include "engine/audio/Mixer.hpp"

#include <memory>

namespace tovi {

class AudioOutput {
public:
    virtual ~AudioOutput();
    AudioOutput(const AudioOutput&) = delete;
    AudioOutput& operator=(const AudioOutput&) = delete;

    int SampleRate() const { return mixer_->SampleRate(); }
    // Frames per buffer: how far the DSP clock moves at each step.
    virtual int BufferSize() const = 0;
    // Asks for a new buffer length in frames; it applies from the next buffer on.
    virtual void RequestBufferSize(int frames) = 0;
    // Frames a command may need, beyond one buffer, to reach the mixer before the frame it names
    // is mixed. A device that mixes on its own thread can begin another buffer between the main
    // thread reading the DSP clock and sending a command, and some begin two back to back, so
    // by default this is one more buffer.
    virtual int ScheduleMarginFrames() const { return BufferSize(); }
    // Seconds ahead of the DSP clock at which a scheduled start, pause or resume sent now
    // still lands exactly: one buffer and the margin.
    double ScheduleLead() const {
        return static_cast<double>(BufferSize() + ScheduleMarginFrames()) / SampleRate();
    }

    Mixer& GetMixer() const { return *mixer_; }
    // Sources share ownership so a source that outlives its output stays harmless.
    const std::shared_ptr<Mixer>& SharedMixer() const { return mixer_; }

    // The current output, or null when there is none.
    static AudioOutput* Current();

protected:
    explicit AudioOutput(int sampleRate);

private:
    std::shared_ptr<Mixer> mixer_;
};

} // namespace tovi
