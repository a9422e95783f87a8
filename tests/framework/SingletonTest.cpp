// The three single-instance patterns.
#include "framework/Singleton.hpp"

#include "engine/SceneManager.hpp"
#include "engine/SceneObject.hpp"
#include "engine/headless/HeadlessApp.hpp"

#include <gtest/gtest.h>

namespace tovi {
namespace {

// Checks three ways to hold a single instance: a plain object made on first use, a component under
// a persistent host object, and a component that belongs to a scene. Settings and LevelBoss count
// their set-up calls, which shows that set-up runs once for the accepted instance. The component
// tests need a HeadlessApp and run a frame wherever a load or a destruction has to take effect.
class Settings : public Singleton<Settings> {
public:
    int initialised{0};
    void Init() override { ++initialised; }
};

TEST(Singleton, MadeOnFirstUseOnceAndASecondOneFails) {
    // Clears what earlier tests may have left, so that the first use falls inside this test.
    ResetAllSingletons();
    Settings& first = Settings::Instance();
    EXPECT_EQ(&Settings::Instance(), &first);
    EXPECT_EQ(first.initialised, 1);
    try {
        // Built directly and not through Instance; the constructor itself throws, and its message
        // carries the type's name.
        Settings second;
        FAIL() << "a second singleton was made";
    } catch (const SingletonError& error) {
        EXPECT_STREQ(error.what(), "This Settings Singleton Instance is not null !!!");
    }
    ResetAllSingletons();
}

class Registry : public HostSingleton<Registry> {};

TEST(HostSingleton, LivesUnderThePersistentHostAndSurvivesSceneLoads) {
    HeadlessApp app;
    SceneManager::AddScene("Menu", [](Scene&) {});
    Registry& made = Registry::instance();
    EXPECT_EQ(made.object().name(), "Registry");
    EXPECT_EQ(made.object().parent()->name(), kSingletonHostName);
    SceneManager::LoadSceneAsync("Menu");
    app.RunFrames(1);
    EXPECT_EQ(&Registry::instance(), &made);
    // Still one child after the load and another instance call, so no second component was made.
    EXPECT_EQ(SceneObject::Find(kSingletonHostName)->childCount(), 1);
}

class LevelBoss : public SceneSingleton<LevelBoss> {
public:
    int created{0};
    void OnCreate() override { ++created; }
};

TEST(SceneSingleton, TheFirstStaysASecondCopyDestroysItsWholeObject) {
    HeadlessApp app;
    SceneManager::AddScene("GamePlay", [](Scene&) {
        SceneObject& controller = SceneObject::Create("LevelController");
        controller.AddComponent<LevelBoss>();
        SceneObject::Create("Child", &controller);
    });
    SceneObject& first = SceneObject::Create("First");
    LevelBoss& boss = first.AddComponent<LevelBoss>();
    EXPECT_EQ(LevelBoss::instance(), &boss);
    EXPECT_EQ(boss.created, 1);

    SceneObject& second = SceneObject::Create("Second");
    const Ref<LevelBoss> copy(second.AddComponent<LevelBoss>());
    const Ref<SceneObject> secondRef(second);
    // The copy can still be read here because its object is destroyed with the next frame. Zero
    // shows that a rejected copy doesn't get OnCreate.
    EXPECT_EQ(copy->created, 0);
    app.RunFrames(1);
    EXPECT_FALSE(secondRef);
    EXPECT_EQ(LevelBoss::instance(), &boss);

    // Once the first is gone with its scene, the next one to be made takes over.
    SceneManager::LoadSceneAsync("GamePlay");
    // The load removes First along with its scene, so the LevelBoss on "LevelController" is
    // accepted and gets its own OnCreate.
    app.RunFrames(1);
    ASSERT_NE(LevelBoss::instance(), nullptr);
    EXPECT_EQ(LevelBoss::instance()->object().name(), "LevelController");
    EXPECT_EQ(LevelBoss::instance()->created, 1);
}

} // namespace
} // namespace tovi
