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
    // Asks the output for a buffer of frames; ignored without an output.
    static void RequestBufferSize(int frames);
};

} // namespace tovi
