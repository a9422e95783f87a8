// An engine in a desktop window: what `toviplayer` without --headless runs.
//
//     SdlApp app;                          // a 1280 x 720 window, vsync
//     SceneManager::AddScene("Menu", BuildMenu);
//     SceneManager::LoadSceneAsync("Menu");
//     app.Run();                           // until the window is closed or Application::Quit
#pragma once

#include "engine/Engine.hpp"
#include "engine/sdl/SdlBackend.hpp"

namespace tovi {

class SdlApp {
public:
    // Raises SdlError when no window can be opened (no display).
    explicit SdlApp(const SdlWindowOptions& options = {}) : backend_(options), engine_(backend_) {}

    SdlBackend& backend() { return backend_; }
    Engine& engine() { return engine_; }

    void Run() { engine_.Run(); }
    void RunFrames(long count) { engine_.RunFrames(count); }

private:
    SdlBackend backend_;
    Engine engine_;
};

} // namespace tovi
