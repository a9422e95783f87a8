// The headless audio output: a device on virtual time. The frame loop moves it along after
// advancing its clock, and it mixes each buffer once virtual time has passed that buffer's end,
// so the DSP clock follows virtual time in whole buffers. It can write all it mixes to a WAV
// file, which shows when each sound was heard.
#pragma once

#include "engine/audio/AudioOutput.hpp"
#include "engine/audio/WavWriter.hpp"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace tovi {

class VirtualAudioDevice final : public AudioOutput {
public:
    static constexpr int kDefaultSampleRate = 48000;

    // bufferSize in frames (the "DspBuffer" setting), kept within 1 ... 65536.
    explicit VirtualAudioDevice(int bufferSize, int sampleRate = kDefaultSampleRate);
    ~VirtualAudioDevice() override;

    int BufferSize() const override { return bufferSize_; }
    void RequestBufferSize(int frames) override;
    // None: this device mixes on the main thread, inside AdvanceTo, so a command sent between
    // two calls reaches the very next buffer, which begins at the DSP time last read.
    int ScheduleMarginFrames() const override { return 0; }

    // Mixes every whole buffer that ends at or before seconds of virtual time.
    void AdvanceTo(double seconds);

    // Writes everything mixed from now on to file (stereo, 32-bit float), replacing it when the
    // recording stops. Raises FileError when it cannot be created.
    void RecordTo(const std::filesystem::path& file);
    // Puts the recording in place; raises FileError when that fails.
    void StopRecording();

    // Called with every buffer as it is mixed (interleaved stereo floats, frames long), the
    // same sound a recording gets.
    using MixListener = std::function<void(const float* samples, int frames)>;
    void SetMixListener(MixListener listener) { listener_ = std::move(listener); }

    int64_t FramesMixed() const { return framesMixed_; }

private:
    int bufferSize_;
    int64_t framesMixed_ = 0;
    std::vector<float> buffer_;
    std::unique_ptr<WavWriter> recording_;
    MixListener listener_;
};

} // namespace tovi
