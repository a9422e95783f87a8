// Instruments (kick, snare, hats, bass, pad, arpeggio, lead) scheduled from the song timeline.
#include "app/procedural/Synth.hpp"

#include "app/procedural/BuiltinSong.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace tovi::synth {
namespace {

constexpr float kTwoPi = 2 * std::numbers::pi_v<float>;

// A sine falling from 154 Hz towards 44 Hz; after 35 ms it is near 84 Hz.
void Kick(StereoBuffer& out, double at, float gain) {
    const int rate = out.sampleRate;
    const size_t start = FrameAt(at, rate);
    const auto length = static_cast<size_t>(0.45 * rate);
    float phase = 0;
    for (size_t i = 0; i < length; ++i) {
        const float t = static_cast<float>(i) / rate;
        const float hz = 44 + 110 * std::exp(-t / 0.035f);
        // Phase is summed in turns because the pitch changes every frame; multiplying the current
        // hz by t would bend the glide.
        phase += hz / rate;
        const float body = std::sin(kTwoPi * phase) * std::exp(-t / 0.16f);
        const float click = std::exp(-t / 0.004f) * 0.3f;
        // tanh thickens the loud start and keeps the result within gain.
        const float v = std::tanh((body + click) * 1.4f) * gain;
        out.Add(start + i, v, v);
    }
}

// Each frame draws one value from the caller's noise, so the order of the drum calls is part of
// the rendered sound.
void Snare(StereoBuffer& out, double at, float gain, Noise& noise) {
    const int rate = out.sampleRate;
    const size_t start = FrameAt(at, rate);
    const auto length = static_cast<size_t>(0.3 * rate);
    float previous = 0;
    LowPass tone;
    tone.SetCutoff(5000, rate);
    for (size_t i = 0; i < length; ++i) {
        const float t = static_cast<float>(i) / rate;
        const float n = noise.Next();
        const float bright = tone.Process(n - previous); // a high-passed, then softened hiss
        previous = n;
        const float v = (bright * 0.9f * std::exp(-t / 0.075f) +
                         std::sin(kTwoPi * 185 * t) * 0.45f * std::exp(-t / 0.045f)) *
                        gain;
        // The left side is slightly quieter, which sets the snare just right of centre.
        out.Add(start + i, v * 0.95f, v);
    }
}

void Hat(StereoBuffer& out, double at, float gain, float decay, Noise& noise) {
    const int rate = out.sampleRate;
    const size_t start = FrameAt(at, rate);
    // Six decay times, where the level is e^-6 or 0.25 percent, so the cut is not heard. A decay
    // of 0.02 lasts 0.12 s.
    const auto length = static_cast<size_t>(decay * 6 * rate);
    float previous = 0;
    for (size_t i = 0; i < length; ++i) {
        const float t = static_cast<float>(i) / rate;
        const float n = noise.Next();
        // The difference of neighbouring noise values removes the low end and leaves a thin hiss.
        const float v = (n - previous) * 0.5f * std::exp(-t / decay) * gain;
        previous = n;
        out.Add(start + i, v * 0.8f, v);
    }
}

// A sustained note of detuned saws through an enveloped low-pass.
struct SawVoice {
    float midi;
    double at;
    // In seconds, excluding the release, which sounds after it.
    double length;
    float gain;
    float cutoff;
    // Play divides by attack and release, so both must be above zero.
    float attack;
    float release;
    float pan; // -1 left ... 1 right
    // Semitones from the written pitch to the outermost saws, on either side.
    float detune{0.08f};
    // Number of saws, at least one.
    int unison{2};
};

// Adds the voice to what `out` already holds: the saws are averaged, filtered, then shaped by the
// envelope, so notes can overlap freely.
void Play(StereoBuffer& out, const SawVoice& v) {
    const int rate = out.sampleRate;
    const size_t start = FrameAt(v.at, rate);
    const auto total = static_cast<size_t>((v.length + v.release) * rate);
    LowPass filter;
    filter.SetCutoff(v.cutoff, rate);
    std::vector<float> phases(static_cast<size_t>(v.unison), 0.0f);
    for (size_t k = 0; k < phases.size(); ++k) {
        // Spreads the starting phases evenly, 0 and 0.5 for two saws, so their jumps do not
        // coincide at the onset.
        phases[k] = static_cast<float>(k) / static_cast<float>(phases.size());
    }
    const auto [left, right] = EqualPowerPan(v.pan);
    for (size_t i = 0; i < total; ++i) {
        const float t = static_cast<float>(i) / rate;
        float env = std::min(1.0f, t / v.attack);
        if (t > v.length) {
            // The time constant is 0.3 of the release, so the level is down to about 4 percent
            // when the voice ends.
            env *= std::exp(-(t - static_cast<float>(v.length)) / (v.release * 0.3f));
        }
        float s = 0;
        for (size_t k = 0; k < phases.size(); ++k) {
            // Runs from -1 to 1 across the saws: -1, 0, 1 for three. A single saw takes 0, which
            // also avoids dividing by zero.
            const float spread =
                phases.size() == 1 ? 0 : (static_cast<float>(k) / (phases.size() - 1) - 0.5f) * 2;
            const float dt = MidiToHz(v.midi + spread * v.detune) / rate;
            s += Saw(phases[k], dt);
            phases[k] += dt;
            // Saw expects a phase in 0 .. 1.
            phases[k] -= std::floor(phases[k]);
        }
        // Dividing by the number of saws keeps the level steady when unison changes.
        const float y = filter.Process(s / static_cast<float>(phases.size())) * env * v.gain;
        out.Add(start + i, y * left, y * right);
    }
}

// A plucked square-ish tone for the arpeggio.
void Pluck(StereoBuffer& out, double at, float midi, float gain, float pan) {
    const int rate = out.sampleRate;
    const size_t start = FrameAt(at, rate);
    const auto length = static_cast<size_t>(0.5 * rate);
    const float hz = MidiToHz(midi);
    const auto [left, right] = EqualPowerPan(pan);
    for (size_t i = 0; i < length; ++i) {
        const float t = static_cast<float>(i) / rate;
        const float x = kTwoPi * hz * t;
        // Odd harmonics give the hollow, square-like colour; the third and fifth die away faster
        // than the fundamental, so the tone rounds off as it fades.
        const float tone = std::sin(x) + std::sin(3 * x) / 3 * std::exp(-t / 0.05f) +
                           std::sin(5 * x) / 8 * std::exp(-t / 0.03f);
        const float v = tone * std::exp(-t / 0.13f) * std::min(1.0f, t / 0.002f) * gain;
        out.Add(start + i, v * left, v * right);
    }
}

// The lead: a saw and a sine with a little vibrato, on its own bus with an echo.
void Lead(StereoBuffer& bus, double at, double length, float midi, float gain) {
    const int rate = bus.sampleRate;
    const size_t start = FrameAt(at, rate);
    const auto total = static_cast<size_t>((length + 0.25) * rate);
    LowPass filter;
    filter.SetCutoff(3200, rate);
    float sawPhase = 0;
    float sinePhase = 0;
    for (size_t i = 0; i < total; ++i) {
        const float t = static_cast<float>(i) / rate;
        // At most 0.12 semitones either way, faded in over 0.3 s so that the note starts on pitch.
        const float vibrato = 0.12f * std::sin(kTwoPi * 5.5f * t) * std::min(1.0f, t / 0.3f);
        const float hz = MidiToHz(midi + vibrato);
        const float dt = hz / rate;
        float env = std::min(1.0f, t / 0.012f);
        // The fade begins at 92 percent of the length and runs into the extra 0.25 s rendered
        // after it.
        if (t > length * 0.92) {
            env *= std::exp(-(t - static_cast<float>(length * 0.92)) / 0.06f);
        }
        // Each oscillator keeps its own phase, advanced by the same dt, so the vibrato bends both
        // together.
        const float s = 0.55f * Saw(sawPhase, dt) + 0.45f * std::sin(kTwoPi * sinePhase);
        sawPhase += dt;
        sawPhase -= std::floor(sawPhase);
        sinePhase += dt;
        sinePhase -= std::floor(sinePhase);
        const float v = filter.Process(s) * env * gain;
        bus.Add(start + i, v, v);
    }
}

// Works in place, front to back, so an echo is itself echoed: with feedback 0.3 the repeats come
// at 0.3, 0.09 and 0.027. The bus must therefore hold all its notes before this runs.
void Echo(StereoBuffer& bus, double delaySeconds, float feedback) {
    const auto delay = FrameAt(delaySeconds, bus.sampleRate);
    // Starting at `delay` keeps i - delay from wrapping; a bus shorter than the delay is left as
    // it is.
    for (size_t i = delay; i < bus.frames(); ++i) {
        // Ping-pong: each repeat crosses to the other side.
        bus.samples[i * 2] += bus.samples[(i - delay) * 2 + 1] * feedback;
        bus.samples[i * 2 + 1] += bus.samples[(i - delay) * 2] * feedback;
    }
}

void Riser(StereoBuffer& out, double from, double to, float gain, Noise& noise) {
    const int rate = out.sampleRate;
    const size_t start = FrameAt(from, rate);
    const size_t end = FrameAt(to, rate);
    LowPass filter;
    for (size_t i = start; i < end; ++i) {
        const float progress = static_cast<float>(i - start) / static_cast<float>(end - start);
        // The cutoff moves every frame while the filter keeps its state. Halfway it is 300 + 9000
        // x 0.25 = 2550 Hz, with the gain at a quarter.
        filter.SetCutoff(300 + 9000 * progress * progress, rate);
        const float v = filter.Process(noise.Next()) * progress * progress * gain;
        out.Add(i, v, v);
    }
}

} // namespace

StereoBuffer::StereoBuffer(int rate, double seconds)
    : sampleRate(rate), samples(static_cast<size_t>(std::ceil(seconds * rate)) * 2, 0.0f) {}

// One factor for both channels keeps the stereo balance. Silence is left alone, as there is
// nothing to divide by.
void StereoBuffer::Normalize(float peak) {
    float loudest = 0;
    for (const float s : samples) {
        loudest = std::max(loudest, std::abs(s));
    }
    if (loudest > 0) {
        const float scale = peak / loudest;
        for (float& s : samples) {
            s *= scale;
        }
    }
}

void LowPass::SetCutoff(float hz, int sampleRate) {
    // The one-pole smoothing factor: 0 at 0 Hz, nearing 1 as the cutoff rises. 5000 Hz at 44100
    // gives about 0.51.
    a_ = 1 - std::exp(-kTwoPi * hz / static_cast<float>(sampleRate));
}

float MidiToHz(float midi) {
    // Note 69 is 440 Hz and twelve more doubles it. Fractions are valid, which detuning and
    // vibrato rely on.
    return 440.0f * std::pow(2.0f, (midi - 69) / 12);
}

size_t FrameAt(double seconds, int rate) {
    // Rounds to the nearest frame; the time must not be negative, since the result is unsigned.
    return static_cast<size_t>(std::llround(seconds * rate));
}

PanGains EqualPowerPan(float pan) {
    // The squares of the gains add up to 1, so loudness holds across the field: -1 gives (1, 0), 0
    // gives about (0.71, 0.71). Outside -1 .. 1 a root would be of a negative number.
    return {std::sqrt(0.5f * (1 - pan)), std::sqrt(0.5f * (1 + pan))};
}

// `phase` is in turns, 0 .. 1, and `dt` is its step per sample; only the samples within one step
// of the jump are bent.
float Saw(float phase, float dt) {
    float v = 2 * phase - 1;
    // Soften the jump so the saw does not alias.
    if (phase < dt) {
        const float t = phase / dt;
        // At phase 0 the raw value -1 is raised to 0, the middle of the jump, and the correction
        // is gone by phase = dt.
        v -= t + t - t * t - 1;
    } else if (phase > 1 - dt) {
        const float t = (phase - 1) / dt;
        v -= t * t + t + t + 1;
    }
    return v;
}

StereoBuffer RenderBuiltinSong() {
    using namespace builtin;
    StereoBuffer mix(kSampleRate, SongSeconds());
    // The lead has its own buffer so that the echo touches nothing else; equal lengths let the two
    // be summed by index.
    StereoBuffer lead(kSampleRate, SongSeconds());
    // A fixed seed, shared by every noisy instrument in call order, so the song renders alike each
    // time.
    Noise noise(20261223);

    for (int bar = 0; bar < kBars; ++bar) {
        const Section section = SectionOfBar(bar);
        const double barBeat = bar * kBeatsPerBar;
        const auto chord = ChordOfBar(bar);
        const bool last = bar + 1 == kBars;

        // Pad: the chord held over the bar (the last one rings into the tail).
        const float padGain = section == Section::Breakdown ? 0.075f
                              : section == Section::Intro   ? 0.06f
                                                            : 0.045f;
        // Pans the notes at -1, 0 and 1; a fourth note would leave the range EqualPowerPan
        // accepts.
        for (size_t n = 0; n < chord.size(); ++n) {
            Play(mix,
                 {static_cast<float>(chord[n] + 12), BeatTime(barBeat), (last ? 6.0 : 4.0) * kSecondsPerBeat,
                  padGain, section == Section::Breakdown ? 1400.0f : 1000.0f, 0.25f, 0.6f,
                  static_cast<float>(n) - 1.0f, 0.1f, 2});
        }

        // Drums.
        const bool drums = section != Section::Intro && section != Section::Breakdown;
        for (int beat = 0; beat < kBeatsPerBar; ++beat) {
            const double b = barBeat + beat;
            // Every beat in the drum sections, the first beat only in the breakdown, and beats 0
            // and 2 of the intro from bar 2 on.
            if (drums || (section == Section::Breakdown && beat == 0) ||
                (section == Section::Intro && bar >= 2 && beat % 2 == 0)) {
                Kick(mix, BeatTime(b), section == Section::Intro ? 0.5f : 0.8f);
            }
            if (drums && (beat == 1 || beat == 3)) {
                Snare(mix, BeatTime(b), 0.45f, noise);
            }
            if (drums || section == Section::Intro) {
                Hat(mix, BeatTime(b + 0.5), section == Section::Intro ? 0.05f : 0.09f, 0.02f, noise);
            }
            // Quieter, shorter hats fill in the sixteenths around the offbeat one.
            if (section == Section::Build || section == Section::Finale) {
                Hat(mix, BeatTime(b + 0.25), 0.04f, 0.012f, noise);
                Hat(mix, BeatTime(b + 0.75), 0.04f, 0.012f, noise);
            }
        }
        if (section == Section::Build && bar == 19) {
            // Snare roll into the chorus.
            for (int k = 0; k < 8; ++k) {
                // Eight sixteenths from beat 2 to beat 3.75, swelling from 0.2 to 0.48.
                Snare(mix, BeatTime(barBeat + 2 + k * 0.25), 0.2f + 0.04f * k, noise);
            }
        }

        // Bass: the root on eighths, octave jumps on the offbeats.
        if (section != Section::Intro) {
            for (int eighth = 0; eighth < 8; ++eighth) {
                // The breakdown keeps only eighths 0 and 4, each held four times as long, 1.68
                // beats.
                if (section == Section::Breakdown && eighth % 4 != 0) {
                    continue;
                }
                const float midi = static_cast<float>(chord[0] - 12 + (eighth % 2 == 1 ? 12 : 0));
                Play(mix, {midi, BeatTime(barBeat + eighth * 0.5),
                           0.42 * kSecondsPerBeat * (section == Section::Breakdown ? 4 : 1), 0.16f, 700.0f,
                           0.004f, 0.05f, 0.0f, 0.05f, 2});
            }
        }

        // Arpeggio: chord tones on sixteenths through verse and build.
        if (section == Section::Verse || section == Section::Build || section == Section::Finale) {
            static constexpr int kOrder[] = {0, 1, 2, 1, 2, 0, 1, 2};
            for (int s = 0; s < 16; ++s) {
                // The second half of the bar repeats the same pattern an octave higher.
                const int tone = chord[static_cast<size_t>(kOrder[s % 8])] + 12 + (s >= 8 ? 12 : 0);
                Pluck(mix, BeatTime(barBeat + s * 0.25), static_cast<float>(tone),
                      section == Section::Finale ? 0.035f : 0.05f, s % 2 == 0 ? -0.5f : 0.5f);
            }
        }

        // Lead melody over the choruses.
        if (HasMelody(section) && (bar - (section == Section::Chorus ? 20 : 32)) % 8 == 0) {
            // Reached once in eight bars, counted from bar 20 in the chorus and from bar 32
            // elsewhere; the whole melody is written in one go, its beats relative to this bar.
            for (const MelodyNote& note : ChorusMelody()) {
                Lead(lead, BeatTime(barBeat + note.beat), note.length * kSecondsPerBeat * 0.95,
                     static_cast<float>(note.midi), 0.13f);
            }
        }
    }
    // Each riser fills two bars and ends on the first beat of bar 20 or bar 32.
    Riser(mix, BeatTime(18 * kBeatsPerBar), BeatTime(20 * kBeatsPerBar), 0.12f, noise);
    Riser(mix, BeatTime(30 * kBeatsPerBar), BeatTime(32 * kBeatsPerBar), 0.1f, noise);

    Echo(lead, 0.75 * kSecondsPerBeat, 0.3f);
    for (size_t i = 0; i < mix.samples.size(); ++i) {
        // tanh rounds off sums beyond full scale instead of clipping them, and Normalize then sets
        // the final peak.
        mix.samples[i] = std::tanh((mix.samples[i] + lead.samples[i]) * 1.1f);
    }
    mix.Normalize(0.89f);
    return mix;
}

StereoBuffer RenderHitSound(int id, int sampleRate) {
    // Each sound's length is set to suit its decay, the flick's being the longest.
    const double length = id == 3 ? 0.22 : id == 2 ? 0.12 : 0.16;
    StereoBuffer out(sampleRate, length);
    Noise noise(static_cast<uint32_t>(id) * 7919u);
    for (size_t i = 0; i < out.frames(); ++i) {
        const float t = static_cast<float>(i) / sampleRate;
        float v = 0;
        switch (id) {
        case 1: // tap: a bright, short knock
            // Two tones an octave apart ring for tens of milliseconds, while the noise lasts only
            // a few and marks the contact.
            v = (std::sin(kTwoPi * 1320 * t) * 0.6f + std::sin(kTwoPi * 2640 * t) * 0.25f) *
                    std::exp(-t / 0.035f) +
                noise.Next() * std::exp(-t / 0.003f) * 0.5f;
            break;
        case 2: // drag: a lighter, higher tick
            v = std::sin(kTwoPi * 2100 * t) * std::exp(-t / 0.02f) * 0.55f +
                noise.Next() * std::exp(-t / 0.002f) * 0.25f;
            break;
        default: { // flick: a falling glide with a breath of noise
            const float hz = 2200 - 1200 * std::min(1.0f, t / 0.12f);
            v = std::sin(kTwoPi * hz * t) * std::exp(-t / 0.07f) * 0.5f +
                noise.Next() * std::exp(-t / 0.04f) * 0.18f;
            break;
        }
        }
        // Ramps down over the last 5 ms so that the cut does not click; at 48000 Hz that is 240
        // frames, ending at 1/240.
        const float fadeOut = std::min(1.0f, static_cast<float>(out.frames() - i) / (0.005f * sampleRate));
        out.Add(i, v * fadeOut, v * fadeOut);
    }
    // All hit sounds reach the same peak, so the weights above only set the balance within one
    // sound.
    out.Normalize(0.8f);
    return out;
}

StereoBuffer RenderPauseSound(int sampleRate) {
    StereoBuffer out(sampleRate, 0.35);
    for (size_t i = 0; i < out.frames(); ++i) {
        const float t = static_cast<float>(i) / sampleRate;
        const float hz = t < 0.12f ? 880 : 660;
        // Restarts at 0 for the second note, giving it its own attack and decay.
        const float local = t < 0.12f ? t : t - 0.12f;
        const float v =
            std::sin(kTwoPi * hz * t) * std::exp(-local / 0.08f) * std::min(1.0f, local / 0.003f) * 0.5f;
        out.Add(i, v, v);
    }
    out.Normalize(0.7f);
    return out;
}

} // namespace tovi::synth
