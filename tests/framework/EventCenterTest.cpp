// The event hub and the per-frame listeners, with callback equality as the framework defines it.
#include "framework/EventCenter.hpp"

#include "engine/headless/HeadlessApp.hpp"
#include "framework/UpdateMgr.hpp"

#include <gtest/gtest.h>

namespace tovi {
namespace {

// Checks how the hub keeps listeners by event name, runs them in order and matches callbacks on
// removal. The fixture's tests share the one EventCenter instance, and the destructor resets all
// singletons so that listeners and kinds don't carry over into the next test. Counter and Mover
// are bound targets whose side effects show which calls arrived. The UpdateMgr tests work without
// the fixture: each builds a HeadlessApp, lets its frames drive the listeners and resets the
// singletons itself.
class EventCenterTest : public ::testing::Test {
protected:
    ~EventCenterTest() override { ResetAllSingletons(); }
    EventCenter& events = EventCenter::Instance();
};

struct Counter {
    std::vector<std::string>* journal{nullptr};
    std::string name;
    void Hit() { journal->push_back(name); }
    void Take(int value) { journal->push_back(name + std::to_string(value)); }
};

TEST_F(EventCenterTest, ListenersRunInTheOrderAddedWithTheirArgument) {
    std::vector<std::string> journal;
    Counter a{&journal, "a"};
    Counter b{&journal, "b"};
    // b goes in before a, so the expected "b", "a" can come from the order of adding and not from
    // the names.
    events.AddEventListener("StartGame", Callback<void()>::Bind(&b, &Counter::Hit));
    events.AddEventListener("StartGame", Callback<void()>::Bind(&a, &Counter::Hit));
    events.AddEventListener<int>("Score", Callback<void(int)>::Bind(&a, &Counter::Take));
    events.EventTrigger("StartGame");
    events.EventTrigger<int>("Score", 7);
    events.EventTrigger("Nobody");
    EXPECT_EQ(journal, (std::vector<std::string>{"b", "a", "a7"}));
}

TEST_F(EventCenterTest, RemovalTakesTheLastEqualListenerEvenAFreshlyBoundOne) {
    std::vector<std::string> journal;
    Counter a{&journal, "a"};
    events.AddEventListener("E", Callback<void()>::Bind(&a, &Counter::Hit));
    events.AddEventListener("E", Callback<void()>::Bind(&a, &Counter::Hit)); // twice: runs twice
    events.EventTrigger("E");
    events.RemoveEventListener("E", Callback<void()>::Bind(&a, &Counter::Hit));
    events.EventTrigger("E");
    events.RemoveEventListener("E", Callback<void()>::Bind(&a, &Counter::Hit));
    events.EventTrigger("E");
    events.RemoveEventListener("Nobody", Callback<void()>::Bind(&a, &Counter::Hit));
    // One removal takes one entry, so the three triggers run 2, 1 and 0 listeners.
    EXPECT_EQ(journal, (std::vector<std::string>{"a", "a", "a"}));
}

TEST_F(EventCenterTest, LambdasAreEqualOnlyToTheirOwnCopies) {
    int runs = 0;
    const Callback<void()> kept = [&runs] { ++runs; };
    events.AddEventListener("E", kept);
    events.RemoveEventListener("E", Callback<void()>([&runs] { ++runs; })); // a different lambda
    events.EventTrigger("E");
    events.RemoveEventListener("E", kept);
    events.EventTrigger("E");
    // The run comes from the first trigger, because the removal before it matched nothing; kept
    // then matches the stored copy, and the second trigger finds no listener.
    EXPECT_EQ(runs, 1);
}

TEST_F(EventCenterTest, ANameKeepsTheKindItWasMadeWith) {
    events.AddEventListener("StartGame", [] {});
    EXPECT_THROW(events.AddEventListener<int>("StartGame", [](int) {}), EventKindError);
    EXPECT_THROW(events.EventTrigger<int>("StartGame", 1), EventKindError);
    events.AddEventListener<float>("Volume", [](float) {});
    EXPECT_THROW(events.EventTrigger<int>("Volume", 1), EventKindError);
    // Clear forgets the kind along with the listeners, so the name can be used again with an int
    // argument.
    events.Clear();
    events.AddEventListener<int>("StartGame", [](int) {});
}

TEST_F(EventCenterTest, AListenerAddedDuringATriggerWaitsForTheNextOne) {
    int late = 0;
    // Each trigger adds one more late listener. The first adds one that doesn't run yet; the
    // second runs that one and adds another, so late is 1 and not 2.
    events.AddEventListener("E", [&] { events.AddEventListener("E", [&late] { ++late; }); });
    events.EventTrigger("E");
    EXPECT_EQ(late, 0);
    events.EventTrigger("E");
    EXPECT_EQ(late, 1);
}

struct Mover {
    int steps{0};
    void Step() { ++steps; }
};

TEST(UpdateMgr, ListenersRunEveryFrameUntilRemovedByAFreshCallback) {
    HeadlessApp app;
    UpdateMgr& updates = UpdateMgr::Instance();
    ASSERT_NE(updates.controller(), nullptr);
    EXPECT_TRUE(updates.controller()->object().isPersistent());
    Mover mover;
    updates.AddUpdateListener(Callback<void()>::Bind(&mover, &Mover::Step));
    app.RunFrames(3);
    EXPECT_EQ(mover.steps, 3);
    updates.RemoveUpdateListener(Callback<void()>::Bind(&mover, &Mover::Step));
    app.RunFrames(3);
    EXPECT_EQ(mover.steps, 3);
    ResetAllSingletons();
}

TEST(UpdateMgr, AMovementThatRemovesItselfStillLetsTheRestOfThePassRun) {
    HeadlessApp app;
    UpdateMgr& updates = UpdateMgr::Instance();
    std::vector<std::string> journal;
    // Declared before it is assigned so that the lambda can capture it by reference and pass the
    // same callback to the removal; a newly written lambda would not compare equal.
    Callback<void()> opening;
    int left = 2;
    opening = [&] {
        journal.push_back("open");
        // left goes from 2 to 0 on the second frame. "other" still runs in that pass, and alone in
        // the third.
        if (--left == 0) {
            updates.RemoveUpdateListener(opening);
        }
    };
    updates.AddUpdateListener(opening);
    updates.AddUpdateListener([&] { journal.push_back("other"); });
    app.RunFrames(3);
    EXPECT_EQ(journal, (std::vector<std::string>{"open", "other", "open", "other", "other"}));
    ResetAllSingletons();
}

} // namespace
} // namespace tovi
