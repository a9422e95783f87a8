/*
 * Synthesises the menu's sounds from decaying sine tones. Each case makes a silent buffer of fixed
 * length, adds its tones at their start times and normalises the result last, so the tone levels
 * only set the balance within one sound.
 */
#include "app/procedural/MenuSounds.hpp"

#include <algorithm>
#include <cmath>

namespace tovi::synth {
namespace {

constexpr float kTwoPi = 6.28318530718f;

// A bell-like tone: a sine with a quieter octave, a fast attack and an exponential tail.
void AddTone(StereoBuffer& out, double start, float midi, float decay, float level) {
    const float hz = MidiToHz(midi);
    // A tone runs from its start frame to the end of the buffer, so the buffer's length decides
    // where its tail is cut.
    const size_t first = FrameAt(start, out.sampleRate);
    for (size_t i = first; i < out.frames(); ++i) {
        const float t = static_cast<float>(i - first) / out.sampleRate;
        // The 4 ms ramp avoids a click at the start. After one decay time the exponential is down
        // to about 37 %.
        const float envelope = std::min(1.0f, t / 0.004f) * std::exp(-t / decay);
        const float v = (std::sin(kTwoPi * hz * t) + 0.3f * std::sin(kTwoPi * hz * 2 * t)) * envelope * level;
        out.Add(i, v, v);
    }
}

} // namespace

StereoBuffer RenderMenuSound(MenuSound sound, int sampleRate) {
    switch (sound) {
    case MenuSound::Enter: {
        // A rising arpeggio that rings into the level.
        StereoBuffer out(sampleRate, 0.9);
        const float notes[] = {72, 76, 79, 84};
        for (int i = 0; i < 4; ++i) {
            // The notes start at 0, 0.07, 0.14 and 0.21 s and decay over 0.25 to 0.43 s, so the
            // last and highest rings longest.
            AddTone(out, i * 0.07, notes[i], 0.25f + i * 0.06f, 0.5f);
        }
        out.Normalize(0.7f);
        return out;
    }
    case MenuSound::Option: {
        StereoBuffer out(sampleRate, 0.25);
        AddTone(out, 0, 81, 0.05f, 0.6f);
        out.Normalize(0.5f);
        return out;
    }
    case MenuSound::Log: {
        StereoBuffer out(sampleRate, 0.35);
        AddTone(out, 0, 79, 0.05f, 0.6f);
        AddTone(out, 0.08, 86, 0.07f, 0.5f);
        out.Normalize(0.5f);
        return out;
    }
    }
    // Reached only by a value outside the enum.
    return {};
}

} // namespace tovi::synth
