// The debug overlay over a headless play: what it captures, writes and shows, and its buttons.
#include "app/DebugOverlay.hpp"

#include "GoldenImage.hpp"
#include "app/PlaySession.hpp"
#include "effects/MyDebugger.hpp"
#include "engine/Files.hpp"
#include "engine/Input.hpp"
#include "engine/Log.hpp"
#include "engine/SceneObject.hpp"
#include "engine/TextMesh.hpp"
#include "engine/sdl/Screenshot.hpp"
#include "gameplay/JudgementLine.hpp"
#include "play/LevelController.hpp"
#include "play/PauseGame.hpp"

#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace tovi {
namespace {

namespace fs = std::filesystem;

// Each test steps a headless, autoplayed session of the built-in level frame by frame, then checks
// what the debug overlay logs, shows or changes. Options are read when the PlaySession is
// constructed, so a test sets debugOverlay first. The level clock, the overlay and its enabled
// flag are reached through static members, which the whole process shares, so tests run to a known
// game time before they look at them.
class DebugOverlay : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes running at the same time apart. Tests within one
        // process share the name, hence the removal before the folder is created.
        folder_ = fs::temp_directory_path() / ("tovi-debug-overlay-" + std::to_string(::getpid()));
        fs::remove_all(folder_);
        fs::create_directories(folder_);
        options_.headless = true;
        options_.builtin = true;
        options_.autoplay = true;
        options_.dataDir = (folder_ / "data").string();
        // The button test's pointer position and the golden picture both depend on this size.
        options_.screenshotWidth = 960;
        options_.screenshotHeight = 540;
    }
    void TearDown() override {
        // The flag is static and would carry over into the next test, so it goes back to the
        // build's default.
        MyDebugger::isEnabled = MyDebugger::kDebugBuild;
        fs::remove_all(folder_);
    }

    static void PlayUntil(PlaySession& session, double gameTime) {
        // Time alone is not enough to stop on, as the static clock can still hold an earlier
        // level's value. The frame limit turns a level that never starts into a failure instead of
        // a hang.
        for (int i = 0; i < 20000 && !(PauseGame::IsStart && LevelController::nowTime >= gameTime); ++i) {
            session.RunFrame();
        }
        // A fatal assertion returns only from this helper, so the calling test still runs its next
        // line.
        ASSERT_GE(LevelController::nowTime, gameTime);
    }

    fs::path folder_;
    PlayOptions options_;
};

TEST_F(DebugOverlay, ShowsErrorsOverThePlaySceneAndWritesTheWholeLog) {
    options_.debugOverlay = true;
    PlaySession session(options_);
    PlayUntil(session, 10);
    MyDebugger* debugger = MyDebugger::instance();
    ASSERT_NE(debugger, nullptr);
    EXPECT_TRUE(debugger->object().isPersistent());
    // A fixed stamp, so that the picture is the same every day.
    debugger->dateTimeText = [] { return std::string("Fri Dec 25 21:02:48 2026"); };

    Log::Warning("only in the file");
    Log::Error("Chart read error : shown on the overlay");
    const std::string shown = debugger->log().showMsg();
    EXPECT_NE(shown.find("] Error: Chart read error : shown on the overlay\n "), std::string::npos) << shown;
    EXPECT_EQ(shown.find("only in the file"), std::string::npos) << shown;

    // The picture has to be taken before ClearLog, while the error is still on the overlay.
    session.SaveScreenshot((folder_ / "overlay.png").string());
    EXPECT_TRUE(testing::MatchesGolden(LoadPicture(folder_ / "overlay.png"), "debug-overlay", 24, 0.01));

    // Clearing before exporting proves that the file is written from the full log and not from the
    // text on show.
    debugger->ClearLog();
    debugger->ExportLog();
    const std::string written = ReadAllText(folder_ / "data" / "log.txt");
    // The level's own lines from its loading, the warning and the cleared error: everything.
    EXPECT_NE(written.find("] Log: NotesCount : Real "), std::string::npos) << written;
    EXPECT_NE(written.find("] Warning: only in the file\n "), std::string::npos);
    EXPECT_NE(written.find("] Error: Chart read error : shown on the overlay\n "), std::string::npos);
    EXPECT_EQ(debugger->log().showMsg(), "");
}

TEST_F(DebugOverlay, ShowLineNumFlipsEveryLinesNumberInThePlayScene) {
    options_.debugOverlay = true;
    PlaySession session(options_);
    PlayUntil(session, 2);
    const auto numbersShown = [] {
        std::vector<bool> shown;
        for (const Ref<JudgementLine>& line : LevelController::instance()->judgelines) {
            shown.push_back(line->lineNumShow->object().activeSelf());
        }
        return shown;
    };
    const std::vector<bool> before = numbersShown();
    // With no lines the loop below would pass without checking anything.
    ASSERT_FALSE(before.empty());
    MyDebugger::instance()->ShowLineNum();
    const std::vector<bool> flipped = numbersShown();
    // Compared line by line, because two unequal vectors could differ in just one entry: {true,
    // false} must become {false, true}.
    for (size_t i = 0; i < before.size(); ++i) {
        EXPECT_NE(flipped[i], before[i]) << "line " << i;
    }
    MyDebugger::instance()->ShowLineNum();
    EXPECT_EQ(numbersShown(), before);
}

TEST_F(DebugOverlay, RestartPlaysTheLevelAgainOnlyFromThePlayScene) {
    options_.debugOverlay = true;
    PlaySession session(options_);
    // In the menu (the level is not up yet) it does nothing.
    session.RunFrame();
    ASSERT_EQ(LevelController::instance(), nullptr);
    MyDebugger::instance()->Restart();
    MyDebugger::instance()->ShowLineNum();
    PlayUntil(session, 5);
    // Kept only to compare addresses. The level it points to may be gone after the restart, so it
    // must not be dereferenced.
    const LevelController* first = LevelController::instance();
    MyDebugger::instance()->Restart();
    session.RunFrames(2);
    EXPECT_NE(LevelController::instance(), first);
    // The clock had reached at least 5 before the restart, so a value below 1 means the level
    // began again.
    EXPECT_LT(LevelController::nowTime, 1);
    // The overlay outlives the scene change.
    EXPECT_NE(MyDebugger::instance(), nullptr);
}

TEST_F(DebugOverlay, ItsButtonsAnswerThePointer) {
    options_.debugOverlay = true;
    PlaySession session(options_);
    PlayUntil(session, 2);
    Log::Error("to be cleared");
    ASSERT_NE(MyDebugger::instance()->log().showMsg(), "");
    // "Clear Log", the second button, in the 960 x 540 picture (input has its origin at the
    // bottom left): pressed in one drawn frame, released in the next.
    const Vector2 clearLog{58, 540 - 84};
    // The input script holds these two by reference, so changing them before a frame decides what
    // that frame receives.
    TouchPhase phase = TouchPhase::Canceled;
    bool touching = false;
    session.app().backend().SetInputScript([&](long, double, InputFrame& input) {
        if (touching) {
            input.AddTouch({0, phase, clearLog, {}});
        }
    });
    const auto drawnFrame = [&](bool touch, TouchPhase touchPhase) {
        touching = touch;
        phase = touchPhase;
        session.RunFrame();
        session.SaveScreenshot((folder_ / "frame.png").string());
    };
    drawnFrame(false, TouchPhase::Canceled);
    drawnFrame(true, TouchPhase::Began);
    // The press alone must not clear the log; that takes the release.
    EXPECT_NE(MyDebugger::instance()->log().showMsg(), "");
    drawnFrame(true, TouchPhase::Ended);
    drawnFrame(false, TouchPhase::Canceled);
    EXPECT_EQ(MyDebugger::instance()->log().showMsg(), "");
    // Clearing empties only the shown text, and the full log keeps the error.
    EXPECT_NE(MyDebugger::instance()->log().loggedMsg().find("] Error: to be cleared"), std::string::npos);
}

TEST_F(DebugOverlay, WhereItIsOffItLeavesAndOnlyWarningsAndErrorsAreLogged) {
    PlaySession session(options_);
    AddDebugOverlay(false);
    std::vector<std::pair<LogLevel, std::string>> lines;
    // The line arrives as a view, so it is copied to outlive the callback. Being declared after
    // the vector, the subscription is destroyed first and cannot write into a dead one.
    const LogSubscription capture(
        [&lines](LogLevel level, std::string_view line) { lines.emplace_back(level, std::string(line)); });
    session.RunFrames(3);
    EXPECT_EQ(MyDebugger::instance(), nullptr);
    EXPECT_EQ(SceneObject::Find("MyDebugger"), nullptr);
    // Drops whatever the first three frames logged, so that the exact comparison below sees just
    // these three calls.
    lines.clear();
    Log::Info("dropped");
    Log::Warning("kept");
    Log::Error("kept too");
    const std::vector<std::pair<LogLevel, std::string>> expected = {{LogLevel::Warning, "kept"},
                                                                    {LogLevel::Error, "kept too"}};
    EXPECT_EQ(lines, expected);
}

} // namespace
} // namespace tovi
