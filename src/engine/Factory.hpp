// Templates are factory functions: a factory builds a fresh object (with its children and
// components) under the given parent and returns it, or the component callers want from it.
// Awake of everything it made runs once the factory has returned, so fields the factory sets are
// visible in Awake, as with objects placed in a scene.
//
//     Factory<Note> click = [sprite](SceneObject* parent) -> Note& {
//         SceneObject& object = SceneObject::Create("Click", parent);
//         object.AddComponent<SpriteRenderer>().sprite = sprite;
//         return object.AddComponent<Click>();
//     };
//     Note& note = click(&line.object());
#pragma once

#include "engine/Engine.hpp"
#include "engine/SceneObject.hpp"

#include <functional>
#include <stdexcept>
#include <utility>

namespace tovi {

template <class T = SceneObject>
class Factory {
public:
    using Builder = std::function<T&(SceneObject* parent)>;

    Factory() = default;
    template <class F>
    requires std::is_invocable_r_v<T&, F&, SceneObject*> Factory(F builder) : builder_(std::move(builder)) {}

    explicit operator bool() const { return static_cast<bool>(builder_); }

    // Raises std::logic_error for an empty factory.
    T& operator()(SceneObject* parent = nullptr) const {
        if (!builder_) {
            throw std::logic_error("an empty factory was asked for an object");
        }
        Engine::AwakeBatch batch;
        return builder_(parent);
    }

private:
    Builder builder_;
};

} // namespace tovi
