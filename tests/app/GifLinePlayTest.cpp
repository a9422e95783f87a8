// A GIF line picture in a whole headless play: the line's picture is the frame its state picks,
// from frames made at load; a broken GIF leaves the template's picture and the play goes on.
#include "PlayFixtures.hpp"
#include "app/PlaySession.hpp"
#include "engine/Log.hpp"
#include "engine/SpriteRenderer.hpp"
#include "gameplay/JudgementLine.hpp"
#include "play/LevelController.hpp"
#include "play/PauseGame.hpp"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace tovi {
namespace {

using namespace fixtures;

// Builds a level folder from the shared GIF chart, the given bytes as frames.gif and 9 seconds of
// marker music. The bytes are a parameter so that one test can pass a whole picture and the other
// a damaged one under the same chart. The caller removes the folder.
fs::path GifLevel(const std::string& name, const std::string& gif) {
    const fs::path folder = TempFolder(name);
    fs::copy_file(fs::path(TOVI_APP_FIXTURES) / "newer" / "gif.json", folder / "chart.json");
    std::ofstream(folder / "frames.gif", std::ios::binary) << gif;
    WriteMarkerMusic(folder / "music.wav", 9);
    return folder;
}

std::string FramesGif() {
    std::ifstream in(fs::path(TOVI_ENGINE_FIXTURES) / "frames.gif", std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(GifLinePlay, TheLineShowsTheFrameItsStatePicks) {
    const fs::path level = GifLevel("gif", FramesGif());
    PlayOptions options = Options(level / "data");
    options.levelFolder = level.string();
    options.autoplay = true;
    PlaySession session(options);
    std::set<const Sprite*> shown;
    std::shared_ptr<const SpriteFrames> frames;
    // The frame limit ends the loop if the play never starts or its clock stalls; too few pictures
    // are then collected and the count after the loop fails. 8.5 s stays inside the 9 s of music.
    for (int i = 0; i < 20000 && !(PauseGame::IsStart && LevelController::nowTime >= 8.5); ++i) {
        session.RunFrame();
        LevelController* controller = LevelController::instance();
        // From the first frame the play field has stepped.
        if (controller == nullptr || controller->judgelines.empty() || !PauseGame::IsStart ||
            !(LevelController::nowTime > 0)) {
            continue;
        }
        const SpriteRenderer* picture = controller->judgelines[0]->lineShow.get();
        ASSERT_NE(picture, nullptr);
        ASSERT_NE(picture->frames, nullptr);
        // The frames are the ones made at load, all through the play.
        if (!frames) {
            // Holding a share keeps the first set alive, so a set made later could not reuse its
            // address and pass the pointer comparison below.
            frames = picture->frames;
        }
        ASSERT_EQ(picture->frames, frames);
        ASSERT_EQ(frames->frames.size(), 4u);
        const int32_t frame = controller->field().lines()[0].gifFrame;
        // Must come before the index is used: the cast to size_t would turn -1 into a huge index.
        ASSERT_GE(frame, 0) << LevelController::nowTime;
        EXPECT_EQ(picture->sprite, frames->frames[static_cast<size_t>(frame)]) << LevelController::nowTime;
        shown.insert(picture->sprite.get());
    }
    // The set keeps distinct sprites, so 4 means each of the four frames was on the line at some
    // time; a picture stuck on one frame would give 1.
    EXPECT_EQ(shown.size(), 4u);
    fs::remove_all(level);
}

TEST(GifLinePlay, ABrokenGifLeavesTheTemplatePictureAndThePlayGoesOn) {
    // The first 120 bytes keep the start of the GIF but lose its end, so decoding begins and then
    // runs out of data.
    const fs::path level = GifLevel("broken-gif", FramesGif().substr(0, 120));
    std::vector<std::string> warnings;
    // Subscribed before the session is built, so that warnings given while the level loads are
    // caught too.
    const LogSubscription log([&warnings](LogLevel level, std::string_view message) {
        if (level == LogLevel::Warning) {
            warnings.emplace_back(message);
        }
    });
    PlayOptions options = Options(level / "data");
    options.levelFolder = level.string();
    options.autoplay = true;
    PlaySession session(options);
    for (int i = 0; i < 20000 && !(PauseGame::IsStart && LevelController::nowTime >= 3); ++i) {
        session.RunFrame();
    }
    LevelController* controller = LevelController::instance();
    ASSERT_NE(controller, nullptr);
    const SpriteRenderer* gifLine = controller->judgelines[0]->lineShow.get();
    const SpriteRenderer* stillLine = controller->judgelines[1]->lineShow.get();
    EXPECT_EQ(gifLine->frames, nullptr);
    EXPECT_EQ(gifLine->sprite, stillLine->sprite);
    const std::string gif = (level / "frames.gif").string();
    EXPECT_NE(std::find(warnings.begin(), warnings.end(),
                        "Line picture " + gif + " cannot be shown: ImageError: " + gif +
                            ": the image cannot be decoded: the GIF is cut short"),
              warnings.end());
    // Plays on from about 3 s to the result screen, showing that the failed picture does not stop
    // the play later either.
    EXPECT_TRUE(session.RunToEnd());
    EXPECT_TRUE(session.finished());
    fs::remove_all(level);
}

} // namespace
} // namespace tovi
