// The scene registry and scene loading. Scenes are named builders registered in order, so the
// first registered is index 0 (the app registers "Menu" first). Loads and unloads are requested
// now and happen at the start of the next frame, in request order; a single load replaces every
// loaded scene, an additive one adds to them. Persistent objects survive both.
#pragma once

#include "engine/Error.hpp"

#include <any>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace tovi {

class Scene;

enum class LoadSceneMode { Single, Additive };

// A requested scene load or unload; isDone once the frame that carried it out has begun.
class AsyncOperation {
public:
    struct State {
        bool done{false};
    };
    AsyncOperation() : state_(std::make_shared<State>()) {}
    bool isDone() const { return state_->done; }
    const std::shared_ptr<State>& state() const { return state_; }

private:
    std::shared_ptr<State> state_;
};

// A scene name or index that is not in the registry.
class SceneError final : public Error {
public:
    using Error::Error;
    std::string_view Kind() const noexcept override { return "SceneError"; }
};

class SceneManager {
public:
    // Builds the scene's objects; objects created while it runs become the scene's roots.
    using Builder = std::function<void(Scene& scene)>;

    // Adds a scene to the registry and returns its index; raises SceneError for a name already
    // registered.
    static int AddScene(std::string name, Builder builder);
    static int sceneCountInBuildSettings();
    // Index of the registered name, or -1.
    static int GetBuildIndex(std::string_view name);

    // Raise SceneError for a name or index that is not registered. `argument` is what the scene
    // is made with: its builder finds it in Scene::argument() (a play's request, a result).
    static AsyncOperation LoadSceneAsync(std::string_view name, LoadSceneMode mode = LoadSceneMode::Single,
                                         std::any argument = {});
    static AsyncOperation LoadSceneAsync(int buildIndex, LoadSceneMode mode = LoadSceneMode::Single,
                                         std::any argument = {});
    // Unloading a scene that is not loaded when the request is carried out logs a warning.
    static AsyncOperation UnloadSceneAsync(std::string_view name);

    // Where objects created outside a scene builder go: the scene loaded last in single mode
    // (or, once that is unloaded, the first still loaded).
    static Scene& GetActiveScene();
    static Scene* GetSceneByName(std::string_view name);
    static int sceneCount();
    static Scene& GetSceneAt(int index);
    // The objects that survive scene changes.
    static Scene& persistentScene();
};

} // namespace tovi
