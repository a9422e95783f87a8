// What leaves the mixer and what the capture writes: the limiter on the master bus, and the WAV
// file's header and samples.
#include "AudioTestSupport.hpp"
#include "engine/audio/Limiter.hpp"
#include "engine/audio/WavWriter.hpp"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sndfile.h>
#include <vector>

namespace tovi {
namespace {

constexpr int kRate = 48000;

// Stereo frames of a sine at `amplitude` (left) and half of it (right).
std::vector<float> Tone(float amplitude, int frames, float hz = 440) {
    std::vector<float> out(static_cast<size_t>(frames) * 2);
    for (int i = 0; i < frames; ++i) {
        const float v = amplitude * std::sin(2 * 3.14159265f * hz * static_cast<float>(i) / kRate);
        out[static_cast<size_t>(i) * 2] = v;
        out[static_cast<size_t>(i) * 2 + 1] = v * 0.5f;
    }
    return out;
}

TEST(Limiter, BelowTheThresholdSamplesPassUntouched) {
    const std::vector<float> quiet = Tone(0.9f, 4800);
    std::vector<float> out = quiet;
    Limiter limiter(kRate);
    limiter.Process(out.data(), 4800);
    EXPECT_EQ(out, quiet);
    EXPECT_EQ(limiter.gain(), 1.0f);
}

TEST(Limiter, NothingLoudReachesFullScaleAndTheGainComesBack) {
    // Sums far over full scale, a single spike, then quiet again.
    for (const float amplitude : {1.0f, 1.5f, 4.0f, 100.0f}) {
        std::vector<float> loud = Tone(amplitude, 4800);
        loud[1000] = -amplitude * 3;
        Limiter limiter(kRate);
        limiter.Process(loud.data(), 4800);
        for (size_t i = 0; i < loud.size(); ++i) {
            ASSERT_LE(std::fabs(loud[i]), Limiter::kThreshold) << amplitude << " at " << i;
        }
        // The two channels keep their balance.
        EXPECT_NEAR(loud[2001] * 2, loud[2000], 1e-5) << amplitude;
        // Ten release times later it is back to passing samples through.
        std::vector<float> after = Tone(0.5f, kRate);
        const std::vector<float> expected = after;
        limiter.Process(after.data(), kRate);
        EXPECT_EQ(limiter.gain(), 1.0f) << amplitude;
        EXPECT_EQ(std::vector<float>(after.end() - 2000, after.end()),
                  std::vector<float>(expected.end() - 2000, expected.end()))
            << amplitude;
    }
}

TEST(Limiter, ALoudHitOverMusicTurnsItDownBrieflyInsteadOfClipping) {
    // Music at 0.7 with a hit of 0.6 on top for 50 ms: the sum would reach 1.3.
    std::vector<float> mix = Tone(0.7f, kRate / 2, 220);
    const std::vector<float> hit = Tone(0.6f, kRate / 20, 880);
    for (size_t i = 0; i < hit.size(); ++i) {
        mix[i + 4800 * 2] += hit[i];
    }
    Limiter limiter(kRate);
    limiter.Process(mix.data(), kRate / 2);
    float peak = 0;
    for (const float v : mix) {
        peak = std::max(peak, std::fabs(v));
    }
    EXPECT_LE(peak, Limiter::kThreshold);
    EXPECT_GT(peak, 0.95f);
}

uint32_t U32(const std::string& b, size_t at) {
    uint32_t value = 0;
    for (size_t i = 0; i < 4; ++i) {
        value |= static_cast<uint32_t>(static_cast<unsigned char>(b[at + i])) << (8 * i);
    }
    return value;
}

uint32_t U16(const std::string& b, size_t at) {
    return U32(b.substr(at, 2) + std::string(2, '\0'), 0);
}

TEST(WavWriter, WritesAFloatHeaderReadersTakeWithoutComplaintAndExactSamples) {
    const test::TempFolder dir;
    const std::filesystem::path file = dir / "capture.wav";
    const std::vector<float> first = Tone(0.8f, 300);
    const std::vector<float> second = Tone(-0.25f, 212, 1000);
    {
        WavWriter writer(file, kRate);
        writer.Write(first.data(), 300);
        writer.Write(second.data(), 212);
        // Nothing is at the target until the capture is whole.
        EXPECT_FALSE(std::filesystem::exists(file));
    }
    const std::string bytes = test::ReadBytes(file);
    ASSERT_EQ(bytes.size(), 58u + 512 * 8);
    EXPECT_EQ(bytes.substr(0, 4), "RIFF");
    EXPECT_EQ(U32(bytes, 4), bytes.size() - 8);
    EXPECT_EQ(bytes.substr(12, 4), "fmt ");
    // The 18-byte format chunk of a non-PCM format, with an empty extension.
    EXPECT_EQ(U32(bytes, 16), 18u);
    EXPECT_EQ(U16(bytes, 20), 3u);
    EXPECT_EQ(U16(bytes, 36), 0u);
    EXPECT_EQ(bytes.substr(38, 4), "fact");
    EXPECT_EQ(U32(bytes, 46), 512u);
    EXPECT_EQ(bytes.substr(50, 4), "data");

    SF_INFO info{};
    SNDFILE* in = sf_open(file.c_str(), SFM_READ, &info);
    ASSERT_NE(in, nullptr) << sf_strerror(nullptr);
    std::vector<char> log(4096);
    sf_command(in, SFC_GET_LOG_INFO, log.data(), static_cast<int>(log.size()));
    EXPECT_EQ(std::string(log.data()).find("arning"), std::string::npos) << log.data();
    EXPECT_EQ(info.frames, 512);
    EXPECT_EQ(info.channels, 2);
    EXPECT_EQ(info.samplerate, kRate);
    EXPECT_EQ(info.format, SF_FORMAT_WAV | SF_FORMAT_FLOAT);
    std::vector<float> read(512 * 2);
    EXPECT_EQ(sf_readf_float(in, read.data(), 512), 512);
    sf_close(in);
    std::vector<float> written = first;
    written.insert(written.end(), second.begin(), second.end());
    EXPECT_EQ(read, written);
}

} // namespace
} // namespace tovi
