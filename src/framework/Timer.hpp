// A callback timer the frame loop advances: it runs for a duration (or until a condition holds),
// reports progress, can be paused and resumed with the paused span left out, can repeat, and can
// destroy itself when done. It measures real time since start (isIgnoreTimeScale) or scaled game
// time, in seconds as floats.
#pragma once

#include "engine/Callback.hpp"

#include <functional>
#include <memory>

namespace tovi {

enum class EnumTimerState { StandBy = 0, Timing = 1, Pause = 2, Destroy = 3 };

using TimerCompleteHandler = Callback<void()>;
using TimerUpdateHandler = Callback<void(float progress, float deltaTime)>;
using TimerCheckInterruptHandler = Callback<bool()>;
using TimerInterruptHandler = Callback<void()>;
using TimerCondition = std::function<bool()>;

class Timer {
public:
    // A timed timer: it completes on the first update whose elapsed time is above duration.
    explicit Timer(float duration, TimerCompleteHandler onCompelte = nullptr,
                   TimerUpdateHandler onUpdate = nullptr, bool isIgnoreTimeScale = false,
                   bool isRepeate = false, TimerCheckInterruptHandler onCheckInterrupt = nullptr,
                   TimerInterruptHandler onInterrupt = nullptr, bool isAutoDestroy = true);
    // A condition timer: duration -1; it completes on the first update in which value holds. One
    // with neither a positive duration nor a condition never completes.
    explicit Timer(TimerCondition value, TimerCompleteHandler onCompelte = nullptr,
                   TimerUpdateHandler onUpdate = nullptr, bool isIgnoreTimeScale = false,
                   bool isRepeate = false, TimerCheckInterruptHandler onCheckInterrupt = nullptr,
                   TimerInterruptHandler onInterrupt = nullptr, bool isAutoDestroy = true);
    Timer(const Timer&) = delete;
    Timer& operator=(const Timer&) = delete;

    CallbackList<void()> onTimerComplete;
    CallbackList<void(float, float)> onTimerUpdate;
    CallbackList<bool()> onCheckInterrupt;
    CallbackList<void()> onInterrupt;
    CallbackList<void()> onDestroy;
    CallbackList<void()> onPause;
    CallbackList<void()> onResume;

    EnumTimerState State() const { return state; }
    // Real time since start when ignoring the time scale, else scaled game time.
    float Time_() const;
    float Duration() const { return duration; }
    void SetDuration(float value) { duration = value; }
    const TimerCondition& BoolValue() const { return boolValue; }
    void SetBoolValue(TimerCondition value) { boolValue = std::move(value); }
    bool IsIgnoreTimeScale() const { return isIgnoreTimeScale; }
    bool IsAutoDestroy() const { return isAutoDestroy; }
    float CurrentTime() const { return Time_() - pauseOffsetTime - startTime; }
    float RemainderTime() const { return duration - CurrentTime(); }
    // CurrentTime / duration within [0, 1].
    float Progress() const;

    void Update();
    // onPause first (it sees the state before the change); only a timing timer becomes paused.
    void Pause();
    // onResume first; only a paused timer resumes, and not while the timer registry pauses
    // everything.
    void Resume();
    // Restarts the count now.
    void Reset();
    // Timing again, counting from the old start (a pause not resumed counts as elapsed).
    void Start();
    void ResetAndStandBy();
    // Drops the completion and update callbacks, then onDestroy; a second call does nothing.
    void Destroy();

private:
    friend class TimerManager;

    float duration{0};
    TimerCondition boolValue;
    bool isIgnoreTimeScale{false};
    bool isAutoDestroy{true};
    bool isRepeate{false};
    float startTime{0};
    float pauseTime{0};
    float pauseOffsetTime{0};
    float timer{0};
    float lastTime{0};
    EnumTimerState state{EnumTimerState::Timing};
};

} // namespace tovi
