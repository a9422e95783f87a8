/*
 * Keeps the list of registered timers, updates them in turn and pauses or resumes them together.
 * Registration hooks into each timer's own onPause, onResume and onDestroy, so calls made directly
 * on a timer keep the registry's lists current. Timers that their owners want paused are kept in
 * listLocalPasueTimer, and ResumeAll passes over them. The isGlobalPause flag must change before
 * the timers are walked, since both the hooks and Timer::Resume read it.
 */
#include "framework/TimerManager.hpp"

#include "engine/Engine.hpp"
#include "engine/Log.hpp"

#include <algorithm>

namespace tovi {
bool TimerManager::Holds(const std::vector<std::shared_ptr<Timer>>& list, const Timer* timer) {
    return std::any_of(list.begin(), list.end(), [timer](const auto& t) { return t.get() == timer; });
}

bool TimerManager::GloballyPaused() {
    // Without a current engine the registry is not looked up at all, and the answer is false.
    const TimerManager* registry = Engine::Current() != nullptr ? existingInstance() : nullptr;
    return registry != nullptr && registry->isGlobalPause;
}

std::shared_ptr<Timer> TimerManager::Register(float duration, TimerCompleteHandler onCompelte,
                                              TimerUpdateHandler onUpdate, bool isIgnoreTimeScale,
                                              bool isRepeate, TimerCheckInterruptHandler onCheckInterrupt,
                                              TimerInterruptHandler onInterrupt, bool isAutoDestroy) {
    auto timer = std::make_shared<Timer>(duration, std::move(onCompelte), std::move(onUpdate),
                                         isIgnoreTimeScale, isRepeate, std::move(onCheckInterrupt),
                                         std::move(onInterrupt), isAutoDestroy);
    Register(timer);
    return timer;
}

std::shared_ptr<Timer> TimerManager::Register(TimerCondition value, TimerCompleteHandler onCompelte,
                                              TimerUpdateHandler onUpdate, bool isIgnoreTimeScale,
                                              bool isRepeate, TimerCheckInterruptHandler onCheckInterrupt,
                                              TimerInterruptHandler onInterrupt, bool isAutoDestroy) {
    auto timer = std::make_shared<Timer>(std::move(value), std::move(onCompelte), std::move(onUpdate),
                                         isIgnoreTimeScale, isRepeate, std::move(onCheckInterrupt),
                                         std::move(onInterrupt), isAutoDestroy);
    Register(timer);
    return timer;
}

std::shared_ptr<Timer> TimerManager::RegisterOneShot(float seconds, TimerCompleteHandler onCompelte) {
    // Removal comes from the last argument: completion calls Destroy, whose onDestroy hook calls
    // UnRegister.
    return Register(seconds, std::move(onCompelte), nullptr, true, false, nullptr, nullptr, true);
}

void TimerManager::Register(const std::shared_ptr<Timer>& timer) {
    // The duplicate test also keeps a listed timer from getting a second set of the three hooks
    // below.
    if (!timer || Holds(listTimer, timer.get())) {
        return;
    }
    if (timer->State() == EnumTimerState::Destroy) {
        Log::Error("Can not register a destoyed timer");
        return;
    }
    listTimer.push_back(timer);
    // Bound weakly both ways: a timer kept by its owner after the registry is gone stays safe.
    const Ref<TimerManager> self(this);
    // The hooks are stored inside the timer itself, so capturing a shared_ptr to it would form a
    // cycle and the timer would never be freed.
    const std::weak_ptr<Timer> weak = timer;
    timer->onPause.Add([self, weak] {
        TimerManager* registry = self.get();
        const std::shared_ptr<Timer> t = weak.lock();
        // onPause runs before the state changes, so a state of Pause here means the timer was
        // paused already. During a global pause that is an owner asking for a pause of its own,
        // which must outlast ResumeAll.
        if (registry != nullptr && t && registry->isGlobalPause && t->State() == EnumTimerState::Pause &&
            !Holds(registry->listLocalPasueTimer, t.get())) {
            registry->listLocalPasueTimer.push_back(t);
        }
    });
    timer->onResume.Add([self, weak] {
        TimerManager* registry = self.get();
        const std::shared_ptr<Timer> t = weak.lock();
        if (registry != nullptr && t) {
            // Timer::Resume invokes onResume even when it then refuses because of the global
            // pause. Dropping the entry here records the owner's wish, and ResumeAll will resume
            // the timer.
            std::erase_if(registry->listLocalPasueTimer, [&](const auto& p) { return p == t; });
        }
    });
    timer->onDestroy.Add([self, weak] {
        TimerManager* registry = self.get();
        const std::shared_ptr<Timer> t = weak.lock();
        if (registry != nullptr && t) {
            registry->UnRegister(*t);
        }
    });
}

// Erasing drops the registry's share of the timer. On the onDestroy path the hook's locked pointer
// keeps it alive until this returns.
void TimerManager::UnRegister(const Timer& timer) {
    const auto it =
        std::find_if(listTimer.begin(), listTimer.end(), [&](const auto& t) { return t.get() == &timer; });
    if (it != listTimer.end()) {
        listTimer.erase(it);
    }
}

void TimerManager::PauseAll() {
    if (isGlobalPause) {
        return;
    }
    isGlobalPause = true;
    listLocalPasueTimer.clear();
    for (size_t i = 0; i < listTimer.size(); ++i) {
        // A copy of the pointer, so the timer outlives its removal from the list by one of its
        // callbacks.
        const std::shared_ptr<Timer> timer = listTimer[i];
        // Recorded before Pause is called, while the state still tells the two cases apart. With A
        // timing and B paused, only B is listed, so ResumeAll later resumes A and leaves B.
        if (timer->State() == EnumTimerState::Pause && !Holds(listLocalPasueTimer, timer.get())) {
            listLocalPasueTimer.push_back(timer);
        }
        timer->Pause();
    }
}

void TimerManager::ResumeAll() {
    if (!isGlobalPause) {
        return;
    }
    // Cleared first, because Timer::Resume does nothing to the state while GloballyPaused is true.
    isGlobalPause = false;
    // Over a copy: a resume callback may register or remove timers.
    const std::vector<std::shared_ptr<Timer>> timers = listTimer;
    for (const auto& timer : timers) {
        if (!Holds(listLocalPasueTimer, timer.get())) {
            timer->Resume();
        }
    }
}

void TimerManager::Update() {
    // By index over the live list: a timer added during the walk is updated this frame; one that
    // removes itself lets the next one slip to the following frame.
    for (size_t i = 0; i < listTimer.size(); ++i) {
        // Update may destroy the timer and erase it from the list, so this copy keeps the object
        // alive until the call returns.
        const std::shared_ptr<Timer> timer = listTimer[i];
        timer->Update();
    }
}

void TimerManager::OnApplicationPause(bool isPause) {
    if (isPause) {
        PauseAll();
    } else {
        ResumeAll();
    }
}

} // namespace tovi
