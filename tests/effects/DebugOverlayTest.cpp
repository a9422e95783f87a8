// The debug overlay's log capture and frame time.
#include "effects/CapturedLog.hpp"
#include "effects/SmoothDeltaTime.hpp"
#include "engine/Error.hpp"
#include "engine/Files.hpp"
#include "engine/OutputFile.hpp"

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace tovi {
namespace {

namespace fs = std::filesystem;

TEST(CapturedLog, EntriesNameTheLevelAfterTheTime) {
    const struct {
        LogLevel level;
        const char* entry;
    } cases[] = {
        {LogLevel::Error, "\n\n[WHEN] Error: text\n "},
        {LogLevel::Assert, "\n\n[WHEN] Assert: text\n "},
        {LogLevel::Warning, "\n\n[WHEN] Warning: text\n "},
        {LogLevel::Info, "\n\n[WHEN] Log: text\n "},
        {LogLevel::Debug, "\n\n[WHEN] Log: text\n "},
        {LogLevel::Exception, "\n\n[WHEN] Exception: text\n "},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(LogEntry("WHEN", c.level, "text", ""), c.entry) << CapturedLevelName(c.level);
    }
    EXPECT_EQ(LogEntry("WHEN", LogLevel::Error, "boom", "at Frame()"), "\n\n[WHEN] Error: boom\n at Frame()");
}

TEST(CapturedLog, TheTimeIsTheLocalDateAndTime) {
    const char* previous = std::getenv("TZ");
    const std::string saved = previous != nullptr ? previous : "";
    ::setenv("TZ", "UTC", 1);
    ::tzset();
    EXPECT_EQ(LocalDateTimeText(0), "Thu Jan  1 00:00:00 1970");
    EXPECT_EQ(LocalDateTimeText(1798232568), "Fri Dec 25 21:02:48 2026");
    if (previous != nullptr) {
        ::setenv("TZ", saved.c_str(), 1);
    } else {
        ::unsetenv("TZ");
    }
    ::tzset();
}

TEST(CapturedLog, OnlyErrorsAssertionsAndExceptionsAreShown) {
    CapturedLog log;
    log.Add("t1", LogLevel::Info, "Music path : a.ogg");
    log.Add("t2", LogLevel::Warning, "slow");
    log.Add("t3", LogLevel::Exception, "ChartFormatError: bad");
    log.Add("t4", LogLevel::Error, "no file");
    log.Add("t5", LogLevel::Assert, "broken");
    log.Add("t6", LogLevel::Debug, "card probed");
    EXPECT_EQ(log.loggedMsg(), "\n\n[t1] Log: Music path : a.ogg\n \n\n[t2] Warning: slow\n "
                               "\n\n[t3] Exception: ChartFormatError: bad\n \n\n[t4] Error: no file\n "
                               "\n\n[t5] Assert: broken\n \n\n[t6] Log: card probed\n ");
    EXPECT_EQ(log.showMsg(), "\n\n[t3] Exception: ChartFormatError: bad\n \n\n[t4] Error: no file\n "
                             "\n\n[t5] Assert: broken\n ");
}

class CapturedLogExport : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = fs::temp_directory_path() / ("tovi-captured-log-" + std::to_string(::getpid()));
        fs::remove_all(folder_);
        fs::create_directories(folder_);
    }
    void TearDown() override { fs::remove_all(folder_); }
    fs::path folder_;
};

TEST_F(CapturedLogExport, ClearEmptiesTheScreenButTheFileKeepsEverything) {
    CapturedLog log;
    log.Add("t1", LogLevel::Error, "first");
    log.Add("t2", LogLevel::Warning, "second");
    log.Clear();
    EXPECT_EQ(log.showMsg(), "");
    log.Add("t3", LogLevel::Exception, "third");
    EXPECT_EQ(log.showMsg(), "\n\n[t3] Exception: third\n ");

    const fs::path file = folder_ / "log.txt";
    WriteFileWhole(file, "an older, longer log that must not survive in part");
    log.Export(file);
    EXPECT_EQ(ReadAllText(file, {1 << 20, "a log"}),
              "\n\n[t1] Error: first\n \n\n[t2] Warning: second\n \n\n[t3] Exception: third\n ");
}

TEST_F(CapturedLogExport, ATargetThatIsAFolderIsRefusedAndLeftAlone) {
    CapturedLog log;
    log.Add("t1", LogLevel::Error, "first");
    const fs::path target = folder_ / "log.txt";
    fs::create_directories(target / "inside");
    EXPECT_THROW(log.Export(target), FileError);
    EXPECT_TRUE(fs::is_directory(target / "inside"));
}

// Passes at 60 per second, a 2 s hitch, then 60 per second again:
//
//   |....1.5 s of samples....|------ 2 s, no pass ------|H.......... passes ..........
//                                                        ^ the hitch's pass
// Each pass adds one sample and drops one, so the span (and the mean) holds while any sample
// from before the hitch is kept; once they are gone, the mean is the frame time again.
TEST(SmoothDeltaTime, AHitchLeavesTheWindowOneSampleAPass) {
    constexpr double kFrame = 1.0 / 60;
    SmoothDeltaTime smooth;
    // The first pass has nothing to measure: the engine's last frame time.
    EXPECT_DOUBLE_EQ(smooth.Sample(0, 0.02), 0.02);
    double now = 0;
    double frameTime = 0;
    for (int i = 0; i < 200; ++i) {
        now += kFrame;
        frameTime = smooth.Sample(now, kFrame);
    }
    EXPECT_NEAR(frameTime, kFrame, 1e-9);
    const int steady = static_cast<int>(smooth.count());
    EXPECT_NEAR(steady, 1.5 / kFrame + 1, 2);

    now += 2.0;
    // The 2 s pause and the frames before it over the samples kept: about 26 frames a second.
    const double held = (2.0 + (steady - 1) * kFrame) / steady;
    EXPECT_NEAR(smooth.Sample(now, 2.0), held, 1e-9);

    const struct {
        int passesAfter;
        double frameTime;
    } after[] = {
        {1, held},
        {steady - 1, held},
        {steady, kFrame},
        {steady + 200, kFrame},
    };
    int done = 0;
    for (const auto& c : after) {
        for (; done < c.passesAfter; ++done) {
            now += kFrame;
            frameTime = smooth.Sample(now, kFrame);
        }
        EXPECT_NEAR(frameTime, c.frameTime, 1e-9) << c.passesAfter << " passes after";
    }
    // Back to a 1.5 s window.
    EXPECT_NEAR(static_cast<int>(smooth.count()), steady, 1);
}

} // namespace
} // namespace tovi
