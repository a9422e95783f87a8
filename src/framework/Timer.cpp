/*
 * Drives one timer from Update. Elapsed time is recomputed from the clock on each update as now -
 * pauseOffsetTime - startTime, so moving startTime restarts the count and growing pauseOffsetTime
 * hides a pause. An update runs the interrupt check, then progress, then the completion test, and
 * completion leads to a restart, destruction or standby. The constructor stamps startTime and
 * leaves the state at Timing, so no Start call is needed.
 */
#include "framework/Timer.hpp"

#include "engine/Time.hpp"
#include "framework/TimerManager.hpp"

#include <algorithm>

namespace tovi {

Timer::Timer(float duration, TimerCompleteHandler onCompelte, TimerUpdateHandler onUpdate,
             bool isIgnoreTimeScale, bool isRepeate, TimerCheckInterruptHandler onCheckInterrupt,
             TimerInterruptHandler onInterrupt, bool isAutoDestroy)
    : duration(duration), isIgnoreTimeScale(isIgnoreTimeScale), isAutoDestroy(isAutoDestroy),
      isRepeate(isRepeate) {
    onTimerComplete.Add(std::move(onCompelte));
    onTimerUpdate.Add(std::move(onUpdate));
    this->onCheckInterrupt.Add(std::move(onCheckInterrupt));
    this->onInterrupt.Add(std::move(onInterrupt));
    startTime = Time_();
}

Timer::Timer(TimerCondition value, TimerCompleteHandler onCompelte, TimerUpdateHandler onUpdate,
             bool isIgnoreTimeScale, bool isRepeate, TimerCheckInterruptHandler onCheckInterrupt,
             TimerInterruptHandler onInterrupt, bool isAutoDestroy)
    : Timer(-1.0f, std::move(onCompelte), std::move(onUpdate), isIgnoreTimeScale, isRepeate,
            std::move(onCheckInterrupt), std::move(onInterrupt), isAutoDestroy) {
    // The delegated duration of -1 fails the duration > 0 test in Update, which makes this
    // condition decide completion.
    boolValue = std::move(value);
}

float Timer::Time_() const {
    return static_cast<float>(isIgnoreTimeScale ? Time::realtimeSinceStartup() : Time::time());
}

float Timer::Progress() const {
    return std::clamp(CurrentTime() / duration, 0.0f, 1.0f);
}

void Timer::Update() {
    if (state != EnumTimerState::Timing) {
        return;
    }
    if (!onCheckInterrupt.empty() && onCheckInterrupt.Invoke()) {
        onInterrupt.Invoke();
        Pause();
    }
    timer = Time_() - pauseOffsetTime - startTime;
    if (!onTimerUpdate.empty()) {
        // A condition timer divides by -1, so the clamp holds its progress at 0 however long it
        // runs.
        onTimerUpdate.Invoke(std::clamp(timer / duration, 0.0f, 1.0f), timer - lastTime);
    }
    const bool complete = duration > 0 ? timer > duration : (boolValue && boolValue());
    if (complete) {
        onTimerComplete.Invoke();
        if (isRepeate) {
            Reset();
        } else if (isAutoDestroy) {
            Destroy();
        } else {
            // Reset leaves the state at Timing, so StandBy has to be written after it.
            Reset();
            state = EnumTimerState::StandBy;
        }
    }
    lastTime = timer;
}

void Timer::Pause() {
    onPause.Invoke();
    if (state == EnumTimerState::Timing) {
        state = EnumTimerState::Pause;
        pauseTime = Time_();
    }
}

void Timer::Resume() {
    onResume.Invoke();
    if (state == EnumTimerState::Pause && !TimerManager::GloballyPaused()) {
        state = EnumTimerState::Timing;
        // Started at 10, paused at 12 and resumed at 15, the offset becomes 3, so at 16 the
        // elapsed time is 16 - 3 - 10 = 3.
        pauseOffsetTime += Time_() - pauseTime;
    }
}

void Timer::Reset() {
    startTime = Time_();
    pauseOffsetTime = 0;
    state = EnumTimerState::Timing;
}

void Timer::Start() {
    state = EnumTimerState::Timing;
}

void Timer::ResetAndStandBy() {
    Reset();
    state = EnumTimerState::StandBy;
}

void Timer::Destroy() {
    if (state == EnumTimerState::Destroy) {
        return;
    }
    onTimerComplete.Clear();
    onTimerUpdate.Clear();
    // Set before onDestroy runs, so a callback that calls Destroy again returns at the guard
    // above.
    state = EnumTimerState::Destroy;
    onDestroy.Invoke();
}

} // namespace tovi
