// The audio clock and buffer as the play scene reads them, from the current output. Main thread.
#pragma once

namespace tovi {

class AudioSettings {
public:
    static constexpr int kDefaultSampleRate = 48000;

    // Seconds on the DSP clock: frames mixed / sample rate, moving in steps of one buffer.
    // 0 without an output.
    static double DspTime();
    // Frames per buffer; 0 without an output.
    static int BufferSize();
    // The output's rate, or the default rate without an output (clips load at this rate).
    static int SampleRate();
    // How far ahead of DspTime() to schedule a start, pause or resume sent now so the mixer
    // applies it at exactly the time asked for: one device buffer and whatever margin the device
    // needs. 0 without an output.
    static double SafeScheduleLead();
    // Asks the output for a buffer of frames; ignored without an output.
    static void RequestBufferSize(int frames);
};

} // namespace tovi
