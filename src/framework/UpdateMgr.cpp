/*
 * Forwards listeners and routines to a controller component on a persistent scene object. Every
 * call goes through Controller(), which returns the live one or builds another.
 */
#include "framework/UpdateMgr.hpp"

#include "engine/SceneObject.hpp"

namespace tovi {

void UpdateController::Start() {
    object().MarkPersistent();
}

UpdateMgr::UpdateMgr() {
    Controller();
}

UpdateController& UpdateMgr::Controller() {
    if (UpdateController* live = controller_.get()) {
        return *live;
    }
    SceneObject& object = SceneObject::Create("UpdateController");
    object.MarkPersistent();
    UpdateController& made = object.AddComponent<UpdateController>();
    controller_ = made;
    return made;
}

void UpdateMgr::AddUpdateListener(Callback<void()> func) {
    Controller().updateEvent.Add(std::move(func));
}

// If the previous controller is gone, this acts on a newly made one, whose listener list is empty.
void UpdateMgr::RemoveUpdateListener(const Callback<void()>& func) {
    Controller().updateEvent.Remove(func);
}

RoutineHandle UpdateMgr::StartRoutine(Routine routine) {
    return Controller().StartRoutine(std::move(routine));
}

} // namespace tovi
