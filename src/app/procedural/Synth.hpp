// A small deterministic synthesiser for the program's own sounds: the built-in song and the hit
// sounds. The same build always produces the same samples.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace tovi::synth {

// Interleaved stereo samples in -1 ... 1.
struct StereoBuffer {
    int sampleRate{48000};
    std::vector<float> samples;

    StereoBuffer() = default;
    StereoBuffer(int rate, double seconds);

    size_t frames() const { return samples.size() / 2; }
    void Add(size_t frame, float left, float right) {
        if (frame < frames()) {
            samples[frame * 2] += left;
            samples[frame * 2 + 1] += right;
        }
    }
    // Scales so the loudest sample sits at `peak`.
    void Normalize(float peak);
};

// A repeatable white-noise source.
class Noise {
public:
    explicit Noise(uint32_t seed) : state_(seed | 1u) {}
    float Next() {
        state_ = state_ * 1664525u + 1013904223u;
        return static_cast<float>(state_ >> 8) / static_cast<float>(1u << 23) - 1.0f;
    }

private:
    uint32_t state_;
};

// One-pole low-pass filter.
class LowPass {
public:
    void SetCutoff(float hz, int sampleRate);
    float Process(float x) {
        y_ += a_ * (x - y_);
        return y_;
    }

private:
    float a_{1};
    float y_{0};
};

float MidiToHz(float midi);

// The frame nearest to a time.
size_t FrameAt(double seconds, int rate);

// Equal-power gains of a place from -1 (left) to 1 (right).
struct PanGains {
    float left;
    float right;
};
PanGains EqualPowerPan(float pan);

// Band-limited sawtooth step for phase in [0, 1) advancing by dt per sample.
float Saw(float phase, float dt);

// The built-in level's song, rendered from the shared timeline.
StereoBuffer RenderBuiltinSong();

// Hit sounds by id: 1 tap, 2 drag, 3 flick.
StereoBuffer RenderHitSound(int id, int sampleRate);

// The short cue played when the game pauses.
StereoBuffer RenderPauseSound(int sampleRate);

} // namespace tovi::synth
