// What a play's fingers did, as touch-script entries: every event the judgement took while the
// play ran, at its own game time: a touch in world units with the slot its finger had, a key
// played as a finger as the key (played back, it is put on its note again). A finger that went
// down while the play did not run (paused, or before it began) is recorded from its first event
// in running play as held already; one that also came up unseen says nothing, and so does a key
// that went down unseen. Room is made before play, so a frame records without allocating unless a
// play touches far more than its notes ask.
#pragma once

#include "engine/Input.hpp"

#include <array>
#include <cstddef>
#include <span>
#include <vector>

namespace tovi {

struct TakenEvent;

struct ReplayTouch {
    double time{0};
    int slot{0};
    TouchPhase phase{TouchPhase::Began};
    float x{0};
    float y{0};
    // A key's press, which is its own flick.
    bool flick{false};
    // A began entry for a finger that was down already: it touches nothing as it begins.
    bool held{false};
};

struct ReplayKey {
    double time{0};
    // A KeyCode.
    int key{0};
    bool down{false};
};

class ReplayRecorder {
public:
    static constexpr int kSlots = 10;

    // Empties the recording and makes room for a play of `notes` notes.
    void Begin(size_t notes);

    // The events one frame took, in order; those of a play that did not run are left out.
    void Capture(std::span<const TakenEvent> events);

    std::span<const ReplayTouch> touches() const { return touches_; }
    std::span<const ReplayKey> keys() const { return keys_; }

private:
    void CaptureKey(const TakenEvent& taken);

    std::vector<ReplayTouch> touches_;
    std::vector<ReplayKey> keys_;
    // The keys whose press the recording holds, until they come up.
    std::vector<int> keysDown_;
    // The slots whose finger the recording has seen down.
    std::array<bool, kSlots> down_{};
};

} // namespace tovi
