// An engine on the headless backend: what tests and the command line's headless play use.
//
//     HeadlessApp app;                      // 120 frames per second, 1920 x 1080
//     SceneManager::AddScene("Menu", BuildMenu);
//     SceneManager::LoadSceneAsync("Menu");
//     app.RunFrames(10);
//     app.backend().Tap({960, 540});
//     app.RunFrames(2);
#pragma once

#include "engine/Engine.hpp"
#include "engine/headless/HeadlessBackend.hpp"

#include <functional>

namespace tovi {

class HeadlessApp {
public:
    explicit HeadlessApp(int framesPerSecond = HeadlessBackend::kDefaultFrameRate,
                         int width = Screen::kDefaultWidth, int height = Screen::kDefaultHeight)
        : backend_(framesPerSecond, width, height), engine_(backend_) {}

    HeadlessBackend& backend() { return backend_; }
    Engine& engine() { return engine_; }

    void RunFrames(long count) { engine_.RunFrames(count); }
    // Runs frames until the condition holds after a frame; false when maxFrames ran first.
    bool RunUntil(const std::function<bool()>& condition, long maxFrames) {
        for (long i = 0; i < maxFrames; ++i) {
            engine_.RunFrame();
            if (condition()) {
                return true;
            }
        }
        return false;
    }

private:
    HeadlessBackend backend_;
    Engine engine_;
};

} // namespace tovi
