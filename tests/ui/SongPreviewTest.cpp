// The menu's song preview on the headless sound device: only a selection that stays is heard,
// from its start, and it goes quiet when asked. Every song here has a right channel of 0.2 and a
// left channel of its own: the ratio of the two, heard, names the song whatever its fades do.
#include "ui/SongPreview.hpp"

#include "TempFolder.hpp"
#include "engine/Files.hpp"
#include "engine/audio/AudioClipRequest.hpp"
#include "engine/audio/AudioDecoder.hpp"
#include "engine/audio/WavWriter.hpp"
#include "engine/headless/VirtualAudioDevice.hpp"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <set>
#include <string>
#include <vector>

namespace tovi {
namespace {

namespace fs = std::filesystem;
constexpr int kRate = 48000;
constexpr double kFrame = 1.0 / 120;

void WriteSong(const fs::path& file, double seconds, float left) {
    const int frames = static_cast<int>(seconds * kRate);
    std::vector<float> samples(static_cast<size_t>(frames) * 2);
    for (int f = 0; f < frames; ++f) {
        samples[static_cast<size_t>(f) * 2] = left;
        samples[static_cast<size_t>(f) * 2 + 1] = 0.2f;
    }
    WavWriter writer(file, kRate);
    writer.Write(samples.data(), frames);
    writer.Close();
}

class SongPreviewTest : public testing::Test {
protected:
    void SetUp() override {
        WriteSong(folder.Path() / "a.wav", 6, 0.1f);
        WriteSong(folder.Path() / "b.wav", 6, 0.3f);
        device_.RecordTo(folder.Path() / "heard.wav");
    }

    PreviewSong Song(const std::string& name, double start = 1, double end = 4) const {
        return {(folder.Path() / name).string(), start, end};
    }

    // Frames at 120 per second, the way the menu runs them.
    void Run(SongPreview& preview, double seconds) {
        for (int i = 0; i < static_cast<int>(seconds * 120); ++i) {
            now_ += kFrame;
            preview.Update(static_cast<float>(kFrame));
            AudioClipRequest::WaitForAll();
            device_.AdvanceTo(now_);
        }
    }

    double Now() const { return now_; }

    // Left / right of every heard frame from `from` seconds on, rounded to a tenth; the loudest
    // right channel heard.
    struct Heard {
        std::set<int> songs;
        float loudest{0};
    };
    Heard Listen(double from = 0) {
        device_.StopRecording();
        const AudioClipPtr clip =
            DecodeAudioClip("heard", ReadAllBytes(folder.Path() / "heard.wav"), AudioType::WAV, kRate);
        const std::span<const float> samples = clip->Samples();
        Heard heard;
        for (size_t f = static_cast<size_t>(from * kRate); f * 2 + 1 < samples.size(); ++f) {
            const float right = samples[f * 2 + 1];
            heard.loudest = std::max(heard.loudest, std::abs(right));
            if (right > 1e-3f) {
                heard.songs.insert(static_cast<int>(std::lround(samples[f * 2] / right * 10)));
            }
        }
        return heard;
    }

    TempFolder folder;
    VirtualAudioDevice device_{256};
    double now_{0};
};

TEST_F(SongPreviewTest, OnlyTheSelectionThatStaysIsHeard) {
    SongPreview preview;
    // Down held: each level selected for 50 ms, too short to be asked for.
    for (int i = 0; i < 10; ++i) {
        preview.Select(Song(i % 2 == 0 ? "a.wav" : "b.wav", i));
        Run(preview, 0.05);
    }
    EXPECT_FALSE(preview.IsPlaying());
    preview.Select(Song("b.wav"));
    Run(preview, 2);
    EXPECT_TRUE(preview.IsPlaying());
    EXPECT_EQ(Listen().songs, (std::set<int>{15})) << "b alone";
}

TEST_F(SongPreviewTest, ANewSelectionFadesTheOldSongOutQuickly) {
    SongPreview preview;
    preview.Select(Song("a.wav"));
    Run(preview, 2);
    preview.Select(Song("b.wav"));
    const double changed = Now();
    Run(preview, 2);
    const Heard after = Listen(changed + SongPreview::kLeaveSeconds + 0.05);
    EXPECT_EQ(after.songs, (std::set<int>{15})) << "a is gone once it has faded";
}

TEST_F(SongPreviewTest, StopSilencesAtOnceAndNothingComesLater) {
    SongPreview preview;
    preview.Select(Song("a.wav"));
    Run(preview, 2);
    ASSERT_TRUE(preview.IsPlaying());
    preview.Stop();
    const double stopped = Now();
    Run(preview, 1);
    EXPECT_FALSE(preview.IsPlaying());
    EXPECT_EQ(Listen(stopped + 256.0 / kRate + kFrame).loudest, 0.0f);
}

TEST_F(SongPreviewTest, SongsThatCannotBePreviewedStaySilent) {
    std::ofstream(folder.Path() / "broken.ogg") << "not a song";
    for (const PreviewSong& song :
         {Song("broken.ogg"), Song("missing.wav"), Song("a.wav", 10, 25), Song("a.wav", 5, 5)}) {
        SCOPED_TRACE(song.musicFile + " from " + std::to_string(song.start));
        SongPreview preview;
        preview.Select(song);
        Run(preview, 1);
        EXPECT_FALSE(preview.IsPlaying());
    }
    EXPECT_EQ(Listen().loudest, 0.0f);
}

} // namespace
} // namespace tovi
