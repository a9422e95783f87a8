#include "engine/headless/VirtualAudioDevice.hpp"

#include <algorithm>
#include <cmath>

namespace tovi {
namespace {

int ValidBufferSize(int frames) {
    return std::clamp(frames, 1, 65536);
}

} // namespace

VirtualAudioDevice::VirtualAudioDevice(int bufferSize, int sampleRate)
    : AudioOutput(sampleRate), bufferSize_(ValidBufferSize(bufferSize)) {
    buffer_.resize(static_cast<size_t>(bufferSize_) * 2);
}

VirtualAudioDevice::~VirtualAudioDevice() = default;

void VirtualAudioDevice::RequestBufferSize(int frames) {
    bufferSize_ = ValidBufferSize(frames);
    buffer_.resize(static_cast<size_t>(bufferSize_) * 2);
}

void VirtualAudioDevice::AdvanceTo(double seconds) {
    Mixer& mixer = GetMixer();
    // A sliver of a frame of slack, so a time summed from frame steps that lands a rounding
    // error short of a buffer's end still counts as reaching it.
    const auto reached = static_cast<int64_t>(std::floor(seconds * SampleRate() + 1e-6));
    while (framesMixed_ + bufferSize_ <= reached) {
        // This device mixes on the main thread, so it can hand over queued commands and let go
        // of finished clips before every buffer.
        mixer.Update();
        mixer.Mix(buffer_.data(), bufferSize_);
        framesMixed_ += bufferSize_;
        if (recording_) {
            recording_->Write(buffer_.data(), bufferSize_);
        }
        if (listener_) {
            listener_(buffer_.data(), bufferSize_);
        }
    }
}

void VirtualAudioDevice::RecordTo(const std::filesystem::path& file) {
    recording_ = std::make_unique<WavWriter>(file, SampleRate());
}

void VirtualAudioDevice::StopRecording() {
    const std::unique_ptr<WavWriter> recording = std::move(recording_);
    if (recording) {
        recording->Close();
    }
}

} // namespace tovi
