// What the recorder makes of the events a play took: each at its own time in the slot its finger
// had, keys as keys, and only what the running play judged (a finger that went down meanwhile is
// held already when it is first seen).
#include "play/ReplayRecorder.hpp"

#include "gameplay/PlayField.hpp"

#include <gtest/gtest.h>
#include <vector>

namespace tovi {
namespace {

using P = TouchPhase;

TakenEvent Touch(double time, int slot, P phase, float x, bool judged = true, bool flick = false) {
    TakenEvent taken;
    taken.event.time = time;
    taken.event.phase = phase;
    taken.event.world = {x, -3, 0};
    taken.event.pressFlick = flick;
    taken.touch = taken.event;
    taken.slot = slot;
    taken.judged = judged;
    return taken;
}

TakenEvent Key(double time, int key, P phase, bool judged = true) {
    TakenEvent taken;
    taken.event.source = PlayInputEvent::Source::Key;
    taken.event.id = key;
    taken.event.time = time;
    taken.event.phase = phase;
    taken.touch.time = time;
    taken.touch.phase = phase;
    taken.slot = 3;
    taken.judged = judged;
    return taken;
}

struct Entry {
    double time;
    int slot;
    P phase;
    float x;
    bool flick;
    bool held;
    bool operator==(const Entry&) const = default;
};

std::vector<Entry> Entries(const ReplayRecorder& recorder) {
    std::vector<Entry> out;
    for (const ReplayTouch& t : recorder.touches()) {
        out.push_back({t.time, t.slot, t.phase, t.x, t.flick, t.held});
    }
    return out;
}

TEST(ReplayRecorder, EveryEventAtItsOwnTimeInItsSlot) {
    ReplayRecorder recorder;
    recorder.Begin(4);
    // One frame: two fingers begin 3 ms apart, the first moves twice and ends, all before the
    // frame at 1.01 took them.
    recorder.Capture(std::vector<TakenEvent>{
        Touch(1.001, 0, P::Began, 1), Touch(1.004, 1, P::Began, 2, true, true),
        Touch(1.005, 0, P::Moved, 1.2f), Touch(1.006, 0, P::Moved, 1.9f), Touch(1.008, 0, P::Ended, 1.9f)});
    recorder.Capture(std::vector<TakenEvent>{Touch(1.02, 1, P::Ended, 2)});
    const std::vector<Entry> expected = {
        {1.001, 0, P::Began, 1, false, false},    {1.004, 1, P::Began, 2, true, false},
        {1.005, 0, P::Moved, 1.2f, false, false}, {1.006, 0, P::Moved, 1.9f, false, false},
        {1.008, 0, P::Ended, 1.9f, false, false}, {1.02, 1, P::Ended, 2, false, false},
    };
    EXPECT_EQ(Entries(recorder), expected);
}

TEST(ReplayRecorder, WhatThePausedPlayTookIsLeftOutAndAFingerDownMeanwhileIsHeldAlready) {
    ReplayRecorder recorder;
    recorder.Begin(1);
    recorder.Capture(std::vector<TakenEvent>{Touch(2.0, 0, P::Began, 1, false),
                                             Touch(2.0, 1, P::Began, 3, false),
                                             Touch(2.0, 1, P::Ended, 3, false)});
    recorder.Capture(std::vector<TakenEvent>{Touch(2.1, 0, P::Moved, 1.5f)});
    const std::vector<Entry> expected = {{2.1, 0, P::Began, 1.5f, false, true},
                                         {2.1, 0, P::Moved, 1.5f, false, false}};
    EXPECT_EQ(Entries(recorder), expected);
}

TEST(ReplayRecorder, KeysAreKeptAsKeysAndAPressUnseenIsLeftOut) {
    ReplayRecorder recorder;
    recorder.Begin(1);
    // F went down while paused and comes up in play; J is pressed and let go in play.
    recorder.Capture(std::vector<TakenEvent>{Key(3.0, 6, P::Began, false)});
    recorder.Capture(
        std::vector<TakenEvent>{Key(3.1, 6, P::Ended), Key(3.2, 10, P::Began), Key(3.3, 10, P::Ended)});
    ASSERT_EQ(recorder.keys().size(), 2u);
    EXPECT_EQ(recorder.keys()[0].time, 3.2);
    EXPECT_TRUE(recorder.keys()[0].down);
    EXPECT_EQ(recorder.keys()[1].key, 10);
    EXPECT_FALSE(recorder.keys()[1].down);
    EXPECT_TRUE(recorder.touches().empty());
}

} // namespace
} // namespace tovi
