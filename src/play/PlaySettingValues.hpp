// The stored settings a play reads, taken from the settings store at one moment: what the play
// request carries, so that nothing in a play reads the store again.
#pragma once

namespace tovi {

struct PlaySettingValues {
    // "MusicOffset": seconds the music is started later than the chart (before the chart's own
    // offset is taken off).
    float musicOffset{0};
    // "HitSoundsVolume"; 0 or less mutes hit sounds.
    float hitSoundsVolume{0.6f};
    // "DspBuffer": the audio buffer, in samples.
    int dspBuffer{256};
    // "NoteSize".
    float noteSize{0.055f};
    // "BackgroundBrightness": how dark the layer over the play background is, 0 ... 1.
    float backgroundBrightness{0.5f};
    // "ShowNoteHeight": real notes further from their line than this stay off.
    float showNoteHeight{50};
    // "AutoPlay", "HyperMode" and "KeyboardPlay" as stored (a request takes its own from them).
    bool autoPlay{false};
    bool hyperMode{false};
    bool keyboardPlay{false};
    // "ShowHitOffset": the last hit's offset near the combo during play.
    bool showHitOffset{false};
};

// Every value read once from the settings store in use.
PlaySettingValues ReadPlaySettingValues();

} // namespace tovi
