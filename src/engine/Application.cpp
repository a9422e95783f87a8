/*
 * Keeps the focus, pause, quit and frame-rate state in one function-local static and passes focus
 * and pause changes on to listeners. The engine's frame loop hands the backend's notices to
 * Deliver, which stores the new value before it invokes the matching list, so a listener that
 * reads isFocused or isPaused sees the new state. A quit, whether from Quit or from a notice, sets
 * a flag that Engine::Run tests between frames.
 */
#include "engine/Application.hpp"

namespace tovi {
namespace {

struct AppState {
    bool focused{true};
    bool paused{false};
    bool quit{false};
    int targetFrameRate{120};
    CallbackList<void(bool)> focusListeners;
    CallbackList<void(bool)> pauseListeners;
};

AppState& State() {
    static AppState state;
    return state;
}

} // namespace

bool Application::isFocused() {
    return State().focused;
}

bool Application::isPaused() {
    return State().paused;
}

int Application::targetFrameRate() {
    return State().targetFrameRate;
}

void Application::SetTargetFrameRate(int framesPerSecond) {
    State().targetFrameRate = framesPerSecond;
}

void Application::Quit() {
    State().quit = true;
}

bool Application::quitRequested() {
    return State().quit;
}

void Application::AddFocusListener(Callback<void(bool)> listener) {
    State().focusListeners.Add(std::move(listener));
}

void Application::RemoveFocusListener(const Callback<void(bool)>& listener) {
    State().focusListeners.Remove(listener);
}

void Application::AddPauseListener(Callback<void(bool)> listener) {
    State().pauseListeners.Add(std::move(listener));
}

void Application::RemovePauseListener(const Callback<void(bool)>& listener) {
    State().pauseListeners.Remove(listener);
}

void Application::Deliver(AppNotice notice) {
    AppState& s = State();
    switch (notice) {
    case AppNotice::FocusGained:
    case AppNotice::FocusLost:
        s.focused = notice == AppNotice::FocusGained;
        s.focusListeners.Invoke(s.focused);
        break;
    case AppNotice::Paused:
    case AppNotice::Resumed:
        s.paused = notice == AppNotice::Paused;
        s.pauseListeners.Invoke(s.paused);
        break;
    case AppNotice::Quit:
        s.quit = true;
        break;
    }
}

// Replaces the whole state, listeners included; the Engine constructor calls this, so listeners
// must be added after it.
void Application::Reset() {
    State() = AppState{};
}

} // namespace tovi
