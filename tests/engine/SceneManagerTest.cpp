// Scene registry and loading: single and additive loads at the next frame start, unloading,
// persistent objects.
#include "engine/SceneManager.hpp"

#include "TestBehaviours.hpp"
#include "engine/Scene.hpp"
#include "engine/SceneObject.hpp"
#include "engine/headless/HeadlessApp.hpp"

#include <gtest/gtest.h>

namespace tovi {
namespace {

using test::LogCatcher;
using test::Recorder;
using Journal = std::vector<std::string>;

// Registers three small scenes for each test. A scene's root writes its lifecycle calls to the
// journal, so tests can compare the exact order in which scenes are built, run and destroyed.
class SceneManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The order of this list is the build index: Menu 0, GamePlay 1, OverMenu 2. Tests load by
        // these numbers, so new names belong at the end.
        for (const char* name : {"Menu", "GamePlay", "OverMenu"}) {
            // The builder is only stored here and runs when the scene loads. Capturing the name
            // pointer by value is enough, since it points to a string literal.
            SceneManager::AddScene(name, [this, name](Scene& scene) {
                EXPECT_EQ(scene.name(), name);
                SceneObject& root = SceneObject::Create(std::string(name) + "Root");
                // Only the root records, so children never appear in the expected journals.
                root.AddComponent<Recorder>(journal);
                SceneObject::Create("Child", &root);
            });
        }
    }

    std::vector<std::string> LoadedNames() const {
        std::vector<std::string> names;
        for (int i = 0; i < SceneManager::sceneCount(); ++i) {
            names.push_back(SceneManager::GetSceneAt(i).name());
        }
        return names;
    }

    // Declared first so it outlives the engine, whose end runs OnDestroy.
    Journal journal;
    // As a member it is constructed before SetUp runs, so the engine is there when the scenes are
    // registered, and each test gets a new one.
    HeadlessApp app;
};

TEST_F(SceneManagerTest, TheRegistryIndexesScenesInOrder) {
    EXPECT_EQ(SceneManager::GetBuildIndex("Menu"), 0);
    EXPECT_EQ(SceneManager::GetBuildIndex("OverMenu"), 2);
    EXPECT_EQ(SceneManager::GetBuildIndex("Nowhere"), -1);
    EXPECT_THROW(SceneManager::AddScene("Menu", [](Scene&) {}), SceneError);
    EXPECT_THROW(SceneManager::LoadSceneAsync("Nowhere"), SceneError);
    // One past the last index, 2. Like an unknown name, it throws at the call itself, not in the
    // frame that would do the loading.
    EXPECT_THROW(SceneManager::LoadSceneAsync(3), SceneError);
}

TEST_F(SceneManagerTest, ALoadHappensAtTheStartOfTheNextFrame) {
    // The call only queues the load; the builder has not run yet, so the root cannot be found
    // until a frame passes.
    const AsyncOperation load = SceneManager::LoadSceneAsync(0);
    EXPECT_FALSE(load.isDone());
    EXPECT_EQ(SceneObject::Find("MenuRoot"), nullptr);
    app.RunFrames(1);
    EXPECT_TRUE(load.isDone());
    EXPECT_EQ(LoadedNames(), std::vector<std::string>{"Menu"});
    ASSERT_NE(SceneObject::Find("MenuRoot"), nullptr);
    EXPECT_EQ(&SceneObject::Find("MenuRoot")->scene(), &SceneManager::GetActiveScene());
    // Built, woken and started in the same frame.
    EXPECT_EQ(journal, (Journal{"MenuRoot.Awake", "MenuRoot.Start", "MenuRoot.Update"}));
}

TEST_F(SceneManagerTest, SingleReplacesAdditiveAddsUnloadRemoves) {
    SceneManager::LoadSceneAsync("GamePlay");
    app.RunFrames(1);
    SceneManager::LoadSceneAsync("OverMenu", LoadSceneMode::Additive);
    app.RunFrames(1);
    EXPECT_EQ(LoadedNames(), (std::vector<std::string>{"GamePlay", "OverMenu"}));
    // An additive load does not take over as the active scene.
    EXPECT_EQ(SceneManager::GetActiveScene().name(), "GamePlay");

    // The refs must be taken while the scene is loaded. They turn false once their objects are
    // destroyed, where a plain pointer would dangle.
    const Ref<SceneObject> over(SceneObject::Find("OverMenuRoot"));
    const Ref<SceneObject> overChild(over->FindChild("Child"));
    SceneManager::UnloadSceneAsync("OverMenu");
    app.RunFrames(1);
    EXPECT_EQ(LoadedNames(), std::vector<std::string>{"GamePlay"});
    EXPECT_FALSE(over);
    EXPECT_FALSE(overChild);

    // Drops the entries of the loads above, so the comparison below covers just the two requests
    // that follow.
    journal.clear();
    SceneManager::LoadSceneAsync("OverMenu", LoadSceneMode::Additive);
    SceneManager::LoadSceneAsync("Menu");
    app.RunFrames(1);
    EXPECT_EQ(LoadedNames(), std::vector<std::string>{"Menu"});
    // Both requests are carried out in order at one frame start. OverMenu is built and woken, then
    // the single load of Menu destroys it together with GamePlay before Menu is built. Start comes
    // only after all requests are done, so OverMenu never gets one.
    EXPECT_EQ(journal, (Journal{"OverMenuRoot.Awake", "OverMenuRoot.OnDestroy", "GamePlayRoot.OnDestroy",
                                "MenuRoot.Awake", "MenuRoot.Start", "MenuRoot.Update"}));
}

TEST_F(SceneManagerTest, UnloadAndReloadInOneFrameRebuildsTheScene) {
    SceneManager::LoadSceneAsync("GamePlay");
    app.RunFrames(1);
    const Ref<SceneObject> first(SceneObject::Find("GamePlayRoot"));
    SceneManager::UnloadSceneAsync("GamePlay");
    SceneManager::LoadSceneAsync("GamePlay");
    app.RunFrames(1);
    // The rebuilt root has the same name, so finding it proves nothing about the old one; the ref
    // shows that the first object really went.
    EXPECT_FALSE(first);
    EXPECT_NE(SceneObject::Find("GamePlayRoot"), nullptr);
    EXPECT_EQ(LoadedNames(), std::vector<std::string>{"GamePlay"});
}

TEST_F(SceneManagerTest, PersistentObjectsSurviveSceneChanges) {
    SceneManager::LoadSceneAsync("Menu");
    app.RunFrames(1);
    // Plain references may be used after the scene change only because the tree is made persistent
    // first.
    SceneObject& root = *SceneObject::Find("MenuRoot");
    SceneObject& kept = *root.FindChild("Child");
    kept.MarkPersistent(); // the whole tree goes along
    EXPECT_TRUE(root.isPersistent());
    const Ref<SceneObject> keptRef(kept);

    SceneManager::LoadSceneAsync("GamePlay");
    app.RunFrames(1);
    EXPECT_TRUE(keptRef);
    // Compares addresses: it must be the same object, not one built again under the same name.
    EXPECT_EQ(SceneObject::Find("MenuRoot"), &root);
    EXPECT_EQ(&root.scene(), &SceneManager::persistentScene());
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "MenuRoot.OnDestroy"), 0);
}

TEST_F(SceneManagerTest, UnloadingASceneThatIsNotLoadedOnlyWarns) {
    LogCatcher log;
    const AsyncOperation unload = SceneManager::UnloadSceneAsync("OverMenu");
    app.RunFrames(1);
    // The operation finishes although there was nothing to unload, so code waiting for it is not
    // left hanging.
    EXPECT_TRUE(unload.isDone());
    EXPECT_EQ(log.lines,
              std::vector<std::string>{"warning: Cannot unload the scene \"OverMenu\": it is not loaded"});
}

TEST_F(SceneManagerTest, ObjectsMadeOutsideABuilderGoToTheActiveScene) {
    SceneManager::LoadSceneAsync("GamePlay");
    app.RunFrames(1);
    SceneManager::LoadSceneAsync("OverMenu", LoadSceneMode::Additive);
    app.RunFrames(1);
    SceneObject& effect = SceneObject::Create("Effect");
    // GamePlay was loaded first and is still active, although OverMenu is the newer scene.
    EXPECT_EQ(effect.scene().name(), "GamePlay");
    SceneManager::UnloadSceneAsync("GamePlay");
    app.RunFrames(1);
    // When the active scene is unloaded, the remaining one takes its place.
    EXPECT_EQ(SceneManager::GetActiveScene().name(), "OverMenu");
}

// Leaves something behind when it goes, as an effect spawner might.
struct Spawner : Behaviour {
    // Runs in the middle of the unload, so the new object is created while its scene is already
    // being torn down.
    void OnDestroy() override { SceneObject::Create("Leftover"); }
};

TEST_F(SceneManagerTest, ObjectsMadeWhileASceneUnloadsGoWithIt) {
    SceneManager::LoadSceneAsync("GamePlay");
    app.RunFrames(1);
    SceneObject::Find("GamePlayRoot")->AddComponent<Spawner>();
    SceneManager::LoadSceneAsync("Menu");
    app.RunFrames(1);
    EXPECT_EQ(SceneObject::Find("Leftover"), nullptr);
    EXPECT_EQ(LoadedNames(), std::vector<std::string>{"Menu"});
    // The lookup by name could miss a leftover in an unexpected place; the engine's total count
    // would still include it.
    EXPECT_EQ(app.engine().objectCount(), 2); // the menu's root and its child
}

} // namespace
} // namespace tovi
