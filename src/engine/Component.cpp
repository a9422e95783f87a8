/*
 * Ties a component to the object being built for it and passes enable changes and routine calls on
 * to the running engine, which must exist by then.
 */
#include "engine/Component.hpp"

#include "engine/Engine.hpp"
#include "engine/RoutineScheduler.hpp"
#include "engine/SceneObject.hpp"

#include <stdexcept>

namespace tovi {

Component::Component() : object_(detail::ConstructingOwner::Take()) {
    if (object_ == nullptr) {
        throw std::logic_error("components are made by SceneObject::AddComponent");
    }
}

void Behaviour::SetEnabled(bool enabled) {
    if (enabled_ == enabled) {
        return;
    }
    enabled_ = enabled;
    Engine::Get().RefreshBehaviour(*this);
}

bool Behaviour::isActiveAndEnabled() const {
    return enabled_ && object().activeInHierarchy();
}

RoutineHandle Behaviour::StartRoutine(Routine routine) {
    // UnregisterBehaviour stops routines just for behaviours with this flag, so it must be set
    // whenever one is hosted.
    hostsRoutines_ = true;
    return Engine::Get().routines().Start(*this, std::move(routine));
}

void Behaviour::StopRoutine(RoutineHandle routine) {
    Engine::Get().routines().Stop(routine.id());
}

void Behaviour::StopAllRoutines() {
    Engine::Get().routines().StopAll(*this);
}

} // namespace tovi
