// From choosing a level to its play: reading a level folder with a 21 MB chart (the whole read:
// the file, its text, the reader and the digest) against simdjson's bare parse of the same bytes
// on a warm parser, and the wall-clock time from opening a level with a 5-minute song to the
// start of play, on a frame loop that keeps real time as a window does (120 frames a second, the
// song decoded in the background), against the waits before play that the level's music offset makes; and the
// 5-minute Ogg song decoded alone, as a level's loading decodes it.
#include "BareParse.hpp"
#include "HeavyLevel.hpp"
#include "app/AppAssets.hpp"
#include "app/Scenes.hpp"
#include "chart/ChartWriter.hpp"
#include "engine/Files.hpp"
#include "engine/SceneManager.hpp"
#include "engine/audio/AudioDecoder.hpp"
#include "engine/headless/HeadlessApp.hpp"
#include "engine/headless/VirtualAudioDevice.hpp"
#include "engine/prefs/Prefs.hpp"
#include "framework/Singleton.hpp"
#include "play/LevelController.hpp"
#include "play/LevelInfo.hpp"
#include "play/LevelReading.hpp"
#include "play/PauseGame.hpp"
#include "play/RunSettings.hpp"
#include "util/SettingTable.hpp"

#include <benchmark/benchmark.h>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sndfile.h>
#include <thread>

namespace tovi::bench {
namespace {

namespace fs = std::filesystem;

const fs::path& ChartFolder() {
    static const fs::path folder = [] {
        const fs::path path = fs::temp_directory_path() / "tovi-level-read-bench";
        fs::create_directories(path);
        HeavyChartShape shape;
        shape.notes = 100000;
        shape.lines = 150;
        shape.eventsPerLayer = 25;
        std::ofstream(path / "chart.json") << ChartWriter::WriteChart(GenerateHeavyChart(shape));
        return path;
    }();
    return folder;
}

void BM_ReadLevelFolder21MB(benchmark::State& state) {
    const fs::path folder = ChartFolder();
    for (auto _ : state) {
        LevelInfo info;
        info.ResourcesPath = folder.string();
        ReadLevelFolder(info);
        benchmark::DoNotOptimize(info.Chart);
    }
}
BENCHMARK(BM_ReadLevelFolder21MB)->Unit(benchmark::kMillisecond);

void BM_BareParseOfTheSameChart(benchmark::State& state) {
    MeasureBareParse(state, ReadAllText(ChartFolder() / "chart.json"));
}
BENCHMARK(BM_BareParseOfTheSameChart)->Unit(benchmark::kMillisecond);

void OpenToStart(benchmark::State& state, int format, const char* extension) {
    const fs::path folder = fs::temp_directory_path() / (std::string("tovi-level-start-") + extension);
    if (!fs::exists(folder / (std::string("music.") + extension))) {
        WriteHeavyLevel(folder, PlayBenchShape(1000, 300), 300, format, extension);
    }
    const fs::path data = fs::temp_directory_path() / "tovi-level-start-data";
    fs::create_directories(data);
    Prefs::UseFile(data / "settings.sqlite");
    RunSettings::choices.autoPlay = true;
    // The stored offset cancels the chart's: the chart clock starts with the music, after the
    // shortest waits (1.1 s), which leaves the song the least time to decode.
    WriteSetting(&SettingsSnapshot::musicOffset, kHeavyChartOffset);
    for (auto _ : state) {
        constexpr int kFps = 120;
        HeadlessApp app(kFps);
        VirtualAudioDevice device(256);
        // Loads finish when they finish: nothing waits for them here, as in a window.
        app.backend().AddClockListener([&device](double now) { device.AdvanceTo(now); });
        AppAssets::Load();
        RegisterScenes();
        const auto start = std::chrono::steady_clock::now();
        LevelInfo::LoadLevelInfo(folder.string(), "heavy", 12, LevelInfo::HarderLV::IN, false, "A,B",
                                 StoredPlayRequest());
        long frame = 0;
        while (!PauseGame::IsStart && frame < 60 * kFps) {
            std::this_thread::sleep_until(start +
                                          std::chrono::duration<double>(static_cast<double>(frame) / kFps));
            app.engine().RunFrame();
            ++frame;
        }
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(seconds);
        // The waits: 0.1 s, then 1 s; a chart clock that starts after the music (a negative music
        // offset) waits 1 s and the offset more while the music leads.
        const double offset = LevelController::musicOffset;
        const double waits = 1.1 + (offset < 0 ? 1 - offset : 0);
        state.counters["to_start_s"] = seconds;
        state.counters["waits_s"] = waits;
        state.counters["over_waits_ms"] = (seconds - waits) * 1000;
    }
    RunSettings::choices = {};
    ResetAllSingletons();
}

void BM_OpenToStartOgg5Minutes(benchmark::State& state) {
    OpenToStart(state, SF_FORMAT_OGG | SF_FORMAT_VORBIS, "ogg");
}
BENCHMARK(BM_OpenToStartOgg5Minutes)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_OpenToStartMp35Minutes(benchmark::State& state) {
    OpenToStart(state, SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III, "mp3");
}
BENCHMARK(BM_OpenToStartMp35Minutes)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_DecodeOgg5Minutes(benchmark::State& state) {
    const fs::path file = fs::temp_directory_path() / "tovi-decode-bench.ogg";
    if (!fs::exists(file)) {
        WriteSong(file, 300, SF_FORMAT_OGG | SF_FORMAT_VORBIS);
    }
    const std::string bytes = ReadAllBytes(file);
    for (auto _ : state) {
        const AudioClipPtr clip = DecodeAudioClip("music.ogg", bytes, AudioType::OGGVORBIS, 48000);
        benchmark::DoNotOptimize(clip);
    }
}
BENCHMARK(BM_DecodeOgg5Minutes)->Iterations(5)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace
} // namespace tovi::bench

BENCHMARK_MAIN();
