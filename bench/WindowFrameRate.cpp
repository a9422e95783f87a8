// Runs a simple play-like scene (three turning lines, twenty notes, a changing score) in the real
// window for a few seconds and prints the renderer SDL chose and the frames per second reached.
// Under Xvfb: xvfb-run -s "-screen 0 1920x1080x24" build/release/window_frame_rate [--software]
// [--no-vsync] [--unlimited]; --no-vsync paces to the target frame rate (120), --unlimited
// draws as fast as it can.
#include "engine/Application.hpp"
#include "engine/Camera.hpp"
#include "engine/SceneObject.hpp"
#include "engine/Screen.hpp"
#include "engine/SpriteRenderer.hpp"
#include "engine/Time.hpp"
#include "engine/sdl/SdlApp.hpp"
#include "engine/ui/Canvas.hpp"
#include "engine/ui/Graphic.hpp"
#include "engine/ui/RectTransform.hpp"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <exception>

namespace tovi {
namespace {

class Sway final : public Behaviour {
public:
    float phase{0};
    void Update() override {
        object().SetLocalRotation(std::sin(static_cast<float>(Time::time()) + phase) * 20);
    }
};

class ScoreTicker final : public Behaviour {
public:
    ui::Text* text{nullptr};
    char digits[16]{};
    void Update() override {
        std::snprintf(digits, sizeof digits, "%07ld", Time::frameCount() * 37 % 1000000);
        text->text.assign(digits);
    }
};

std::shared_ptr<const Sprite> Solid(int width, int height) {
    auto image = std::make_shared<Image>();
    image->width = width;
    image->height = height;
    image->pixels.assign(static_cast<size_t>(width) * static_cast<size_t>(height) * 4, 255);
    return Sprite::FromImage(image);
}

void BuildScene() {
    SceneObject::Create("Main Camera").AddComponent<Camera>();
    const auto pixel = Solid(1, 1);
    for (int l = 0; l < 3; ++l) {
        SceneObject& line = SceneObject::Create("JudgeLine");
        line.SetLocalPosition({0, -2.0f + 2.0f * static_cast<float>(l), 0});
        line.SetLocalScale({5393.2583f, 8.31f, 1});
        line.AddComponent<Sway>().phase = static_cast<float>(l);
        line.AddComponent<SpriteRenderer>().sprite = pixel;
    }
    const auto note = Solid(1000, 100);
    for (int n = 0; n < 20; ++n) {
        SceneObject& object = SceneObject::Create("Note");
        object.SetLocalPosition(
            {-7 + 0.7f * static_cast<float>(n), -1.5f + 0.15f * static_cast<float>(n % 7), 0});
        object.SetLocalScale({0.234f, 0.234f, 1});
        auto& sprite = object.AddComponent<SpriteRenderer>();
        sprite.sprite = note;
        sprite.color = {0.5f, 0.8f, 1, 1};
    }
    SceneObject& canvas = SceneObject::Create("Canvas");
    canvas.AddComponent<ui::Canvas>();
    SceneObject& score = SceneObject::Create("Score", &canvas);
    score.AddComponent<ui::RectTransform>().SetCentered({500, 80}, {650, 480});
    auto& text = score.AddComponent<ui::Text>();
    text.fontSize = 56;
    score.AddComponent<ScoreTicker>().text = &text;
}

} // namespace
} // namespace tovi

int main(int argc, char** argv) {
    using namespace tovi;
    SdlWindowOptions options;
    options.width = 1920;
    options.height = 1080;
    bool unlimited = false;
    for (int i = 1; i < argc; ++i) {
        options.software = options.software || std::strcmp(argv[i], "--software") == 0;
        options.vsync = options.vsync && std::strcmp(argv[i], "--no-vsync") != 0;
        unlimited = unlimited || std::strcmp(argv[i], "--unlimited") == 0;
    }
    options.vsync = options.vsync && !unlimited;
    try {
        SdlApp app(options);
        if (unlimited) {
            Application::SetTargetFrameRate(100000);
        }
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
