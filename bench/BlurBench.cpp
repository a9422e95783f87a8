// The CPU blur on an illustration-sized picture (1920 x 1080): one full step (both passes) and
// the read-back into an 8-bit picture, the work ImageBlurGPU does in a frame that takes a step.
#include "effects/TextureBlur.hpp"

#include <benchmark/benchmark.h>

namespace tovi {
namespace {

Image Illustration() {
    Image image;
    image.width = 1920;
    image.height = 1080;
    image.pixels.resize(1920u * 1080u * 4u);
    for (size_t i = 0; i < image.pixels.size(); ++i) {
        image.pixels[i] = static_cast<uint8_t>((i * 2654435761u) >> 24);
    }
    return image;
}

void BM_BlurStep(benchmark::State& state) {
    TextureBlur blur(Illustration(), 1, RenderTextureFormat::ARGBFloat, "Illustration");
    for (auto _ : state) {
        blur.Step(static_cast<int>(state.range(0)));
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_BlurStep)->Arg(2)->Arg(16)->Unit(benchmark::kMillisecond);

void BM_BlurReadBack(benchmark::State& state) {
    TextureBlur blur(Illustration(), 1, RenderTextureFormat::ARGBFloat, "Illustration");
    for (auto _ : state) {
        blur.RenderTextureImmediate();
        benchmark::DoNotOptimize(blur.Texture());
    }
}
BENCHMARK(BM_BlurReadBack)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace tovi

BENCHMARK_MAIN();
