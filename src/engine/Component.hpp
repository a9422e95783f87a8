// Components live on scene objects; behaviours are components with the per-frame hooks:
//   Awake      once, when the component is created (after the factory or scene builder that made
//              it has finished, so fields it set are visible);
//   Start      once, in the frame step after creation in which it is first active and enabled;
//   Update     every frame while it is active and enabled (in creation order);
//   OnDestroy  when it is destroyed at the end of a frame (or its scene is unloaded);
//   OnApplicationFocus / OnApplicationPause  the backend's notices, while active and enabled.
// Components are made only by SceneObject::AddComponent, which hands them their object.
#pragma once

#include "engine/Object.hpp"
#include "engine/Routine.hpp"

#include <type_traits>

namespace tovi {

class SceneObject;
class Engine;

class Component : public Object {
public:
    SceneObject& object() const { return *object_; }

    virtual void Awake() {}
    virtual void OnDestroy() {}

protected:
    Component();

private:
    friend class SceneObject;
    friend class Engine;
    SceneObject* object_;
    bool awoken_{false};
};

class Behaviour : public Component {
public:
    bool enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    // Enabled and its object active in the hierarchy.
    bool isActiveAndEnabled() const;

    virtual void Start() {}
    virtual void Update() {}
    virtual void OnApplicationFocus(bool hasFocus) { (void)hasFocus; }
    virtual void OnApplicationPause(bool isPaused) { (void)isPaused; }

    // Hosts the routine on this behaviour; destroying the behaviour (or its object) stops it.
    RoutineHandle StartRoutine(Routine routine);
    void StopRoutine(RoutineHandle routine);
    void StopAllRoutines();

private:
    friend class Engine;
    friend class SceneObject;
    friend class RoutineScheduler;
    bool enabled_{true};
    bool started_{false};
    bool pendingStart_{false};
    bool hostsRoutines_{false};
    // Place in the engine's update list, or -1 when the type has no Update of its own.
    int updateIndex_{-1};
    bool wantsNotices_{false};
};

namespace detail {

// Only behaviours that define their own Update join the per-frame list, so drawing components and
// other data holders cost nothing per frame.
template <class T>
constexpr bool kHasOwnUpdate = !std::is_same_v<decltype(&T::Update), decltype(&Behaviour::Update)>;

template <class T>
constexpr bool kHasOwnNotices =
    !std::is_same_v<decltype(&T::OnApplicationFocus), decltype(&Behaviour::OnApplicationFocus)> ||
    !std::is_same_v<decltype(&T::OnApplicationPause), decltype(&Behaviour::OnApplicationPause)>;

} // namespace detail

} // namespace tovi
