// The built-in level as a player sees it, drawn by the software renderer at fixed game times and
// compared with stored pictures (with a tolerance: font rasterising may move a few pixels).
#include "FixedFolderLock.hpp"
#include "GoldenImage.hpp"
#include "PlayFixtures.hpp"
#include "app/PlaySession.hpp"
#include "engine/SceneObject.hpp"
#include "engine/Screen.hpp"
#include "engine/prefs/Prefs.hpp"
#include "engine/sdl/Screenshot.hpp"
#include "play/LevelController.hpp"
#include "play/PauseGame.hpp"

#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

namespace tovi {
namespace {

namespace fs = std::filesystem;

// Other builds may run the same tests on this machine at once: each process has its own folder.
fs::path TestFolder(const std::string& name) {
    return fs::temp_directory_path() / (name + "-" + std::to_string(::getpid()));
}

// Autoplay of the built-in level with its settings in an empty folder, pictures at half size.
PlayOptions AutoplayInFreshFolder(const fs::path& folder) {
    fs::remove_all(folder);
    fs::create_directories(folder);
    PlayOptions options;
    options.headless = true;
    options.builtin = true;
    options.autoplay = true;
    options.dataDir = (folder / "data").string();
    options.screenshotWidth = 960;
    options.screenshotHeight = 540;
    return options;
}

TEST(GoldenPlay, TheBuiltInLevelLooksAsItShould) {
    const fs::path folder = TestFolder("tovi-golden-play");
    PlayOptions options = AutoplayInFreshFolder(folder);
    // The build's first notes, a tilted line carrying a hold, the chorus on the centred line, and
    // the finale with the side line; then the result screen.
    const std::pair<double, const char*> moments[] = {
        {10.0, "builtin-10s"}, {30.0, "builtin-30s"}, {45.0, "builtin-45s"}, {66.0, "builtin-66s"}};
    for (const auto& [time, name] : moments) {
        options.screenshots.emplace_back(time, (folder / (std::string(name) + ".png")).string());
    }
    options.resultScreenshot = (folder / "result.png").string();
    {
        PlaySession session(options);
        ASSERT_TRUE(session.RunToEnd());
        ASSERT_TRUE(session.finished());
        // The result screen covers the play scene; its heads-up display is not drawn under it.
        EXPECT_EQ(SceneObject::Find("GameUI"), nullptr);
    }
    for (const auto& [time, name] : moments) {
        EXPECT_TRUE(testing::MatchesGolden(LoadPicture(folder / (std::string(name) + ".png")), name)) << time;
    }
    EXPECT_TRUE(testing::MatchesGolden(LoadPicture(folder / "result.png"), "builtin-result"));
    fs::remove_all(folder);
}

TEST(GoldenPlay, TheBackgroundCoversWindowsOfEveryShapeUndistorted) {
    const fs::path folder = fs::temp_directory_path() / "tovi-golden-shapes";
    const fixtures::FixedFolderLock lock(folder);
    PlayOptions options = AutoplayInFreshFolder(folder);
    const struct {
        int width;
        int height;
        const char* name;
    } shapes[] = {{720, 540, "shape-4x3"},
                  {864, 540, "shape-16x10"},
                  {1260, 540, "shape-21x9"},
                  {540, 960, "shape-tall"}};
    {
        PlaySession session(options);
        for (int i = 0; i < 20000 && !(PauseGame::IsStart && LevelController::nowTime >= 3); ++i) {
            session.RunFrame();
        }
        for (const auto& shape : shapes) {
            // The window takes the new shape; a frame lets everything fit itself to it.
            Screen::SetSize(shape.width, shape.height);
            session.RunFrame();
            ScreenshotRenderer renderer(shape.width, shape.height);
            renderer.Render(session.app().engine());
            renderer.SavePng((folder / (std::string(shape.name) + ".png")).string());
        }
    }
    for (const auto& shape : shapes) {
        EXPECT_TRUE(
            testing::MatchesGolden(LoadPicture(folder / (std::string(shape.name) + ".png")), shape.name));
    }
    fs::remove_all(folder);
}

TEST(GoldenPlay, ThePausePanelAndItsCountdown) {
    const fs::path folder = TestFolder("tovi-golden-pause");
    PlayOptions options = AutoplayInFreshFolder(folder);
    {
        PlaySession session(options);
        for (int i = 0; i < 20000 && !(PauseGame::IsStart && LevelController::nowTime >= 20); ++i) {
            session.RunFrame();
        }
        PauseGame* pause = LevelController::instance()->pauseManager.get();
        pause->ClickPauseButton();
        pause->ClickPauseButton();
        session.RunFrames(60);
        session.SaveScreenshot((folder / "paused.png").string());
        pause->ClickContinueButton();
        session.RunFrames(150);
        session.SaveScreenshot((folder / "countdown.png").string());
    }
    EXPECT_TRUE(testing::MatchesGolden(LoadPicture(folder / "paused.png"), "builtin-paused"));
    EXPECT_TRUE(testing::MatchesGolden(LoadPicture(folder / "countdown.png"), "builtin-countdown"));
    fs::remove_all(folder);
}

using Moments = std::vector<std::pair<double, const char*>>;

// Autoplays a fixture chart from a fixed folder (the level's name on screen is the folder's) and
// compares a picture at each moment with its golden. An exact clock (a buffer of one frame at 128
// frames a second): each picture is taken at exactly its game time, away from the notes' times,
// whatever the start's place in the buffer. `files` are copied beside the chart.
void ExpectPicturesOfFixture(const std::string& folderName, const fs::path& fixture, double musicSeconds,
                             const Moments& moments, const std::vector<fs::path>& files = {}) {
    const fs::path folder = fs::temp_directory_path() / folderName;
    const fixtures::FixedFolderLock lock(folder);
    fs::remove_all(folder);
    fs::create_directories(folder);
    fs::copy_file(fixture, folder / "chart.json");
    for (const fs::path& file : files) {
        fs::copy_file(file, folder / file.filename());
    }
    fixtures::WriteMarkerMusic(folder / "music.wav", musicSeconds);
    fs::create_directories(folder / "data");
    PlayOptions options = fixtures::Options(folder / "data");
    options.dspBuffer = 375;
    options.levelFolder = folder.string();
    options.autoplay = true;
    options.fps = 128;
    options.screenshotWidth = 960;
    options.screenshotHeight = 540;
    for (const auto& [time, name] : moments) {
        options.screenshots.emplace_back(time, (folder / (std::string(name) + ".png")).string());
    }
    {
        PlaySession session(options);
        ASSERT_TRUE(session.RunToEnd());
        ASSERT_TRUE(session.finished());
    }
    for (const auto& [time, name] : moments) {
        EXPECT_TRUE(testing::MatchesGolden(LoadPicture(folder / (std::string(name) + ".png")), name)) << time;
    }
    fs::remove_all(folder);
}

TEST(GoldenPlay, FakeNotesAreDrawnWhereTheyWereAsTheirLineComesIntoView) {
    // A line that waits far above the screen with its fake notes, sweeps in, turns, and leaves
    // again below, beside a still line with fakes among its real notes: the pictures were taken
    // when every fake note ran every frame wherever it was.
    ExpectPicturesOfFixture("tovi-golden-fake-notes", fs::path(TOVI_APP_FIXTURES) / "fake_notes.json", 9,
                            {{154 / 128.0, "fake-notes-1.20s"},
                             {269 / 128.0, "fake-notes-2.10s"},
                             {448 / 128.0, "fake-notes-3.50s"},
                             {678 / 128.0, "fake-notes-5.30s"}});
}

TEST(GoldenPlay, ParentLinesCarryTheirChildrenAndTheScoreFollowsItsLine) {
    // A turning parent carries a child that turns with it and a red grandchild that does not;
    // a fourth line carries the score across the screen and is not drawn itself.
    ExpectPicturesOfFixture("tovi-golden-parents",
                            fs::path(TOVI_APP_FIXTURES) / "newer" / "golden_parents.json", 5,
                            {{128 / 128.0, "parents-1.00s"}, {288 / 128.0, "parents-2.25s"}});
}

TEST(GoldenPlay, AGifLineAndSkewedNotes) {
    // The top line's picture is the four-frame GIF: its gif event runs it through once in the
    // first two seconds (blue at 1 s), then it loops by itself (yellow at 2.75 s). The notes of
    // the bottom line lean more the farther they are; the hold does not.
    ExpectPicturesOfFixture("tovi-golden-gif-skew",
                            fs::path(TOVI_APP_FIXTURES) / "newer" / "golden_gif_skew.json", 5,
                            {{128 / 128.0, "gif-skew-1.00s"}, {352 / 128.0, "gif-skew-2.75s"}},
                            {fs::path(TOVI_ENGINE_FIXTURES) / "frames.gif"});
}

} // namespace
} // namespace tovi
