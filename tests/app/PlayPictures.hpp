// A play test that takes pictures of its play: a folder of its own holding one level and its
// settings, an exact clock (128 frames a second, a buffer of one frame), 960 x 540 pictures
// saved under their golden's names and compared once the play is over.
#pragma once

#include "GoldenImage.hpp"
#include "PlayFixtures.hpp"
#include "app/PlaySession.hpp"
#include "engine/SceneObject.hpp"
#include "engine/prefs/Prefs.hpp"
#include "play/LevelController.hpp"
#include "play/PauseGame.hpp"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

namespace tovi::testing {

// A chart of the one line, every note above it at `speed`.
inline Chart OneLineChart(JudgeLineSet line, float speed) {
    for (NoteData& note : line.notesAbove) {
        note.speed = speed;
    }
    Chart chart;
    chart.numOfNotes = static_cast<int32_t>(line.notesAbove.size());
    chart.judgeLineList = {std::move(line)};
    return chart;
}

class PlayPictures : public ::testing::Test {
protected:
    // The level (its name shows on screen) with the chart and `musicSeconds` of music, autoplayed.
    void MakeLevel(const std::string& prefix, const std::string& levelName, const Chart& chart,
                   double musicSeconds) {
        root_ = std::filesystem::temp_directory_path() /
                (prefix + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "-" +
                 std::to_string(::getpid()));
        std::filesystem::remove_all(root_);
        level_ = root_ / levelName;
        std::filesystem::create_directories(level_);
        std::ofstream(level_ / "chart.json") << ChartWriter::WriteChart(chart);
        fixtures::WriteMarkerMusic(level_ / "music.wav", musicSeconds);
        data_ = root_ / "data";
        std::filesystem::create_directories(data_);
        Prefs::UseFile(data_ / "settings.sqlite");
        options_ = fixtures::Options(data_);
        options_.dspBuffer = 375;
        options_.levelFolder = level_.string();
        options_.autoplay = true;
        options_.fps = 128;
        options_.screenshotWidth = 960;
        options_.screenshotHeight = 540;
    }
    void TearDown() override { std::filesystem::remove_all(root_); }

    static void PlayUntil(PlaySession& session, double gameTime) {
        for (int i = 0; i < 20000 && !(PauseGame::IsStart && LevelController::nowTime >= gameTime); ++i) {
            session.RunFrame();
        }
        ASSERT_GE(LevelController::nowTime, gameTime);
    }
    static void RunUntilFound(PlaySession& session, const char* name) {
        for (int i = 0; i < 20000 && SceneObject::Find(name) == nullptr; ++i) {
            session.RunFrame();
        }
        ASSERT_NE(SceneObject::Find(name), nullptr) << name;
    }
    // Saves the screen under the golden's name, to compare once the session is over.
    void Shoot(PlaySession& session, const std::string& name) {
        session.SaveScreenshot((root_ / (name + ".png")).string());
        shots_.push_back(name);
    }
    void ExpectGoldens() const {
        for (const std::string& name : shots_) {
            EXPECT_TRUE(MatchesGolden(LoadPicture(root_ / (name + ".png")), name)) << name;
        }
    }

    std::filesystem::path root_;
    std::filesystem::path level_;
    std::filesystem::path data_;
    PlayOptions options_;
    std::vector<std::string> shots_;
};

} // namespace tovi::testing
