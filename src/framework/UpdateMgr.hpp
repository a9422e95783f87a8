// Per-frame callbacks for code that is not itself a scene component: the listeners run every
// frame in the order added, over the list as it was when the pass began.
#pragma once

#include "engine/Callback.hpp"
#include "engine/Component.hpp"
#include "engine/Object.hpp"
#include "engine/Routine.hpp"
#include "framework/Singleton.hpp"

namespace tovi {

class UpdateController final : public Behaviour {
public:
    CallbackList<void()> updateEvent;

    void Start() override;
    void Update() override { updateEvent.Invoke(); }
};

class UpdateMgr : public Singleton<UpdateMgr> {
public:
    // Creates the persistent controller object.
    UpdateMgr();

    void AddUpdateListener(Callback<void()> func);
    // Takes away the last listener equal to func.
    void RemoveUpdateListener(const Callback<void()>& func);
    // A routine hosted by the controller.
    RoutineHandle StartRoutine(Routine routine);

    UpdateController* controller() const { return controller_.get(); }

private:
    // The controller goes with the engine that made it; a later engine gets a new one.
    UpdateController& Controller();
    Ref<UpdateController> controller_;
};

} // namespace tovi
