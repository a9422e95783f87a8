// The frame loop: hook order, when Start runs, creation order of updates, errors and notices.
#include "TestBehaviours.hpp"
#include "engine/Application.hpp"
#include "engine/Engine.hpp"
#include "engine/SceneObject.hpp"
#include "engine/Time.hpp"
#include "engine/Tween.hpp"
#include "engine/headless/HeadlessApp.hpp"

#include <gtest/gtest.h>
#include <stdexcept>

namespace tovi {
namespace {

using test::LogCatcher;
using test::Recorder;
using Journal = std::vector<std::string>;

// Hooks write "Name.Hook" lines into a shared journal, and the tests compare that journal with the
// order the frame loop must keep. Awake runs inside AddComponent, before any frame. In the first
// frame both Starts come before either Update. Creating B before A tells creation order from
// alphabetical order.
TEST(FrameLoop, AwakeAtCreationStartOnTheNextFrameThenUpdatesInCreationOrder) {
    // Declared before the app so that it outlives it: the engine's teardown runs OnDestroy hooks,
    // which still write here.
    Journal journal;
    HeadlessApp app;
    SceneObject::Create("B").AddComponent<Recorder>(journal);
    SceneObject::Create("A").AddComponent<Recorder>(journal);
    EXPECT_EQ(journal, (Journal{"B.Awake", "A.Awake"}));
    app.RunFrames(2);
    EXPECT_EQ(journal, (Journal{"B.Awake", "A.Awake", "B.Start", "A.Start", "B.Update", "A.Update",
                                "B.Update", "A.Update"}));
}

// Creates a child recorder on its first update.
struct Spawner : Behaviour {
    explicit Spawner(Journal& journal) : journal(journal) {}
    // A reference, so the child recorder made in Update writes to the same journal as its maker.
    Journal& journal;
    bool spawned{false};
    void Update() override {
        journal.push_back("Spawner.Update");
        if (!spawned) {
            // Keeps later updates from making another child.
            spawned = true;
            SceneObject::Create("Child").AddComponent<Recorder>(journal);
        }
    }
};

// Frame 1 is Spawner.Update, with Child.Awake nested in it by AddComponent. Frame 2 runs the
// pending Child.Start before any update, then updates the spawner and the child in creation order.
TEST(FrameLoop, ABehaviourMadeDuringUpdateStartsAndUpdatesFromTheNextFrame) {
    Journal journal;
    HeadlessApp app;
    SceneObject::Create("Spawner").AddComponent<Spawner>(journal);
    app.RunFrames(2);
    EXPECT_EQ(journal,
              (Journal{"Spawner.Update", "Child.Awake", "Child.Start", "Spawner.Update", "Child.Update"}));
}

TEST(FrameLoop, StartWaitsForTheFirstFrameInWhichTheBehaviourIsActiveAndEnabled) {
    Journal journal;
    HeadlessApp app;
    SceneObject& note = SceneObject::Create("Note");
    Recorder& recorder = note.AddComponent<Recorder>(journal);
    // Awake has already run by now, so deactivating the object holds back only Start and Update.
    note.SetActive(false);
    app.RunFrames(3);
    EXPECT_EQ(journal, (Journal{"Note.Awake"}));

    // Active but disabled is still not enough; both conditions must hold in the same frame before
    // Start runs, and Update follows in that frame.
    note.SetActive(true);
    recorder.SetEnabled(false);
    app.RunFrames(1);
    EXPECT_EQ(journal, (Journal{"Note.Awake"}));

    recorder.SetEnabled(true);
    app.RunFrames(1);
    EXPECT_EQ(journal, (Journal{"Note.Awake", "Note.Start", "Note.Update"}));
}

// The killer is created first and so updates first. Its victim would have been next in the same
// frame, but the mark alone must keep that Update from running, and OnDestroy must arrive before
// the frame is over.
TEST(FrameLoop, ABehaviourMarkedForDestructionIsNotUpdatedAgain) {
    Journal journal;
    HeadlessApp app;
    SceneObject& first = SceneObject::Create("First");
    struct Killer : Behaviour {
        SceneObject* victim{nullptr};
        void Update() override {
            if (victim != nullptr) {
                Destroy(*victim);
                // Cleared so that a later update does not reach for an object that is already
                // gone.
                victim = nullptr;
            }
        }
    };
    Killer& killer = first.AddComponent<Killer>();
    SceneObject& second = SceneObject::Create("Second");
    second.AddComponent<Recorder>(journal);
    // Gets Awake, Start and a first Update out of the way, so the cleared journal shows the frame
    // of the destruction alone.
    app.RunFrames(1);
    journal.clear();
    killer.victim = &second;
    app.RunFrames(1);
    EXPECT_EQ(journal, (Journal{"Second.OnDestroy"}));
}

struct Thrower : Behaviour {
    void Update() override { throw std::runtime_error("broken update"); }
};

// Bad updates before Good, so Good.Update appears only if the loop survives the throw. Two log
// lines for two frames show that the throwing behaviour goes on being updated.
TEST(FrameLoop, AnExceptionFromAHookReachesTheLogAndTheFrameGoesOn) {
    Journal journal;
    HeadlessApp app;
    LogCatcher log;
    SceneObject::Create("Bad").AddComponent<Thrower>();
    SceneObject::Create("Good").AddComponent<Recorder>(journal);
    app.RunFrames(2);
    EXPECT_EQ(std::count(log.lines.begin(), log.lines.end(), "exception: broken update"), 2);
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "Good.Update"), 2);
}

// Stamps each notice with the engine's time at delivery, which shows whether the clock had moved
// before the hook ran.
struct NoticeWatcher : Behaviour {
    std::vector<std::string> seen;
    void OnApplicationFocus(bool hasFocus) override {
        seen.push_back(std::string(hasFocus ? "focus" : "blur") + "@" +
                       std::to_string(Time::realtimeSinceStartup()));
    }
    void OnApplicationPause(bool isPaused) override {
        seen.push_back(std::string(isPaused ? "pause" : "resume") + "@" +
                       std::to_string(Time::realtimeSinceStartup()));
    }
};

// At 10 frames a second the first frame ends at 0.1 s. Advancing by 10 gives 10.1, and the next
// frame makes it 10.2, the stamp on each of the three notices, although two were sent before the
// advance. They arrive in the order sent.
TEST(FrameLoop, NoticesArriveOnTheNextFrameAfterTimeHasMoved) {
    HeadlessApp app(10);
    NoticeWatcher& watcher = SceneObject::Create("Watcher").AddComponent<NoticeWatcher>();
    SceneObject& off = SceneObject::Create("Off");
    NoticeWatcher& inactive = off.AddComponent<NoticeWatcher>();
    off.SetActive(false);
    std::vector<bool> heard;
    Application::AddPauseListener([&heard](bool paused) { heard.push_back(paused); });
    app.RunFrames(1);

    app.backend().SendFocus(false);
    app.backend().SendPause(true);
    app.backend().AdvanceClock(10);
    app.backend().SendPause(false);
    app.RunFrames(1);
    EXPECT_EQ(watcher.seen,
              (std::vector<std::string>{"blur@10.200000", "pause@10.200000", "resume@10.200000"}));
    EXPECT_TRUE(inactive.seen.empty());
    EXPECT_EQ(heard, (std::vector<bool>{true, false}));
    // No focus notice followed the loss, so the app stays unfocused, while the resume has undone
    // the pause.
    EXPECT_FALSE(Application::isFocused());
    EXPECT_FALSE(Application::isPaused());
}

TEST(FrameLoop, OnlyOneEngineRunsAtATime) {
    HeadlessApp app;
    HeadlessBackend other;
    // The constructor itself throws; a second backend may exist, and the failed attempt must leave
    // the first engine current.
    EXPECT_THROW(Engine second(other), std::logic_error);
    EXPECT_EQ(Engine::Current(), &app.engine());
}

TEST(FrameLoop, TheEngineGoingAwayRunsOnDestroyForEverythingLeft) {
    Journal journal;
    {
        HeadlessApp app;
        SceneObject& kept = SceneObject::Create("Kept");
        kept.AddComponent<Recorder>(journal);
        kept.MarkPersistent();
        SceneObject::Create("Plain").AddComponent<Recorder>(journal);
        app.RunFrames(1);
        journal.clear();
    }
    // Sorted because the order of destruction at teardown is not part of what is checked.
    std::sort(journal.begin(), journal.end());
    EXPECT_EQ(journal, (Journal{"Kept.OnDestroy", "Plain.OnDestroy"}));
    EXPECT_EQ(Engine::Current(), nullptr);
}

} // namespace
} // namespace tovi
