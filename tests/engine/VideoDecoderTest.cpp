// Background videos decoded ahead: the frame at several times, after seeking back and far
// ahead, past the end, without waiting, and files that are refused.
#include "engine/video/VideoDecoder.hpp"

#include "../prefs/TempFolder.hpp"
#include "NumberedVideo.hpp"
#include "engine/video/VideoError.hpp"

#include <chrono>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <thread>

namespace tovi {
namespace {

namespace video = testing_video;

// Thirty frames at ten a second: frame n shows from n / 10 s.
class NumberedVideo : public testing::Test {
protected:
    static void SetUpTestSuite() {
        folder_ = new TempFolder;
        video::WriteNumberedVideo(Path(), 30, 10);
    }
    static void TearDownTestSuite() {
        delete folder_;
        folder_ = nullptr;
    }
    static std::filesystem::path Path() { return *folder_ / "numbered.mp4"; }

    static int Shown(const VideoFrame& frame) {
        return video::FrameNumberShown(frame.pixels.data(), frame.width, frame.height);
    }

    static inline TempFolder* folder_ = nullptr;
};

TEST_F(NumberedVideo, FramesAtTimesSeeksAndTheEnd) {
    VideoDecoder decoder(Path());
    EXPECT_EQ(decoder.width(), video::kWidth);
    EXPECT_EQ(decoder.height(), video::kHeight);
    EXPECT_NEAR(decoder.duration(), 3.0, 0.15);

    // In play order, then back (a restart, a practice section), then far ahead (a practice
    // section later in the song), then past the end.
    const struct {
        double at;
        int frame;
    } steps[] = {
        {-1, 0},  {0, 0},    {0.05, 0}, {0.55, 5}, {0.6, 6},   {1.01, 10}, {1.2, 12},  {2.5, 25},
        {0.3, 3}, {0.35, 3}, {0.0, 0},  {2.8, 28}, {2.95, 29}, {10, 29},   {1.15, 11},
    };
    int64_t lastNumber = -1;
    for (const auto& step : steps) {
        const VideoFrame& frame = decoder.WaitFrameAt(step.at);
        EXPECT_EQ(Shown(frame), step.frame) << "at " << step.at;
        EXPECT_NEAR(frame.time, step.frame / 10.0, 1e-3) << "at " << step.at;
        EXPECT_EQ(frame.width, video::kWidth);
        if (Shown(frame) != step.frame) {
            continue;
        }
        lastNumber = frame.number;
    }
    EXPECT_GE(lastNumber, 0);
    EXPECT_EQ(decoder.problem(), std::nullopt);
}

TEST_F(NumberedVideo, AskingWithoutWaitingCatchesUp) {
    VideoDecoder decoder(Path());
    // FrameAt never waits: it gives what is decoded, and soon the frame for the time asked.
    const auto settles = [&](double at, int expected) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < until) {
            const VideoFrame* frame = decoder.FrameAt(at);
            if (frame != nullptr && Shown(*frame) == expected) {
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return false;
    };
    EXPECT_TRUE(settles(0.42, 4));
    EXPECT_TRUE(settles(2.61, 26)) << "far ahead";
    EXPECT_TRUE(settles(1.0, 10)) << "back";
    // The frame given stays the same while the time stays within it.
    const VideoFrame* frame = decoder.FrameAt(1.05);
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(Shown(*frame), 10);
}

TEST_F(NumberedVideo, RefusedFiles) {
    TempFolder folder;
    const auto write = [&](const std::string& name, const std::string& bytes) {
        std::ofstream(folder / name, std::ios::binary) << bytes;
        return folder / name;
    };
    std::string whole;
    {
        std::ifstream in(Path(), std::ios::binary);
        whole.assign(std::istreambuf_iterator<char>(in), {});
    }
    std::filesystem::create_directory(folder / "folder.mp4");
    ASSERT_EQ(::mkfifo((folder / "pipe.mp4").c_str(), 0600), 0);

    const struct {
        std::filesystem::path file;
        VideoLimits limits;
        const char* message;
    } cases[] = {
        {folder / "none.mp4", {}, "none.mp4: cannot be opened: No such file or directory"},
        {folder / "folder.mp4", {}, "folder.mp4: is not a file"},
        {folder / "pipe.mp4", {}, "pipe.mp4: is not a file"},
        {write("empty.mp4", ""), {}, "empty.mp4: is not a video the installed libraries read"},
        {write("noise.mp4", std::string(5000, '\x5a')),
         {},
         "noise.mp4: is not a video the installed libraries read"},
        {write("half.mp4", whole.substr(0, whole.size() / 2)),
         {},
         "half.mp4: is not a video the installed libraries read"},
        {Path(), {.maxFileBytes = 1000}, "numbered.mp4: the video is "},
        {Path(),
         {.maxSeconds = 2},
         "numbered.mp4: the video lasts 3 s, more than the 2 s a background video may last"},
        {Path(),
         {.maxSide = 100},
         "numbered.mp4: frames of 160 x 96 are larger than a background video's (at most 100 a side and "
         "8294400 "
         "pixels)"},
    };
    // Each message names the file and what is wrong; the size of the video made varies.
    for (const auto& c : cases) {
        try {
            VideoDecoder decoder(c.file, c.limits);
            ADD_FAILURE() << c.file << ": opened";
        } catch (const VideoError& e) {
            EXPECT_TRUE(std::string(e.what()).starts_with(c.message)) << e.what();
        }
    }
}

} // namespace
} // namespace tovi
