// A long sound converted in pieces side by side is the one-pass conversion: the same length and
// the same samples, across the joins.
#include "engine/audio/Resampler.hpp"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <random>
#include <vector>

namespace tovi {
namespace {

// Noise under a sweep: every frequency, so a join that slipped by a frame or lost its filter's
// history would show.
std::vector<float> Music(int rate, double seconds, int channels) {
    std::mt19937 random(3);
    std::uniform_real_distribution<float> noise(-0.2f, 0.2f);
    const auto frames = static_cast<size_t>(rate * seconds);
    std::vector<float> samples(frames * static_cast<size_t>(channels));
    for (size_t f = 0; f < frames; ++f) {
        const double t = static_cast<double>(f) / rate;
        const auto sweep = static_cast<float>(0.5 * std::sin(2 * M_PI * (50 + 800 * t) * t));
        for (size_t c = 0; c < static_cast<size_t>(channels); ++c) {
            samples[f * static_cast<size_t>(channels) + c] = sweep + noise(random);
        }
    }
    return samples;
}

TEST(Resampler, PiecesConvertedSideBySideJoinIntoTheOnePassConversion) {
    const struct {
        int from;
        int to;
        int channels;
        size_t pieces;
    } cases[] = {{44100, 48000, 2, 4}, {22050, 48000, 1, 3}, {48000, 44100, 2, 5}, {32000, 48000, 2, 8}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.from) + " to " + std::to_string(c.to));
        const std::vector<float> in = Music(c.from, 21.3, c.channels);
        const std::vector<float> whole = Resample(in, c.channels, c.from, c.to, 1);
        const std::vector<float> joined = Resample(in, c.channels, c.from, c.to, c.pieces);
        ASSERT_EQ(joined.size(), whole.size());
        EXPECT_TRUE(joined == whole);
    }
}

TEST(Resampler, ASoundTooShortToCutIsConvertedInOnePass) {
    const std::vector<float> in = Music(44100, 1.5, 2);
    EXPECT_EQ(Resample(in, 2, 44100, 48000, 8), Resample(in, 2, 44100, 48000, 1));
}

} // namespace
} // namespace tovi
