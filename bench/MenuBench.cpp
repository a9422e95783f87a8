// The menu over a large library: 1,000 level folders (half with a 1920 x 1080 PNG illustration,
// half with a JPEG one). Prints the time from entering the menu to its first drawn frame, the
// frame times while the selection scrolls down the list at 120 frames per second (scene update
// plus drawing with the software renderer, 1920 x 1080), how long the background takes to read
// every level, and the process's peak memory once it has.
//
// With a sort key the list is sorted by it (a key read with the levels, such as best or
// composer, sorts the list again as they are read).
//
//     menu_bench [LEVELS] [SORT]        (default 1000, title)
#include "app/PlaySession.hpp"
#include "chart/ChartWriter.hpp"
#include "engine/DataFolder.hpp"
#include "engine/SceneObject.hpp"
#include "engine/audio/WavWriter.hpp"
#include "engine/headless/HeadlessApp.hpp"
#include "engine/prefs/Prefs.hpp"
#include "engine/sdl/Screenshot.hpp"
#include "ui/MenuCtrl.hpp"
#include "ui/OptionsCtrl.hpp"
#include "util/SettingTable.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <turbojpeg.h>
#include <vector>

namespace tovi::bench {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

double Milliseconds(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

// A picture with gradients and fine detail, so it compresses like an illustration, not a flat fill.
Image Illustration(int seed) {
    // Four bytes a pixel, tightly packed with no row padding, as the pitch of 0 in SaveJpeg
    // expects.
    Image image{1920, 1080, std::vector<uint8_t>(1920u * 1080u * 4u)};
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            uint8_t* p = &image.pixels[(static_cast<size_t>(y) * 1920u + static_cast<size_t>(x)) * 4u];
            // Lies within -1 and 1, so the red value below stays within 28 to 228 and fits a byte.
            const double wave = std::sin(x * 0.013 + seed) * std::cos(y * 0.021 - seed);
            p[0] = static_cast<uint8_t>(128 + 100 * wave);
            p[1] = static_cast<uint8_t>((x * 255) / 1920);
            // The fine detail: neighbouring pixels jump in value. For x = 3, y = 5 and seed 1, (6
            // * 7 + 31) & 0xFF is 73.
            p[2] = static_cast<uint8_t>(((x ^ y) * 7 + seed * 31) & 0xFF);
            p[3] = 255;
        }
    }
    return image;
}

void SaveJpeg(const Image& image, const fs::path& file) {
    tjhandle handle = tjInitCompress();
    // A null buffer lets tjCompress2 allocate the output itself, which is why it is released with
    // tjFree. If compression fails no file is written, and copying the picture in MakeLibrary
    // throws when none is there.
    unsigned char* out = nullptr;
    unsigned long size = 0;
    if (handle != nullptr && tjCompress2(handle, image.pixels.data(), image.width, 0, image.height, TJPF_RGBA,
                                         &out, &size, TJSAMP_420, 85, 0) == 0) {
        std::ofstream(file, std::ios::binary)
            .write(reinterpret_cast<const char*>(out), static_cast<std::streamsize>(size));
    }
    tjFree(out);
    tjDestroy(handle);
}

// "VmRSS" (now) or "VmHWM" (peak), in megabytes.
double ResidentMegabytes(const std::string& key) {
    // Linux's own report on the process. Where the file or the key is absent, the result is -1.
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(key + ":", 0) == 0) {
            // The kernel gives kilobytes: "VmRSS:   204800 kB" yields 200. std::stod skips the
            // leading blanks and stops at the unit.
            return std::stod(line.substr(key.size() + 1)) / 1024;
        }
    }
    return -1;
}

// Takes a copy, since sorting would otherwise disturb the caller's frame order. `times` must not
// be empty: the mean divides by its size and the maximum is its last element.
void Report(const char* what, std::vector<double> times) {
    std::sort(times.begin(), times.end());
    double mean = 0;
    for (const double t : times) {
        mean += t;
    }
    mean /= static_cast<double>(times.size());
    const long over = std::count_if(times.begin(), times.end(), [](double t) { return t > 1000.0 / 120; });
    // For 1200 frames the p99 is element 1188 of the sorted times. The limit of 8.33 ms is one
    // frame at 120 a second.
    std::printf("%s: mean %.2f ms, p99 %.2f ms, max %.2f ms, %ld over 8.33 ms\n", what, mean,
                times[times.size() * 99 / 100], times.back(), over);
}

void MakeLibrary(const fs::path& library, int levels) {
    // Clears levels left by an interrupted or larger run, which would otherwise add to the count.
    fs::remove_all(library);
    fs::create_directories(library);
    // Beside the library, not inside it, so the folder is not among the levels. Each picture is
    // encoded once and then copied, which keeps the setup short while every level still has a file
    // of its own to read.
    const fs::path pictures = library.parent_path() / "pictures";
    fs::create_directories(pictures);
    SavePng(Illustration(1), pictures / "a.png");
    SaveJpeg(Illustration(2), pictures / "b.jpg");
    Chart chart;
    JudgeLineSet line;
    line.bpm = {{120, 0, 0}};
    chart.judgeLineList = {line};
    const std::string text = ChartWriter::WriteChart(chart);
    for (int i = 0; i < levels; ++i) {
        // Gives names such as "Song 17.Composer.Charter.1", with a last part from 0 to 15.
        const fs::path folder =
            library / ("Song " + std::to_string(i) + ".Composer.Charter." + std::to_string(i % 16));
        fs::create_directories(folder);
        std::ofstream(folder / "chart.json") << text;
        const bool png = i % 2 == 0;
        fs::copy_file(pictures / (png ? "a.png" : "b.jpg"),
                      folder / (png ? "Illustration.png" : "cover.jpg"));
    }
}

int Run(int levels, const std::string& sort) {
    const fs::path root = fs::temp_directory_path() / "tovi-menu-bench";
    const fs::path library = root / "data" / "Tracks";
    std::printf("making %d level folders in %s...\n", levels, library.c_str());
    MakeLibrary(library, levels);

    PlayOptions options;
    options.headless = true;
    options.fps = 120;
    options.dataDir = (root / "data").string();
    DataFolder::Set(root / "data");
    Prefs::UseFile();
    StoreSetting("LevelSort", sort);
    std::printf("sorted by %s\n", sort.c_str());
    ScreenshotRenderer renderer(1920, 1080);

    const double before = ResidentMegabytes("VmRSS");
    const Clock::time_point entered = Clock::now();
    PlaySession session(options);
    double firstFrame = -1;
    for (int i = 0; i < 600 && firstFrame < 0; ++i) {
        session.RunFrame();
        renderer.Render(session.app().engine());
        const MenuCtrl* menu = MenuCtrl::instance.get();
        if (menu != nullptr && menu->object().activeInHierarchy()) {
            firstFrame = Milliseconds(Clock::now() - entered);
        }
    }
    std::printf("first menu frame drawn %.1f ms after entering the menu\n", firstFrame);

    // Down held: after the repeat delay the selection moves every 50 ms, the list scrolls with it.
    std::vector<double> updates;
    std::vector<double> draws;
    InputFrame down;
    down.SetKey(KeyCode::DownArrow, true);
    for (int i = 0; i < 120 * 10; ++i) {
        session.app().backend().QueueInput(down);
        const Clock::time_point start = Clock::now();
        session.RunFrame();
        const Clock::time_point updated = Clock::now();
        renderer.Render(session.app().engine());
        updates.push_back(Milliseconds(updated - start));
        draws.push_back(Milliseconds(Clock::now() - updated));
    }
    std::printf("scrolling to row %d over %zu frames:\n", MenuCtrl::instance->catalog().selectedRow(),
                updates.size());
    Report("  update (scene, list, details)", updates);
    Report("  drawing 1920 x 1080 (software renderer)", draws);

    // Opening the settings panel: the press, one frame of the scene and its drawing.
    const Clock::time_point opening = Clock::now();
    MenuCtrl::instance->ShowSettingsPenel();
    session.RunFrame();
    const Clock::time_point opened = Clock::now();
    renderer.Render(session.app().engine());
    std::printf("settings panel opened in %.2f ms (its first frame), drawn in %.2f ms more\n",
                Milliseconds(opened - opening), Milliseconds(Clock::now() - opened));
    if (OptionsCtrl* options = SceneObject::Find("Options")->GetComponent<OptionsCtrl>()) {
        options->BackToMenu();
    }
    session.RunFrame();

    const Clock::time_point reading = Clock::now();
    while (!MenuCtrl::instance->settled()) {
        session.RunFrame();
    }
    std::printf("every level read in the background %.1f s after scrolling stopped (%.1f s after entering)\n",
                Milliseconds(Clock::now() - reading) / 1000, Milliseconds(Clock::now() - entered) / 1000);
    const double after = ResidentMegabytes("VmRSS");
    const LevelCatalog& catalog = MenuCtrl::instance->catalog();
    double pictures = 0;
    for (int entry = 0; entry < static_cast<int>(catalog.entries().size()); ++entry) {
        if (const LevelDetails* details = catalog.Details(entry); details != nullptr && details->thumbnail) {
            pictures += static_cast<double>(details->thumbnail->pixels.size());
        }
        if (const std::shared_ptr<const Image> preview = catalog.Preview(entry)) {
            pictures += static_cast<double>(preview->pixels.size());
        }
    }
    std::printf("the list's pictures: %.1f MB (thumbnails of every level and the last previews)\n",
                pictures / (1024 * 1024));
    std::printf("resident memory %.1f MB before the menu, %.1f MB with every level read (%.1f MB more), peak "
                "%.1f MB\n",
                before, after, after - before, ResidentMegabytes("VmHWM"));
    fs::remove_all(root);
    return 0;
}

} // namespace
} // namespace tovi::bench

int main(int argc, char** argv) {
    return tovi::bench::Run(argc > 1 ? std::stoi(argv[1]) : 1000, argc > 2 ? argv[2] : "title");
}
