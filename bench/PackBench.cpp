// What chart packs cost the menu: reading a pack's info file (once per level, on the details
// worker), and the menu thread's share of a song preview: the time Select and the per-frame
// Update take while the song decodes on the loading worker, how long until the preview plays,
// and the same while the selection moves every 50 ms over different songs.
//
//     pack_bench [SONG_SECONDS]        (default 180)
#include "engine/audio/WavWriter.hpp"
#include "play/PackInfo.hpp"
#include "ui/SongPreview.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace tovi::bench {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

double Milliseconds(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

void WriteSong(const fs::path& file, double seconds) {
    constexpr int kRate = 48000;
    const int frames = static_cast<int>(seconds * kRate);
    std::vector<float> samples(static_cast<size_t>(kRate) * 2);
    WavWriter writer(file, kRate);
    for (int done = 0; done < frames; done += kRate) {
        for (size_t i = 0; i < samples.size(); ++i) {
            samples[i] = 0.1f * static_cast<float>(std::sin(static_cast<double>(done + i / 2) * 0.05));
        }
        writer.Write(samples.data(), std::min(kRate, frames - done));
    }
    writer.Close();
}

void ReadInfoFiles(const fs::path& root) {
    for (const char* name : {"info.yml", "info.txt"}) {
        const fs::path folder = root / name;
        fs::create_directories(folder);
        std::ofstream(folder / "chart.json") << "{}";
        std::ofstream(folder / name)
            << (std::string(name) == "info.yml"
                    ? "name: 春の歌\nlevel: IN Lv.15\ndifficulty: 15\ncomposer: A\ncharter: B\n"
                      "chart: chart.json\nmusic: song.wav\nillustration: bg.png\noffset: 0.1\n"
                      "previewStart: 40\npreviewEnd: 55\ntags: [a, b, c]\nintro: a short text\n"
                    : "#\nName: Song\nPath: 1\nSong: song.wav\nPicture: bg.png\nChart: chart.json\n"
                      "Level: HD Lv.13\nComposer: A\nCharter: B\n");
        constexpr int kReads = 1000;
        const Clock::time_point start = Clock::now();
        for (int i = 0; i < kReads; ++i) {
            if (!ReadPackInfo(folder.string())) {
                std::printf("no pack read\n");
            }
        }
        std::printf("reading %s and checking its files: %.1f us a level\n", name,
                    Milliseconds(Clock::now() - start) * 1000 / kReads);
    }
}

struct FrameTimes {
    double max{0};
    double total{0};
    int frames{0};
    void Add(double ms) {
        max = std::max(max, ms);
        total += ms;
        ++frames;
    }
};

int Run(double songSeconds) {
    const fs::path root = fs::temp_directory_path() / "tovi-pack-bench";
    fs::remove_all(root);
    fs::create_directories(root);
    ReadInfoFiles(root);
    const fs::path a = root / "a.wav";
    const fs::path b = root / "b.wav";
    WriteSong(a, songSeconds);
    fs::copy_file(a, b);
    std::printf("songs of %.0f s (%.1f MB each)\n", songSeconds,
                static_cast<double>(fs::file_size(a)) / (1024 * 1024));

    // Without a sound device the source plays nothing, but the decoding and the menu's side of
    // it are what they are in a window.
    SongPreview preview;
    constexpr double kFrame = 1.0 / 120;
    FrameTimes held;
    const Clock::time_point selected = Clock::now();
    preview.Select(PreviewSong{a.string(), songSeconds / 3, songSeconds / 3 + 15});
    held.Add(Milliseconds(Clock::now() - selected));
    while (!preview.IsPlaying() && Milliseconds(Clock::now() - selected) < 30000) {
        const Clock::time_point frame = Clock::now();
        preview.Update(static_cast<float>(kFrame));
        held.Add(Milliseconds(Clock::now() - frame));
        std::this_thread::sleep_until(frame + std::chrono::microseconds(8333));
    }
    std::printf("one level selected: its preview plays %.0f ms later; the menu thread's share: max %.3f ms "
                "a frame over %d frames\n",
                Milliseconds(Clock::now() - selected), held.max, held.frames);

    // Down held: a new song every 50 ms (six frames); none is asked for until the selection settles.
    FrameTimes selects;
    FrameTimes updates;
    for (int frame = 0; frame < 120 * 5; ++frame) {
        const Clock::time_point start = Clock::now();
        if (frame % 6 == 0) {
            const fs::path& song = (frame / 6) % 2 == 0 ? a : b;
            preview.Select(PreviewSong{song.string(), static_cast<double>(frame % 60), frame % 60 + 15.0});
            selects.Add(Milliseconds(Clock::now() - start));
        }
        const Clock::time_point update = Clock::now();
        preview.Update(static_cast<float>(kFrame));
        updates.Add(Milliseconds(Clock::now() - update));
        std::this_thread::sleep_until(start + std::chrono::microseconds(8333));
    }
    std::printf("scrolling over packs for 5 s: Select max %.3f ms, mean %.4f ms (%d); Update max %.3f ms, "
                "mean %.4f ms a frame\n",
                selects.max, selects.total / selects.frames, selects.frames, updates.max,
                updates.total / updates.frames);
    const Clock::time_point stopped = Clock::now();
    while (!preview.IsPlaying() && Milliseconds(Clock::now() - stopped) < 30000) {
        preview.Update(static_cast<float>(kFrame));
        std::this_thread::sleep_for(std::chrono::microseconds(8333));
    }
    std::printf("after the scrolling stops, the last song plays %.0f ms later\n",
                Milliseconds(Clock::now() - stopped));
    preview.Stop();
    fs::remove_all(root);
    return 0;
}

} // namespace
} // namespace tovi::bench

int main(int argc, char** argv) {
    return tovi::bench::Run(argc > 1 ? std::stod(argv[1]) : 180);
}
