// `toviplayer render`: a play made into a video file, read back with the encoding libraries and
// held against what the headless play draws and mixes itself.
#include "../audio/ReadSound.hpp"
#include "GoldenImage.hpp"
#include "PlayFixtures.hpp"
#include "RunTool.hpp"
#include "VideoFile.hpp"
#include "app/CommandLine.hpp"
#include "app/PlaySession.hpp"
#include "app/RenderCommand.hpp"
#include "app/RenderProgress.hpp"
#include "app/VideoRender.hpp"
#include "engine/OutputFile.hpp"
#include "engine/PngWriter.hpp"
#include "engine/sdl/PictureStream.hpp"
#include "engine/sdl/Screenshot.hpp"
#include "engine/video/VideoFormat.hpp"
#include "play/LevelController.hpp"
#include "play/PauseGame.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace tovi {
namespace {

namespace fs = std::filesystem;

// The process id keeps test processes that run side by side out of each other's folders, and
// whatever an earlier process with the same id left behind is cleared first. The caller removes
// the folder at its end; a test that stops on a failed ASSERT leaves it in place.
fs::path TestFolder(const std::string& name) {
    const fs::path folder = fs::temp_directory_path() / (name + "-" + std::to_string(::getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    return folder;
}

// Asks for an autoplay of the built-in level with its settings and its video both under the given
// folder, so removing that folder removes all of it. Size, frame rate and section stay at their
// defaults until a test sets them.
RenderOptions AutoplayRender(const fs::path& folder, const std::string& file) {
    RenderOptions options;
    options.play.builtin = true;
    options.play.autoplay = true;
    options.play.dataDir = (folder / "data").string();
    options.out = (folder / file).string();
    options.quiet = true;
    return options;
}

// Renders as the command does, and gives what the render counted.
RenderSummary Render(const RenderOptions& options, std::string* errText = nullptr) {
    // Progress and messages go to this string instead of the terminal, so a test can add them to
    // its failure text.
    std::ostringstream err;
    // The options are checked before the output is opened, and the settings this gives are what
    // the render runs with.
    const VideoSettings settings = CheckRenderOptions(options);
    OutputFile output(options.out);
    RenderProgress progress(err, RenderProgress::Style::Quiet);
    const RenderOutcome outcome = RenderVideo(options, settings, output.descriptor(), progress, err);
    EXPECT_EQ(outcome.stop, RenderStop::None);
    // The tests decode options.out as soon as this function returns, so the output has to be
    // committed here, after the render has written its last byte through the descriptor. The stop
    // check above does not end the function, so a render that stopped early is committed too and
    // then judged by the test that asked for it.
    output.Commit();
    if (errText != nullptr) {
        *errText = err.str();
    }
    return outcome.summary;
}

// Sets only the two ends, in seconds of game time; the number of passes and the speed keep the
// defaults of PracticeOptions.
PracticeOptions Section(double from, double to) {
    PracticeOptions practice;
    practice.from = from;
    practice.to = to;
    return practice;
}

// What the headless play itself shows and mixes: the screenshot at 2.0 s, the capture of its
// whole sound, and the sample of the capture where the video's first frame begins.
struct DirectPlay {
    Image shot;
    std::vector<float> capture;
    // Counted in stereo frames, not in single floats. It stays -1 if the play never reached game
    // time 0, which the caller has to rule out before using it as an offset.
    long firstSample{-1};
};

// Plays the section without the video code. The session stops at game time `until`, which must lie
// beyond 2.0 or the screenshot is never written, and far enough on for the stretch of sound the
// caller compares.
DirectPlay PlayDirectly(const fs::path& folder, int width, int height, int fps,
                        const PracticeOptions& practice, double until) {
    PlayOptions options;
    options.practice = practice;
    options.headless = true;
    options.builtin = true;
    options.autoplay = true;
    options.fps = fps;
    options.dataDir = (folder / "data-direct").string();
    options.screenshotWidth = width;
    options.screenshotHeight = height;
    options.wavOut = (folder / "direct.wav").string();
    options.screenshots.emplace_back(2.0, (folder / "direct-2s.png").string());
    DirectPlay play;
    {
        PlaySession session(options);
        // Game time is looked at only together with IsStart, so the lead before the start does not
        // count. The limit on frames ends a play that never starts, instead of hanging the test.
        while (!(PauseGame::IsStart && LevelController::nowTime >= until) && session.frames() < 100000) {
            session.RunFrame();
            // Taken once, on the first frame at or past game time 0. The backend's clock is in
            // seconds and the capture runs at 48000 a second, so a clock of 1.5 s would give frame
            // 72000 of the capture.
            if (play.firstSample < 0 && PauseGame::IsStart && LevelController::nowTime >= 0) {
                play.firstSample = std::lround(session.app().backend().now() * 48000);
            }
        }
        // The recording is ended, and the session destroyed with the block, before the sound and
        // the screenshot are read back from their files.
        session.device().StopRecording();
    }
    play.shot = LoadPicture(folder / "direct-2s.png");
    const test::Sound sound = test::ReadSound(folder / "direct.wav");
    EXPECT_GT(sound.channels, 0) << "cannot read " << folder / "direct.wav";
    play.capture = sound.samples;
    return play;
}

// Left plus right of frame i.
float Mono(const std::vector<float>& sound, long i) {
    // The samples are interleaved, so frame 3 is elements 6 and 7. The index is not checked:
    // callers make sure beforehand that the sound is long enough.
    return sound[static_cast<size_t>(i) * 2] + sound[static_cast<size_t>(i) * 2 + 1];
}

// The level of the left and right channels added together, not averaged. That doubles the figure
// for equal channels, but it does so for both sounds compared, so their ratio is unaffected. The
// count must be above 0, as the sum is divided by it.
double Rms(const std::vector<float>& sound, long first, long count) {
    double sum = 0;
    for (long i = first; i < first + count; ++i) {
        sum += static_cast<double>(Mono(sound, i)) * Mono(sound, i);
    }
    return std::sqrt(sum / static_cast<double>(count));
}

// The lag, within +-maxLag frames, at which video[i] best matches capture[offset + i + lag].
long BestLag(const std::vector<float>& video, const std::vector<float>& capture, long offset, long first,
             long count, long maxLag) {
    // Tries each lag in turn and keeps the one with the largest sum of products. Only a strictly
    // larger sum replaces the best, so ties go to the lowest lag: two silent sounds give -maxLag
    // and not 0, and silence cannot pass for a perfect match.
    long best = 0;
    double bestSum = -1e300;
    for (long lag = -maxLag; lag <= maxLag; ++lag) {
        double sum = 0;
        for (long i = first; i < first + count; ++i) {
            // The capture is read from offset + first - maxLag up to offset + first + count +
            // maxLag - 1, so it needs maxLag frames to spare on both sides of the stretch.
            sum += static_cast<double>(Mono(video, i)) * Mono(capture, offset + i + lag);
        }
        if (sum > bestSum) {
            bestSum = sum;
            best = lag;
        }
    }
    return best;
}

TEST(Render, FiveSecondsOfTheBuiltInLevelAreThePlayAsItIsDrawnAndHeard) {
    const fs::path folder = TestFolder("tovi-render-5s");
    RenderOptions options = AutoplayRender(folder, "five.mp4");
    options.size = "640x360";
    options.fps = 30;
    // The direct play further down is given the same section, size and frame rate; the two can
    // only be compared while these agree.
    options.play.practice = Section(0, 5);
    // Little enough loss that what differs is the video's halved colour resolution.
    options.crf = 12;
    std::string err;
    const RenderSummary summary = Render(options, &err);

    // At 30 frames a second, frame 60 counted from 0 is the one at 2.0 s, the moment of the direct
    // play's screenshot.
    const testing::DecodedVideo video = testing::DecodeVideo(options.out, 60);
    ASSERT_TRUE(video.opened) << err;
    EXPECT_EQ(video.videoCodec, "h264");
    EXPECT_EQ(video.audioCodec, "aac");
    EXPECT_EQ(video.width, 640);
    EXPECT_EQ(video.height, 360);
    EXPECT_DOUBLE_EQ(video.frameRate, 30);
    // The section, then the result screen's first seconds.
    EXPECT_GE(summary.frames, 30 * (5 + 5));
    EXPECT_EQ(video.frames, summary.frames);
    EXPECT_NEAR(video.duration, static_cast<double>(summary.frames) / 30, 1.0 / 30);
    ASSERT_EQ(video.sampleRate, 48000);
    ASSERT_EQ(video.channels, 2);
    const auto soundFrames = static_cast<long>(video.sound.size() / 2);
    // One video frame at 30 a second lasts 48000 / 30 = 1600 sound frames, so 300 pictures go with
    // 480000. The tolerance of 1024 is the length of one AAC frame, as the encoder works in whole
    // ones.
    EXPECT_NEAR(soundFrames, summary.frames * 1600, 1024);

    // Stopping at 4.5 s is past the screenshot at 2.0 s and past the sound compared below, which
    // ends 3 s after the first frame.
    const DirectPlay direct = PlayDirectly(folder, 640, 360, 30, Section(0, 5), 4.5);
    // The frame at 2.0 s of the video is the one the play shows at game time 2.0.
    EXPECT_TRUE(testing::MatchesGolden(direct.shot, "builtin-2s-360p"));
    // The decoded frame has been through the video's colours and compression.
    const testing::Difference decoded =
        testing::Compare(video.kept, LoadPicture(testing::GoldenPath("builtin-2s-360p")), 40);
    EXPECT_LT(decoded.share, 0.02) << "largest difference " << decoded.largest;

    // Hit sounds and music line up with the capture from the first frame's sample on, at the
    // same level.
    ASSERT_GE(direct.firstSample, 0);
    // Compares the sound from 1 s to 3 s after the first picture, frames 48000 to 144000, leaving
    // out the very beginning, where an encoder is still starting up.
    const long first = 48000;
    const long count = 2 * 48000;
    // The extra 2400 frames are the largest lag tried, 50 ms. Without them the search would read
    // past the end of the capture.
    ASSERT_GE(soundFrames, first + count + 2400);
    ASSERT_GE(static_cast<long>(direct.capture.size() / 2), direct.firstSample + first + count + 2400);
    // The best lag has to be exactly 0: a sound track shifted by a single sample frame against the
    // picture fails here.
    EXPECT_EQ(BestLag(video.sound, direct.capture, direct.firstSample, first, count, 2400), 0);
    const double videoLevel = Rms(video.sound, first, count);
    const double captureLevel = Rms(direct.capture, direct.firstSample + first, count);
    // Rules out a silent capture, which would make the ratio below a division by zero and its
    // logarithm meaningless.
    ASSERT_GT(captureLevel, 0.001);
    // The difference is in decibels. Within 1 dB means a ratio of about 0.89 to 1.12, room for
    // what lossy compression changes but not for a wrong volume.
    EXPECT_NEAR(20 * std::log10(videoLevel / captureLevel), 0.0, 1.0);
    fs::remove_all(folder);
}

// Frames drawn two at a time by the stream come out in order, each exactly what the screenshot
// renderer draws of the same frame.
TEST(Render, TheStreamDrawsEachFrameAsTheScreenshotsDo) {
    const fs::path folder = TestFolder("tovi-render-stream");
    PlayOptions options;
    options.headless = true;
    options.builtin = true;
    options.autoplay = true;
    options.fps = 30;
    options.dataDir = (folder / "data").string();
    options.screenshotWidth = 320;
    options.screenshotHeight = 180;
    PlaySession session(options);
    while (!(PauseGame::IsStart && LevelController::nowTime >= 10) && session.frames() < 100000) {
        session.RunFrame();
    }
    for (const bool software : {false, true}) {
        std::vector<Image> expected;
        std::vector<Image> drawn;
        PictureStream stream(320, 180, software);
        EXPECT_EQ(stream.gl(), !software);
        ScreenshotRenderer screenshot(320, 180, software);
        Image picture;
        picture.width = 320;
        picture.height = 180;
        picture.pixels.resize(320 * 180 * 4);
        for (int frame = 0; frame < 8; ++frame) {
            session.RunFrame();
            screenshot.Render(session.app().engine());
            expected.push_back(screenshot.Capture());
            if (stream.Draw(session.app().engine(), picture.pixels.data())) {
                drawn.push_back(picture);
            }
        }
        if (stream.Finish(picture.pixels.data())) {
            drawn.push_back(picture);
        }
        ASSERT_EQ(drawn.size(), expected.size());
        for (size_t i = 0; i < drawn.size(); ++i) {
            EXPECT_EQ(drawn[i].pixels, expected[i].pixels)
                << "frame " << i << (software ? " (software)" : "");
        }
        // The frames differ from one another, so an order mixed up would show.
        EXPECT_NE(expected.front().pixels, expected.back().pixels);
    }
    fs::remove_all(folder);
}

// The largest difference between a pixel's colour channels over the picture: 0 for grey.
int Colourfulness(const Image& picture) {
    int most = 0;
    for (size_t i = 0; i + 3 < picture.pixels.size(); i += 4) {
        const int r = picture.pixels[i], g = picture.pixels[i + 1], b = picture.pixels[i + 2];
        most = std::max({most, std::abs(r - g), std::abs(g - b), std::abs(r - b)});
    }
    return most;
}

// A level's effects and videos are drawn into the video as into the window: here a global
// grayscale over the whole play leaves a colourful level grey.
TEST(Render, ChartEffectsAreInTheVideo) {
    const fs::path folder = TestFolder("tovi-render-effects");
    const fs::path level = fixtures::MakeLevel("render-effects", fixtures::OneNoteChart(1.0), 3);
    Image halves;
    halves.width = 64;
    halves.height = 36;
    for (int i = 0; i < 64 * 36; ++i) {
        const bool left = i % 64 < 32;
        halves.pixels.insert(halves.pixels.end(),
                             {uint8_t(left ? 230 : 20), uint8_t(left ? 30 : 200), 40, 255});
    }
    SavePng(halves, level / "Illustration.png");
    const auto render = [&](const std::string& name) {
        RenderOptions options = AutoplayRender(folder, name);
        options.play.builtin = false;
        options.play.levelFolder = level.string();
        options.size = "160x90";
        options.fps = 30;
        options.play.practice = Section(0, 1);
        Render(options);
        return testing::DecodeVideo(options.out, 15);
    };
    const testing::DecodedVideo plain = render("plain.mp4");
    ASSERT_TRUE(plain.opened);
    EXPECT_GT(Colourfulness(plain.kept), 60);
    std::ofstream(level / "extra.json") << R"({"bpm": [{"time": [0, 0, 1], "bpm": 60}],
        "effects": [{"start": [-5, 0, 1], "end": [100, 0, 1], "shader": "grayscale", "global": true}]})";
    const testing::DecodedVideo grey = render("grey.mp4");
    ASSERT_TRUE(grey.opened);
    EXPECT_EQ(grey.frames, plain.frames);
    // What colour is left is the video's halved colour resolution at the edges.
    EXPECT_LT(Colourfulness(grey.kept), 16);
    fs::remove_all(folder);
    fs::remove_all(level);
}

TEST(Render, EachContainerHoldsItsCodecs) {
    const struct {
        const char* file;
        const char* codec;
        const char* videoCodec;
        const char* audioCodec;
    } cases[] = {{"a.webm", nullptr, "vp9", "opus"},
                 {"b.mkv", nullptr, "h264", "aac"},
                 {"c.mkv", "vp9", "vp9", "opus"},
                 {"D.MP4", nullptr, "h264", "aac"}};
    const fs::path folder = TestFolder("tovi-render-containers");
    for (const auto& c : cases) {
        RenderOptions options = AutoplayRender(folder, c.file);
        options.size = "160x90";
        options.fps = 20;
        // A second of the level about its first note (at 3.75 s): a section without one is refused.
        options.play.practice = Section(3.5, 4.5);
        if (c.codec != nullptr) {
            options.codec = c.codec;
        }
        std::string err;
        const RenderSummary summary = Render(options, &err);
        const testing::DecodedVideo video = testing::DecodeVideo(options.out);
        ASSERT_TRUE(video.opened) << c.file << ": " << err;
        EXPECT_EQ(video.videoCodec, c.videoCodec) << c.file;
        EXPECT_EQ(video.audioCodec, c.audioCodec) << c.file;
        EXPECT_EQ(video.frames, summary.frames) << c.file;
        // Matroska keeps the AAC encoder's lead-in (a frame of 1024) in what decodes.
        EXPECT_NEAR(static_cast<double>(video.sound.size() / 2), summary.frames * 2400.0, 2048) << c.file;
    }
    fs::remove_all(folder);
}

TEST(Render, RefusesBadRequestsBeforeAnyWork) {
    const fs::path folder = TestFolder("tovi-render-refused");
    const std::string data = (folder / "data").string();
    const std::string mp4 = (folder / "out.mp4").string();
    // A folder already standing where one of the cases wants its video.
    fs::create_directories(folder / "taken.mp4");
    // Code 2 is for a request that is wrong in itself, code 1 for an output that cannot be
    // written. Limits are tried just past their edge: 7682 and 4322 are each two pixels over, so
    // that the size stays even and the rule about odd sizes does not answer first; likewise 241
    // frames a second, and a crf of 52 for h264 and 64 for vp9.
    const struct {
        std::vector<std::string> args;
        int code;
        const char* says;
    } cases[] = {
        {{"-o", (folder / "out.avi").string()}, 2, "must end in .mp4"},
        {{"-o", (folder / "out").string()}, 2, "must end in .mp4"},
        {{"-o", mp4, "--codec", "vp9"}, 2, "vp9 video goes in .mkv or .webm"},
        {{"-o", mp4, "--codec", "av1"}, 2, "--codec takes h264 or vp9"},
        {{"-o", mp4, "--size", "641x360"}, 2, "must be even"},
        {{"-o", mp4, "--size", "7682x4320"}, 2, "over the largest video"},
        {{"-o", mp4, "--size", "7680x4322"}, 2, "over the largest video"},
        {{"-o", mp4, "--size", "-640x360"}, 2, "--size takes WIDTHxHEIGHT"},
        {{"-o", mp4, "--size", "640x360x2"}, 2, "--size takes WIDTHxHEIGHT"},
        {{"-o", mp4, "--size", "0x0"}, 2, "--size takes WIDTHxHEIGHT"},
        {{"-o", mp4, "--fps", "0"}, 2, "between 1 and 240"},
        {{"-o", mp4, "--fps", "241"}, 2, "between 1 and 240"},
        {{"-o", mp4, "--crf", "52"}, 2, "0 (best) to 51"},
        {{"-o", (folder / "out.webm").string(), "--crf", "64"}, 2, "0 (best) to 63"},
        {{"-o", mp4, "--preset", "quick"}, 2, "--preset takes one of ultrafast"},
        {{"-o", mp4, "--from", "3", "--to", "2"}, 2, "--to must be a time later than --from"},
        {{"-o", mp4, "--from", "nan"}, 2, "--from must be a time of at least 0"},
        {{"-o", mp4, "--from", "3", "--loop", "0"}, 2, "--loop 0 plays the section until it is left"},
        {{"-o", mp4, "--speed", "3"}, 2, "--speed must be 0.5 to 2.0"},
        {{"-o", mp4, "--replay", mp4}, 2, "--replay plays the replay's own touches"},
        {{"-o", (folder / "taken.mp4").string()}, 1, "it is a folder"},
        {{"-o", (folder / "missing" / "out.mp4").string()}, 1, "cannot write"},
    };
    for (const auto& c : cases) {
        // Each request is complete and playable apart from the case's own arguments, so the
        // refusal can only come from those. Every case begins with -o and a path, which is why
        // args[1] can name it in the messages.
        std::vector<std::string> args = {"render", "--builtin", "--autoplay", "--quiet", "--data-dir", data};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const Outcome run = RunTool(args);
        EXPECT_EQ(run.code, c.code) << c.args[1] << " " << run.err;
        EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
        // Refused before the play: no settings store was even opened.
        EXPECT_FALSE(fs::exists(data)) << c.args[1];
    }
    EXPECT_TRUE(fs::is_directory(folder / "taken.mp4"));
    // With neither a level nor autoplay named, the command line itself is refused.
    const Outcome neither = RunTool({"render", "-o", mp4});
    EXPECT_EQ(neither.code, 2);
    EXPECT_FALSE(fs::exists(mp4));
    fs::remove_all(folder);
}

TEST(Render, AFormatWhoseEncoderIsMissingIsNamed) {
    // This is a copy, so the encoder name changed below does not reach the format other code gets.
    VideoFormat format = *VideoFormatFor("x.mkv");
    EXPECT_FALSE(MissingEncoder(format));
    format.audioEncoder = "no-such-encoder";
    EXPECT_EQ(MissingEncoder(format), "no-such-encoder");
}

// Ctrl+C halfway: the program stops with the interrupted code and leaves nothing in OUT's
// folder, neither OUT nor the file it was being written to.
TEST(Render, CtrlCStopsCleanlyAndLeavesNoFile) {
    const fs::path folder = TestFolder("tovi-render-interrupted");
    // The video has a folder to itself, apart from the settings, so that an empty folder at the
    // end speaks for the output alone.
    const fs::path videos = folder / "videos";
    fs::create_directories(videos);
    const std::string out = (videos / "play.mp4").string();
    const std::string data = (folder / "data").string();
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    // execl returns only if the program could not be started. The child then leaves through _exit,
    // so that it does not carry on as a second copy of the test program; its 127 fails the exit
    // code check below.
    if (child == 0) {
        execl(TOVI_PLAYER_BINARY, "toviplayer", "render", "--builtin", "--autoplay", "--size", "320x180",
              "--fps", "30", "--quiet", "--data-dir", data.c_str(), "-o", out.c_str(),
              static_cast<char*>(nullptr));
        _exit(127);
    }
    // Once the video is being written (the temporary file exists and has grown), interrupt.
    bool writing = false;
    // Waits up to 600 * 50 ms = 30 s.
    for (int i = 0; i < 600 && !writing; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        for (const fs::directory_entry& entry : fs::directory_iterator(videos)) {
            writing = writing || (entry.is_regular_file() && entry.file_size() > 0);
        }
    }
    EXPECT_TRUE(writing);
    // Sent even if no file was seen, so that waitpid does not sit through a whole render after a
    // failure.
    kill(child, SIGINT);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // The program has to handle the signal and exit by itself; being killed by it would leave no
    // exit code to read.
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    // 128 + 2, the shell's convention for a program ended by SIGINT.
    EXPECT_EQ(WEXITSTATUS(status), 130);
    EXPECT_TRUE(fs::is_empty(videos));
    fs::remove_all(folder);
}

// Renders killed with SIGKILL in the middle of writing leave their temporaries (nothing can
// stop that); the next render to the same folder removes every one of them, and then leaves
// nothing but its own video.
TEST(Render, TheNextRenderRemovesWhatKilledRendersLeft) {
    const fs::path folder = TestFolder("tovi-render-killed");
    const fs::path videos = folder / "videos";
    fs::create_directories(videos);
    const std::string out = (videos / "play.mp4").string();
    const std::string data = (folder / "data").string();
    const auto start = [&] {
        const pid_t child = fork();
        if (child == 0) {
            execl(TOVI_PLAYER_BINARY, "toviplayer", "render", "--builtin", "--autoplay", "--size", "320x180",
                  "--fps", "30", "--quiet", "--data-dir", data.c_str(), "-o", out.c_str(), "--to", "5",
                  static_cast<char*>(nullptr));
            _exit(127);
        }
        return child;
    };
    constexpr int kKills = 5;
    for (int kill = 0; kill < kKills; ++kill) {
        const pid_t child = start();
        ASSERT_GE(child, 0);
        // Once its own temporary file is there: a name with its process id in the tag.
        const std::string mark = ".tovi-output-" + std::to_string(child) + "-";
        bool writing = false;
        for (int i = 0; i < 1500 && !writing; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            for (const fs::directory_entry& entry : fs::directory_iterator(videos)) {
                writing = writing || entry.path().filename().string().starts_with(mark);
            }
        }
        EXPECT_TRUE(writing);
        ::kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        // Each render removed what the one killed before it left: only this one's file stays.
        EXPECT_EQ(std::distance(fs::directory_iterator(videos), {}), 1) << "after kill " << kill + 1;
    }

    const pid_t last = start();
    int status = 0;
    ASSERT_EQ(waitpid(last, &status, 0), last);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    std::vector<std::string> left;
    for (const fs::directory_entry& entry : fs::directory_iterator(videos)) {
        left.push_back(entry.path().filename().string());
    }
    EXPECT_EQ(left, std::vector<std::string>{"play.mp4"});
    fs::remove_all(folder);
}

} // namespace
} // namespace tovi
