// Runs a simple play-like scene (three turning lines, twenty notes, a changing score) in the real
// window for a few seconds and prints the renderer SDL chose and the frames per second reached.
// Under Xvfb: xvfb-run -s "-screen 0 1920x1080x24" build/release/window_frame_rate [--software]
// [--no-vsync] [--unlimited]; --no-vsync paces to 120 frames a second, --unlimited
// draws as fast as it can.
#include "BenchScenes.hpp"
#include "engine/Application.hpp"
#include "engine/Screen.hpp"
#include "engine/Time.hpp"
#include "engine/sdl/SdlApp.hpp"

#include <cstdio>
#include <cstring>
#include <exception>

namespace tovi {
namespace {

void BuildScene() {
    bench::SimpleSceneLook look;
    look.note = bench::SolidSprite(1000, 100);
    look.noteScale = 0.234f;
    look.noteColor = {0.5f, 0.8f, 1, 1};
    bench::BuildSimpleScene(look);
}

} // namespace
} // namespace tovi

int main(int argc, char** argv) {
    using namespace tovi;
    SdlWindowOptions options;
    options.width = 1920;
    options.height = 1080;
    for (int i = 1; i < argc; ++i) {
        options.software = options.software || std::strcmp(argv[i], "--software") == 0;
        if (std::strcmp(argv[i], "--no-vsync") == 0) {
            options.frameRate = {FrameRate::Kind::Fixed, 120};
        }
        if (std::strcmp(argv[i], "--unlimited") == 0) {
            options.frameRate = {FrameRate::Kind::Unlimited, 0};
        }
    }
    try {
        SdlApp app(options);
        BuildScene();
        app.RunFrames(30);
        const double start = Time::realtimeSinceStartup();
        const long frames = 600;
        app.RunFrames(frames);
        const double elapsed = Time::realtimeSinceStartup() - start;
        std::printf("renderer %s, %s, %d x %d: %.1f frames per second\n",
                    app.backend().rendererName().c_str(), app.backend().vsync() ? "vsync" : "paced",
                    Screen::width(), Screen::height(), static_cast<double>(frames) / elapsed);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    return 0;
}
