// The desktop audio output: an SDL audio device, 48 kHz stereo float, whose callback mixes one
// buffer at a time, so the DSP clock (frames mixed / rate) is the device's own. The buffer size
// is the "DspBuffer" setting; asking for another one reopens the device, and the clock goes on
// from where it was. SDL_AUDIODRIVER=dummy gives a device that consumes buffers in real time
// without a sound card (tests, machines without audio).
#pragma once

#include "engine/audio/AudioOutput.hpp"
#include "engine/sdl/SdlSystem.hpp"

#include <SDL.h>
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

namespace tovi {

class SdlAudioDevice final : public AudioOutput {
public:
    static constexpr int kSampleRate = 48000;
    static constexpr int kMinBuffer = 16;
    static constexpr int kMaxBuffer = 16384;

    // bufferSize: frames per buffer, kept within kMinBuffer ... kMaxBuffer. deviceName: SDL's
    // name of the output, or null for the default one. Raises SdlError when no device opens.
    explicit SdlAudioDevice(int bufferSize, const char* deviceName = nullptr, int sampleRate = kSampleRate);
    ~SdlAudioDevice() override;

    // The buffer SDL granted, in frames.
    int BufferSize() const override { return obtained_.samples; }
    // Main thread. Reopens the device when the size differs; raises SdlError when that fails.
    void RequestBufferSize(int frames) override;

    const SDL_AudioSpec& obtained() const { return obtained_; }
    // SDL's audio driver ("pulseaudio", "alsa", "dummy", ...).
    std::string driverName() const;
    int64_t FramesMixed() const { return framesMixed_.load(std::memory_order_acquire); }
    int callbacks() const { return callbacks_.load(std::memory_order_acquire); }
    // Seconds on SDL's performance clock at which the device first asked for a buffer, or -1.
    double firstCallbackTime() const;

    // Stops and starts the device's callbacks (it starts running).
    void SetPaused(bool paused);

private:
    void Open(int frames);
    void Close();
    static void SDLCALL Fill(void* self, Uint8* stream, int length);

    SdlSubsystem audio_;
    std::string deviceName_;
    bool namedDevice_{false};
    int sampleRate_;
    SDL_AudioDeviceID device_{0};
    SDL_AudioSpec obtained_{};
    std::atomic<int64_t> framesMixed_{0};
    std::atomic<int> callbacks_{0};
    std::atomic<uint64_t> firstCallback_{0};
};

// The SDL device, or where none opens (no sound card, no sound server) a silent
// VirtualAudioDevice, which the window backend moves along with its clock so that the DSP clock
// still follows real time in whole buffers. Either way the new output is the current one.
std::unique_ptr<AudioOutput> OpenAudioOutput(int bufferSize);

} // namespace tovi
