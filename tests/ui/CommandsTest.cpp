// `toviplayer import`, `levels` and `settings` run as the program itself: what they print and
// their exit codes.
#include "FolderTree.hpp"
#include "RunProgram.hpp"
#include "TempFolder.hpp"
#include "ZipBuilder.hpp"
#include "engine/audio/WavWriter.hpp"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace tovi {
namespace {

namespace fs = std::filesystem;
using test::FolderTree;
using Tree = std::vector<std::string>;

using Outcome = test::ProgramOutcome;

// Each test lays out its input under `root`, runs the player as a separate process, and compares
// the exit code, both output streams and often the files left behind. Nothing is shared in memory
// between runs, so what a second command knows of a first has to come from the data folder that
// every call names with `--data-dir data`. GoogleTest builds the fixture anew for each test, so
// libraries and settings never leak from one test into another, while runs within one test build
// on each other in order.
class Commands : public testing::Test {
protected:
    // The arguments are one command-line string, so a value with a space needs single quotes, as
    // in `PlayerName 'Ann Lee'`. Relative paths in it are expected to resolve against `root`.
    Outcome Run(const std::string& arguments) const { return test::RunProgram(root.Path(), arguments); }

    // Holds only for runs given `--data-dir data`, and only until the `ResourcesPath` setting
    // moves the library elsewhere.
    fs::path Library() const { return root.Path() / "data" / "Tracks"; }

    TempFolder root;
};

TEST_F(Commands, EachPathPrintsTheLevelItBecame) {
    fs::create_directories(root.Path() / "MyChart");
    test::WriteBytes(root.Path() / "MyChart" / "chart.json", "{}");
    // The archive already wraps its chart in a folder `Song.12`. The level must come out as
    // `Song.12/chart.json`, not nested as `Song.12/Song.12/chart.json`, and the `.12` must not be
    // cut off as if it were an extension.
    test::WriteZip(root.Path() / "Song.12.zip", {{"Song.12/chart.json", "[]"}});

    const Outcome outcome = Run("import MyChart Song.12.zip --data-dir data");

    // A level that cannot be played still counts as imported, so it brings a warning but no
    // failing exit code.
    EXPECT_EQ(outcome.code, 0) << outcome.err;
    EXPECT_EQ(outcome.out, (Library() / "MyChart").string() + "\n" + (Library() / "Song.12").string() + "\n");
    // Neither is a chart: both are kept, and said to be unplayable.
    EXPECT_EQ(outcome.err,
              "toviplayer: warning: MyChart is in the library but cannot be played yet: Loaded "
              "chart is not in a correct format.\ntoviplayer: warning: Song.12 is in the library "
              "but cannot be played yet: Loaded chart is not in a correct format.\n");
    // Comparing the whole tree also shows that importing leaves no extra files or working folders
    // in the library.
    EXPECT_EQ(FolderTree(Library()),
              (Tree{"MyChart/", "MyChart/chart.json={}", "Song.12/", "Song.12/chart.json=[]"}));
    EXPECT_TRUE(fs::exists(root.Path() / "MyChart")) << "the original stays";
    EXPECT_TRUE(fs::exists(root.Path() / "Song.12.zip"));
}

TEST_F(Commands, AFailedPathIsReportedAndTheOthersAreImported) {
    fs::create_directories(root.Path() / "MyChart");
    // A playable chart keeps this import free of warnings, so standard error below holds the two
    // failures alone.
    fs::copy_file(fs::path(TOVI_PLAY_FIXTURES) / "level_own.json", root.Path() / "MyChart" / "chart.json");
    test::WriteBytes(root.Path() / "broken.zip", "not a zip");

    // The good path stands between an unreadable archive and a missing one, which shows that a
    // failure neither stops the paths after it nor undoes those before it.
    const Outcome outcome = Run("import broken.zip MyChart gone --data-dir data");

    // One failed path is enough for exit code 1, even though another was imported.
    EXPECT_EQ(outcome.code, 1);
    EXPECT_EQ(outcome.out, (Library() / "MyChart").string() + "\n");
    EXPECT_EQ(outcome.err, "toviplayer: broken.zip: ZIp.Unzip ---->\nbroken.zip is not a zip archive\n"
                           "toviplayer: gone: gone does not exist\n");
    // The tree is sorted, so a folder's own line comes before the lines of its contents.
    EXPECT_EQ(FolderTree(Library()).front(), "MyChart/");
}

TEST_F(Commands, ImportingTheSameLevelTwiceFails) {
    fs::create_directories(root.Path() / "MyChart");
    EXPECT_EQ(Run("import MyChart --data-dir data").code, 0);
    // The first run left `MyChart` in the library. The second must refuse the name rather than
    // overwrite the level or choose another name.
    const Outcome again = Run("import MyChart --data-dir data");
    EXPECT_EQ(again.code, 1);
    EXPECT_EQ(again.err, "toviplayer: MyChart: a level named MyChart is already in the library (" +
                             (Library() / "MyChart").string() + "); nothing was changed\n");
}

// What import tells of a level it brought in, one import after another into the same library:
// the level always stays.
TEST_F(Commands, ImportWarnsOfAnUnplayableLevelAndOfAChartAlreadyInTheLibrary) {
    const std::string own = test::ReadBytes(fs::path(TOVI_PLAY_FIXTURES) / "level_own.json");
    const std::string rpe = test::ReadBytes(fs::path(TOVI_PLAY_FIXTURES) / "level_rpe.json");
    fs::create_directories(root.Path() / "First");
    test::WriteBytes(root.Path() / "First" / "chart.json", own);
    fs::create_directories(root.Path() / "Other");
    test::WriteBytes(root.Path() / "Other" / "chart.json", rpe);
    fs::create_directories(root.Path() / "Broken");
    test::WriteBytes(root.Path() / "Broken" / "chart.json", "{}");
    // Here the chart lies at the top of the archive, and the level's name comes from `info.yml`.
    // The chart has the same bytes as the one in `First`, which is what sets off the duplicate
    // warning.
    test::WriteZip(root.Path() / "crystal.pez", {{"chart.json", own}, {"info.yml", "name: Crystal\n"}});
    // `path` is what is given to import, `level` the folder expected in the library, and `err` the
    // complete standard error, empty when nothing is to be said.
    struct Case {
        const char* path;
        const char* level;
        std::string err;
    };
    // The order matters, since each case sees the levels imported before it. `crystal.pez` first
    // becomes `Crystal`, from its title, and matches `First`. Imported again, it finds that title
    // taken, is expected under the file's own name `crystal`, and now matches both `Crystal` and
    // `First`.
    const std::vector<Case> cases = {
        {"First", "First", ""},
        {"Other", "Other", ""},
        {"crystal.pez", "Crystal",
         "toviplayer: warning: Crystal: the library already holds a level with the same chart: First\n"},
        {"crystal.pez", "crystal",
         "toviplayer: warning: crystal: the library already holds a level with the same chart: Crystal, "
         "First\n"},
        {"Broken", "Broken",
         "toviplayer: warning: Broken is in the library but cannot be played yet: Loaded chart is not in a "
         "correct format.\n"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.path);
        const Outcome outcome = Run(std::string("import ") + test.path + " --data-dir data");
        EXPECT_EQ(outcome.code, 0);
        EXPECT_EQ(outcome.out, (Library() / test.level).string() + "\n");
        EXPECT_EQ(outcome.err, test.err);
        EXPECT_TRUE(fs::is_directory(Library() / test.level));
    }
}

TEST_F(Commands, NoPathIsAUsageMistake) {
    // The value after `--data-dir` must not be mistaken for a path to import. Exit code 2 marks a
    // wrong command line, as opposed to 1 for a path that failed.
    const Outcome outcome = Run("import --data-dir data");
    EXPECT_EQ(outcome.code, 2);
    EXPECT_EQ(outcome.out, "");
    EXPECT_EQ(outcome.err, "toviplayer: import needs at least one PATH (a level folder, a .zip or a .pez)\n"
                           "Run 'toviplayer --help' for usage.\n");
    // A usage mistake must not even create the library folder.
    EXPECT_FALSE(fs::exists(Library()));
}

TEST_F(Commands, LevelsListsTheLibraryAsTheMenuDoesWithStoredBests) {
    EXPECT_EQ(Run("levels --data-dir data").out,
              "No levels in " + Library().string() +
                  ": put level folders or .zip / .pez archives there, or use 'toviplayer import'.\n");
    // The JSON form stays valid for an empty library: an empty array instead of the hint for
    // people.
    EXPECT_EQ(Run("levels --json --data-dir data").out, "[]\n");

    // Without an info file the folder name supplies the details: `Song` is the title, `Composer`
    // and `Charter` form `levelInfo`, and `12` is the level.
    const fs::path level = Library() / "Song.Composer.Charter.12";
    fs::create_directories(level);
    fs::copy_file(fs::path(TOVI_PLAY_FIXTURES) / "level_own.json", level / "chart.json");
    {
        // One second of stereo silence: 48000 frames of two samples are 96000 floats, while
        // `Write` is given the count of frames.
        const std::vector<float> silence(48000 * 2, 0.0f);
        WavWriter(level / "music.wav", 48000).Write(silence.data(), 48000);
    }
    // A folder without a chart is still listed, with its problem in place of a format.
    fs::create_directories(Library() / "empty");
    const Outcome before = Run("levels --json --data-dir data");
    EXPECT_EQ(before.code, 0) << before.err;
    // The text stops inside the problem message, so the rest of that message is free to vary.
    const std::string chartless =
        "{\"folder\":\"empty\",\"title\":\"empty\",\"levelInfo\":\"Unknown,Unknown\","
        "\"level\":-1,\"format\":null,\"best\":null,\"rank\":null,\"keyboardBest\":null,"
        "\"keyboardRank\":null,\"favourite\":false,\"plays\":0,\"lastPlayed\":null,"
        "\"problem\":\"Chart read error : FileError: no chart file";
    const std::string song =
        "{\"folder\":\"Song.Composer.Charter.12\",\"title\":\"Song\",\"levelInfo\":"
        "\"Composer,Charter\",\"level\":12,\"format\":\"own\",\"best\":null,\"rank\":null,"
        "\"keyboardBest\":null,\"keyboardRank\":null,\"favourite\":false,\"plays\":0,\"lastPlayed\":null}]\n";
    // Matching one entry at the start and the other at the end also fixes their order, `empty`
    // before `Song`.
    EXPECT_TRUE(before.out.starts_with("[" + chartless)) << before.out;
    EXPECT_TRUE(before.out.ends_with("," + song)) << before.out;

    // Nobody touches the screen: a chart without notes is a perfect play, and its best is stored.
    const Outcome played = Run("play '" + level.string() + "' --headless --json --data-dir data");
    ASSERT_EQ(played.code, 0) << played.err;
    const size_t at = played.out.find("\"score\":");
    ASSERT_NE(at, std::string::npos) << played.out;
    // The label `"score":` is 8 characters long, so the number runs from `at + 8` to the next
    // comma. In `{"score":1000000,` the label is at 1 and the comma at 16, which leaves 16 - 1 - 8
    // = 7 characters.
    const std::string score = played.out.substr(at + 8, played.out.find(',', at) - at - 8);
    const Outcome after = Run("levels --json --data-dir data");
    EXPECT_NE(after.out.find("\"best\":" + score + ",\"rank\":\""), std::string::npos) << after.out;
    // The time of play comes from the clock, so only the start of the year is compared.
    EXPECT_NE(after.out.find("\"plays\":1,\"lastPlayed\":\"20"), std::string::npos) << after.out;

    const Outcome text = Run("levels --data-dir data");
    // The bytes C2 B7 are the middle dot in UTF-8. The line is left open after `best` because the
    // score follows.
    EXPECT_NE(
        text.out.find(
            "Song.Composer.Charter.12\n  Song | Composer  \xC2\xB7  Charter | Lv.12\n  own, 0 notes, best "),
        std::string::npos)
        << text.out;
    EXPECT_NE(text.out.find("empty\n  empty | Lv.?\n  cannot be played: "), std::string::npos) << text.out;
}

TEST_F(Commands, APackIsImportedByItsTitleAndListedByWhatItsInfoSays) {
    const std::string chart = test::ReadBytes(fs::path(TOVI_PLAY_FIXTURES) / "level_own.json");
    // The file name `download` must not show up anywhere: the title names the folder, and `IN
    // Lv.14` has to be read as level 14.
    test::WriteZip(root.Path() / "download.pez",
                   {{"chart.json", chart},
                    {"info.yml", "name: 光年之外\nlevel: IN Lv.14\ncomposer: 作曲\ncharter: 谱师\n"}});

    const Outcome imported = Run("import download.pez --data-dir data");
    ASSERT_EQ(imported.code, 0) << imported.err;
    EXPECT_EQ(imported.out, (Library() / "光年之外").string() + "\n");

    const Outcome listed = Run("levels --json --data-dir data");
    EXPECT_EQ(listed.out, "[{\"folder\":\"光年之外\",\"title\":\"光年之外\",\"levelInfo\":\"作曲,谱师\","
                          "\"level\":14,\"format\":\"own\",\"best\":null,\"rank\":null,"
                          "\"keyboardBest\":null,\"keyboardRank\":null,\"favourite\":false,\"plays\":0,"
                          "\"lastPlayed\":null}]\n");
}

TEST_F(Commands, SettingsListsEveryKeyAndStoresOneThroughThePanelsChecks) {
    const Outcome fresh = Run("settings --data-dir data");
    EXPECT_EQ(fresh.code, 0) << fresh.err;
    EXPECT_TRUE(fresh.out.starts_with("MusicOffset = 0 (default)\nHitSoundsVolume = 0.6 (default)\n"
                                      "PlayerName = Guest (default)\nDspBuffer = 512 (default)\n"))
        << fresh.out;

    // `code` is 0 for a stored value, 1 for a refused one and 2 for a wrong command line. `out` is
    // the complete standard output.
    struct Case {
        const char* arguments;
        int code;
        const char* out;
    };
    // All cases write to the same data folder, so later ones see earlier values. `AutoPlay 1`
    // comes while `HyperMode` is on and is expected to leave both off; `AutoPlay true`, with both
    // off, then turns it on. Some values are corrected instead of refused: a `DspBuffer` of 300 or
    // `abc` becomes 256, and a `ShowNoteHeight` of 5 becomes 20.
    const Case cases[] = {
        {"settings DspBuffer 300", 0, "DspBuffer = 256\n"},
        {"settings DspBuffer 1024", 0, "DspBuffer = 1024\n"},
        {"settings DspBuffer abc", 0, "DspBuffer = 256\n"},
        {"settings ShowNoteHeight 5", 0, "ShowNoteHeight = 20\n"},
        {"settings MusicOffset -0.04", 0, "MusicOffset = -0.04\n"},
        {"settings MusicOffset 1e999", 1, ""},
        {"settings NoteSize nan", 1, ""},
        {"settings HyperMode on", 0, "HyperMode = 1\nAutoPlay = 0\n"},
        {"settings AutoPlay 1", 0, "AutoPlay = 0\nHyperMode = 0\n"},
        {"settings AutoPlay yes", 1, ""},
        {"settings AutoPlay true", 0, "AutoPlay = 1\nHyperMode = 0\n"},
        {"settings PlayerName 'Ann Lee'", 0, "PlayerName = Ann Lee\n"},
        {"settings ResourcesPath missing", 1, ""},
        {"settings FrameRate 144", 0, "FrameRate = 144\n"},
        {"settings FrameRate ' unlimited '", 0, "FrameRate = unlimited\n"},
        {"settings FrameRate 29", 1, ""},
        {"settings FrameRate 1001", 1, ""},
        {"settings FrameRate 60.5", 1, ""},
        {"settings FrameRate fast", 1, ""},
        {"settings FrameRate display", 0, "FrameRate = display\n"},
        {"settings Volume 3", 2, ""},
        {"settings NoteSize", 2, ""},
    };
    for (const Case& c : cases) {
        const Outcome outcome = Run(std::string(c.arguments) + " --data-dir data");
        EXPECT_EQ(outcome.code, c.code) << c.arguments << ": " << outcome.err;
        EXPECT_EQ(outcome.out, c.out) << c.arguments;
        // Standard error must be empty exactly when the command succeeds, so each refusal has to
        // give a reason.
        EXPECT_EQ(outcome.err.empty(), c.code == 0) << c.arguments << ": " << outcome.err;
    }
    const Outcome after = Run("settings --data-dir data");
    // The refused `1e999` must leave the earlier -0.04 in place, just as the refused `nan` leaves
    // `NoteSize` at its default.
    EXPECT_NE(after.out.find("MusicOffset = -0.04 (default 0)\n"), std::string::npos) << after.out;
    EXPECT_NE(after.out.find("NoteSize = 0.055 (default)\n"), std::string::npos) << after.out;

    // The folder of levels moves, and the library commands follow it.
    fs::create_directories(root.Path() / "Charts" / "Song.2");
    // The relative folder is stored as a full path, so it does not depend on where a later run
    // starts.
    EXPECT_EQ(Run("settings ResourcesPath Charts --data-dir data").out,
              "ResourcesPath = " + (root.Path() / "Charts").string() + "\n");
    EXPECT_TRUE(Run("levels --data-dir data").out.starts_with("Song.2\n"));
}

} // namespace
} // namespace tovi
