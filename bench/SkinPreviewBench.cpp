// Choosing a skin in the skins panel: reading the pack (its pictures decoded, its hit sounds
// decoded and resampled), storing the choice through the setting's checks and drawing the
// preview the panel shows, 1040 x 400. Two packs are chosen in turn, so that every choice reads
// its pack anew, as the first choice of a pack does. The own look's preview is timed alone too.
#include "BenchSkin.hpp"
#include "app/AppAssets.hpp"
#include "app/ChosenSkin.hpp"
#include "app/SkinPreview.hpp"
#include "engine/headless/HeadlessApp.hpp"
#include "engine/prefs/Prefs.hpp"
#include "play/RunSettings.hpp"
#include "util/SettingTable.hpp"

#include <benchmark/benchmark.h>
#include <filesystem>

namespace tovi::bench {
namespace {

void BM_ChooseAPackAndDrawItsPreview(benchmark::State& state) {
    const auto data = std::filesystem::temp_directory_path() / "tovi-skin-preview-bench";
    std::filesystem::create_directories(data);
    Prefs::UseFile(data / "settings.sqlite");
    WearBenchSkin(data, BenchSkin::Own);
    HeadlessApp app(60, 1920, 1080);
    AppAssets::Load();
    const char* packs[] = {"bench-pack", "bench-tiled"};
    int turn = 0;
    for (auto _ : state) {
        const char* name = packs[turn++ % 2];
        const SkinLookPtr look = LoadSkinLook(name);
        StoreSetting(kSkinSetting, name);
        benchmark::DoNotOptimize(DrawSkinPreview(*look, 1040, 400));
    }
    RunSettings::choices = {};
}
BENCHMARK(BM_ChooseAPackAndDrawItsPreview)->Unit(benchmark::kMillisecond);

void BM_DrawTheOwnLooksPreview(benchmark::State& state) {
    HeadlessApp app(60, 1920, 1080);
    const SkinLookPtr own = OwnSkinLook();
    for (auto _ : state) {
        benchmark::DoNotOptimize(DrawSkinPreview(*own, 1040, 400));
    }
}
BENCHMARK(BM_DrawTheOwnLooksPreview)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace tovi::bench

BENCHMARK_MAIN();
