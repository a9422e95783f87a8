// The engine: owns every scene object, the loaded scenes and the frame loop, and drives one
// backend. One engine runs at a time; the static services (SceneObject::Create, SceneManager,
// Tween, Physics2D, ...) reach it through Engine::Get().
#pragma once

#include "engine/Backend.hpp"
#include "engine/Input.hpp"
#include "engine/Object.hpp"
#include "engine/SceneManager.hpp"

#include <any>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace tovi {

class Behaviour;
class Component;
class RoutineScheduler;
class Scene;
class SceneObject;
class TweenSystem;
class PhysicsWorld;
namespace ui {
class EventSystem;
}

class Engine {
public:
    explicit Engine(Backend& backend);
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // The running engine; raises std::logic_error when there is none.
    static Engine& Get();
    static Engine* Current();

    // One frame:
    //   1. the backend's input and notices;
    //   2. time advances to the backend's clock, then the notices reach Application listeners and
    //      behaviours (so their handlers read the new clock);
    //   3. requested scene loads and unloads;
    //   4. Start of behaviours that became active and enabled since the last frame;
    //   5. UI pointer dispatch, then Update of all active enabled behaviours in creation order;
    //   6. routines; 7. tweens; 8. physics; 9. the backend draws;
    //   10. what was marked for destruction goes (children with their parents); then the
    //       backend ends the frame.
    void RunFrame();
    void RunFrames(long count);
    // Frames until Application::Quit.
    void Run();

    Backend& backend() { return backend_; }
    // Loaded scenes in load order, for drawing and inspection.
    std::span<const std::unique_ptr<Scene>> loadedScenes() const { return loaded_; }
    Scene& persistentScene() { return *persistent_; }
    int objectCount() const { return static_cast<int>(objects_.size()); }

    RoutineScheduler& routines() { return *routines_; }
    TweenSystem& tweens() { return *tweens_; }
    PhysicsWorld& physics();
    ui::EventSystem& ui() { return *ui_; }

    // Holds back Awake of components created while it lives until it ends, so that a factory or
    // scene builder has filled their fields first. Batches nest.
    class AwakeBatch {
    public:
        AwakeBatch();
        ~AwakeBatch();
        AwakeBatch(const AwakeBatch&) = delete;
        AwakeBatch& operator=(const AwakeBatch&) = delete;

    private:
        size_t start_;
    };

private:
    friend class SceneObject;
    friend class Behaviour;
    friend class SceneManager;
    friend void Destroy(SceneObject&);
    friend void Destroy(Component&);
    friend void Destroy(SceneObject&, float);
    void RequestDestroy(SceneObject& object);
    void RequestDestroy(Component& component);
    void RequestDestroy(SceneObject& object, float delaySeconds);

    struct SceneRequest {
        bool unload{false};
        int buildIndex{-1};
        std::string name;
        LoadSceneMode mode{LoadSceneMode::Single};
        std::shared_ptr<AsyncOperation::State> operation;
        std::any argument;
    };
    struct TimedDestroy {
        Ref<SceneObject> object;
        double at{0};
    };
    struct RegisteredScene {
        std::string name;
        SceneManager::Builder builder;
    };

    SceneObject& CreateObject(std::string name, SceneObject* parent);
    Scene& TargetScene();
    void OnAttached(Component& component, bool behaviour, bool update, bool notices);
    void RefreshBehaviour(Behaviour& behaviour);
    void RefreshObjectBehaviours(SceneObject& object);
    void RunAwake(Component& component);
    void MarkDestroy(SceneObject& object);

    void DeliverNotices();
    void ProcessSceneRequests();
    void BuildScene(int buildIndex, std::any argument);
    void UnloadScene(Scene& scene);
    void StartPending();
    void UpdateBehaviours();
    void DestroyMarked();
    // OnDestroy for every object of the trees first, then frees them.
    void DestroyTrees(std::span<SceneObject* const> roots, bool detachRoots);
    void FreeObject(SceneObject& object);
    void DestroyComponentNow(Component& component);
    void UnregisterBehaviour(Behaviour& behaviour);
    void CompactLists();

    Backend& backend_;
    InputFrame input_;
    std::vector<AppNotice> notices_;

    std::vector<std::unique_ptr<SceneObject>> objects_;
    std::vector<RegisteredScene> registry_;
    std::vector<std::unique_ptr<Scene>> loaded_;
    std::unique_ptr<Scene> persistent_;
    Scene* active_{nullptr};
    Scene* building_{nullptr};
    std::vector<SceneRequest> sceneRequests_;

    // Behaviours with their own Update, in creation order; a destroyed one leaves a hole until
    // the end of the frame.
    std::vector<Behaviour*> updateList_;
    // One bit per entry of updateList_: "started, active and enabled", so a frame walks only
    // the behaviours that update, 64 entries a word, however many wait inactive.
    std::vector<uint64_t> updatable_;
    // Holes left by destroyed behaviours; the list closes them only once they are many, so a
    // destruction costs the same however long the list is.
    size_t updateListHoles_{0};
    void SetUpdatable(int index, bool updatable);
    std::vector<Ref<Behaviour>> pendingStart_;
    std::vector<Ref<Behaviour>> noticeList_;
    std::vector<Ref<Component>> pendingAwake_;
    int awakeBatchDepth_{0};
    std::vector<Ref<Object>> pendingDestroy_;
    std::vector<TimedDestroy> timedDestroy_;
    std::vector<SceneObject*> scratch_;
    std::vector<Ref<SceneObject>> scratchRefs_;
    bool destroyedAny_{false};

    std::unique_ptr<RoutineScheduler> routines_;
    std::unique_ptr<TweenSystem> tweens_;
    std::unique_ptr<PhysicsWorld> physics_;
    std::unique_ptr<ui::EventSystem> ui_;
};

} // namespace tovi
