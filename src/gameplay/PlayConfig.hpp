// The play-wide settings read from the store when a play is set up (and the hit-sound volume
// again whenever the settings are saved): what notes are scaled by, how loud hit sounds are, the
// music offset and the audio buffer. Kept below the play flow so that the effects read them too.
#pragma once

namespace tovi {

struct PlayConfig {
    // What notes and effects add to the note size, times the screen factor.
    static constexpr float kNoteSizeOffset = 0.17901234f;
    // "NoteSize".
    static inline float noteSize{0.055f};
    // "HitSoundsVolume"; 0 or less mutes hit sounds.
    static inline float hitSoundsVolume{0.6f};
    // "MusicOffset" minus the chart's offset, seconds.
    static inline double musicOffset{0};
    // "DspBuffer".
    static inline int dspBuffer{256};
};

} // namespace tovi
