// The menu opened headless on a data folder of its own, as the menu's tests drive it: waiting for
// the library to be read, pressing keys, reading what the list shows.
#pragma once

#include "../prefs/TempFolder.hpp"
#include "GoldenImage.hpp"
#include "PlayFixtures.hpp"
#include "app/PlaySession.hpp"
#include "chart/ChartWriter.hpp"
#include "engine/Input.hpp"
#include "engine/headless/HeadlessBackend.hpp"
#include "engine/ui/RectTransform.hpp"
#include "play/LevelController.hpp"
#include "ui/MenuCtrl.hpp"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace tovi::fixtures {

namespace fs = std::filesystem;

// A level of two taps on a still line over three seconds of music.
inline void WriteLevel(const fs::path& folder) {
    fs::create_directories(folder);
    Chart chart;
    JudgeLineSet line = StillLine(-3);
    line.notesAbove = {MakeNote(NoteType::Click, 1.0, 0), MakeNote(NoteType::Click, 2.0, 1)};
    chart.judgeLineList = {line};
    chart.numOfNotes = 2;
    std::ofstream(folder / "chart.json") << ChartWriter::WriteChart(chart);
    WriteMarkerMusic(folder / "music.wav", 3.0);
}

class MenuFixture : public ::testing::Test {
protected:
    fs::path Library() const { return data_ / "Tracks"; }

    // Opens the menu on the data folder and waits until every level in it has been read.
    void Open(bool autoplay = false) {
        PlayOptions options = Options(data_);
        options.autoplay = autoplay;
        Open(options);
    }
    void Open(PlayOptions options) {
        options.screenshotWidth = 960;
        options.screenshotHeight = 540;
        session_ = std::make_unique<PlaySession>(options);
        ASSERT_TRUE(WaitForMenu());
    }

    // Levels are read on a thread of their own, in real time: frames wait for it a little.
    bool WaitForMenu() {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (std::chrono::steady_clock::now() < until) {
            session_->RunFrame();
            const MenuCtrl* menu = MenuCtrl::instance.get();
            if (menu != nullptr && menu->object().activeInHierarchy() && menu->settled()) {
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    }

    MenuCtrl& menu() { return *MenuCtrl::instance; }

    // One frame with the keys held, then one with none.
    void Press(std::initializer_list<KeyCode> keys, std::string text = {}) {
        InputFrame down;
        for (const KeyCode key : keys) {
            down.SetKey(key, true);
        }
        down.text = std::move(text);
        session_->app().backend().QueueInput(std::move(down));
        session_->RunFrame();
        session_->app().backend().QueueInput(InputFrame{});
        session_->RunFrame();
    }

    // A press and release of the pointer in the middle of a control.
    void Click(const SceneObject& control) {
        const ui::UILayout layout = ui::LayoutOf(control);
        const Vector3 centre = layout.toScreen.MultiplyPoint(
            {layout.rect.x + layout.rect.width / 2, layout.rect.y + layout.rect.height / 2, 0});
        session_->app().backend().Tap({centre.x, centre.y});
        session_->RunFrames(2);
    }

    std::vector<std::string> ShownNames() {
        std::vector<std::string> names;
        for (const int entry : menu().catalog().shown()) {
            names.push_back(menu().catalog().entries()[static_cast<size_t>(entry)].name);
        }
        return names;
    }

    // The level of the play the scene is playing, or none.
    static const LevelInfo* PlayedLevel() {
        const LevelController* controller = LevelController::instance();
        return controller != nullptr ? controller->play().request().level.get() : nullptr;
    }

    std::string SelectedName() {
        const LevelEntry* entry = menu().catalog().selectedEntry();
        return entry == nullptr ? std::string() : entry->name;
    }

    // The screen now against a golden picture.
    ::testing::AssertionResult LooksLike(const std::string& golden) {
        const fs::path shot = root_.Path() / (golden + ".png");
        session_->SaveScreenshot(shot.string());
        return testing::MatchesGolden(LoadPicture(shot), golden);
    }

    tovi::TempFolder root_;
    fs::path data_ = root_.Path() / "data";
    std::unique_ptr<PlaySession> session_;
};

} // namespace tovi::fixtures
