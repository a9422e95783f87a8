/*
 * Opens an SDL output whose callback pulls samples from the mixer and counts what it has served.
 * The callback runs on SDL's audio thread from the end of Open until Close, and the counters are
 * atomics so other threads can read them meanwhile. A change of buffer size closes the device and
 * opens another without resetting those counters. OpenAudioOutput puts a virtual device in place
 * when SDL offers none.
 */
#include "engine/sdl/SdlAudioDevice.hpp"

#include "engine/Log.hpp"
#include "engine/headless/VirtualAudioDevice.hpp"
#include "engine/sdl/SdlError.hpp"

#include <algorithm>

namespace tovi {
namespace {

// Called from the constructor's initialiser list to supply the flags, so the hint is set before
// the audio subsystem is asked for.
Uint32 NamedAudio() {
    SDL_SetHint(SDL_HINT_AUDIO_DEVICE_APP_NAME, "ToviPlayer");
    return SDL_INIT_AUDIO;
}

} // namespace

SdlAudioDevice::SdlAudioDevice(int bufferSize, const char* deviceName, int sampleRate)
    : AudioOutput(sampleRate), audio_(NamedAudio()), deviceName_(deviceName != nullptr ? deviceName : ""),
      namedDevice_(deviceName != nullptr), sampleRate_(sampleRate) {
    Open(bufferSize);
}

SdlAudioDevice::~SdlAudioDevice() {
    // The callback uses this object, so it has to stop before the members go.
    Close();
}

void SdlAudioDevice::Open(int frames) {
    SDL_AudioSpec wanted{};
    wanted.freq = sampleRate_;
    wanted.format = AUDIO_F32SYS;
    wanted.channels = 2;
    wanted.samples = static_cast<Uint16>(std::clamp(frames, kMinBuffer, kMaxBuffer));
    wanted.callback = &SdlAudioDevice::Fill;
    wanted.userdata = this;
    // No changes allowed: SDL converts and rebuffers when the hardware wants something else, so the
    // mixer always works at its own rate in buffers of the requested size.
    device_ = SDL_OpenAudioDevice(namedDevice_ ? deviceName_.c_str() : nullptr, 0, &wanted, &obtained_, 0);
    if (device_ == 0) {
        throw SdlError::Last("Cannot open the audio device");
    }
    Log::Info("Audio: " + driverName() + ", " + std::to_string(obtained_.freq) + " Hz, buffer of " +
              std::to_string(obtained_.samples) + " frames");
    // SDL opens a device paused; this starts the callbacks.
    SDL_PauseAudioDevice(device_, 0);
}

void SdlAudioDevice::Close() {
    if (device_ != 0) {
        // Returns once the callback is no longer running.
        SDL_CloseAudioDevice(device_);
        device_ = 0;
    }
}

void SdlAudioDevice::RequestBufferSize(int frames) {
    const int wanted = std::clamp(frames, kMinBuffer, kMaxBuffer);
    // Compares the clamped size, so asking for 5 while 16 is open changes nothing. With no device
    // open, as after a failed reopen, the same size is tried again.
    if (device_ != 0 && wanted == obtained_.samples) {
        return;
    }
    Close();
    Open(wanted);
}

void SdlAudioDevice::SetPaused(bool paused) {
    if (device_ != 0) {
        SDL_PauseAudioDevice(device_, paused ? 1 : 0);
    }
}

std::string SdlAudioDevice::driverName() const {
    const char* name = SDL_GetCurrentAudioDriver();
    return name != nullptr ? name : "";
}

double SdlAudioDevice::firstCallbackTime() const {
    const uint64_t first = firstCallback_.load(std::memory_order_acquire);
    // Zero means that no callback has run yet.
    return first == 0 ? -1.0
                      : static_cast<double>(first) / static_cast<double>(SDL_GetPerformanceFrequency());
}

void SDLCALL SdlAudioDevice::Fill(void* self, Uint8* stream, int length) {
    auto& device = *static_cast<SdlAudioDevice*>(self);
    // The call count survives a reopen, so the time stays that of the very first callback.
    if (device.callbacks_.load(std::memory_order_relaxed) == 0) {
        device.firstCallback_.store(SDL_GetPerformanceCounter(), std::memory_order_release);
    }
    // A stereo frame is two floats, 8 bytes, so a stream of 4096 bytes holds 512 frames.
    const int frames = length / static_cast<int>(2 * sizeof(float));
    device.GetMixer().Mix(reinterpret_cast<float*>(stream), frames);
    device.framesMixed_.fetch_add(frames, std::memory_order_acq_rel);
    device.callbacks_.fetch_add(1, std::memory_order_acq_rel);
}

std::unique_ptr<AudioOutput> OpenAudioOutput(int bufferSize) {
    try {
        return std::make_unique<SdlAudioDevice>(bufferSize);
    } catch (const SdlError& error) {
        Log::Warning(std::string(error.what()) + "; playing without sound");
        return std::make_unique<VirtualAudioDevice>(bufferSize, SdlAudioDevice::kSampleRate);
    }
}

} // namespace tovi
