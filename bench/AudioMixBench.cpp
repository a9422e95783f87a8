// Mixing 64 voices at 48 kHz, the hit-sound pool's size. "realtime_percent" is the share of real
// time the mixer uses: the time to mix a buffer over the time that buffer plays for, in percent.
#include "engine/audio/AudioSource.hpp"
#include "engine/audio/Mixer.hpp"

#include <benchmark/benchmark.h>
#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

namespace tovi::bench {
namespace {

constexpr int kRate = 48000;
constexpr int kVoices = 64;

AudioClipPtr TenSecondTone(int channels) {
    std::vector<float> samples;
    for (int i = 0; i < kRate * 10; ++i) {
        const auto value = static_cast<float>(0.5 * std::sin(2 * std::numbers::pi * 440.0 * i / kRate));
        for (int c = 0; c < channels; ++c) {
            samples.push_back(value);
        }
    }
    return std::make_shared<const AudioClip>("tone", std::move(samples), channels, kRate);
}

// Arguments: frames per buffer, channels of the clips, 1 to give every voice its own pitch.
void BM_Mix64Voices(benchmark::State& state) {
    const auto frames = static_cast<int>(state.range(0));
    const auto channels = static_cast<int>(state.range(1));
    const bool pitched = state.range(2) != 0;
    const auto mixer = std::make_shared<Mixer>(kRate);
    const AudioClipPtr clip = TenSecondTone(channels);
    std::vector<AudioSource> voices;
    voices.reserve(kVoices);
    for (int i = 0; i < kVoices; ++i) {
        AudioSource& voice = voices.emplace_back(mixer);
        voice.SetClip(clip);
        voice.SetVolume(1.0f / kVoices);
        voice.SetPitch(pitched ? 0.8f + 0.01f * static_cast<float>(i) : 1.0f);
        voice.Play();
    }
    std::vector<float> out(static_cast<size_t>(frames) * 2);
    int64_t mixed = 0;
    for (auto _ : state) {
        mixer->Mix(out.data(), frames);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
        // Keep every voice sounding: start the ones that ran out, once a second.
        mixed += frames;
        if (mixed >= kRate) {
            mixed = 0;
            for (AudioSource& voice : voices) {
                if (!voice.IsPlaying()) {
                    voice.Play();
                }
            }
            mixer->Update();
        }
    }
    state.counters["realtime_percent"] =
        benchmark::Counter(static_cast<double>(frames) / kRate / 100.0,
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_Mix64Voices)
    ->ArgNames({"frames", "channels", "pitched"})
    ->Args({256, 1, 0})
    ->Args({256, 2, 0})
    ->Args({256, 1, 1})
    ->Args({256, 2, 1})
    ->Args({1024, 2, 0});

} // namespace
} // namespace tovi::bench

BENCHMARK_MAIN();
