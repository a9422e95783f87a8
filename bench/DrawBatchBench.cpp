// The cost of drawing a busy play screen at 1920 x 1080: 20 turning lines with 100 notes each
// (2,000 sprites on screen, note pictures cut from one shared picture as a play scene's would
// be), plus a heads-up display whose score text changes every frame.
//   BuildBatches: walking the scenes, sorting and building the SDL_RenderGeometry batches,
//                 without rasterising; also counts heap allocations per frame (expected 0).
//   SoftwareFrame*: building and rasterising with SDL's software renderer, the frame rate a
//                 machine without a GPU gets (a simple scene, and the busy one).
#include "AllocationCounter.hpp"
#include "BenchScenes.hpp"
#include "engine/Component.hpp"
#include "engine/SceneObject.hpp"
#include "engine/SpriteRenderer.hpp"
#include "engine/TextMesh.hpp"
#include "engine/Time.hpp"
#include "engine/draw/SceneRenderer.hpp"
#include "engine/headless/HeadlessApp.hpp"
#include "engine/sdl/Screenshot.hpp"
#include "engine/ui/Canvas.hpp"
#include "engine/ui/Graphic.hpp"
#include "engine/ui/RectTransform.hpp"

#include <benchmark/benchmark.h>

namespace tovi {
namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;

std::shared_ptr<Image> NotePicture() {
    // Three note pictures of 400 x 40 stacked in one image.
    auto image = std::make_shared<Image>();
    image->width = 400;
    image->height = 120;
    image->pixels.resize(400 * 120 * 4);
    for (int y = 0; y < 120; ++y) {
        for (int x = 0; x < 400; ++x) {
            uint8_t* p = image->pixels.data() + (static_cast<size_t>(y) * 400 + static_cast<size_t>(x)) * 4;
            const int kind = y / 40;
            p[0] = kind == 0 ? 120 : 255;
            p[1] = kind == 1 ? 120 : 230;
            p[2] = kind == 2 ? 120 : 255;
            p[3] = (y % 40 < 4 || y % 40 > 35) ? 160 : 255;
        }
    }
    return image;
}

void BuildBusyScene() {
    bench::AddCamera();
    const auto picture = NotePicture();
    std::shared_ptr<const Sprite> kinds[3];
    for (int k = 0; k < 3; ++k) {
        auto sprite = std::make_shared<Sprite>();
        sprite->texture = picture;
        sprite->rect = {0, static_cast<float>(40 * k), 400, 40};
        kinds[k] = sprite;
    }
    const auto linePicture = bench::SolidSprite(1, 1);
    for (int l = 0; l < 20; ++l) {
        SceneObject& line = SceneObject::Create("JudgeLine - " + std::to_string(l));
        line.SetLocalPosition({0, -4.5f + 0.47f * static_cast<float>(l), 0});
        auto& sway = line.AddComponent<bench::Sway>();
        sway.phase = static_cast<float>(l);
        sway.degrees = 8;
        // The line picture: one white pixel stretched, on a child so the notes keep their scale.
        SceneObject& body = SceneObject::Create("Line picture", &line);
        body.SetLocalScale({5393.2583f, 8.31f, 1});
        auto& lineSprite = body.AddComponent<SpriteRenderer>();
        lineSprite.sprite = linePicture;
        lineSprite.color = {1, 0.93f, 0.6f, 1};
        for (int n = 0; n < 100; ++n) {
            SceneObject& note = SceneObject::Create("Note", &line);
            note.SetLocalPosition({-8 + 0.16f * static_cast<float>(n), 0.1f, 0});
            note.SetLocalScale({0.234f, 0.234f, 1});
            auto& sprite = note.AddComponent<SpriteRenderer>();
            sprite.sprite = kinds[(l + n) % 3];
            sprite.sortingOrder = 1;
        }
    }

    SceneObject& canvas = SceneObject::Create("Canvas");
    canvas.AddComponent<ui::Canvas>();
    bench::AddTickingScore(canvas);
    float y = 480;
    for (const char* label : {"COMBO", "100.00%", "Built-in  IN  Lv.12"}) {
        SceneObject& text = SceneObject::Create(label, &canvas);
        text.AddComponent<ui::RectTransform>().SetCentered({600, 60}, {-600, y});
        text.AddComponent<ui::Text>().text = label;
        y -= 60;
    }
    SceneObject& bar = SceneObject::Create("Progress", &canvas);
    bar.AddComponent<ui::RectTransform>().SetCentered({1920, 10}, {0, 535});
    auto& fill = bar.AddComponent<ui::Image>();
    fill.type = ui::ImageType::Filled;
    fill.fillAmount = 0.5f;
}

void BM_BuildBatches(benchmark::State& state) {
    HeadlessApp app(120, kWidth, kHeight);
    BuildBusyScene();
    ScreenshotRenderer target(kWidth, kHeight);
    SceneRenderer& scene = target.scene();
    for (int i = 0; i < 10; ++i) {
        app.RunFrames(1);
        scene.Build(app.engine(), kWidth, kHeight);
    }
    long allocations = 0;
    for (auto _ : state) {
        state.PauseTiming();
        app.RunFrames(1);
        const long before = bench::AllocationCount();
        state.ResumeTiming();
        scene.Build(app.engine(), kWidth, kHeight);
        allocations += bench::AllocationCount() - before;
    }
    state.counters["quads"] = scene.drawList().quadCount();
    state.counters["batches"] = static_cast<double>(scene.drawList().batches().size());
    state.counters["allocs/frame"] =
        benchmark::Counter(static_cast<double>(allocations), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_BuildBatches)->Unit(benchmark::kMicrosecond);

void SoftwareFrames(benchmark::State& state, void (*build)()) {
    HeadlessApp app(120, kWidth, kHeight);
    build();
    ScreenshotRenderer target(kWidth, kHeight);
    app.RunFrames(1);
    target.Render(app.engine());
    for (auto _ : state) {
        state.PauseTiming();
        app.RunFrames(1);
        state.ResumeTiming();
        target.Render(app.engine());
    }
    state.counters["fps"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void SimpleScene() {
    bench::SimpleSceneLook look;
    look.note = Sprite::FromImage(NotePicture());
    look.swayDegrees = 8;
    bench::BuildSimpleScene(look);
}

void BM_SoftwareFrameSimpleScene(benchmark::State& state) {
    SoftwareFrames(state, &SimpleScene);
}
BENCHMARK(BM_SoftwareFrameSimpleScene)->Unit(benchmark::kMillisecond);

void BM_SoftwareFrameBusyScene(benchmark::State& state) {
    SoftwareFrames(state, &BuildBusyScene);
}
BENCHMARK(BM_SoftwareFrameBusyScene)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace tovi

BENCHMARK_MAIN();
