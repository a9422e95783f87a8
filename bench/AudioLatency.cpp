// Measures the SDL audio output for a few buffer sizes: what SDL grants, how often the device
// asks for a buffer, and how fast the DSP clock (frames mixed) runs against real time. Uses the
// driver SDL picks (SDL_AUDIODRIVER names one; "dummy" works without a sound card). Prints a
// table; the latency this program adds before the driver is one buffer.
#include "engine/sdl/SdlAudioDevice.hpp"

#include <SDL.h>
#include <chrono>
#include <cstdio>
#include <thread>

namespace {

double Now() {
    return static_cast<double>(SDL_GetPerformanceCounter()) /
           static_cast<double>(SDL_GetPerformanceFrequency());
}

} // namespace

int main() {
    using namespace tovi;
    std::printf("%-7s %-8s %-7s %-9s %-10s %-12s %-14s\n", "asked", "granted", "bytes", "driver", "buffer ms",
                "callback ms", "clock / real");
    for (const int frames : {128, 256, 512, 1024, 2048}) {
        try {
            SdlAudioDevice device(frames);
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            const int callbacks = device.callbacks();
            const int64_t mixed = device.FramesMixed();
            const double start = Now();
            std::this_thread::sleep_for(std::chrono::seconds(2));
            const double elapsed = Now() - start;
            const int calls = device.callbacks() - callbacks;
            const double clock = static_cast<double>(device.FramesMixed() - mixed) / device.SampleRate();
            std::printf("%-7d %-8d %-7u %-9s %-10.2f %-12.2f %-14.3f\n", frames, device.BufferSize(),
                        device.obtained().size, device.driverName().c_str(),
                        1000.0 * device.BufferSize() / device.SampleRate(),
                        calls > 0 ? 1000.0 * elapsed / calls : 0.0, clock / elapsed);
        } catch (const std::exception& error) {
            std::printf("%-7d %s\n", frames, error.what());
        }
    }
    return 0;
}
