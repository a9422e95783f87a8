// The layer as the play flow uses it: a play scene loaded single whose controller builds notes from
// a factory and keeps weak handles to them, loads its music in a registry routine that waits for
// the clip, and after a one-shot real-time timer loads the result scene on top; back to the menu
// clears both while the persistent services stay.
#include "engine/Factory.hpp"
#include "engine/Routine.hpp"
#include "engine/Scene.hpp"
#include "engine/SceneManager.hpp"
#include "engine/SceneObject.hpp"
#include "engine/Time.hpp"
#include "engine/headless/HeadlessApp.hpp"
#include "framework/RoutineManager.hpp"
#include "framework/Singleton.hpp"
#include "framework/TimerManager.hpp"

#include <gtest/gtest.h>

namespace tovi {
namespace {

bool g_clipLoaded = false;

// Judged (and destroyed) on the frame it was told.
class TestNote final : public Behaviour {
public:
    long judgedOnFrame{0};
    void Update() override {
        if (Time::frameCount() >= judgedOnFrame) {
            Destroy(object());
        }
    }
};

class Controller final : public SceneSingleton<Controller> {
public:
    Factory<TestNote> note;
    std::vector<Ref<TestNote>> notes;
    bool musicReady{false};

    void OnCreate() override { RoutineManager::CreateRoutine(RoutineType::WebRequest, 0, LoadMusic()); }
    void Start() override {
        SceneObject& line = SceneObject::Create("JudgeLine - 0");
        for (int i = 0; i < 4; ++i) {
            TestNote& made = note(&line);
            made.judgedOnFrame = Time::frameCount() + 1 + i;
            notes.emplace_back(made);
        }
    }
    int LiveNotes() const {
        return static_cast<int>(
            std::count_if(notes.begin(), notes.end(), [](const Ref<TestNote>& n) { return n; }));
    }

private:
    Routine LoadMusic() {
        co_await WaitUntil{[] { return g_clipLoaded; }};
        co_await WaitForSeconds{0.1};
        musicReady = true;
        TimerManager::instance().RegisterOneShot(
            1, [] { SceneManager::LoadSceneAsync("OverMenu", LoadSceneMode::Additive); });
    }
};

TEST(PlayFlow, FromPlaySceneToResultAndBack) {
    g_clipLoaded = false;
    HeadlessApp app(100);
    SceneManager::AddScene("Menu", [](Scene&) { SceneObject::Create("MenuRoot"); });
    SceneManager::AddScene("GamePlay", [](Scene&) {
        SceneObject& object = SceneObject::Create("LevelController");
        object.AddComponent<Controller>().note = [](SceneObject* parent) -> TestNote& {
            return SceneObject::Create("Note", parent).AddComponent<TestNote>();
        };
    });
    SceneManager::AddScene("OverMenu", [](Scene&) { SceneObject::Create("OverUI"); });

    SceneManager::LoadSceneAsync("GamePlay");
    app.RunFrames(1);
    Controller* controller = Controller::instance();
    ASSERT_NE(controller, nullptr);
    EXPECT_EQ(controller->LiveNotes(), 4);
    app.RunFrames(2);
    EXPECT_EQ(controller->LiveNotes(), 2); // judged notes read as absent after their frame
    app.RunFrames(3);
    EXPECT_EQ(controller->LiveNotes(), 0);
    EXPECT_EQ(controller->notes.size(), 4u);

    g_clipLoaded = true;
    app.RunUntil([&] { return controller->musicReady; }, 100);
    const double readyAt = Time::realtimeSinceStartup();
    ASSERT_TRUE(app.RunUntil([] { return SceneManager::GetSceneByName("OverMenu") != nullptr; }, 500));
    EXPECT_NEAR(Time::realtimeSinceStartup() - readyAt, 1.02, 1e-6); // strictly past 1 s, then next frame
    EXPECT_NE(SceneManager::GetSceneByName("GamePlay"), nullptr);

    SceneManager::LoadSceneAsync("Menu");
    app.RunFrames(1);
    EXPECT_EQ(SceneManager::sceneCount(), 1);
    EXPECT_EQ(Controller::instance(), nullptr);
    EXPECT_NE(SceneObject::Find(RoutineManager::kParentName), nullptr);
    EXPECT_NE(SceneObject::Find("TimerManager"), nullptr);
    EXPECT_TRUE(TimerManager::instance().ListTimer().empty());
}

} // namespace
} // namespace tovi
