// Autoplay: every real note is hit Perfect on the first frame after its time, and every hold is
// carried from its head to its end with its sound and effects.
#pragma once

#include "gameplay/NoteStore.hpp"

#include <span>
#include <vector>

namespace tovi {

struct NoteFrame;

class AutoPlay {
public:
    // Carries one hold in place of the hold's own rules until it ends.
    struct AutoHolder {
        float holdEffectTimer{0};
        NoteStore::NoteRef hold;
        bool played{false};

        // One frame; true once the hold has ended and been scored.
        bool Update(const NoteFrame& frame);
    };

    // Autoplay is on ("auto" in the stored setting's words).
    bool isAuto{false};
    std::vector<AutoHolder> autoHolders;

    AutoPlay() { autoHolders.reserve(256); }

    // `frames` holds one frame context per line; `byTime` every note by time.
    void Update(std::span<const NoteFrame> frames, std::span<const NoteStore::NoteRef> byTime, double now);

private:
    // Notes are taken in time order; everything before the cursor has been seen.
    size_t cursor_{0};
};

} // namespace tovi
