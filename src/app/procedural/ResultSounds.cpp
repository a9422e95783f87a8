// Each jingle: a rising arpeggio of bells over a soft pad, closing on a held chord.
#include "app/procedural/ResultSounds.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace tovi::synth {
namespace {

constexpr float kTwoPi = 2 * std::numbers::pi_v<float>;
constexpr double kLength = 5.0;

struct Jingle {
    // Chords as MIDI notes, one every `chordSeconds`; the last is held to the end.
    std::array<std::array<float, 3>, 4> chords;
    double chordSeconds;
    // Arpeggio notes per chord, and the octave the bells sit in above the chord.
    int arpeggio;
    float bellOctave;
    float padCutoff;
};

Jingle JingleOf(int index) {
    switch (index) {
    case 0: // bright, major, quick
        return {{{{60, 64, 67}, {65, 69, 72}, {67, 71, 74}, {72, 76, 79}}}, 0.55, 4, 12, 2400};
    case 1: // major with a turn through the relative minor
        return {{{{62, 66, 69}, {59, 62, 66}, {67, 71, 74}, {69, 73, 76}}}, 0.6, 4, 12, 2100};
    case 2: // minor, rising to its major
        return {{{{57, 60, 64}, {53, 57, 60}, {55, 59, 62}, {57, 61, 64}}}, 0.65, 3, 12, 1800};
    default: // low and dark
        return {{{{50, 53, 57}, {46, 50, 53}, {48, 52, 55}, {50, 53, 57}}}, 0.75, 3, 12, 1300};
    }
}

// A bell: a few inharmonic sine partials with fast and slow decays.
void Bell(StereoBuffer& out, double at, float midi, float gain, float pan) {
    const int rate = out.sampleRate;
    const size_t start = FrameAt(at, rate);
    const auto length = static_cast<size_t>(1.6 * rate);
    const float hz = MidiToHz(midi);
    const auto [left, right] = EqualPowerPan(pan);
    constexpr std::array<std::pair<float, float>, 4> kPartials{
        {{1, 1}, {2.01f, 0.4f}, {3.02f, 0.2f}, {4.3f, 0.1f}}};
    for (size_t i = 0; i < length; ++i) {
        const float t = static_cast<float>(i) / rate;
        float v = 0;
        for (const auto& [ratio, weight] : kPartials) {
            v += std::sin(kTwoPi * hz * ratio * t) * weight * std::exp(-t * ratio / 0.45f);
        }
        v *= std::min(1.0f, t / 0.003f) * gain;
        out.Add(start + i, v * left, v * right);
    }
}

// A pad chord of detuned saws through a low-pass that opens as it swells.
void Pad(StereoBuffer& out, double at, double length, const std::array<float, 3>& chord, float gain,
         float cutoff) {
    const int rate = out.sampleRate;
    const size_t start = FrameAt(at, rate);
    const auto total = static_cast<size_t>((length + 0.6) * rate);
    for (size_t n = 0; n < chord.size(); ++n) {
        LowPass filter;
        filter.SetCutoff(cutoff, rate);
        std::array<float, 2> phases{0.0f, 0.5f};
        const float pan = (static_cast<float>(n) - 1) * 0.5f;
        const auto [left, right] = EqualPowerPan(pan);
        for (size_t i = 0; i < total; ++i) {
            const float t = static_cast<float>(i) / rate;
            float env = std::min(1.0f, t / 0.25f);
            if (t > length) {
                env *= std::exp(-(t - static_cast<float>(length)) / 0.18f);
            }
            float s = 0;
            for (size_t k = 0; k < phases.size(); ++k) {
                const float dt = MidiToHz(chord[n] + (k == 0 ? -0.07f : 0.07f)) / rate;
                s += Saw(phases[k], dt);
                phases[k] += dt;
                phases[k] -= std::floor(phases[k]);
            }
            const float y = filter.Process(s * 0.5f) * env * gain;
            out.Add(start + i, y * left, y * right);
        }
    }
}

} // namespace

StereoBuffer RenderResultSound(int index, int sampleRate) {
    const Jingle jingle = JingleOf(std::clamp(index, 0, kResultSoundCount - 1));
    StereoBuffer out(sampleRate, kLength);
    for (size_t c = 0; c < jingle.chords.size(); ++c) {
        const double at = 0.05 + jingle.chordSeconds * static_cast<double>(c);
        const bool last = c + 1 == jingle.chords.size();
        const double held = last ? kLength - at - 0.8 : jingle.chordSeconds;
        Pad(out, at, held, jingle.chords[c], 0.16f, jingle.padCutoff);
        const auto& chord = jingle.chords[c];
        // Up the chord, the fourth bell on the root an octave higher.
        const double step = jingle.chordSeconds / jingle.arpeggio;
        for (int k = 0; k < jingle.arpeggio; ++k) {
            const float midi =
                chord[static_cast<size_t>(k) % 3] + jingle.bellOctave + (k >= 3 ? 12.0f : 0.0f);
            Bell(out, at + step * k, midi, 0.22f, k % 2 == 0 ? -0.35f : 0.35f);
        }
        if (last) {
            for (size_t n = 0; n < chord.size(); ++n) {
                Bell(out, at + jingle.chordSeconds + 0.04 * static_cast<double>(n), chord[n] + 24, 0.16f,
                     (static_cast<float>(n) - 1) * 0.4f);
            }
        }
    }
    out.Normalize(0.7f);
    return out;
}

} // namespace tovi::synth
