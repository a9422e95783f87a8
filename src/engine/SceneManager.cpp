// The scene registry and the scene step of the frame loop.
#include "engine/SceneManager.hpp"

#include "engine/Engine.hpp"
#include "engine/Log.hpp"
#include "engine/Scene.hpp"
#include "engine/SceneObject.hpp"

namespace tovi {

int SceneManager::AddScene(std::string name, Builder builder) {
    // The entry's position in the registry is its index, so the first scene added gets 0. The name
    // is looked up before the push because the push moves it away.
    Engine& engine = Engine::Get();
    if (GetBuildIndex(name) >= 0) {
        throw SceneError("a scene named \"" + name + "\" is registered already");
    }
    engine.registry_.push_back({std::move(name), std::move(builder)});
    return static_cast<int>(engine.registry_.size()) - 1;
}

int SceneManager::sceneCountInBuildSettings() {
    return static_cast<int>(Engine::Get().registry_.size());
}

int SceneManager::GetBuildIndex(std::string_view name) {
    const auto& registry = Engine::Get().registry_;
    // Names must match exactly, and -1 stands for no match, which callers test for with a plain
    // sign check.
    for (size_t i = 0; i < registry.size(); ++i) {
        if (registry[i].name == name) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

AsyncOperation SceneManager::LoadSceneAsync(std::string_view name, LoadSceneMode mode, std::any argument) {
    const int index = GetBuildIndex(name);
    if (index < 0) {
        throw SceneError("no scene named \"" + std::string(name) + "\" is registered");
    }
    return LoadSceneAsync(index, mode, std::move(argument));
}

AsyncOperation SceneManager::LoadSceneAsync(int buildIndex, LoadSceneMode mode, std::any argument) {
    Engine& engine = Engine::Get();
    // BuildScene indexes the registry without a check of its own, so a bad index has to be refused
    // here, before it is queued.
    if (buildIndex < 0 || buildIndex >= static_cast<int>(engine.registry_.size())) {
        throw SceneError("no scene has the index " + std::to_string(buildIndex));
    }
    AsyncOperation operation;
    // The request shares the operation's state, so setting done on it later shows through the
    // handle the caller holds.
    engine.sceneRequests_.push_back({false, buildIndex,
                                     engine.registry_[static_cast<size_t>(buildIndex)].name, mode,
                                     operation.state(), std::move(argument)});
    return operation;
}

AsyncOperation SceneManager::UnloadSceneAsync(std::string_view name) {
    AsyncOperation operation;
    // The name is not checked here: an unknown one is found out only when the request is carried
    // out. The index and mode are fillers that an unload does not read.
    Engine::Get().sceneRequests_.push_back(
        {true, -1, std::string(name), LoadSceneMode::Single, operation.state(), {}});
    return operation;
}

Scene& SceneManager::GetActiveScene() {
    return Engine::Get().TargetScene();
}

Scene* SceneManager::GetSceneByName(std::string_view name) {
    // With the same scene loaded twice, the one loaded first is returned.
    for (const auto& scene : Engine::Get().loaded_) {
        if (scene->name() == name) {
            return scene.get();
        }
    }
    return nullptr;
}

int SceneManager::sceneCount() {
    return static_cast<int>(Engine::Get().loaded_.size());
}

Scene& SceneManager::GetSceneAt(int index) {
    // at() throws std::out_of_range for a bad index; a negative one becomes a huge size_t and
    // fails the same way.
    return *Engine::Get().loaded_.at(static_cast<size_t>(index));
}

Scene& SceneManager::persistentScene() {
    return Engine::Get().persistentScene();
}

void Engine::ProcessSceneRequests() {
    // Requests made by the builders run next frame.
    const size_t count = sceneRequests_.size();
    if (count == 0) {
        return;
    }
    // The batch is moved out of the queue before any of it runs, so requests added meanwhile
    // neither disturb this loop nor join it.
    std::vector<SceneRequest> requests(
        std::make_move_iterator(sceneRequests_.begin()),
        std::make_move_iterator(sceneRequests_.begin() + static_cast<std::ptrdiff_t>(count)));
    sceneRequests_.erase(sceneRequests_.begin(), sceneRequests_.begin() + static_cast<std::ptrdiff_t>(count));
    for (SceneRequest& request : requests) {
        if (request.unload) {
            Scene* scene = SceneManager::GetSceneByName(request.name);
            if (scene == nullptr) {
                Log::Warning("Cannot unload the scene \"" + request.name + "\": it is not loaded");
            } else {
                UnloadScene(*scene);
            }
        } else {
            if (request.mode == LoadSceneMode::Single) {
                // Newest first; UnloadScene takes the scene out of loaded_, which is what ends
                // this loop.
                while (!loaded_.empty()) {
                    UnloadScene(*loaded_.back());
                }
            }
            BuildScene(request.buildIndex, std::move(request.argument));
        }
        // Set also when the scene to unload was not found or a builder's exception was logged, so
        // done means dealt with, not succeeded.
        request.operation->done = true;
    }
}

void Engine::UnloadScene(Scene& scene) {
    // Objects that OnDestroy makes in this scene go in the next round.
    while (!scene.roots_.empty()) {
        std::vector<SceneObject*> roots;
        // Swapping leaves the scene's own list empty while the trees are destroyed, so a root
        // added meanwhile is seen by the next check of the loop.
        roots.swap(scene.roots_);
        DestroyTrees(roots, false);
    }
    // This frees the scene; from here on only its address is used.
    std::erase_if(loaded_, [&](const std::unique_ptr<Scene>& s) { return s.get() == &scene; });
    if (active_ == &scene) {
        active_ = loaded_.empty() ? nullptr : loaded_.front().get();
    }
}

void Engine::BuildScene(int buildIndex, std::any argument) {
    const RegisteredScene& entry = registry_[static_cast<size_t>(buildIndex)];
    // Scenes are held by pointer, so the reference taken below stays good when loaded_ grows.
    loaded_.push_back(std::make_unique<Scene>(entry.name, buildIndex));
    Scene& scene = *loaded_.back();
    // Set before the builder runs, since the builder reads it.
    scene.argument_ = std::move(argument);
    // An additive load beside other scenes leaves the active one alone; a single load has just
    // emptied loaded_, so its scene becomes active.
    if (active_ == nullptr || loaded_.size() == 1) {
        active_ = &scene;
    }
    Scene* const outer = building_;
    building_ = &scene;
    try {
        // The batch ends with the try block, even when the builder throws, and so while building_
        // still names this scene.
        AwakeBatch batch;
        entry.builder(scene);
    } catch (const std::exception& error) {
        // The scene stays loaded with whatever the builder had made before it threw.
        Log::Exception(error);
    }
    building_ = outer;
}

} // namespace tovi
