// A loaded scene: its name, its index in the registry (-1 for the untitled start scene and the
// persistent set), what it was loaded with, and its root objects in creation order.
#pragma once

#include <any>
#include <span>
#include <string>
#include <vector>

namespace tovi {

class SceneObject;

class Scene {
public:
    Scene(std::string name, int buildIndex) : name_(std::move(name)), buildIndex_(buildIndex) {}
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    const std::string& name() const { return name_; }
    int buildIndex() const { return buildIndex_; }
    std::span<SceneObject* const> rootObjects() const { return roots_; }
    int rootCount() const { return static_cast<int>(roots_.size()); }
    // What the scene was loaded with (see SceneManager::LoadSceneAsync), or nothing.
    const std::any& argument() const { return argument_; }
    template <typename T>
    const T* argumentAs() const {
        return std::any_cast<T>(&argument_);
    }

private:
    friend class Engine;
    friend class SceneObject;
    std::string name_;
    int buildIndex_;
    std::vector<SceneObject*> roots_;
    std::any argument_;
};

} // namespace tovi
