// The time-stretch stage on a 48 kHz stereo song, at practice speeds. "realtime_percent" is the
// share of one core the music takes: the time to mix a buffer over the time that buffer plays
// for, in percent. The restart case mixes the first buffer after a new section and speed, where
// the stage starts over; the delay case is the one-time measurement per speed (main thread).
#include "engine/audio/Mixer.hpp"
#include "engine/audio/TimeStretch.hpp"

#include <benchmark/benchmark.h>
#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

namespace tovi::bench {
namespace {

constexpr int kRate = 48000;

// A minute of something song-like: a chord, a beat of noise bursts, a bass moving every half
// second, different on the two channels.
AudioClipPtr StereoSong() {
    const int frames = kRate * 60;
    std::vector<float> samples(static_cast<size_t>(frames) * 2);
    uint32_t noise = 12345;
    for (int i = 0; i < frames; ++i) {
        const double t = static_cast<double>(i) / kRate;
        noise = noise * 1664525u + 1013904223u;
        const double burst =
            std::fmod(t, 0.5) < 0.05 ? (static_cast<double>(noise >> 8) / (1 << 24) - 0.5) : 0.0;
        const double bass = std::sin(2 * std::numbers::pi * (55.0 + 5.0 * std::floor(t * 2)) * t);
        const double chord =
            std::sin(2 * std::numbers::pi * 440 * t) + std::sin(2 * std::numbers::pi * 554.4 * t);
        samples[static_cast<size_t>(i) * 2] = static_cast<float>(0.2 * chord + 0.3 * bass + 0.4 * burst);
        samples[static_cast<size_t>(i) * 2 + 1] = static_cast<float>(0.25 * chord + 0.2 * bass + 0.3 * burst);
    }
    return std::make_shared<const AudioClip>("song", std::move(samples), 2, kRate);
}

const AudioClipPtr& Song() {
    static const AudioClipPtr song = StereoSong();
    return song;
}

int OpenMusic(Mixer& mixer, double tempo) {
    const int source = mixer.OpenSource().source;
    mixer.Send(MixerCommand{MixerCommand::Type::SetClip, source}, Song());
    MixerCommand setTempo{MixerCommand::Type::SetTempo, source};
    setTempo.value = tempo;
    setTempo.frame = tempo == 1.0 ? 0 : std::llround(TimeStretch::OutputDelay(tempo, kRate));
    mixer.Send(setTempo);
    mixer.Send(MixerCommand{MixerCommand::Type::Play, source});
    return source;
}

void ReportRealtime(benchmark::State& state, int frames) {
    state.counters["realtime_percent"] =
        benchmark::Counter(static_cast<double>(frames) / kRate / 100.0,
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// Arguments: speed in hundredths, frames per buffer.
void BM_StretchedSong(benchmark::State& state) {
    const double tempo = static_cast<double>(state.range(0)) / 100;
    const auto frames = static_cast<int>(state.range(1));
    Mixer mixer(kRate);
    const int source = OpenMusic(mixer, tempo);
    std::vector<float> out(static_cast<size_t>(frames) * 2);
    for (auto _ : state) {
        mixer.Mix(out.data(), frames);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
        if (mixer.Latest().sources[static_cast<size_t>(source)].state == PlayState::Stopped) {
            mixer.Send(MixerCommand{MixerCommand::Type::Play, source});
        }
    }
    ReportRealtime(state, frames);
}
BENCHMARK(BM_StretchedSong)
    ->ArgNames({"speed", "frames"})
    ->Args({50, 256})
    ->Args({75, 256})
    ->Args({100, 256})
    ->Args({125, 256})
    ->Args({150, 256})
    ->Args({200, 256})
    ->Args({50, 1024})
    ->Args({200, 1024});

// The first buffer after a restart of the section (a new place and speed): what it costs
// against the time it plays for.
void BM_FirstBufferAfterRestart(benchmark::State& state) {
    const double tempo = static_cast<double>(state.range(0)) / 100;
    const auto frames = static_cast<int>(state.range(1));
    Mixer mixer(kRate);
    const int source = OpenMusic(mixer, tempo);
    std::vector<float> out(static_cast<size_t>(frames) * 2);
    MixerCommand setTime{MixerCommand::Type::SetTime, source};
    double place = 0;
    for (auto _ : state) {
        place = std::fmod(place + 7.3, 50.0);
        setTime.value = place;
        mixer.Send(setTime);
        mixer.Send(MixerCommand{MixerCommand::Type::Play, source});
        mixer.Mix(out.data(), frames);
        benchmark::DoNotOptimize(out.data());
        mixer.Update();
    }
    ReportRealtime(state, frames);
}
BENCHMARK(BM_FirstBufferAfterRestart)->ArgNames({"speed", "frames"})->Args({50, 256})->Args({200, 256});

void BM_MeasureDelay(benchmark::State& state) {
    double tempo = 0.5;
    for (auto _ : state) {
        // A new speed each time: the measurement is cached per speed.
        tempo += 1e-3;
        benchmark::DoNotOptimize(TimeStretch::OutputDelay(tempo, kRate));
    }
}
BENCHMARK(BM_MeasureDelay)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
} // namespace tovi::bench

BENCHMARK_MAIN();
