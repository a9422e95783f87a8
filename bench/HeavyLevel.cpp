/*
 * Puts a generated chart and a synthetic stereo song into one folder as a level on disk. The
 * song's noise has a fixed seed, so equal arguments produce the same samples each time.
 */
#include "HeavyLevel.hpp"

#include "chart/ChartWriter.hpp"

#include <cmath>
#include <fstream>
#include <memory>
#include <random>
#include <sndfile.h>
#include <stdexcept>
#include <vector>

namespace tovi::bench {

void WriteSong(const std::filesystem::path& file, double seconds, int format) {
    constexpr int kRate = 44100;
    SF_INFO info{};
    info.samplerate = kRate;
    info.channels = 2;
    info.format = format;
    // The handle closes the file on every way out, which also completes the file's header.
    const std::unique_ptr<SNDFILE, decltype(&sf_close)> song(sf_open(file.c_str(), SFM_WRITE, &info),
                                                             &sf_close);
    if (!song) {
        // With no open handle, a null argument asks the library for the error of the failed open.
        throw std::runtime_error("cannot write " + file.string() + ": " + sf_strerror(nullptr));
    }
    std::mt19937 random(3);
    std::uniform_real_distribution<float> noise(-0.02f, 0.02f);
    const auto frames = static_cast<long>(seconds * kRate);
    std::vector<float> chunk(2 * 4096);
    // Only one chunk is held in memory. Ten seconds are 441000 frames: 107 full chunks and a last
    // one of 2728.
    for (long start = 0; start < frames; start += 4096) {
        const long count = std::min<long>(4096, frames - start);
        for (long i = 0; i < count; ++i) {
            const double t = static_cast<double>(start + i) / kRate;
            // The second tone is loud for the first 50 ms of every half second. Both tones and the
            // noise together peak at about 0.32, well inside full scale.
            const double beat = std::fmod(t, 0.5) < 0.05 ? 1.0 : 0.4;
            const double tone = 0.2 * std::sin(2 * M_PI * (220 + 20 * std::sin(t * 0.1)) * t) +
                                0.1 * std::sin(2 * M_PI * 330 * t) * beat;
            chunk[static_cast<size_t>(i) * 2] = static_cast<float>(tone) + noise(random);
            chunk[static_cast<size_t>(i) * 2 + 1] = static_cast<float>(tone * 0.8) + noise(random);
        }
        // The count is in frames, each being two floats of the chunk.
        sf_writef_float(song.get(), chunk.data(), count);
    }
}

// The extension, given without a dot, only names the file; the format decides the encoding, so the
// two must agree.
void WriteHeavyLevel(const std::filesystem::path& folder, const HeavyChartShape& shape, double songSeconds,
                     int format, const char* extension) {
    std::filesystem::create_directories(folder);
    std::ofstream(folder / "chart.json") << ChartWriter::WriteChart(GenerateHeavyChart(shape));
    WriteSong(folder / (std::string("music.") + extension), songSeconds, format);
}

} // namespace tovi::bench
