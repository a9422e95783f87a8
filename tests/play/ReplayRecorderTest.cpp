// What the recorder makes of a play's fingers frame by frame: slots that keep to a touch, no entry
// for a finger at rest, keys matched in order, and touches that vanished ended where they were.
#include "play/ReplayRecorder.hpp"

#include "gameplay/Finger.hpp"

#include <gtest/gtest.h>
#include <vector>

namespace tovi {
namespace {

Finger At(TouchPhase phase, float x, float y = -3) {
    Finger finger;
    finger.phase = phase;
    finger.worldPosition = {x, y, 0};
    return finger;
}

struct Entry {
    double time;
    int slot;
    TouchPhase phase;
    float x;
    bool flick;
    bool operator==(const Entry&) const = default;
};

std::vector<Entry> Entries(const ReplayRecorder& recorder) {
    std::vector<Entry> out;
    for (const ReplayTouch& t : recorder.touches()) {
        out.push_back({t.time, t.slot, t.phase, t.x, t.flick});
    }
    return out;
}

TEST(ReplayRecorder, TouchesKeepTheirSlotsAndRestingOnesSayNothing) {
    using P = TouchPhase;
    ReplayRecorder recorder;
    recorder.Begin(4);
    // Frame 1: the mouse (id 0) and a finger with a large id begin.
    std::vector<Finger> f = {At(P::Began, 1), At(P::Began, 2)};
    std::vector<int> ids = {0, 42};
    recorder.Capture(1.0, f, ids);
    // Frame 2: the mouse rests, the finger moves.
    f = {At(P::Stationary, 1), At(P::Moved, 2.5f)};
    recorder.Capture(1.1, f, ids);
    // Frame 3: the mouse is gone without an end (a pause swallowed it); the finger ends.
    f = {At(P::Ended, 2.5f)};
    ids = {42};
    recorder.Capture(1.2, f, ids);
    // Frame 4: a key goes down (no id), placed on its note, and is then held as its line moves.
    f = {At(P::Began, 4)};
    ids = {};
    recorder.Capture(1.3, f, ids);
    f = {At(P::Stationary, 4.25f)};
    recorder.Capture(1.4, f, ids);
    f = {At(P::Stationary, 4.25f)};
    recorder.Capture(1.5, f, ids);

    const std::vector<Entry> expected = {
        {1.0, 0, P::Began, 1, false},          {1.0, 1, P::Began, 2, false}, {1.1, 1, P::Moved, 2.5f, false},
        {1.2, 1, P::Ended, 2.5f, false},       {1.2, 0, P::Ended, 1, false}, {1.3, 0, P::Began, 4, true},
        {1.4, 0, P::Stationary, 4.25f, false},
    };
    EXPECT_EQ(Entries(recorder), expected);
}

TEST(ReplayRecorder, AFingerSeenFirstWhileDownBeginsThenAndOneThatEndedUnseenSaysNothing) {
    using P = TouchPhase;
    ReplayRecorder recorder;
    recorder.Begin(1);
    std::vector<Finger> f = {At(P::Moved, 1), At(P::Ended, 3)};
    std::vector<int> ids = {5, 6};
    recorder.Capture(2.0, f, ids);
    const std::vector<Entry> expected = {{2.0, 5, P::Began, 1, false}};
    EXPECT_EQ(Entries(recorder), expected);
}

} // namespace
} // namespace tovi
