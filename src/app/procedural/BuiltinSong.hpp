// The timeline of the built-in level's song, shared by the music synthesiser and the chart
// builder so that every note lands on a sound.
#pragma once

#include <array>
#include <span>

namespace tovi::builtin {

constexpr double kBpm = 128;
constexpr int kBeatsPerBar = 4;
constexpr int kBars = 40;
constexpr double kSecondsPerBeat = 60.0 / kBpm;
// Silence before the first bar, so the chart can open with notes already falling.
constexpr double kLeadIn = 0;
// The last chord rings out after the final bar.
constexpr double kTailSeconds = 3.0;
constexpr int kSampleRate = 48000;

constexpr double SongSeconds() {
    return kLeadIn + kBars * kBeatsPerBar * kSecondsPerBeat + kTailSeconds;
}

// Seconds at a beat counted from the first bar.
constexpr double BeatTime(double beat) {
    return kLeadIn + beat * kSecondsPerBeat;
}

enum class Section { Intro, Verse, Build, Chorus, Breakdown, Finale };

// Bars are counted from 0.
constexpr Section SectionOfBar(int bar) {
    if (bar < 4) {
        return Section::Intro;
    }
    if (bar < 12) {
        return Section::Verse;
    }
    if (bar < 20) {
        return Section::Build;
    }
    if (bar < 28) {
        return Section::Chorus;
    }
    if (bar < 32) {
        return Section::Breakdown;
    }
    return Section::Finale;
}

// A minor, F, C, G: one chord a bar, as MIDI note numbers (root, third, fifth).
constexpr std::array<int, 3> ChordOfBar(int bar) {
    constexpr std::array<std::array<int, 3>, 4> kChords = {
        {{57, 60, 64}, {53, 57, 60}, {48, 52, 55}, {55, 59, 62}}};
    return kChords[static_cast<size_t>(bar % 4)];
}

struct MelodyNote {
    float beat;   // from the start of the eight-bar phrase
    float length; // beats
    int midi;
};

// The lead phrase of the choruses, eight bars long.
std::span<const MelodyNote> ChorusMelody();

constexpr bool HasMelody(Section section) {
    return section == Section::Chorus || section == Section::Finale;
}

} // namespace tovi::builtin
