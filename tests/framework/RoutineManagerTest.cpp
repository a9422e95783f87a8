// The routine registry: hosts by kind and key, stopping by key, kind or all, life across scenes.
#include "framework/RoutineManager.hpp"

#include "engine/Routine.hpp"
#include "engine/SceneManager.hpp"
#include "engine/SceneObject.hpp"
#include "engine/headless/HeadlessApp.hpp"

#include <gtest/gtest.h>

namespace tovi {
namespace {

// Checks that routines are grouped on host objects by kind and key, and that stopping by key, by
// kind or altogether reaches the right ones. Count is the probe: it takes its first step inside
// CreateRoutine and one more in each frame, so a counter tells how long its routine lived. It
// keeps a reference to the counter, which must therefore outlive the frames that are run. A
// stopped routine's handle reads as not running at once, while its host object goes with the next
// frame.
Routine Count(int& steps) {
    for (;;) {
        ++steps;
        co_await NextFrame{};
    }
}

TEST(RoutineManager, TwoRoutinesShareAHostAndStopTogether) {
    HeadlessApp app;
    int first = 0;
    int second = 0;
    const RoutineHandle a = RoutineManager::CreateRoutine(RoutineType::WebRequest, 0, Count(first));
    const RoutineHandle b = RoutineManager::CreateRoutine(RoutineType::WebRequest, 0, Count(second));
    // The kind can be given as a number as well: 2 with key 0 reaches the host made for
    // WebRequest.
    RoutineScript& host = RoutineManager::GetRoutineScript(2, 0);
    EXPECT_EQ(host.object().name(), "Routine_2_0");
    EXPECT_EQ(host.object().parent()->name(), "Routine_2");
    EXPECT_EQ(host.object().parent()->parent()->name(), RoutineManager::kParentName);
    EXPECT_TRUE(host.object().isPersistent());
    // A weak handle, so it doesn't keep the host alive and can show later that the object is gone.
    const Ref<RoutineScript> oldHost(host);
    app.RunFrames(2);

    RoutineManager::DestroyRoutine(RoutineType::WebRequest, 0);
    EXPECT_FALSE(a.IsRunning());
    EXPECT_FALSE(b.IsRunning());
    app.RunFrames(2);
    // One step at creation and two from the frames; the two frames after the stop add nothing.
    EXPECT_EQ(first, 3);
    EXPECT_EQ(second, 3);
    EXPECT_FALSE(oldHost);

    int third = 0;
    RoutineManager::CreateRoutine(2, 0, Count(third));
    EXPECT_FALSE(oldHost.Is(&RoutineManager::GetRoutineScript(2, 0)));
    EXPECT_EQ(third, 1);
}

TEST(RoutineManager, StoppingAKindOrKeyWithoutHostsChangesNothing) {
    HeadlessApp app;
    RoutineManager::DestroyAllRoutine(); // before anything was started
    int steps = 0;
    const RoutineHandle running = RoutineManager::CreateRoutine(2, 0, Count(steps));
    RoutineManager::DestroyRoutine(3);
    // Kind 2 has a host, but not under key 5, so the routine under key 0 goes on.
    RoutineManager::DestroyRoutine(2, 5);
    app.RunFrames(2);
    EXPECT_TRUE(running.IsRunning());
    EXPECT_EQ(steps, 3);
}

TEST(RoutineManager, DestroyingAKindOrEverythingStopsThemAndKeepsTheParent) {
    HeadlessApp app;
    int a = 0;
    int b = 0;
    int c = 0;
    const RoutineHandle ui = RoutineManager::CreateRoutine(RoutineType::UI, 4, Count(a));
    const RoutineHandle web = RoutineManager::CreateRoutine(RoutineType::WebRequest, 0, Count(b));
    const RoutineHandle web2 = RoutineManager::CreateRoutine(RoutineType::WebRequest, 1, Count(c));
    RoutineManager::DestroyRoutine(RoutineType::WebRequest);
    EXPECT_TRUE(ui.IsRunning());
    EXPECT_FALSE(web.IsRunning());
    EXPECT_FALSE(web2.IsRunning());
    app.RunFrames(1);
    // With the last of its hosts stopped, the kind's own grouping object is gone too.
    EXPECT_EQ(SceneObject::Find("Routine_2"), nullptr);

    RoutineManager::DestroyAllRoutine();
    app.RunFrames(1);
    EXPECT_FALSE(ui.IsRunning());
    SceneObject* parent = SceneObject::Find(RoutineManager::kParentName);
    ASSERT_NE(parent, nullptr);
    EXPECT_EQ(parent->childCount(), 0);
}

TEST(RoutineManager, RoutinesOutliveSceneChangesAndAHostDestroyedElsewhereIsReplaced) {
    HeadlessApp app;
    SceneManager::AddScene("Menu", [](Scene&) {});
    int steps = 0;
    const RoutineHandle running = RoutineManager::CreateRoutine(2, 0, Count(steps));
    SceneManager::LoadSceneAsync("Menu");
    app.RunFrames(1);
    EXPECT_TRUE(running.IsRunning());

    // Destroys the host behind the registry's back. The routine ends with it, and the next lookup
    // makes a new host under the same grouping object instead of returning the dead one.
    Destroy(RoutineManager::GetRoutineScript(2, 0).object());
    app.RunFrames(1);
    EXPECT_FALSE(running.IsRunning());
    RoutineScript& fresh = RoutineManager::GetRoutineScript(2, 0);
    EXPECT_EQ(fresh.object().parent()->name(), "Routine_2");
}

} // namespace
} // namespace tovi
