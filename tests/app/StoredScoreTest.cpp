// Stored best scores across runs of the built program: each play is a process of its own on the
// same data folder, and its JSON result carries the rank and the best stored after it.
#include "PlayFixtures.hpp"
#include "ProgramRun.hpp"
#include "ScratchMount.hpp"
#include "util/SecurityUtils.hpp"

#include <array>
#include <cstdio>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <iostream>
#include <iterator>
#include <simdjson.h>
#include <string>
#include <sys/wait.h>

namespace tovi {
namespace {

using namespace fixtures;

// Runs the built program on a level written for the test and checks what it reports and stores.
// Most checks parse the program's JSON into a result or search its text output. The runs of a test
// depend on each other through the data folder they share, so their order matters: a best score or
// setting must be stored before a later run can show that it was kept. One test repeats this on
// disks that refuse writes, and the last feeds in a touch script with a bad entry.
struct Result {
    int64_t score;
    int64_t best;
    std::string rank;
    bool autoPlay;
    int64_t notes;
    std::string chartMd5;
};

// The strings are copied out because the parser owns the parsed document and is gone when this
// returns. A missing field or a wrong type throws, which fails the test.
Result ReadResult(const std::string& json) {
    simdjson::dom::parser parser;
    const simdjson::dom::element e = parser.parse(json);
    return {int64_t(e["score"]), int64_t(e["best"]),  std::string(std::string_view(e["rank"])),
            bool(e["auto"]),     int64_t(e["notes"]), std::string(std::string_view(e["chartMd5"]))};
}

// Four taps in a row of which a touch script hits two: a score of 500,000.
struct TwoHitLevel {
    // Kept so that a test can serialise it again and compare its MD5 with the one the program
    // reports.
    Chart chart;
    fs::path level;
    fs::path twoHits;
};

TwoHitLevel MakeTwoHitLevel(const std::string& name, const fs::path& scripts) {
    TwoHitLevel made;
    JudgeLineSet line = StillLine(-3);
    for (int i = 0; i < 4; ++i) {
        line.notesAbove.push_back(MakeNote(NoteType::Click, 1.0 + 0.25 * i, 0));
    }
    made.chart.judgeLineList = {line};
    // Set by hand, so it has to change together with the loop above.
    made.chart.numOfNotes = 4;
    made.level = MakeLevel(name, made.chart, 2.5);
    // Two of the four hit: 2 / 4 x 900,000 + a combo of 2 / 4 x 100,000.
    made.twoHits = scripts / "two-hits.json";
    // The notes fall at 1.0, 1.25, 1.5 and 1.75 s, and the two taps at 1.0 and 1.25 s. The
    // temporary stream closes at the end of the statement, so the script is complete before a run
    // reads it.
    std::ofstream(made.twoHits) << R"({"touches":[
        {"time":1.0,"slot":0,"phase":"began","x":0,"y":-3},{"time":1.02,"slot":0,"phase":"ended","x":0,"y":-3},
        {"time":1.25,"slot":0,"phase":"began","x":0,"y":-3},{"time":1.27,"slot":0,"phase":"ended","x":0,"y":-3}]})";
    return made;
}

TEST(StoredScores, TheBestSurvivesRestartsAndOnlyABetterPlayThatIsNotAutoplayReplacesIt) {
    const fs::path data = TempFolder("stored-data");
    const auto [chart, level, twoHits] = MakeTwoHitLevel("stored", data);
    const std::string play =
        "play '" + level.string() + "' --headless --json --data-dir '" + data.string() + "'";

    const ProgramRun first = RunProgram(play + " --touches '" + twoHits.string() + "'");
    ASSERT_EQ(first.code, 0) << first.out;
    const Result better = ReadResult(first.out);
    EXPECT_EQ(better.score, 500000);
    EXPECT_EQ(better.best, 500000);
    EXPECT_EQ(better.rank, "f");
    EXPECT_EQ(better.notes, 4);
    EXPECT_EQ(better.chartMd5, SecurityUtils::Md5Sum(ChartWriter::WriteChart(chart)));

    // Without touches or autoplay nothing is hit, so the score is 0. If a lower play replaced the
    // best, it would read 0 here.
    const ProgramRun second = RunProgram(play);
    ASSERT_EQ(second.code, 0) << second.out;
    const Result lower = ReadResult(second.out);
    EXPECT_EQ(lower.score, 0);
    EXPECT_EQ(lower.best, 500000) << "a lower play keeps the best";

    // Autoplay scores 1,000,000, twice the stored best, so an unchanged 500,000 can't be put down
    // to a lower score.
    const ProgramRun third = RunProgram(play + " --autoplay");
    ASSERT_EQ(third.code, 0) << third.out;
    const Result automatic = ReadResult(third.out);
    EXPECT_TRUE(automatic.autoPlay);
    EXPECT_EQ(automatic.score, 1000000);
    EXPECT_EQ(automatic.rank, "tovi");
    EXPECT_EQ(automatic.best, 500000) << "autoplay never stores";

    fs::remove_all(level);
    fs::remove_all(data);
}

// A healthy store on a disk that takes no writes: the better score is played, shown and said to
// be not stored, `settings KEY VALUE` fails, and the file is exactly as it was.
TEST(StoredScores, ABetterScoreTheDiskCannotTakeIsReportedAsNotStored) {
    using testing_support::ScratchMount;
    const fs::path scratch = TempFolder("unwritable-disks");
    const auto [chart, level, twoHits] = MakeTwoHitLevel("unwritable", scratch);
    struct Case {
        const char* name;
        const char* reason;
        // Takes a healthy data folder and returns a disk that shows its contents but refuses
        // writes.
        std::function<ScratchMount(const fs::path& data)> make;
    };
    const Case cases[] = {
        {"read-only file system", "Read-only file system",
         [&](const fs::path& data) { return ScratchMount::ReadOnlyView(data, scratch / "view"); }},
        {"full disk", "No space left on device",
         [&](const fs::path& data) {
             ScratchMount disk = ScratchMount::Tmpfs(scratch / "disk", 1);
             if (!disk.problem()) {
                 // The copy has to come before Fill, which leaves no room for it. Without the
                 // recursive option, files inside subfolders are not copied.
                 fs::copy(data, disk.path());
                 disk.Fill();
             }
             return disk;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path data = scratch / "data";
        // Each case builds its store afresh, so nothing carries over from the case before.
        fs::remove_all(data);
        // Written while the folder still takes writes; the listing below looks for this name to
        // show that the store can still be read.
        ASSERT_EQ(RunProgram("settings PlayerName Ana --data-dir '" + data.string() + "'").code, 0);
        const ScratchMount disk = c.make(data);
        if (disk.problem()) {
            std::cout << "[  SKIPPED ] " << c.name << ": " << *disk.problem() << '\n';
            // Skips this case alone; GTEST_SKIP would leave the whole test, and the other disk
            // with it.
            continue;
        }
        const fs::path file = disk.path() / "settings.sqlite";
        const std::string before = ReadWholeFile(file);
        const std::string dir = " --data-dir '" + disk.path().string() + "'";
        // Kept outside the disk under test, which could not take it.
        const fs::path errors = scratch / "errors.txt";

        const ProgramRun played = RunProgram("play '" + level.string() + "' --headless --json --touches '" +
                                                 twoHits.string() + "'" + dir,
                                             errors);
        // Failing to store the score does not fail the play: the exit code stays 0 and the JSON
        // carries the reason.
        ASSERT_EQ(played.code, 0) << played.out << ReadWholeFile(errors);
        simdjson::dom::parser parser;
        const simdjson::dom::element result = parser.parse(played.out);
        EXPECT_EQ(int64_t(result["score"]), 500000);
        const std::string notStored{std::string_view(result["bestNotStored"])};
        EXPECT_NE(notStored.find(c.reason), std::string::npos) << notStored;
        // Nor is the play kept in the history, and it says so.
        const std::string notKept{std::string_view(result["playNotKept"])};
        EXPECT_NE(notKept.find(c.reason), std::string::npos) << notKept;
        // The score and the history both fail to be stored, yet the error output mentions the
        // store just once.
        EXPECT_EQ(CountOf(ReadWholeFile(errors), "Settings store"), 1u) << ReadWholeFile(errors);

        const ProgramRun text =
            RunProgram("play '" + level.string() + "' --headless --touches '" + twoHits.string() + "'" + dir);
        EXPECT_NE(text.out.find("Best: 0500000 (this play's score was not stored: "), std::string::npos)
            << text.out;

        EXPECT_NE(text.out.find("History: this play was not kept: Settings store "), std::string::npos)
            << text.out;
        const ProgramRun history = RunProgram("history '" + level.string() + "'" + dir);
        EXPECT_NE(history.out.find("No plays of"), std::string::npos) << history.out;

        // Unlike a play, this command has nothing to do but store, so the refused write gives exit
        // code 1.
        const ProgramRun setting = RunProgram("settings NoteSize 0.07" + dir, errors);
        EXPECT_EQ(setting.code, 1);
        EXPECT_NE(ReadWholeFile(errors).find("'NoteSize' was not stored"), std::string::npos)
            << ReadWholeFile(errors);
        const ProgramRun listing = RunProgram("settings" + dir);
        EXPECT_NE(listing.out.find("PlayerName = Ana"), std::string::npos) << listing.out;
        EXPECT_NE(listing.out.find("NoteSize = 0.055 (default)"), std::string::npos) << listing.out;

        // Compared inside EXPECT_TRUE so that a failure doesn't print two whole database files.
        EXPECT_TRUE(ReadWholeFile(file) == before) << "the store changed";
        // A store that can't be written must not be taken for a damaged one and set aside under a
        // .corrupt name.
        for (const auto& entry : fs::directory_iterator(disk.path())) {
            EXPECT_EQ(entry.path().filename().string().find(".corrupt"), std::string::npos) << entry.path();
        }
    }
    fs::remove_all(level);
    fs::remove_all(scratch);
}

TEST(StoredScores, AMalformedTouchScriptIsRefusedNamingTheEntry) {
    const fs::path data = TempFolder("bad-script");
    const fs::path script = data / "touches.json";
    // The first entry is valid and the second has an unknown phase, so the message must say
    // touches[1], counting from zero.
    std::ofstream(script) << R"({"touches":[{"time":1,"slot":0,"phase":"began","x":0,"y":0},
        {"time":1.5,"slot":0,"phase":"lifted","x":0,"y":0}]})";
    const ProgramRun run = RunProgram("play --builtin --headless --data-dir '" + data.string() +
                                      "' --touches '" + script.string() + "'");
    EXPECT_EQ(run.code, 1);
    EXPECT_NE(run.out.find(script.string() + ": touches[1].phase: \"lifted\" is not"), std::string::npos)
        << run.out;
    fs::remove_all(data);
}

} // namespace
} // namespace tovi
