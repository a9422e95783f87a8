// The menu as a player meets it, headless: the library it lists, the keys that drive it, the
// difficulty classes, the player bar, starting a level and coming back to the same choice, and
// how it looks with levels and without.
#include "../audio/ReadSound.hpp"
#include "../prefs/TempFolder.hpp"
#include "../ui/RunProgram.hpp"
#include "../ui/SkinFixture.hpp"
#include "../ui/ZipBuilder.hpp"
#include "../util/PrintSettings.hpp"
#include "FixedFolderLock.hpp"
#include "GoldenImage.hpp"
#include "MenuFixture.hpp"
#include "PlayFixtures.hpp"
#include "app/PlaySession.hpp"
#include "app/SkinsPanel.hpp"
#include "app/TitleCard.hpp"
#include "engine/DataFolder.hpp"
#include "engine/Files.hpp"
#include "engine/SceneManager.hpp"
#include "engine/SceneObject.hpp"
#include "engine/Time.hpp"
#include "engine/audio/AudioSettings.hpp"
#include "engine/audio/WavWriter.hpp"
#include "engine/headless/HeadlessBackend.hpp"
#include "engine/prefs/Prefs.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/RectTransform.hpp"
#include "framework/UIManager.hpp"
#include "gameplay/JudgementRecord.hpp"
#include "play/LevelController.hpp"
#include "play/LevelInfo.hpp"
#include "play/OverUI.hpp"
#include "play/PauseGame.hpp"
#include "play/PracticeOptions.hpp"
#include "play/ScoreManager.hpp"
#include "ui/FolderPicker.hpp"
#include "ui/LevelDetails.hpp"
#include "ui/MenuCtrl.hpp"
#include "ui/OptionsCtrl.hpp"
#include "ui/PlayerBarCtrl.hpp"
#include "ui/PracticeCtrl.hpp"
#include "ui/SongPreview.hpp"
#include "ui/UpdateLogPanel.hpp"
#include "util/LanguageDictionary.hpp"
#include "util/SecurityUtils.hpp"
#include "util/SettingTable.hpp"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace tovi {
namespace {

namespace fs = std::filesystem;
using Lv = LevelInfo::HarderLV;

using Menu = fixtures::MenuFixture;
using fixtures::WriteLevel;

// No level is written before Open, so the data folder has no Tracks folder yet and the menu itself
// has to create it. The help text is checked by three fragments instead of as a whole: it contains
// the path of this test's own folder, which is built at run time.
TEST_F(Menu, WithoutAResourcesFolderItIsCreatedAndTheMenuSaysHowToAddLevels) {
    Open();
    EXPECT_TRUE(fs::is_directory(Library()));
    EXPECT_TRUE(menu().catalog().entries().empty());
    // ASSERT here because the lines below go through this pointer: a fatal failure returns from
    // the test body before they run.
    ASSERT_NE(menu().view.empty.get(), nullptr);
    EXPECT_TRUE(menu().view.empty->activeSelf());
    const std::string& text = menu().view.emptyText->text;
    EXPECT_NE(text.find(Library().string()), std::string::npos) << text;
    EXPECT_NE(text.find(".zip"), std::string::npos) << text;
    EXPECT_NE(text.find("Hold A"), std::string::npos) << text;

    // Start with nothing to start says so and stays in the menu.
    Press({KeyCode::Return});
    EXPECT_EQ(session_->messages().back(), "There is no level to start yet");
    EXPECT_TRUE(menu().object().activeInHierarchy());
}

// Five folders are written and four are listed: .unpacking, whose name starts with a dot, is left
// out, and so is the plain file notes.txt. Numbers in names compare as numbers. Ignoring case, a
// comparison character by character would put song.10 before Song.9, because '1' sorts before '9'.
TEST_F(Menu, ListsLevelFoldersInNaturalOrderWithWhatTheirNamesSay) {
    for (const char* name : {"song.10", "Song.9", "Alpha.Composer.Artist.7", ".unpacking", "Broken"}) {
        WriteLevel(Library() / name);
    }
    // What is left of Broken is a folder with music and no chart. It must still be listed, so that
    // the player can select it and read why it cannot be played; the end of the test does that.
    fs::remove(Library() / "Broken" / "chart.json");
    std::ofstream(Library() / "notes.txt") << "not a level";
    Open();

    EXPECT_EQ(ShownNames(),
              (std::vector<std::string>{"Alpha.Composer.Artist.7", "Broken", "Song.9", "song.10"}));
    // With no choice stored the first row is selected. The title is the part of the folder name
    // before its first dot, so Alpha.Composer.Artist.7 shows as Alpha.
    EXPECT_EQ(SelectedName(), "Alpha.Composer.Artist.7");
    EXPECT_EQ(menu().view.title->text, "Alpha");

    // Typing filters by title; Backspace takes the last character back off.
    Press({}, "son");
    // The filter ignores case, as "son" finds Song.9 too. Alpha, selected until now, is no longer
    // among the rows, so the selection moves to the first one that is.
    EXPECT_EQ(ShownNames(), (std::vector<std::string>{"Song.9", "song.10"}));
    EXPECT_EQ(SelectedName(), "Song.9");
    Press({KeyCode::Backspace});
    Press({KeyCode::Backspace});
    Press({KeyCode::Backspace});
    // Three letters took three presses to remove. Press runs a second frame with no key down, so
    // each call counts as a new Backspace and not as one key held.
    EXPECT_EQ(ShownNames().size(), 4u);

    // The level that cannot be played says why, in the details.
    Press({KeyCode::UpArrow});
    // The selection stayed on Song.9 when the filter went. In the order Alpha, Broken, Song.9,
    // song.10 the row above it is Broken.
    EXPECT_EQ(SelectedName(), "Broken");
    // The details are read on another thread, so frames have to run until the menu has settled
    // before the problem text can be checked.
    ASSERT_TRUE(WaitForMenu());
    EXPECT_TRUE(menu().view.problem->object().activeSelf());
    EXPECT_FALSE(menu().view.problem->text.empty());
}

// Checks that the menu works through the events of a frame in their order and does not look just
// at which keys are down. The four levels sort as Alpha.7, Beta.8, Delta.6, Gamma.9, which is the
// order the arrow presses at the end step through.
TEST_F(Menu, EveryKeyPressBetweenTwoFramesCounts) {
    for (const char* name : {"Alpha.7", "Beta.8", "Gamma.9", "Delta.6"}) {
        WriteLevel(Library() / name);
    }
    Open();
    ASSERT_EQ(SelectedName(), "Alpha.7");
    // One frame brings everything, 12 ms apart: "ga" typed, two Backspaces, "b" typed, and then
    // two presses of the down arrow.
    InputFrame frame;
    // The characters typed during the frame share this one string, and Text events point into it
    // by start and length: (0, 2) is "ga" and (2, 1) is "b". The letters therefore reach the menu
    // on either side of the Backspaces, although they are stored together.
    frame.text = "gab";
    double time = 10;
    auto add = [&](InputEvent e) {
        // The clock moves on before the event is stamped, so no two events share a time: the first
        // is at 10.012 and the sixth, the "b", at 10.072.
        e.time = time += 0.012;
        frame.events.push_back(e);
    };
    // Puts a press and its release into the same frame. SetKey is not called, so the events are
    // the one trace of the key: a menu that asked only for the keys held in this frame would miss
    // both Backspaces.
    auto key = [&](KeyCode k) {
        for (const TouchPhase phase : {TouchPhase::Began, TouchPhase::Ended}) {
            InputEvent e;
            e.kind = InputEvent::Kind::Key;
            e.phase = phase;
            e.key = k;
            add(e);
        }
    };
    auto text = [&](uint32_t begin, uint32_t length) {
        InputEvent e;
        e.kind = InputEvent::Kind::Text;
        e.textBegin = begin;
        e.textLength = length;
        add(e);
    };
    text(0, 2);
    key(KeyCode::Backspace);
    key(KeyCode::Backspace);
    text(2, 1);
    session_->app().backend().QueueInput(std::move(frame));
    session_->RunFrame();
    // Both Backspaces took their letter: the filter is "b", not "g" or "ga".
    EXPECT_EQ(menu().catalog().filter(), "b");
    // Of the four names Beta.8 is the one with a "b" in its title. Had one Backspace been lost,
    // the filter would be "gb" and the list empty.
    EXPECT_EQ(ShownNames(), (std::vector<std::string>{"Beta.8"}));

    Press({KeyCode::Backspace});
    ASSERT_EQ(ShownNames().size(), 4u);
    ASSERT_EQ(SelectedName(), "Beta.8") << "the selection stays as the filter goes";
    // The lambdas hold frame by reference, so giving the variable a new value makes them fill the
    // new frame, and it has to be given one because the old content was moved out. The time
    // variable is not reset: the next event is stamped 10.084, later than those of the first
    // batch.
    frame = InputFrame{};
    key(KeyCode::DownArrow);
    key(KeyCode::DownArrow);
    session_->app().backend().QueueInput(std::move(frame));
    session_->RunFrame();
    // From Beta.8 the rows below are Delta.6 and then Gamma.9. A menu that took two presses in one
    // frame for one would stop at Delta.6.
    EXPECT_EQ(SelectedName(), "Gamma.9") << "two rows down, one for each press";
}

TEST_F(Menu, DifficultyGoesRoundTheFiveClassesWithTheirColours) {
    Open();
    struct Step {
        const char* name;
        Color colour;
    };
    // The rows are in the order ChangeDifficulty visits them, starting after IN, the class this
    // menu opens with. The last row is IN again, so five steps close the circle, which the check
    // after the loop relies on.
    const Step cycle[] = {
        {"AT", {72 / 255.0f, 86 / 255.0f, 234 / 255.0f, 200 / 255.0f}},
        {"SP", {50 / 255.0f, 50 / 255.0f, 50 / 255.0f, 1}},
        {"EZ", {51 / 255.0f, 1, 64 / 255.0f, 200 / 255.0f}},
        {"HD", {251 / 255.0f, 1, 51 / 255.0f, 200 / 255.0f}},
        {"IN", {1, 51 / 255.0f, 51 / 255.0f, 200 / 255.0f}},
    };
    ASSERT_EQ(menu().lv, Lv::IN);
    for (const Step& step : cycle) {
        menu().ChangeDifficulty();
        EXPECT_EQ(menu().diffcultyShow->text, step.name);
        EXPECT_EQ(menu().harderShow->color, step.colour) << step.name;
    }
    EXPECT_EQ(menu().lv, Lv::IN);
    // The arrow keys go either way.
    Press({KeyCode::LeftArrow});
    // Left goes one back from IN to HD. The first Right returns to IN and the second goes on to
    // AT, the same step that ChangeDifficulty took first in the loop above.
    EXPECT_EQ(menu().lv, Lv::HD);
    Press({KeyCode::RightArrow});
    Press({KeyCode::RightArrow});
    EXPECT_EQ(menu().lv, Lv::AT);
}

// Closing moves the bar left, one place a frame, until it is past a limit that the test puts at
// -299 for this text. The last place must be at or beyond the limit and the one before it still
// short of it, so the bar stops at the first step that clears its text.
TEST_F(Menu, ThePlayerBarClosesInTwelveFramesToTheFirstPlaceBeyondItsText) {
    Open();
    SceneObject* bar = SceneObject::Find("PlayerBar");
    ASSERT_NE(bar, nullptr);
    PlayerBarCtrl& ctrl = *bar->GetComponent<PlayerBarCtrl>();
    ASSERT_NE(ctrl.text.get(), nullptr);
    // The text is fixed because the distance to close depends on it; the figures at the end of the
    // test hold for these ten characters.
    ctrl.text->text = "0123456789";
    // Puts the bar at x = 0, its open place, so that the first click below has nothing to move and
    // the places recorded belong to the closing alone.
    ctrl.rect->SetAnchoredPosition({0, ctrl.rect->anchoredPosition().y});
    ASSERT_FALSE(PlayerBarCtrl::isOn);
    ctrl.Click(); // open: already there
    ctrl.Click(); // close
    std::vector<float> places;
    // Twenty frames are more than the twelve expected, so a bar that went on moving would add
    // places and fail the count. A place equal to the last one is not added again, so the frames
    // after the bar has stopped do not count.
    for (int i = 0; i < 20; ++i) {
        session_->RunFrame();
        const float x = ctrl.rect->anchoredPosition().x;
        if (places.empty() || x != places.back()) {
            places.push_back(x);
        }
    }
    ASSERT_FALSE(places.empty());
    EXPECT_EQ(places.size(), 12u);
    EXPECT_NEAR(places.back(), -321, 1.0);
    EXPECT_LE(places.back(), -299);
    EXPECT_GT(places[places.size() - 2], -299);
}

TEST_F(Menu, HoldingAWhileStartingPlaysTheBuiltInLevelWhateverIsSelected) {
    WriteLevel(Library() / "Song.3");
    Open();
    ASSERT_EQ(SelectedName(), "Song.3");
    // The letter comes along as text, as it would from a real keyboard, so the menu has to cope
    // with the typed "a" as well as with the key that is held.
    Press({KeyCode::A, KeyCode::Return}, "a");
    // The play scene does not exist straight after the key press, so frames run until it does. The
    // limit of 600 lets a start that never happens fail the test instead of hanging it.
    for (int i = 0; i < 600 && SceneManager::GetSceneByName("GamePlay") == nullptr; ++i) {
        session_->RunFrame();
    }
    session_->RunFrame();
    const LevelInfo* played = PlayedLevel();
    ASSERT_NE(played, nullptr);
    // Song.3 lies in a folder, so a level without a path proves that the selection was passed
    // over.
    EXPECT_FALSE(played->ResourcesPath.has_value()) << "the built-in level has no folder";
    EXPECT_FALSE(played->chart.has_value()) << "its text is let go once read";
    EXPECT_NE(SceneManager::GetSceneByName("GamePlay"), nullptr);
}

TEST_F(Menu, APlayedLevelComesBackToTheSameLevelAndDifficulty) {
    for (const char* name : {"First.A.B.1", "Second.C.D.12", "Third.E.F.3"}) {
        WriteLevel(Library() / name);
    }
    // Autoplay hits the notes by itself, so the play reaches its end without input and the result
    // is known beforehand: the two notes of WriteLevel, both Perfect.
    Open(true);
    Press({KeyCode::DownArrow});
    Press({KeyCode::LeftArrow});
    ASSERT_EQ(SelectedName(), "Second.C.D.12");
    Press({KeyCode::Return});

    ASSERT_TRUE(session_->RunToEnd());
    ASSERT_TRUE(session_->finished()) << (session_->messages().empty() ? "" : session_->messages().back());
    const LevelInfo* played = PlayedLevel();
    ASSERT_NE(played, nullptr);
    // The folder name Second.C.D.12 falls into the title, two names joined by a comma and the
    // number 12. The class HD is not in the name: it comes from the left arrow pressed in the
    // menu, one step back from IN.
    EXPECT_EQ(played->musicName, "Second");
    EXPECT_EQ(played->levelInfo, "C,D");
    EXPECT_EQ(played->levelHarder, 12);
    EXPECT_EQ(played->levelHarderLv, Lv::HD);
    EXPECT_EQ(session_->Result().perfect, 2);
    // The play keeps the chart it read, not the text it read it from.
    EXPECT_FALSE(played->chart.has_value());
    EXPECT_NE(played->Chart, nullptr);

    // Gives the result screen two seconds, at 120 frames a second, before its back button is
    // pressed.
    session_->RunFrames(240);
    SceneObject* over = SceneObject::Find("OverUI");
    ASSERT_NE(over, nullptr);
    over->GetComponent<OverUI>()->ClickBack();
    ASSERT_TRUE(WaitForMenu());
    EXPECT_EQ(SelectedName(), "Second.C.D.12");
    EXPECT_EQ(menu().lv, Lv::HD);
    EXPECT_EQ(menu().diffcultyShow->text, "HD");
    // Autoplay stores no best.
    EXPECT_EQ(menu().view.best->text, "No best score yet");
}

// Bests are stored under the MD5 of the chart, a class and the kind of input, so one level can
// have two. The test writes them straight into the settings file between sessions and reads what a
// newly opened menu makes of them.
TEST_F(Menu, TheDetailsShowTheTouchBestAndTheKeyboardBestSideBySide) {
    WriteLevel(Library() / "Song.3");
    Open();
    const LevelDetails* details = menu().catalog().Details(menu().catalog().selected());
    ASSERT_NE(details, nullptr);
    // A copy, because details points into the catalog of a menu that goes when the session is
    // reset in the loop below.
    const std::string md5 = details->md5;
    struct Case {
        int32_t touch;
        int32_t keyboard;
        const char* shown;
    };
    // Scores are shown with seven digits, so 912345 reads 0912345. Whichever best is missing
    // leaves no gap or label behind, and the fixed text appears when both are.
    const Case cases[] = {
        {0, 0, "No best score yet"},
        {912345, 0, "BEST  0912345"},
        {0, 1000000, "KEYBOARD  1000000"},
        {912345, 1000000, "BEST  0912345    KEYBOARD  1000000"},
    };
    for (const Case& c : cases) {
        // The old session has to go first for two reasons: the settings are about to be changed
        // underneath it, and Open builds the new PlaySession before assigning it to session_, so
        // without the reset two sessions would exist at once.
        session_.reset();
        Prefs::UseFile(data_ / "settings.sqlite");
        for (const auto& [score, input] :
             {std::pair{c.touch, PlayInput::Touch}, {c.keyboard, PlayInput::Keyboard}}) {
            if (score > 0) {
                ScoreManager::SetLevelScore(md5, 2, score, input);
            } else {
                // Zero stands for no best, and the key has to be removed because the cases share
                // one settings file: the third case would otherwise still find the touch best of
                // 912345 that the second one stored.
                Prefs::DeleteKey(ScoreManager::LevelScoreKey(md5, 2, input));
            }
        }
        Open();
        EXPECT_EQ(menu().view.best->text, c.shown);
    }
}

// The zip of a level folder: its files inside one folder named `folder`, as archives often are.
void WriteLevelZip(const fs::path& archive, const std::string& folder) {
    // The level is first written to a scratch folder under the name wanted inside the archive,
    // then read back as bytes, so the zip holds just what WriteLevel produces.
    const TempFolder made;
    WriteLevel(made.Path() / folder);
    std::vector<test::ZipEntrySpec> entries;
    for (const char* file : {"chart.json", "music.wav"}) {
        // Opened as binary so that no newline translation can change the bytes of the music file.
        std::ifstream in(made.Path() / folder / file, std::ios::binary);
        // The entry names carry the folder in front, as in "Later.7/chart.json", which leaves the
        // archive with a single folder at its top and the level's files inside it.
        entries.emplace_back(folder + "/" + file, std::string(std::istreambuf_iterator<char>(in), {}));
    }
    test::WriteZip(archive, entries);
}

// The broken archive is named to sort before the two good ones, so a refresh that gave up at the
// first error would leave the list empty. The good ones also show that .pez is read like .zip.
TEST_F(Menu, ABrokenArchiveIsToldAndTheArchivesAfterItStillBecomeLevels) {
    fs::create_directories(Library());
    test::WriteBytes(Library() / "a-broken.zip", "not an archive");
    WriteLevelZip(Library() / "b.zip", "Song.Composer.Charter.5");
    WriteLevelZip(Library() / "c.pez", "Other.6");
    Open();
    // An unpacked level is named after its archive, not after the folder inside: b.zip holds
    // Song.Composer.Charter.5 and is listed as b.
    EXPECT_EQ(ShownNames(), (std::vector<std::string>{"b", "c"}));
    ASSERT_FALSE(session_->messages().empty());
    // Being the last message, it also shows that the two good archives reported nothing after it.
    EXPECT_EQ(session_->messages().back(), "ZIp.Unzip ---->\na-broken.zip is not a zip archive");
    EXPECT_TRUE(fs::exists(Library() / "a-broken.zip"));
    // The folder around the level is taken off, as an import does.
    const LevelDetails* details = menu().catalog().Details(menu().catalog().selected());
    ASSERT_NE(details, nullptr);
    // The optional is dereferenced only if the check fails: gtest evaluates what is streamed into
    // a check just in that case, and then the problem is there to print.
    EXPECT_FALSE(details->problem.has_value()) << *details->problem;
    EXPECT_TRUE(fs::exists(Library() / "b" / "chart.json"));
}

// Changes the library from outside while the menu is open, in four ways: a folder copied in, an
// archive copied in, a chart overwritten and a folder removed. Each is waited for in real time,
// because the menu notices it while frames go by and not at a fixed frame.
TEST_F(Menu, LevelsAddedWhileItIsOpenAppearAndTheSelectionStays) {
    WriteLevel(Library() / "Alpha.1");
    WriteLevel(Library() / "Beta.2");
    Open();
    Press({KeyCode::DownArrow});
    ASSERT_EQ(SelectedName(), "Beta.2");
    // Runs frames until the rows are exactly these names in this order, or 20 seconds have passed.
    // The short sleep gives the work on other threads real time, which the frames of a headless
    // session do not take by themselves. The final comparison is the answer, so running out of
    // time returns false.
    const auto waitFor = [&](const std::vector<std::string>& names) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (ShownNames() != names && std::chrono::steady_clock::now() < until) {
            session_->RunFrame();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return ShownNames() == names;
    };

    // A folder copied in file by file, and an archive of another.
    const TempFolder elsewhere;
    WriteLevel(elsewhere.Path() / "Gamma.3");
    fs::copy(elsewhere.Path() / "Gamma.3", Library() / "Gamma.3", fs::copy_options::recursive);
    WriteLevelZip(elsewhere.Path() / "Delta.4.zip", "Delta.4");
    fs::copy_file(elsewhere.Path() / "Delta.4.zip", Library() / "Delta.4.zip");
    ASSERT_TRUE(waitFor({"Alpha.1", "Beta.2", "Delta.4", "Gamma.3"})) << ShownNames().size();
    EXPECT_EQ(SelectedName(), "Beta.2");
    // A name can be in the list before its details have been read, and the loop below needs the
    // details of the four levels.
    ASSERT_TRUE(WaitForMenu());
    for (const int entry : menu().catalog().shown()) {
        const LevelDetails* details = menu().catalog().Details(entry);
        ASSERT_NE(details, nullptr);
        EXPECT_FALSE(details->problem.has_value()) << *details->problem;
    }

    // A level whose chart is written after the menu read it is read again.
    std::ofstream(Library() / "Gamma.3" / "chart.json") << "not a chart";
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    const auto gammaProblem = [&] {
        // Index 3 is Gamma.3, the last of the four names waited for above. That holds only up to
        // the removal of Alpha.1, which shortens the list, so the lambda is not used after it.
        const LevelDetails* details = menu().catalog().Details(3);
        return details != nullptr && details->problem.has_value();
    };
    // The change shows up after a reread on another thread, so this polls with the same limit as
    // waitFor. A null from Details counts as not there yet.
    while (!gammaProblem() && std::chrono::steady_clock::now() < until) {
        session_->RunFrame();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_TRUE(gammaProblem());

    // A level taken away goes from the list.
    fs::remove_all(Library() / "Alpha.1");
    ASSERT_TRUE(waitFor({"Beta.2", "Delta.4", "Gamma.3"}));
    // With Alpha.1 gone Beta.2 moves from the second row to the first, so the selection has to
    // follow the level and not the row number.
    EXPECT_EQ(SelectedName(), "Beta.2");
}

TEST_F(Menu, ALevelThatCannotBePlayedComesBackWithItsMessage) {
    WriteLevel(Library() / "Fine.1");
    fs::create_directories(Library() / "No chart.2");
    // The folder has a music file but no chart.json, so starting it has to fail.
    std::ofstream(Library() / "No chart.2" / "music.wav") << "RIFF";
    Open();
    Press({KeyCode::DownArrow});
    ASSERT_EQ(SelectedName(), "No chart.2");
    // Taken before the start, so that the check below proves a new message and cannot be satisfied
    // by one left from opening the menu.
    const size_t before = session_->messages().size();
    Press({KeyCode::Return});
    // WaitForMenu returns at the first frame that shows a settled menu, which may be one from
    // before the start has failed. These frames let the attempt run its course first.
    session_->RunFrames(120);
    ASSERT_TRUE(WaitForMenu());
    EXPECT_TRUE(session_->failed());
    ASSERT_GT(session_->messages().size(), before);
    EXPECT_EQ(SelectedName(), "No chart.2");
}

TEST_F(Menu, AFolderDroppedOnTheWindowIsCopiedInAndSelected) {
    WriteLevel(Library() / "Alpha.1");
    WriteLevel(Library() / "Beta.2");
    // Lies beside the data folder, not in it, so the level can reach the library by the drop
    // alone.
    const fs::path dropped = root_.Path() / "Downloads" / "Zed.Dropped.Charter.4";
    WriteLevel(dropped);
    Open();
    ASSERT_EQ(SelectedName(), "Alpha.1");
    InputFrame drop;
    drop.droppedFiles = {dropped.string()};
    session_->app().backend().QueueInput(std::move(drop));
    session_->RunFrame();
    ASSERT_TRUE(WaitForMenu());
    // Sorted last of three, the new level would not be selected by being first; the selection has
    // to leave Alpha.1 for it.
    EXPECT_EQ(SelectedName(), "Zed.Dropped.Charter.4");
    EXPECT_TRUE(fs::exists(Library() / "Zed.Dropped.Charter.4" / "chart.json"));
    EXPECT_TRUE(fs::exists(dropped / "chart.json")) << "a dropped folder is copied, not moved";
    EXPECT_EQ(menu().view.title->text, "Zed");
}

// Follows values from the fields of the panel into the stored settings and on into a play. There
// are three ways to store one here: leaving a field with Tab or Return, calling ChangeData, and
// flipping a toggle, which needs no confirmation.
TEST_F(Menu, SettingsTypedInThePanelAreStoredAndUsedByTheNextPlay) {
    WriteLevel(Library() / "Song.1");
    Open(true);
    menu().ShowSettingsPenel();
    session_->RunFrame();
    SceneObject* panel = SceneObject::Find("Options");
    ASSERT_NE(panel, nullptr);
    ASSERT_TRUE(panel->activeSelf());
    EXPECT_FALSE(menu().object().activeSelf());
    OptionsCtrl& options = *panel->GetComponent<OptionsCtrl>();
    // Nothing has been stored in this data folder, so these are the values the fields show by
    // default.
    EXPECT_EQ(options.noteSize->text(), "0.055");
    EXPECT_EQ(options.dspBuffer->text(), "512");

    // Tab from nowhere focuses the first field; typing replaces its text; Tab confirms it.
    Press({KeyCode::Tab});
    ASSERT_TRUE(options.musicOffset->isFocused());
    Press({KeyCode::Backspace});
    Press({}, "0.25");
    Press({KeyCode::Tab});
    EXPECT_TRUE(options.hitsoundVolume->isFocused());
    // The fallback of 0 differs from the value typed, so a setting that was not stored would fail
    // here instead of passing by chance.
    EXPECT_FLOAT_EQ(Prefs::GetFloat("MusicOffset", 0), 0.25f);

    options.noteSize->ActivateInputField();
    // Five presses for the five characters of "0.055".
    for (int i = 0; i < 5; ++i) {
        Press({KeyCode::Backspace});
    }
    Press({}, "0.07");
    Press({KeyCode::Return});
    EXPECT_FLOAT_EQ(Prefs::GetFloat("NoteSize", 0), 0.07f);
    EXPECT_EQ(options.status->text, "Saved");

    // A height below the least is stored as the least, and the panel shows what was stored.
    options.showNoteHeight->SetText("5");
    options.ChangeData();
    // The field is rewritten from what was stored, so 5 does not stay on the screen while 20 is in
    // use. The stored value itself is checked once the play has started.
    EXPECT_EQ(options.showNoteHeight->text(), "20");

    // The keyboard toggle is stored as it is flipped, and the next play takes it.
    ASSERT_NE(options.keyboardPlay.get(), nullptr);
    EXPECT_FALSE(options.keyboardPlay->isOn());
    options.keyboardPlay->SetIsOn(true);
    EXPECT_EQ(Prefs::GetInt("KeyboardPlay", 0), 1);

    Press({KeyCode::Escape});
    EXPECT_FALSE(panel->activeSelf());
    ASSERT_TRUE(WaitForMenu());
    Press({KeyCode::Return});
    // Waits for the play scene, then runs ten more frames so that the play has taken over its
    // settings before the fields of LevelController are read.
    for (int i = 0; i < 600 && SceneManager::GetSceneByName("GamePlay") == nullptr; ++i) {
        session_->RunFrame();
    }
    session_->RunFrames(10);
    EXPECT_FLOAT_EQ(LevelController::noteSize, 0.07f);
    // Compared as float because the setting is stored as one; EXPECT_FLOAT_EQ allows for the
    // rounding of such values.
    EXPECT_FLOAT_EQ(static_cast<float>(LevelController::musicOffset), 0.25f);
    EXPECT_FLOAT_EQ(Prefs::GetFloat("ShowNoteHeight", 0), 20.0f);
    ASSERT_NE(LevelController::instance(), nullptr);
    EXPECT_TRUE(LevelController::instance()->keyboardPlay);
}

TEST_F(Menu, AClickedFieldTakesTheTypedValueInsteadOfAddingItToTheOldOne) {
    Open();
    menu().ShowSettingsPenel();
    session_->RunFrame();
    OptionsCtrl& options = *SceneObject::Find("Options")->GetComponent<OptionsCtrl>();
    ASSERT_EQ(options.noteSize->text(), "0.055");
    // A real click at the middle of the field instead of ActivateInputField, because what the
    // click does to the old text is what is tested: without replacing it, typing would give
    // "0.055" and "0.08" in one field.
    Click(options.noteSize->object());
    ASSERT_TRUE(options.noteSize->isFocused());
    Press({}, "0.08");
    EXPECT_EQ(options.noteSize->text(), "0.08");
    // The caret keys mend a typing slip in the middle: 0.08 -> 0.05.
    Press({KeyCode::LeftArrow});
    // Delete takes the character after the caret, the 8. Backspace at the same place would take
    // the 0 before it and leave "0.8".
    Press({KeyCode::Delete});
    Press({}, "5");
    EXPECT_EQ(options.noteSize->text(), "0.05");
    Press({KeyCode::Return});
    EXPECT_FLOAT_EQ(Prefs::GetFloat("NoteSize", 0), 0.05f);
}

// A run's own choices (its switches, a replay's settings) are laid over the stored settings for
// its plays only: the panel shows what is stored, a save there stores nothing of them, and the
// play still uses them.
TEST_F(Menu, ARunsOwnChoicesAreNeitherShownNorSavedByTheSettingsPanel) {
    using S = SettingsSnapshot;
    WriteLevel(Library() / "Song.1");
    // The replay names the chart it belongs to by the MD5 of its text, so the sum has to be taken
    // from the chart.json just written. The list of touches is empty: only the settings in the
    // replay matter here.
    const std::string md5 = SecurityUtils::Md5Sum(ReadAllText(Library() / "Song.1" / "chart.json"));
    const fs::path replay = root_.Path() / "own.replay.json";
    std::ofstream(replay) << R"({"replay":{"format":1,"version":"1","chartMd5":")" << md5
                          << R"(","musicOffset":0.3,"noteSize":0.09,"hyper":false,"fps":120},"touches":[]})";

    struct Case {
        const char* run;
        std::function<void(PlayOptions&)> choose;
        // What the play takes: autoplay, hyper mode, keyboard play, music offset, note size.
        bool autoPlay;
        bool hyperMode;
        bool keyboardPlay;
        float musicOffset;
        float noteSize;
    };
    // The stored settings are hyper mode on, autoplay off, keyboard off, offset 0.02 and note size
    // 0.06. Autoplay and hyper mode exclude each other: choosing autoplay for the run turns the
    // stored hyper mode off, and choosing both leaves neither. The keyboard choice touches nothing
    // else. The replay brings its own offset 0.3, size 0.09 and hyper off.
    const Case cases[] = {
        {"--autoplay", [](PlayOptions& o) { o.autoplay = true; }, true, false, false, 0.02f, 0.06f},
        {"--autoplay --hyper", [](PlayOptions& o) { o.autoplay = o.hyper = true; }, false, false, false,
         0.02f, 0.06f},
        {"--keyboard", [](PlayOptions& o) { o.keyboard = true; }, false, true, true, 0.02f, 0.06f},
        {"--replay", [&](PlayOptions& o) { o.replay = replay.string(); }, false, false, false, 0.3f, 0.09f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.run);
        // The settings are written with no session running, so the data folder and the settings
        // file have to be named by hand before the first write.
        session_.reset();
        DataFolder::Set(data_);
        Prefs::UseFile(data_ / "settings.sqlite");
        WriteExclusiveToggles(&S::hyperMode, true, false);
        WriteSetting(&S::keyboardPlay, false);
        WriteSetting(&S::musicOffset, 0.02f);
        WriteSetting(&S::noteSize, 0.06f);
        // Read back before the menu opens, so it holds what is stored and nothing of the run's own
        // choices.
        const SettingsSnapshot stored = ReadSettingsSnapshot();
        PlayOptions options = fixtures::Options(data_);
        c.choose(options);
        Open(options);

        menu().ShowSettingsPenel();
        session_->RunFrame();
        OptionsCtrl& panel = *SceneObject::Find("Options")->GetComponent<OptionsCtrl>();
        // Used before and after the save. The second time matters too: the fields are filled again
        // from the store, and a run's choice that had slipped into it would show here.
        const auto expectStoredShown = [&] {
            EXPECT_FALSE(panel.autoPlay->isOn());
            EXPECT_TRUE(panel.hyperMode->isOn());
            EXPECT_FALSE(panel.keyboardPlay->isOn());
            EXPECT_EQ(panel.musicOffset->text(), "0.02");
            EXPECT_EQ(panel.noteSize->text(), "0.06");
        };
        expectStoredShown();
        panel.hitsoundVolume->SetText("0.4");
        panel.ChangeData();
        EXPECT_EQ(panel.status->text, "Saved");
        expectStoredShown();
        // Starts from the stored snapshot and changes just the two values the save may touch, so a
        // difference anywhere else fails. From the second case on both values are in the file
        // already, as the cases share a data folder, and setting them again does no harm.
        SettingsSnapshot saved = stored;
        saved.hitSoundsVolume = 0.4f;
        // The buffer field showed 512 while nothing was stored, and a save stores what it shows.
        saved.dspBuffer = 512;
        EXPECT_EQ(ReadSettingsSnapshot(), saved);

        Press({KeyCode::Escape});
        ASSERT_TRUE(WaitForMenu());
        Press({KeyCode::Return});
        for (int i = 0; i < 600 && LevelController::instance() == nullptr; ++i) {
            session_->RunFrame();
        }
        ASSERT_NE(LevelController::instance(), nullptr);
        const SettingsSnapshot& played = LevelController::instance()->play().request().settings;
        EXPECT_EQ(played.autoPlay, c.autoPlay);
        EXPECT_EQ(played.hyperMode, c.hyperMode);
        EXPECT_EQ(played.keyboardPlay, c.keyboardPlay);
        EXPECT_FLOAT_EQ(played.musicOffset, c.musicOffset);
        EXPECT_FLOAT_EQ(played.noteSize, c.noteSize);
        // Checked in each case, the replay included: its file says nothing of the hit sound
        // volume, so the stored 0.4 has to come through.
        EXPECT_FLOAT_EQ(played.hitSoundsVolume, 0.4f);
        // A second look at the store, after the play has begun: using the run's choices must not
        // write them back.
        EXPECT_EQ(ReadSettingsSnapshot(), saved);
    }
}

TEST_F(Menu, TheOffsetPreviewLandsTheNoteByTheOffsetAgainstTheThirdBeat) {
    Open();
    menu().ShowSettingsPenel();
    OptionsCtrl& options = *SceneObject::Find("Options")->GetComponent<OptionsCtrl>();
    OffsetShowCtrl& offset = *options.offsetCtrl;
    struct Case {
        float offset;
        // Seconds into the cycle at which the note lands; none when it never does.
        std::optional<double> lands;
    };
    // The third beat is at 1.5 s and the note lands at 1.5 minus the offset: 0.2 gives 1.3 and
    // -0.4 gives 1.9. For -0.6 it would be 2.1, past the end of the two second cycle, so the note
    // does not land at all.
    const Case cases[] = {{0, 1.5}, {0.2f, 1.3}, {-0.4f, 1.9}, {-0.6f, std::nullopt}};
    for (const Case& c : cases) {
        Prefs::SetFloat("MusicOffset", c.offset);
        // Showing the panel again makes the preview take up the stored offset and start a new
        // cycle, so the time read just below is the start of that cycle.
        options.ShowMe();
        EXPECT_EQ(offset.nowOffset, c.offset);
        // One whole cycle from its start, a frame at a time, noting the beats and the landing.
        const double start = Time::unscaledTime();
        std::vector<double> beats;
        std::optional<double> landed;
        float counter = offset.counter;
        // The small margin absorbs rounding in the sum of frame times. Without it the loop could
        // run one frame into the next cycle and count something that belongs there.
        while (Time::unscaledTime() - start < 2.0 - 1e-6) {
            session_->RunFrame();
            const double at = Time::unscaledTime() - start;
            // A change of the counter marks a beat. The time is taken after the frame, so a beat
            // can be noted up to one frame late, which the tolerance of one and a half frames,
            // 12.5 ms, allows for.
            if (offset.counter != counter) {
                counter = offset.counter;
                beats.push_back(at);
            }
            // Keeps the first frame on which the note is over; later frames of the cycle must not
            // overwrite it.
            if (!landed && offset.n->over) {
                landed = at;
            }
        }
        ASSERT_EQ(beats.size(), 3u) << c.offset;
        EXPECT_NEAR(beats[2], 1.5, 1.5 / 120) << c.offset;
        // Whether there is a landing is compared first, and the times only if both exist, so the
        // case without one reads no empty optional.
        EXPECT_EQ(landed.has_value(), c.lands.has_value()) << c.offset;
        if (landed && c.lands) {
            EXPECT_NEAR(*landed, *c.lands, 1.5 / 120) << c.offset;
        }
    }

    // A tap on the left half leaves a mark where the note is; the right half none. Marks go.
    Prefs::SetFloat("MusicOffset", 0.2f);
    options.ShowMe();
    session_->RunFrames(1);
    const auto marks = [&] {
        int count = 0;
        for (SceneObject* child : offset.judgeline->object().children()) {
            count += child->name() == "TapMark" ? 1 : 0;
        }
        return count;
    };
    // The right half is tapped first, while there are no marks. After a tap on the left its mark
    // would still be there and the count of zero could not be told apart.
    session_->app().backend().Tap({1800, 500});
    session_->RunFrames(2);
    EXPECT_EQ(marks(), 0);
    session_->app().backend().Tap({200, 500});
    session_->RunFrames(2);
    EXPECT_EQ(marks(), 1);
    // One second at 120 frames a second, after which the mark has removed itself.
    session_->RunFrames(120);
    EXPECT_EQ(marks(), 0);
}

// Records the sound of the preview and finds the hit sounds in the recording. It relies on the
// recording and DspTime counting from the same zero, since a time read from one is looked up in
// the other.
TEST_F(Menu, TheOffsetPreviewsHitIsHeardWhereTheNoteLandsInTheSound) {
    const fs::path wav = root_.Path() / "preview.wav";
    double shown = 0;
    {
        PlayOptions options = fixtures::Options(data_);
        options.wavOut = wav.string();
        session_ = std::make_unique<PlaySession>(options);
        ASSERT_TRUE(WaitForMenu());
        Prefs::SetFloat("MusicOffset", 0.2f);
        menu().ShowSettingsPenel();
        shown = AudioSettings::DspTime();
        // Five seconds hold two whole cycles of two seconds, so there are two landings to check,
        // the second one after the preview has started over.
        session_->RunFrames(120 * 5);
        // The session is closed before the recording is read, so that the file is complete.
        session_.reset();
    }
    const test::Sound sound = test::ReadSound(wav);
    ASSERT_GT(sound.channels, 0) << "cannot read " << wav;
    const std::vector<float>& samples = sound.samples;
    // Where each sound begins: loud after at least 20 ms of silence.
    std::vector<double> onsets;
    // Counts the frames of silence in a row, on the first channel. A sound begins above 0.01, but
    // silence needs a level below 0.003; anything between resets the count, so a tail that wavers
    // around one limit is not cut into several sounds. A fiftieth of the sample rate is 20 ms, for
    // instance 960 frames at 48000 Hz.
    long quiet = 0;
    for (long f = 0; f < sound.Frames(); ++f) {
        const float level = std::abs(samples[static_cast<size_t>(f * sound.channels)]);
        if (level > 0.01f && quiet >= sound.sampleRate / 50) {
            onsets.push_back(static_cast<double>(f) / sound.sampleRate);
        }
        quiet = level < 0.003f ? quiet + 1 : 0;
    }
    // Each cycle of two seconds from the panel's showing: the note lands 1.5 - 0.2 s in, and its
    // hit sound starts within a frame and a buffer of that.
    const double bound = 1.0 / 120 + 256.0 / sound.sampleRate;
    for (const double lands : {shown + 1.3, shown + 3.3}) {
        // The beats are among the onsets as well, so the one nearest to the landing is taken. The
        // third beat is 0.2 s away from it, far outside the bound, so a missing hit sound fails
        // and the beat cannot pass for it.
        const auto nearest = std::min_element(onsets.begin(), onsets.end(), [&](double a, double b) {
            return std::abs(a - lands) < std::abs(b - lands);
        });
        // min_element returns the end for an empty range, and the lines below dereference the
        // result.
        ASSERT_NE(nearest, onsets.end());
        // A millisecond of leeway for the measuring of the onset. Apart from that the sound may
        // come late by the bound but not early.
        EXPECT_GE(*nearest - lands, -1e-3) << "heard before it landed";
        EXPECT_LE(*nearest - lands, bound) << "landed at " << lands << ", heard at " << *nearest;
    }
}

TEST_F(Menu, ATapTestSaysHowEarlyOrLateTheTapsWereAndSuggestsTheOffsetThatCancelsThem) {
    struct Case {
        double lateBy;
        const char* says;
        const char* golden;
    };
    const Case cases[] = {{0.04, "ms late on average", "settings-tap-late"},
                          {-0.04, "ms early on average", nullptr}};
    // The picture shows the resources folder: the same on every run.
    data_ = fs::temp_directory_path() / "tovi-golden-tap-test";
    // The folder has one fixed name for all runs, so the lock is taken before the folder is
    // emptied.
    const fixtures::FixedFolderLock lock(data_);
    fs::remove_all(data_);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.says);
        session_.reset();
        Open();
        menu().ShowSettingsPenel();
        OptionsCtrl& options = *SceneObject::Find("Options")->GetComponent<OptionsCtrl>();
        session_->RunFrames(2);
        // The preview has to be running now, or the check that the test silences it would pass
        // without proving anything.
        ASSERT_TRUE(options.offsetCtrl->looping());
        options.StartTapTest();
        // Space after (or before) each beat as the device mixes it, on the first frame past that time.
        for (int beat = 0; beat < TapTest::kBeats; ++beat) {
            // Waits on the audio clock, the one BeatTime is given in. With lateBy at -0.04 the
            // loop ends before the beat, which makes the tap an early one.
            while (AudioSettings::DspTime() < options.tapTest().BeatTime(beat) + c.lateBy) {
                session_->RunFrame();
            }
            EXPECT_FALSE(options.offsetCtrl->looping()) << "the preview's beats are silent during the test";
            Press({KeyCode::Space});
        }
        // The test ends by itself some time after the last beat; one second is enough for that.
        session_->RunFrames(120);
        ASSERT_FALSE(options.tapTest().running());
        EXPECT_TRUE(options.offsetCtrl->looping()) << "the preview starts again after the test";
        EXPECT_EQ(options.tapTest().taps(), TapTest::kBeats);
        // Taps land on the first frame at or past their time: up to a frame and a buffer later.
        EXPECT_NEAR(options.tapTest().mean(), c.lateBy, 0.015);
        // Formatted with the same function as the fields, so the text can be compared as it
        // stands, both in the status line and in the offset field afterwards.
        const std::string suggested = FormatSettingNumber(options.tapTest().SuggestedOffset());
        EXPECT_NE(options.status->text.find(c.says), std::string::npos) << options.status->text;
        EXPECT_NE(options.status->text.find("suggested offset " + suggested + " s"), std::string::npos)
            << options.status->text;
        if (c.golden != nullptr) {
            // The whole line shows, the suggested offset included.
            EXPECT_TRUE(LooksLike(c.golden));
        }
        EXPECT_TRUE(options.useTapOffset->object().activeSelf());
        options.UseTapOffset();
        EXPECT_FLOAT_EQ(Prefs::GetFloat("MusicOffset", 0), options.tapTest().SuggestedOffset());
        EXPECT_EQ(options.musicOffset->text(), suggested);
        // A negative product means opposite signs: taps about 0.04 s late must give an offset of
        // about -0.04. The data folder is not emptied between the cases, so the second one starts
        // with the first one's offset stored and must still come out right.
        EXPECT_LT(Prefs::GetFloat("MusicOffset", 0) * c.lateBy, 0) << "the offset cancels the taps";
    }
    session_.reset();
    fs::remove_all(data_);
}

PracticeCtrl& PracticePanel() {
    // GetPanel returns the base type, so the cast also checks the kind of the panel. EXPECT and
    // not ASSERT, because an ASSERT returns without a value and cannot be used in a function that
    // returns one.
    auto* panel = dynamic_cast<PracticeCtrl*>(UIManager::Instance().GetPanel("Practice"));
    EXPECT_NE(panel, nullptr);
    return *panel;
}

TEST_F(Menu, ThePracticePanelPlaysASectionOfTheChosenLevelAndAStartAfterItTheWholeLevel) {
    WriteLevel(Library() / "Song.3");
    Open(/*autoplay=*/true);
    menu().ShowPracticePanel();
    session_->RunFrames(2);
    PracticeCtrl& practice = PracticePanel();
    ASSERT_TRUE(practice.object().activeSelf());
    EXPECT_FALSE(menu().object().activeSelf());

    // Fields that are no section say so and start nothing.
    const std::pair<const char*, const char*> wrong[] = {{"abc", ""}, {"-1", ""}, {"2", "1.5"}, {"1", "nan"}};
    for (const auto& [from, to] : wrong) {
        SCOPED_TRACE(std::string(from) + " to " + to);
        practice.from->SetText(from);
        practice.to->SetText(to);
        practice.StartPractice();
        EXPECT_FALSE(practice.status->text.empty());
        EXPECT_TRUE(practice.object().activeSelf());
    }

    // Sections that hold no note (the notes are at 1 and 2 s) are refused with what they lack.
    const std::tuple<const char*, const char*, const char*> empty[] = {
        {"2.5", "", "no notes after 2.50 s"},
        {"1.2", "1.8", "no notes between 1.20 and 1.80 s"},
        {"510", "520", "no notes between 510.00 and 520.00 s"},
    };
    for (const auto& [from, to, says] : empty) {
        practice.from->SetText(from);
        practice.to->SetText(to);
        practice.StartPractice();
        EXPECT_EQ(practice.status->text, says);
        EXPECT_TRUE(practice.object().activeSelf());
    }

    // From 1.5 s with no end, the section keeps the tap at 2 s and leaves out the one at 1 s. The
    // five steps must read x0.75, and the same 0.75 has to arrive in the result's practice
    // options.
    practice.from->SetText("1.5");
    practice.to->SetText("");
    for (int i = 0; i < 5; ++i) {
        practice.Slower();
    }
    EXPECT_EQ(practice.speed->text, "x0.75");
    practice.StartPractice();
    ASSERT_TRUE(session_->RunToEnd());
    ASSERT_TRUE(session_->finished());
    PlayResult result = session_->Result();
    ASSERT_TRUE(result.practice);
    EXPECT_EQ(*result.practice, (PracticeOptions{1.5, std::nullopt, 1, 0.75}));
    EXPECT_EQ(result.notes, 1) << "the tap at 1 s is before the section";
    EXPECT_EQ(result.perfect, 1);

    // Back in the menu, Start plays the whole level again.
    session_->RunFrames(240);
    SceneObject* over = SceneObject::Find("OverUI");
    ASSERT_NE(over, nullptr);
    over->GetComponent<OverUI>()->ClickBack();
    ASSERT_TRUE(WaitForMenu());
    // The finished play must be forgotten by now. If the flag were still set, the loop below would
    // end at once and the old practice result would be read as the new one.
    ASSERT_FALSE(session_->finished());
    menu().LoadLevel();
    // The count of frames covers the whole session, practice included, and serves as a limit so
    // that a play that does not end fails the checks instead of hanging.
    while (!session_->finished() && session_->frames() < 100000) {
        session_->RunFrame();
    }
    result = session_->Result();
    EXPECT_FALSE(result.practice);
    EXPECT_EQ(result.notes, 2);
}

// The whole calibration as a player goes through it: a tap test of taps 40 ms after each beat
// as heard, its offset stored, then a keyboard play of taps 40 ms after each note as heard. The
// stored offset must centre the play's hits: the sign the play gives the offset and the clock the
// taps are timed on both matter.
TEST_F(Menu, ATapTestOffsetCentresAPlayOfTheSameLateTaps) {
    struct Case {
        int fps;
        int buffer;
        // Presses land on frames in both, and the clock steps in buffers: on fine clocks the
        // hits are centred to within 2 ms; on the usual ones to within a frame.
        double bound;
    };
    // Frame rate, buffer and allowed error are paired: 2 ms for the two with fine clocks, and a
    // frame for the others, from 4.2 ms at 240 frames a second to 16.7 ms at 60.
    const Case cases[] = {{1000, 48, 0.002},     {480, 100, 0.002},     {240, 256, 1.0 / 240},
                          {144, 128, 1.0 / 144}, {120, 512, 1.0 / 120}, {60, 1024, 1.0 / 60}};
    int run = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.fps) + " fps, a buffer of " + std::to_string(c.buffer));
        session_.reset();
        // A new folder for each run, so the offset stored by one calibration cannot help or spoil
        // the next.
        data_ = root_.Path() / ("calibration" + std::to_string(run++));
        {
            fs::create_directories(Library() / "Beats.1");
            Chart chart;
            JudgeLineSet line = fixtures::StillLine(-3);
            // Sixteen clicks half a second apart, from 2.0 to 9.5 s, all within the 12 s of music.
            // The spacing is wide against a tap that is 40 ms late, so a press cannot be taken for
            // the neighbouring note.
            for (int i = 0; i < 16; ++i) {
                line.notesAbove.push_back(fixtures::MakeNote(NoteType::Click, 2.0 + 0.5 * i, 0));
            }
            chart.judgeLineList = {line};
            chart.numOfNotes = 16;
            std::ofstream(Library() / "Beats.1" / "chart.json") << ChartWriter::WriteChart(chart);
            fixtures::WriteMarkerMusic(Library() / "Beats.1" / "music.wav", 12.0);
        }
        Prefs::UseFile(data_ / "settings.sqlite");
        // Stored before the session starts, so that the F presses further down count as hits in
        // the play.
        Prefs::SetInt("KeyboardPlay", 1);
        PlayOptions options = fixtures::Options(data_);
        options.dspBuffer = c.buffer;
        options.fps = c.fps;
        session_ = std::make_unique<PlaySession>(options);
        ASSERT_TRUE(WaitForMenu());
        HeadlessBackend& backend = session_->app().backend();
        // A press on the first frame at or past `heard`, on the virtual clock the device mixes by.
        const auto pressAt = [&](double heard, KeyCode key) {
            // Stops one frame early, because Press runs a frame of its own with the key down and
            // the clock moves on by 1/fps in it. That frame is then the first at or past the
            // wanted time, so a press is late by less than a frame and not early.
            while (backend.now() + 1.0 / c.fps < heard) {
                session_->RunFrame();
            }
            Press({key});
        };

        menu().ShowSettingsPenel();
        session_->RunFrame();
        OptionsCtrl& tapPanel = *SceneObject::Find("Options")->GetComponent<OptionsCtrl>();
        tapPanel.StartTapTest();
        for (int beat = 0; beat < TapTest::kBeats; ++beat) {
            pressAt(tapPanel.tapTest().BeatTime(beat) + 0.04, KeyCode::Space);
        }
        session_->RunFrames(120);
        ASSERT_EQ(tapPanel.tapTest().taps(), TapTest::kBeats);
        tapPanel.UseTapOffset();
        const float stored = Prefs::GetFloat("MusicOffset", 0);
        Press({KeyCode::Escape});
        ASSERT_TRUE(WaitForMenu());

        Press({KeyCode::Return});
        PauseGame* pause = nullptr;
        // Gives 0 while there is no controller, and 0 is also taken to mean that the music has not
        // been scheduled, so the loop below can wait for both with one comparison.
        auto musicStartDsp = [] {
            const LevelController* controller = LevelController::instance();
            return controller != nullptr ? controller->play().musicStartDsp() : 0.0;
        };
        for (int i = 0; i < 2000 && (pause == nullptr || musicStartDsp() == 0); ++i) {
            session_->RunFrame();
            SceneObject* manager = SceneObject::Find("GameManager");
            // Looked up again on each frame, so the pointer belongs to the scene as it is now and
            // is null for as long as there is no GameManager.
            pause = manager != nullptr ? manager->GetComponent<PauseGame>() : nullptr;
        }
        ASSERT_NE(pause, nullptr);
        // Makes sure the play runs with the calibrated offset before its hits are measured;
        // otherwise a wrong mean could not be told from an offset that was not taken over.
        ASSERT_FLOAT_EQ(static_cast<float>(LevelController::musicOffset), stored);
        struct OffsetLog final : JudgementListener {
            std::vector<double> offsets;
            void OnJudgement(const JudgementRecord& record, SceneObject*) override {
                // Other kinds of record are passed over, so that the list has one offset for each
                // judged note.
                if (record.kind == JudgementRecord::Kind::Judged) {
                    offsets.push_back(record.offset);
                }
            }
        } log;
        // The log is a local of this loop body. The session that calls it is reset at the end of
        // the body, before the log goes out of scope.
        LevelController::instance()->AddJudgementListener(*LevelController::instance(), log);
        // The music's own position p is heard at the DSP time it was scheduled from, plus p.
        for (int i = 0; i < 16; ++i) {
            pressAt(musicStartDsp() + 2.0 + 0.5 * i + 0.04, KeyCode::F);
        }
        session_->RunFrames(60);
        // One hit for each of the sixteen notes; the mean below divides by 16 and would be wrong
        // for any other count.
        ASSERT_EQ(log.offsets.size(), 16u);
        double mean = 0;
        for (const double offset : log.offsets) {
            mean += offset / 16;
        }
        EXPECT_NEAR(mean, 0.0, c.bound)
            << "the tap test measured " << tapPanel.tapTest().mean() * 1000 << " ms and stored " << stored;
        session_.reset();
    }
}

TEST_F(Menu, AResourcePackDroppedOnTheWindowBecomesASkinNotALevel) {
    WriteLevel(Library() / "Alpha.1");
    const fs::path dropped = root_.Path() / "Downloads" / "neon";
    test::WriteSkin(dropped, test::Named("Neon"));
    Open();
    InputFrame drop;
    drop.droppedFiles = {dropped.string()};
    session_->app().backend().QueueInput(std::move(drop));
    session_->RunFrame();
    ASSERT_TRUE(WaitForMenu());
    // The pack is copied in real time, and WaitForMenu may return before that is done, so this
    // waits for a file of the pack itself. The second WaitForMenu lets the menu finish what the
    // arrival set off before the rest is checked.
    for (int i = 0; i < 2000 && !fs::exists(data_ / "Skins" / "neon" / "info.yml"); ++i) {
        session_->RunFrame();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_TRUE(WaitForMenu());
    EXPECT_TRUE(fs::exists(data_ / "Skins" / "neon" / "hit_fx.png"));
    EXPECT_FALSE(fs::exists(Library() / "neon"));
    EXPECT_TRUE(fs::exists(dropped / "info.yml")) << "a dropped pack is copied, not moved";
    EXPECT_EQ(ShownNames(), std::vector<std::string>{"Alpha.1"});
}

TEST_F(Menu, TheSkinsPanelPreviewsEachPackAndKeepsTheChoice) {
    data_ = fs::temp_directory_path() / "tovi-golden-skins";
    const fixtures::FixedFolderLock lock(data_);
    fs::remove_all(data_);
    test::WriteSkin(data_ / "Skins" / "test-skin");
    test::WriteSkin(data_ / "Skins" / "broken-pack", test::Named("Broken"));
    // Takes one picture out of a pack that is otherwise complete, so the reason shown later can
    // name exactly this file.
    fs::remove(data_ / "Skins" / "broken-pack" / "hold.png");
    Open();
    menu().ShowSettingsPenel();
    session_->RunFrames(2);
    SceneObject* choose = SceneObject::Find("ChooseSkin");
    ASSERT_NE(choose, nullptr);
    // Calls what is attached to the button directly; the pointer and the layout play no part here.
    choose->GetComponent<ui::Button>()->onClick.Invoke();
    session_->RunFrames(2);
    auto* panel = dynamic_cast<SkinsPanel*>(UIManager::Instance().GetPanel(SkinsPanel::kPanelName));
    ASSERT_NE(panel, nullptr);
    ASSERT_TRUE(panel->object().activeSelf());
    EXPECT_FALSE(UIManager::Instance().GetPanel("Options")->object().activeSelf());
    // The program's own look first, then the packs by their files' names.
    EXPECT_EQ(panel->chosen(), 0);
    // Two packs but three choices: 0 is the program's own look, so a choice is one more than the
    // pack's place in skins(). Broken-pack comes out as 1 and test-skin as 2.
    ASSERT_EQ(panel->skins().size(), 2U);
    EXPECT_TRUE(panel->preview->texture);

    // A pack that cannot be worn is shown with why, and not kept.
    Press({KeyCode::DownArrow});
    EXPECT_EQ(panel->chosen(), 1);
    EXPECT_NE(panel->problem->text.find("Cannot be used: broken-pack: hold.png is missing"),
              std::string::npos)
        << panel->problem->text;
    EXPECT_FALSE(panel->preview->texture);
    // "Default" is the fallback given here, so this holds as long as nothing else was stored.
    // Moving over a broken pack must leave the setting alone.
    EXPECT_EQ(Prefs::GetString("ResourcePack", "Default"), "Default");
    Press({KeyCode::DownArrow});
    EXPECT_EQ(panel->chosen(), 2);
    // The pack is remembered by the name it gives itself, not by its folder test-skin.
    EXPECT_EQ(Prefs::GetString("ResourcePack"), "Test Skin");
    ASSERT_TRUE(panel->preview->texture);
    session_->RunFrames(1);
    const fs::path shot = root_.Path() / "skins.png";
    session_->SaveScreenshot(shot.string());
    EXPECT_TRUE(testing::MatchesGolden(LoadPicture(shot), "skins-panel"));

    Press({KeyCode::Escape});
    EXPECT_FALSE(panel->object().activeSelf());
    EXPECT_TRUE(UIManager::Instance().GetPanel("Options")->object().activeSelf());
    EXPECT_EQ(SceneObject::Find("SkinName")->GetComponent<ui::Text>()->text, "Test Skin");
}

TEST_F(Menu, LooksAsItShould) {
    // The empty menu shows the folder's path: the same on every run.
    data_ = fs::temp_directory_path() / "tovi-golden-menu";
    const fixtures::FixedFolderLock lock(data_);
    fs::remove_all(data_);
    // Four shapes of folder name: title, two names and number; the same with spaces; title and
    // number; and a title alone.
    const char* names[] = {"Aurora.Composer.Charter.12", "Bright Lines.Someone.Someone Else.7", "Cascade.15",
                           "Drift"};
    for (const char* name : names) {
        WriteLevel(Library() / name);
    }
    // The built-in level's illustration stands in for a chart's own.
    fs::copy_file(fs::path(TOVI_BUILTIN_DIR) / "illustration.png", Library() / names[0] / "Illustration.png");
    Open();
    session_->RunFrames(60);
    const fs::path shot = root_.Path() / "menu.png";
    session_->SaveScreenshot(shot.string());
    EXPECT_TRUE(testing::MatchesGolden(LoadPicture(shot), "menu-levels"));

    menu().ShowSettingsPenel();
    session_->RunFrames(2);
    session_->SaveScreenshot(shot.string());
    EXPECT_TRUE(testing::MatchesGolden(LoadPicture(shot), "settings"));

    // Switches the panels directly instead of pressing Escape, so the picture of the practice
    // panel does not depend on the keys of the settings panel.
    UIManager::Instance().GetPanel("Options")->HideMe();
    UIManager::Instance().ShowPanel("Menu");
    session_->RunFrames(2);
    menu().ShowPracticePanel();
    session_->RunFrames(2);
    // Values other than the initial ones, so the picture also shows a filled end field and a
    // changed speed.
    PracticePanel().to->SetText("42.5");
    PracticePanel().Faster();
    session_->RunFrames(2);
    session_->SaveScreenshot(shot.string());
    EXPECT_TRUE(testing::MatchesGolden(LoadPicture(shot), "practice"));

    for (const char* name : names) {
        fs::remove_all(Library() / name);
    }
    // With the levels deleted, a new session on the same folder shows the empty menu. The picture
    // file is used again for each shot, which is fine because every shot is compared before the
    // next is taken.
    session_.reset();
    Open();
    session_->RunFrames(60);
    session_->SaveScreenshot(shot.string());
    EXPECT_TRUE(testing::MatchesGolden(LoadPicture(shot), "menu-empty"));
    session_.reset();
    fs::remove_all(data_);
}

TEST_F(Menu, TheUpdateLogOpensFromTheMenuScrollsAndGoesBack) {
    data_ = fs::temp_directory_path() / "tovi-golden-update-log";
    const fixtures::FixedFolderLock lock(data_);
    fs::remove_all(data_);
    Open();
    auto* panel = dynamic_cast<UpdateLogPanel*>(UIManager::Instance().GetPanel("UpdateLog"));
    ASSERT_NE(panel, nullptr);
    // The panel can be fetched while hidden, which is why the pointer taken before it is shown
    // stays in use for the rest of the test.
    EXPECT_FALSE(panel->object().activeSelf()) << "the panel starts hidden";
    menu().ShowUpdatePanel();
    session_->RunFrames(2);
    EXPECT_TRUE(panel->object().activeSelf());
    EXPECT_FALSE(menu().object().activeSelf());
    const fs::path shot = root_.Path() / "update-log.png";
    session_->SaveScreenshot(shot.string());
    EXPECT_TRUE(testing::MatchesGolden(LoadPicture(shot), "update-log"));

    // The arrow keys scroll it, never past the top.
    Press({KeyCode::UpArrow});
    // Already at the top, so the key must leave the first line at 0 and not take it to -1.
    EXPECT_EQ(panel->firstLine(), 0);
    Press({KeyCode::DownArrow});
    EXPECT_EQ(panel->firstLine(), 1);
    // The end: the credits at their sizes, the thank-you line in bold.
    panel->ScrollBy(1000);
    session_->RunFrames(1);
    session_->SaveScreenshot(shot.string());
    EXPECT_TRUE(testing::MatchesGolden(LoadPicture(shot), "update-log-credits"));
    Press({KeyCode::Escape});
    EXPECT_FALSE(panel->object().activeSelf());
    EXPECT_TRUE(menu().object().activeSelf());
    session_.reset();
    fs::remove_all(data_);
}

TEST_F(Menu, TheMenuAndItsSettingsInChinese) {
    // A folder of its own: the tests run side by side.
    data_ = fs::temp_directory_path() / "tovi-golden-menu-zh";
    const fixtures::FixedFolderLock lock(data_);
    fs::remove_all(data_);
    WriteLevel(Library() / "Aurora.Composer.Charter.12");
    // Set before the menu opens, so that its texts are made in this language from the start.
    LanguageDictionary::SetOverride(UiLanguage::SimplifiedChinese);
    Open();
    // As many frames as the other menu pictures, so the player bar has closed whatever the frames
    // the levels' reading took.
    session_->RunFrames(60);
    const fs::path shot = root_.Path() / "menu.png";
    session_->SaveScreenshot(shot.string());
    EXPECT_TRUE(testing::MatchesGolden(LoadPicture(shot), "menu-zh"));
    menu().ShowSettingsPenel();
    session_->RunFrames(2);
    session_->SaveScreenshot(shot.string());
    EXPECT_TRUE(testing::MatchesGolden(LoadPicture(shot), "settings-zh"));
    UIManager::Instance().HidePanel("Options");
    menu().ShowUpdatePanel();
    session_->RunFrames(2);
    session_->SaveScreenshot(shot.string());
    EXPECT_TRUE(testing::MatchesGolden(LoadPicture(shot), "update-log-zh"));
    session_.reset();
    // The override is static and outlives the session, so it has to be cleared here or tests that
    // run later in the same process would get Chinese texts.
    LanguageDictionary::SetOverride(std::nullopt);
    fs::remove_all(data_);
}

// A pack's song whose right channel is 0.2 and whose left is the time in the song / 20: their
// ratio, heard, tells where in the song the preview plays, whatever its fades do.
void WritePreviewSong(const fs::path& file, double seconds) {
    const int frames = static_cast<int>(seconds * fixtures::kRate);
    std::vector<float> samples(static_cast<size_t>(frames) * 2);
    for (int f = 0; f < frames; ++f) {
        // The samples are interleaved, left then right. The left channel climbs by 1/20 a second
        // and reaches 0.4 at the end of an 8 s song, well below full scale. At 3 s it is 0.15
        // against 0.2 on the right.
        samples[static_cast<size_t>(f) * 2] = static_cast<float>(f) / fixtures::kRate / 20;
        samples[static_cast<size_t>(f) * 2 + 1] = 0.2f;
    }
    WavWriter writer(file, fixtures::kRate);
    writer.Write(samples.data(), frames);
}

// A pack whose song previews from 3 s to 6 s.
void WritePack(const fs::path& pack) {
    WriteLevel(pack);
    // Removed so that the one music file in the pack is song.wav, which the player has to find
    // through info.yml.
    fs::remove(pack / "music.wav");
    // Eight seconds reach past the preview's end at 6, so a preview that starts over there does so
    // because of previewEnd and not because the song ran out.
    WritePreviewSong(pack / "song.wav", 8.0);
    std::ofstream(pack / "info.yml") << "name: 预览之歌\nlevel: HD Lv.13\ncomposer: 作曲\ncharter: 谱师\n"
                                        "music: song.wav\npreviewStart: 3\npreviewEnd: 6\n";
}

TEST_F(Menu, APackShowsItsInfoAndPreviewsItsSongWhileSelected) {
    WritePack(Library() / "1234567");
    WriteLevel(Library() / "Plain");
    const fs::path wav = root_.Path() / "heard.wav";
    PlayOptions options = fixtures::Options(data_);
    options.wavOut = wav.string();
    session_ = std::make_unique<PlaySession>(options);
    ASSERT_TRUE(WaitForMenu());

    ASSERT_EQ(SelectedName(), "1234567");
    EXPECT_EQ(menu().view.title->text, "预览之歌");
    EXPECT_EQ(menu().view.info->text, "作曲  \xC2\xB7  谱师");
    EXPECT_EQ(menu().view.level->text, "HD Lv.13");
    // The filter finds a pack by the title it shows.
    Press({}, "之歌");
    // The folder is called 1234567, so the match can only come from the title in info.yml.
    EXPECT_EQ(ShownNames(), (std::vector<std::string>{"1234567"}));
    Press({KeyCode::Escape});

    // Four seconds are longer than the three of the preview, so the recording contains the point
    // where it starts again.
    session_->RunFrames(120 * 4);
    EXPECT_TRUE(menu().songPreview().IsPlaying());
    Press({KeyCode::DownArrow});
    ASSERT_EQ(SelectedName(), "Plain");
    // The audio time at which the level is left, kept to find the same moment in the recording
    // afterwards.
    const double left = AudioSettings::DspTime();
    session_->RunFrames(120);
    EXPECT_FALSE(menu().songPreview().IsPlaying()) << "a plain level has no preview";
    session_.reset();

    const test::Sound sound = test::ReadSound(wav);
    ASSERT_GT(sound.channels, 0) << "cannot read " << wav;
    const std::vector<float>& samples = sound.samples;
    // The loudness on the channel whose source is a constant 0.2, so what is read here is the
    // effect of fade and volume. A time past the end of the recording counts as silence.
    const auto right = [&](double t) {
        const auto f = static_cast<size_t>(t * sound.sampleRate);
        return f < static_cast<size_t>(sound.Frames()) ? samples[f * 2 + 1] : 0.0f;
    };
    // Seconds into the song of what is heard at t.
    const auto songTime = [&](double t) {
        const auto f = static_cast<size_t>(t * sound.sampleRate);
        // A fade scales both channels alike and cancels in the ratio. At 3 s the song has 0.15 and
        // 0.2, and 0.15 / 0.2 * 4 = 3. It divides by the right channel, so it has a meaning only
        // at times when the preview is heard.
        return samples[f * 2] / samples[f * 2 + 1] * 4;
    };
    long first = 0;
    while (first < sound.Frames() && samples[static_cast<size_t>(first) * 2 + 1] < 1e-4f) {
        ++first;
    }
    ASSERT_LT(first, sound.Frames()) << "the preview was never heard";
    const double start = static_cast<double>(first) / sound.sampleRate;
    // Heard once its fade-in is past zero, a buffer or two after it started.
    EXPECT_NEAR(songTime(start + 0.01), 3.01, 0.03) << "from previewStart";
    EXPECT_LT(right(start + 0.1), 0.2f * 0.2f) << "fading in";
    // Between the fades the right channel has its recorded 0.2 again, so the preview plays at full
    // level here.
    EXPECT_NEAR(right(start + 1.5), 0.2f, 0.002f) << "at the music's volume";
    // 1.49 s of recording must cover 1.49 s of the song, to 2 ms. The difference is taken so that
    // an error in finding the start drops out.
    EXPECT_NEAR(songTime(start + 1.5) - songTime(start + 0.01), 1.49, 0.002) << "as recorded";
    EXPECT_LT(right(start + 2.95), 0.2f * 0.1f) << "fading out before previewEnd";
    // The preview lasts 3 s, so 0.2 s into its second round the song is at 3.2 s again. Had it
    // played on without a break, this would read 6.2.
    EXPECT_NEAR(songTime(start + 3.2), 3.2, 0.05) << "played again from previewStart";
    // Leaves room for the fade that follows a change of selection, and 50 ms more, before silence
    // is demanded.
    const long quietFrom = static_cast<long>((left + SongPreview::kLeaveSeconds + 0.05) * sound.sampleRate);
    float after = 0;
    for (long f = quietFrom; f < sound.Frames(); ++f) {
        after = std::max(after, std::abs(samples[static_cast<size_t>(f) * 2 + 1]));
    }
    EXPECT_LT(after, 1e-4f) << "stopped once another level is selected";
}

TEST_F(Menu, APacksPreviewStopsWhenItsLevelStarts) {
    WritePack(Library() / "Pack");
    Open();
    session_->RunFrames(60);
    ASSERT_TRUE(menu().songPreview().IsPlaying());
    Press({KeyCode::Return});
    // Press has run just two frames, so the preview must stop with the start itself and not when
    // the play scene arrives.
    EXPECT_FALSE(menu().songPreview().IsPlaying());
    // The preview must also have let go of its song, otherwise it could start again on its own.
    EXPECT_FALSE(menu().songPreview().selected()) << "nothing asked for either";
}

// `toviplayer levels` lists what the menu shows: the same refresh (an archive left in the
// library is unpacked by whichever comes first), the same texts, both bests.
TEST_F(Menu, TheLevelsCommandListsWhatTheMenuShows) {
    WriteLevel(Library() / "Song.Composer.Charter.12");
    WriteLevel(Library() / "Untitled");
    WriteLevel(Library() / "Minus.-3");
    // Charts of their own, so each has its own bests.
    std::ofstream(Library() / "Untitled" / "chart.json", std::ios::app) << "\n";
    // WriteLevel writes the same chart each time, and bests are found by the MD5 of the file. One
    // newline added to Untitled and two added here change the sums but not the charts, so the
    // scores stored below belong to one level each.
    std::ofstream(Library() / "Minus.-3" / "chart.json", std::ios::app) << "\n\n";
    WritePack(Library() / "1234567");
    // An empty folder, for the line that says a level cannot be played.
    fs::create_directories(Library() / "Broken.2");
    WriteLevelZip(Library() / "Later.7.zip", "Later.7");
    // Bests of each kind for one level, a keyboard best alone for another.
    Prefs::UseFile(data_ / "settings.sqlite");
    const std::string md5 = ReadLevelDetails(Library() / "Untitled", false).md5;
    ScoreManager::SetLevelScore(md5, 2, 912345, PlayInput::Touch);
    ScoreManager::SetLevelScore(md5, 2, 1000000, PlayInput::Keyboard);
    ScoreManager::SetLevelScore(ReadLevelDetails(Library() / "Minus.-3", false).md5, 2, 700000,
                                PlayInput::Keyboard);
    // The command runs as a program of its own and reads the settings from the file, so the scores
    // have to be written out first.
    Prefs::Save();

    // Run in root_, so the relative folder "data" is the same one that the menu opens afterwards.
    // The command goes first on purpose: the archive is still packed, and it has to do the
    // unpacking.
    const test::ProgramOutcome listed = test::RunProgram(root_.Path(), "levels --data-dir data");
    ASSERT_EQ(listed.code, 0) << listed.err;
    EXPECT_FALSE(fs::exists(Library() / "Later.7.zip")) << "levels unpacks as the menu does";

    Open();
    std::string shown;
    // Builds the expected output from the texts on the screen, one row at a time. The first row is
    // selected when the menu opens, so the down arrow is pressed from the second row on.
    for (size_t row = 0; row < menu().catalog().shown().size(); ++row) {
        if (row > 0) {
            Press({KeyCode::DownArrow});
        }
        ASSERT_TRUE(WaitForMenu());
        const MenuView& view = menu().view;
        shown += SelectedName() + "\n  " + view.title->text;
        if (!view.info->text.empty()) {
            shown += " | " + view.info->text;
        }
        shown += " | " + (view.level->text.empty() ? std::string("Lv.?") : view.level->text) + "\n";
        // A level with a problem has its name, title and reason in the output and nothing about
        // chart or bests, hence the jump to the next row.
        if (!view.problem->text.empty()) {
            shown += "  cannot be played: " + view.problem->text + "\n";
            continue;
        }
        // "own chart  ·  2 notes" and "BEST  0912345    KEYBOARD  1000000" in the menu's words.
        std::string best = view.best->text;
        // Does nothing if the phrase is not there, so the four replacements can run on every row
        // and those that fit take effect. A keyboard best after a touch best follows four spaces,
        // whereas one that stands alone also needs "best none" put in front.
        const auto replace = [&](const std::string& from, const std::string& to) {
            if (const size_t at = best.find(from); at != std::string::npos) {
                best.replace(at, from.size(), to);
            }
        };
        const Rank touch = RankOfScore(912345);
        replace("No best score yet", "best none");
        replace("BEST  0912345", "best 0912345 " + std::string(RankName(touch)));
        replace("    KEYBOARD  1000000", ", keyboard best 1000000 tovi");
        replace("KEYBOARD  0700000", "best none, keyboard best 0700000 c");
        std::string chart = view.chart->text;
        // Needs the separator to be present: replace throws for a position of npos, which ends the
        // test rather than comparing a wrong text.
        chart.replace(chart.find(" chart  \xC2\xB7  "), std::string(" chart  \xC2\xB7  ").size(), ", ");
        shown += "  " + chart + ", " + best + "\n";
    }
    EXPECT_EQ(listed.out, shown);
    // The comparison above would also pass if both sides were wrong in the same way, so three rows
    // are spelled out: a negative level, a name without a number, and the level that came out of
    // the archive.
    EXPECT_NE(shown.find("Minus.-3\n  Minus | Lv.-3\n"), std::string::npos) << shown;
    EXPECT_NE(shown.find("Untitled\n  Untitled | Lv.?\n"), std::string::npos) << shown;
    EXPECT_NE(shown.find("Later.7\n  Later | Lv.7\n"), std::string::npos) << shown;
}

// The order and filters chosen with the buttons over the list, a favourite marked with Ctrl+D, both
// kept for the next run; and `toviplayer levels --sort KEY` lists in the menu's order for every key.
TEST_F(Menu, TheListIsSortedAndFilteredAsChosenAndTheChoiceIsKept) {
    // Title, the two names and level number each give a different order, and Delta has neither
    // names nor number, which shows where levels with a missing value go.
    WriteLevel(Library() / "Alpha.Kai.Bea.3");
    WriteLevel(Library() / "Beta.Mio.Ann.1");
    WriteLevel(Library() / "Gamma.Ann.Zed.2");
    WriteLevel(Library() / "Delta");
    Open();
    EXPECT_EQ(menu().view.sort->text, "By title");
    ASSERT_EQ(SelectedName(), "Alpha.Kai.Bea.3");

    // By level the numbers run 1, 2, 3 and Delta, which has none, comes last. Reversing turns the
    // three round but keeps Delta at the end.
    menu().NextSort();
    EXPECT_EQ(menu().view.sort->text, "By level");
    EXPECT_EQ(ShownNames(),
              (std::vector<std::string>{"Beta.Mio.Ann.1", "Gamma.Ann.Zed.2", "Alpha.Kai.Bea.3", "Delta"}));
    EXPECT_EQ(SelectedName(), "Alpha.Kai.Bea.3") << "the selection stays on its level";
    menu().ReverseSort();
    EXPECT_EQ(menu().view.direction->text, "\xE2\x86\x93");
    EXPECT_EQ(ShownNames(),
              (std::vector<std::string>{"Alpha.Kai.Bea.3", "Gamma.Ann.Zed.2", "Beta.Mio.Ann.1", "Delta"}));

    // Ctrl+D stars the selected level, in its row and in the details.
    Press({KeyCode::LeftControl, KeyCode::D});
    // Row 0 is Alpha, the selected level, which is first in the reversed order; Gamma in row 1
    // must have no star.
    const SceneObject* star = menu().view.list->row(0)->FindChild("Star");
    ASSERT_NE(star, nullptr);
    EXPECT_TRUE(star->activeSelf());
    EXPECT_FALSE(menu().view.list->row(1)->FindChild("Star")->activeSelf());
    EXPECT_EQ(menu().view.favourite->text, "\xE2\x98\x85");
    menu().ToggleFavouritesOnly();
    EXPECT_EQ(ShownNames(), std::vector<std::string>{"Alpha.Kai.Bea.3"});
    menu().ToggleFavouritesOnly();
    menu().SetLevelRange("2-");
    EXPECT_EQ(menu().view.levelRange->text(), "2-");
    // "2-" means level 2 and up with no upper end: Beta with 1 falls out, and so does Delta, which
    // has no number to compare.
    EXPECT_EQ(ShownNames(), (std::vector<std::string>{"Alpha.Kai.Bea.3", "Gamma.Ann.Zed.2"}));

    // The next run lists the same way.
    session_.reset();
    Open();
    EXPECT_EQ(menu().view.sort->text, "By level");
    EXPECT_EQ(menu().view.levelRange->text(), "2-");
    EXPECT_EQ(ShownNames(), (std::vector<std::string>{"Alpha.Kai.Bea.3", "Gamma.Ann.Zed.2"}));
    EXPECT_TRUE(menu().catalog().IsFavourite(menu().catalog().selected()));
    // The range is kept between runs, so it has to be cleared for the comparison below to cover
    // the four levels.
    menu().SetLevelRange("");
    ASSERT_EQ(ShownNames().size(), 4u);

    // Every key, both ways: the command lists as the menu does.
    for (size_t key = 0; key < kLevelSortKeyNames.size(); ++key) {
        // NextSort goes round the keys, so pressing it until the wanted one is reached works from
        // whatever key the list is on. The cast relies on the names being in the same order as the
        // values of LevelSortKey.
        while (menu().catalog().listChoice().sort != static_cast<LevelSortKey>(key)) {
            menu().NextSort();
        }
        for (const bool reverse : {false, true}) {
            if (menu().catalog().listChoice().reverse != reverse) {
                menu().ReverseSort();
            }
            const std::string name(kLevelSortKeyNames[key]);
            SCOPED_TRACE(name + (reverse ? " reversed" : ""));
            session_->RunFrame();
            const test::ProgramOutcome listed = test::RunProgram(
                root_.Path(), "levels --json --data-dir data --sort " + name + (reverse ? " --reverse" : ""));
            ASSERT_EQ(listed.code, 0) << listed.err;
            std::string folders;
            for (size_t at = listed.out.find("\"folder\":\""); at != std::string::npos;
                 at = listed.out.find("\"folder\":\"", at + 1)) {
                // The text searched for is 10 characters long, so the folder name starts 10 after
                // the match and ends before the next quote. That simple reading is enough because
                // the four names contain no quotes or escapes.
                const size_t start = at + 10;
                folders += listed.out.substr(start, listed.out.find('"', start) - start) + " ";
            }
            std::string shown;
            for (const std::string& folder : ShownNames()) {
                shown += folder + " ";
            }
            EXPECT_EQ(folders, shown);
        }
    }
}

// A folder picker that answers with one folder as soon as it is opened.
class AnsweringPicker final : public FolderPicker {
public:
    // Stands in for the system's dialog. Open notes the title and counts as open from then on; the
    // first TakeAnswer after it hands over the folder and closes, and further calls return nothing
    // until Open is called again.
    explicit AnsweringPicker(fs::path answer) : answer_(std::move(answer)) {}
    void Open(const FolderPickerRequest& request) override {
        title = request.title;
        open_ = true;
    }
    bool isOpen() const override { return open_; }
    std::optional<FolderChoice> TakeAnswer() override {
        if (!open_) {
            return std::nullopt;
        }
        open_ = false;
        return FolderChoice(answer_);
    }
    std::string_view kind() const override { return "test"; }

    // Static because the menu makes and owns the picker, so the test has no object to ask and
    // reads the title from the class afterwards.
    static inline std::string title;

private:
    fs::path answer_;
    bool open_{false};
};

TEST_F(Menu, ExportWritesTheSelectedLevelIntoTheChosenFolder) {
    WriteLevel(Library() / "Song.Composer.Charter.4");
    const fs::path chosen = root_.Path() / "Shared";
    fs::create_directories(chosen);
    Open();
    // The factory is replaced before Export asks for a picker. The path is captured by copy, so
    // the function kept in the menu does not depend on this test's variable.
    menu().makeFolderPicker = [chosen] { return std::make_unique<AnsweringPicker>(chosen); };

    menu().Export();
    ASSERT_TRUE(WaitForMenu());
    EXPECT_EQ(AnsweringPicker::title, "Export to");
    // The file is called after the level's folder with .pez added to the whole name; the number
    // after the last dot is not taken for an extension.
    const fs::path archive = chosen / "Song.Composer.Charter.4.pez";
    EXPECT_TRUE(fs::is_regular_file(archive));
    EXPECT_EQ(session_->messages().back(), "Exported to " + archive.string());
    // Nothing came into the library.
    EXPECT_EQ(ShownNames(), std::vector<std::string>{"Song.Composer.Charter.4"});
}

// The difficulty text as the menu, the title card, play and the result screen show it: a pack's
// own text alone (never the menu's class beside it, nor a class of the menu's making), a plain
// level's class and number.
TEST_F(Menu, ALevelsOwnDifficultyTextIsShownAloneFromTheMenuToTheResult) {
    struct Case {
        const char* folder;
        const char* text;
        // The class badge the text sits on in play and on the result: the one its text names.
        std::optional<int> badge;
        // The menu's own class badge shows beside the level text.
        bool menuBadge;
    };
    // The menu's class is set to AT in each case. "HD Lv.13" still gets badge 1, the one its own
    // text names; "Special 12" names no class and gets none; the plain level has no text of its
    // own, so AT and its number are used, with badge 3.
    const Case cases[] = {{"1234567", "HD Lv.13", 1, false},
                          {"Named", "Special 12", std::nullopt, false},
                          {"Plain.7", "AT  Lv.7", 3, true}};
    WritePack(Library() / "1234567");
    WritePack(Library() / "Named");
    // Replaces the whole info.yml that WritePack wrote, so the level text is the new one and the
    // preview times are gone.
    std::ofstream(Library() / "Named" / "info.yml") << "name: Named\nlevel: Special 12\n";
    WriteLevel(Library() / "Plain.7");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder);
        session_.reset();
        Open(/*autoplay=*/true);
        while (SelectedName() != c.folder) {
            Press({KeyCode::DownArrow});
        }
        ASSERT_TRUE(WaitForMenu());
        // A class that neither pack names, so if the menu's choice leaked into a pack's text or
        // badge it would be seen.
        while (menu().lv != LevelInfo::HarderLV::AT) {
            menu().ChangeDifficulty();
        }
        session_->RunFrame();
        const std::string shownLevel = menu().view.level->text;
        EXPECT_EQ(shownLevel, c.menuBadge ? "Lv.7" : c.text);
        EXPECT_EQ(menu().harderShow->object().activeInHierarchy(), c.menuBadge);

        Press({KeyCode::Return});
        for (int i = 0; i < 600 && LevelController::instance() == nullptr; ++i) {
            session_->RunFrame();
        }
        ASSERT_NE(LevelController::instance(), nullptr);
        session_->RunFrames(2);
        const TitleCard* card = SceneObject::Find("TitleCard")->GetComponent<TitleCard>();
        // Tells which of the five class sprites an image shows by comparing the pointers. An image
        // that is switched off gives no number even if it still holds a sprite, since the player
        // does not see it.
        const auto badgeOf = [](const ui::Image& image,
                                const std::array<std::shared_ptr<const Sprite>, 5>& sprites) {
            std::optional<int> shown;
            for (int i = 0; i < 5; ++i) {
                if (image.enabled() && image.sprite == sprites[static_cast<size_t>(i)]) {
                    shown = i;
                }
            }
            return shown;
        };
        EXPECT_EQ(card->difficulty->text, c.text);
        EXPECT_EQ(card->badge->enabled(), c.badge.has_value());
        const LevelController& controller = *LevelController::instance();
        EXPECT_EQ(controller.harderText->text, c.text);
        EXPECT_EQ(badgeOf(*controller.levelHarderImage, controller.levelHarderTexture), c.badge);
        // Autoplay carries the play to its end, after which the result screen exists and can be
        // held to the same text and badge as the play.
        ASSERT_TRUE(session_->RunToEnd());
        session_->RunFrames(2);
        const OverUI* over = SceneObject::Find("OverUI")->GetComponent<OverUI>();
        EXPECT_EQ(over->levelHarder->text, c.text);
        EXPECT_EQ(badgeOf(*over->levelHarderImage, over->levelHarderTexture), c.badge);
    }
}

} // namespace
} // namespace tovi
