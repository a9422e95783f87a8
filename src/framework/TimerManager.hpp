// The timer registry: advances every registered timer once per frame and pauses them all while
// the app is in the background, remembering which ones their owners had paused so that those
// stay paused afterwards. A host singleton, so it lives from first use to the end of the run.
#pragma once

#include "framework/Singleton.hpp"
#include "framework/Timer.hpp"

#include <memory>
#include <vector>

namespace tovi {

class TimerManager final : public HostSingleton<TimerManager> {
public:
    std::shared_ptr<Timer> Register(float duration, TimerCompleteHandler onCompelte = nullptr,
                                    TimerUpdateHandler onUpdate = nullptr, bool isIgnoreTimeScale = false,
                                    bool isRepeate = false,
                                    TimerCheckInterruptHandler onCheckInterrupt = nullptr,
                                    TimerInterruptHandler onInterrupt = nullptr, bool isAutoDestroy = true);
    std::shared_ptr<Timer> Register(TimerCondition value, TimerCompleteHandler onCompelte = nullptr,
                                    TimerUpdateHandler onUpdate = nullptr, bool isIgnoreTimeScale = false,
                                    bool isRepeate = false,
                                    TimerCheckInterruptHandler onCheckInterrupt = nullptr,
                                    TimerInterruptHandler onInterrupt = nullptr, bool isAutoDestroy = true);
    // Twice, or a destroyed timer ("Can not register a destoyed timer" in the log), is ignored.
    void Register(const std::shared_ptr<Timer>& timer);
    // The delay the play flow uses everywhere: real time, once, removed when done.
    std::shared_ptr<Timer> RegisterOneShot(float seconds, TimerCompleteHandler onCompelte);
    void UnRegister(const Timer& timer);

    void PauseAll();
    void ResumeAll();
    bool IsGlobalPause() const { return isGlobalPause; }
    void SetIsGlobalPause(bool value) { isGlobalPause = value; }
    // The live registry is paused as a whole (false when there is none).
    static bool GloballyPaused();

    const std::vector<std::shared_ptr<Timer>>& ListTimer() const { return listTimer; }
    const std::vector<std::shared_ptr<Timer>>& ListLocalPauseTimer() const { return listLocalPasueTimer; }

    void Update() override;
    void OnApplicationPause(bool isPause) override;

private:
    static bool Holds(const std::vector<std::shared_ptr<Timer>>& list, const Timer* timer);

    std::vector<std::shared_ptr<Timer>> listTimer;
    std::vector<std::shared_ptr<Timer>> listLocalPasueTimer;
    bool isGlobalPause{false};
};

} // namespace tovi
