// App-wide state and notices: focus and pause (the app going to the background and back) as the
// backend reports them, the frame-rate target and the quit request. Behaviours receive the
// notices through their own hooks; anything else (the audio engine) listens here.
#pragma once

#include "engine/Callback.hpp"

namespace tovi {

enum class AppNotice { FocusGained, FocusLost, Paused, Resumed, Quit };

class Application {
public:
    static bool isFocused();
    static bool isPaused();
    // Never true: there is no authoring editor around this program.
    static bool isEditor() { return false; }

    // Frames per second the desktop backend aims for; the headless backend keeps its own fixed
    // rate so that runs stay reproducible.
    static int targetFrameRate();
    static void SetTargetFrameRate(int framesPerSecond);

    static void Quit();
    static bool quitRequested();

    // Listeners run after the behaviours' hooks, in the order added.
    static void AddFocusListener(Callback<void(bool hasFocus)> listener);
    static void RemoveFocusListener(const Callback<void(bool hasFocus)>& listener);
    static void AddPauseListener(Callback<void(bool isPaused)> listener);
    static void RemovePauseListener(const Callback<void(bool isPaused)>& listener);

    // The frame loop: records the notice and runs the listeners.
    static void Deliver(AppNotice notice);
    static void Reset();
};

} // namespace tovi
