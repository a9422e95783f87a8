// The play history from the built program: scripted headless plays of one level, each a process
// of its own on one data folder, read back with `history` and `levels`.
#include "PlayFixtures.hpp"
#include "ProgramRun.hpp"

#include <chrono>
#include <gtest/gtest.h>
#include <simdjson.h>
#include <string>
#include <vector>

namespace tovi {
namespace {

using namespace fixtures;

int64_t NowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// Twelve taps, a quarter second apart from 1 s: enough for hyper mode to fail on its tenth Miss.
Chart TwelveTaps() {
    Chart chart;
    JudgeLineSet line = StillLine(-3);
    for (int i = 0; i < 12; ++i) {
        line.notesAbove.push_back(MakeNote(NoteType::Click, 1.0 + 0.25 * i, 0));
    }
    chart.judgeLineList = {line};
    chart.numOfNotes = 12;
    return chart;
}

// The level inside the data folder's library, so that `levels` lists it.
fs::path LibraryLevel(const fs::path& data, const std::string& name, const Chart& chart, double seconds) {
    const fs::path folder = data / "Tracks" / name;
    fs::create_directories(folder);
    std::ofstream(folder / "chart.json") << ChartWriter::WriteChart(chart);
    WriteMarkerMusic(folder / "music.wav", seconds);
    return folder;
}

// Every note hit, by touch or by key.
std::string HitEveryNote(bool keys) {
    std::string text = keys ? R"({"keys":[)" : R"({"touches":[)";
    for (int i = 0; i < 12; ++i) {
        const double at = 1.0 + 0.25 * i;
        char entry[240];
        if (keys) {
            std::snprintf(entry, sizeof entry,
                          R"(%s{"time":%g,"key":"F","action":"down"},{"time":%g,"key":"F","action":"up"})",
                          i == 0 ? "" : ",", at, at + 0.02);
        } else {
            std::snprintf(entry, sizeof entry,
                          R"(%s{"time":%g,"slot":0,"phase":"began","x":0,"y":-3},)"
                          R"({"time":%g,"slot":0,"phase":"ended","x":0,"y":-3})",
                          i == 0 ? "" : ",", at, at + 0.02);
        }
        text += entry;
    }
    return text + "]}";
}

struct Row {
    std::string when;
    int64_t playedAtMs;
    int64_t score;
    int64_t perfect;
    int64_t miss;
    int64_t notes;
    std::string rank;
    std::string input;
    bool hyper;
    bool failed;
    std::optional<double> practiceFrom;
    std::optional<double> practiceTo;
    std::optional<double> practiceSpeed;
    std::optional<std::string> replay;
};

std::vector<Row> ReadRows(const std::string& json) {
    simdjson::dom::parser parser;
    std::vector<Row> rows;
    for (const simdjson::dom::element e : simdjson::dom::array(parser.parse(json))) {
        Row row{std::string(std::string_view(e["when"])),
                int64_t(e["playedAtMs"]),
                int64_t(e["score"]),
                int64_t(e["perfect"]),
                int64_t(e["miss"]),
                int64_t(e["notes"]),
                std::string(std::string_view(e["rank"])),
                std::string(std::string_view(e["input"])),
                bool(e["hyper"]),
                bool(e["failed"]),
                {},
                {},
                {},
                {}};
        if (!e["practice"].is_null()) {
            row.practiceFrom = double(e["practice"]["from"]);
            row.practiceTo = double(e["practice"]["to"]);
            row.practiceSpeed = double(e["practice"]["speed"]);
        }
        if (!e["replay"].is_null()) {
            row.replay = std::string(std::string_view(e["replay"]));
        }
        rows.push_back(row);
    }
    return rows;
}

TEST(History, EveryFinishedPlayButAutoplayAndPlaybackIsKeptNewestFirst) {
    const fs::path data = TempFolder("history-data");
    const fs::path level = LibraryLevel(data, "Twelve", TwelveTaps(), 5);
    const fs::path touches = data / "touches.json";
    const fs::path keys = data / "keys.json";
    std::ofstream(touches) << HitEveryNote(false);
    std::ofstream(keys) << HitEveryNote(true);
    const std::string dir = " --data-dir '" + data.string() + "'";
    const std::string play = "play '" + level.string() + "' --headless" + dir;

    const int64_t before = NowMs();
    const std::string runs[] = {
        play + " --touches '" + touches.string() + "'",
        play + " --keyboard --touches '" + keys.string() + "'",
        play + " --from 1.9 --to 3.1 --speed 0.75",
        // Not kept: nobody played it.
        play + " --autoplay",
        // Nothing touched: the tenth Miss ends it.
        play + " --hyper",
    };
    for (const std::string& run : runs) {
        const ProgramRun ran = RunProgram(run);
        ASSERT_EQ(ran.code, 0) << run << '\n' << ran.out;
    }
    const int64_t after = NowMs();

    const ProgramRun listed = RunProgram("history '" + level.string() + "' --json" + dir);
    ASSERT_EQ(listed.code, 0) << listed.out;
    const std::vector<Row> rows = ReadRows(listed.out);
    ASSERT_EQ(rows.size(), 4u) << listed.out;

    struct Expected {
        const char* what;
        int64_t score;
        int64_t perfect;
        int64_t miss;
        std::string rank;
        std::string input;
        bool hyper;
        bool failed;
        bool practice;
    };
    // Newest first.
    const Expected expected[] = {
        {"failed hyper play", 0, 0, 10, "f", "touch", true, true, false},
        {"practice", 0, 0, 4, "f", "touch", false, false, true},
        {"keyboard play", 1000000, 12, 0, "tovi", "keyboard", false, false, false},
        {"touch play", 1000000, 12, 0, "tovi", "touch", false, false, false},
    };
    for (size_t i = 0; i < rows.size(); ++i) {
        const Row& row = rows[i];
        const Expected& e = expected[i];
        SCOPED_TRACE(e.what);
        EXPECT_EQ(row.perfect, e.perfect);
        EXPECT_EQ(row.miss, e.miss);
        EXPECT_EQ(row.notes, e.perfect + e.miss);
        EXPECT_EQ(row.score, e.score);
        EXPECT_EQ(row.rank, e.rank);
        EXPECT_EQ(row.input, e.input);
        EXPECT_EQ(row.hyper, e.hyper);
        EXPECT_EQ(row.failed, e.failed);
        EXPECT_EQ(row.practiceFrom.has_value(), e.practice);
        EXPECT_GE(row.playedAtMs, before);
        EXPECT_LE(row.playedAtMs, after);
        if (i + 1 < rows.size()) {
            EXPECT_GE(row.playedAtMs, rows[i + 1].playedAtMs);
        }
        EXPECT_TRUE(row.when.ends_with("Z")) << row.when;
        // Each play's own replay, kept where the history says.
        ASSERT_TRUE(row.replay.has_value());
        EXPECT_TRUE(fs::path(*row.replay).is_absolute()) << *row.replay;
        EXPECT_TRUE(fs::is_regular_file(*row.replay)) << *row.replay;
    }
    // The section of the practice: its notes at 2.0 ... 2.75 s, all missed (the one at 3.0 s is
    // still in time when the section ends).
    EXPECT_EQ(rows[1].practiceFrom, 1.9);
    EXPECT_EQ(rows[1].practiceTo, 3.1);
    EXPECT_EQ(rows[1].practiceSpeed, 0.75);

    // A replay played back is the play it replays, already kept.
    const ProgramRun replayed =
        RunProgram("play '" + level.string() + "' --headless --replay '" + *rows[3].replay + "'" + dir);
    ASSERT_EQ(replayed.code, 0) << replayed.out;
    EXPECT_EQ(ReadRows(RunProgram("history '" + level.string() + "' --json" + dir).out).size(), 4u);

    const ProgramRun text = RunProgram("history '" + level.string() + "'" + dir);
    EXPECT_NE(text.out.find("4 plays of "), std::string::npos) << text.out;
    EXPECT_NE(text.out.find("keyboard"), std::string::npos) << text.out;
    EXPECT_NE(text.out.find("hyper mode failed"), std::string::npos) << text.out;
    EXPECT_NE(text.out.find("PRACTICE  1.90 - 3.10 s  x0.75"), std::string::npos) << text.out;

    // The library counts them, and knows the newest.
    simdjson::dom::parser parser;
    const ProgramRun library = RunProgram("levels --json" + dir);
    ASSERT_EQ(library.code, 0) << library.out;
    const simdjson::dom::element listedLevel = simdjson::dom::array(parser.parse(library.out)).at(0);
    EXPECT_EQ(int64_t(listedLevel["plays"]), 4);
    EXPECT_EQ(std::string(std::string_view(listedLevel["lastPlayed"])), rows[0].when);
    fs::remove_all(data);
}

TEST(History, ALevelNeverPlayedHasNoneAndAFolderThatIsNoLevelIsRefused) {
    const fs::path data = TempFolder("history-none");
    const fs::path level = LibraryLevel(data, "Unplayed", TwelveTaps(), 5);
    const std::string dir = " --data-dir '" + data.string() + "'";

    const ProgramRun json = RunProgram("history '" + level.string() + "' --json" + dir);
    EXPECT_EQ(json.code, 0);
    EXPECT_EQ(json.out, "[]\n");
    simdjson::dom::parser parser;
    const ProgramRun library = RunProgram("levels --json" + dir);
    const simdjson::dom::element listed = simdjson::dom::array(parser.parse(library.out)).at(0);
    EXPECT_EQ(int64_t(listed["plays"]), 0);
    EXPECT_TRUE(listed["lastPlayed"].is_null());

    struct Case {
        const char* name;
        std::string folder;
        const char* says;
    };
    fs::create_directories(data / "empty");
    const Case cases[] = {
        {"missing", (data / "missing").string(), "no such level folder"},
        {"no chart", (data / "empty").string(), "so no play of it is kept"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ProgramRun run = RunProgram("history '" + c.folder + "'" + dir);
        EXPECT_EQ(run.code, 1);
        EXPECT_NE(run.out.find(c.says), std::string::npos) << run.out;
    }
    fs::remove_all(data);
}

// The library's orders by last play and by play count come from the history: A played twice, B
// once in between, C never (the one without a value goes last either way).
TEST(History, TheLibrarySortsByLastPlayAndPlayCount) {
    const fs::path data = TempFolder("history-sort");
    const std::string dir = " --data-dir '" + data.string() + "'";
    // Each level a chart of its own, so that each has plays of its own.
    for (const char* name : {"A", "B", "C"}) {
        LibraryLevel(data, name, OneNoteChart(1 + (name[0] - 'A') * 0.25), 2);
    }
    for (const char* name : {"A", "B", "A"}) {
        const ProgramRun ran =
            RunProgram("play '" + (data / "Tracks" / name).string() + "' --headless" + dir);
        ASSERT_EQ(ran.code, 0) << ran.out;
    }
    struct Case {
        const char* arguments;
        std::vector<std::string> folders;
    };
    const Case cases[] = {
        {"--sort plays", {"B", "A", "C"}},
        {"--sort plays --reverse", {"A", "B", "C"}},
        {"--sort played", {"B", "A", "C"}},
        {"--sort played --reverse", {"A", "B", "C"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments);
        const ProgramRun listed = RunProgram(std::string("levels --json ") + c.arguments + dir);
        ASSERT_EQ(listed.code, 0) << listed.out;
        simdjson::dom::parser parser;
        std::vector<std::string> folders;
        for (const simdjson::dom::element level : simdjson::dom::array(parser.parse(listed.out))) {
            folders.emplace_back(std::string_view(level["folder"]));
        }
        EXPECT_EQ(folders, c.folders);
    }
    fs::remove_all(data);
}

// A data folder as the release before the history left it: its bests are what the library and a
// play read, and the first play after it is the first one kept.
TEST(History, TheStoreOfTheReleaseBeforeKeepsItsBestsAndStartsAHistory) {
    const fs::path data = TempFolder("history-release");
    fs::copy_file(fs::path(TOVI_PREFS_FIXTURES) / "settings-before-plays.sqlite", data / "settings.sqlite");
    const fs::path level = data / "Tracks" / "Release";
    fs::create_directories(level);
    fs::copy_file(fs::path(TOVI_PREFS_FIXTURES) / "settings-before-plays-chart.json", level / "chart.json");
    WriteMarkerMusic(level / "music.wav", 3);
    const std::string dir = " --data-dir '" + data.string() + "'";

    simdjson::dom::parser parser;
    const ProgramRun library = RunProgram("levels --json" + dir);
    ASSERT_EQ(library.code, 0) << library.out;
    const simdjson::dom::element listed = simdjson::dom::array(parser.parse(library.out)).at(0);
    // Written under the default factor of the best-score keys.
    EXPECT_EQ(int64_t(listed["best"]), 1000000);
    EXPECT_EQ(int64_t(listed["plays"]), 0);

    const ProgramRun settings = RunProgram("settings" + dir);
    EXPECT_NE(settings.out.find("PlayerName = Ada Lovelace"), std::string::npos) << settings.out;
    EXPECT_NE(settings.out.find("DspBuffer = 1024"), std::string::npos) << settings.out;

    // Nobody touches: a worse play is kept, and the best stays.
    const ProgramRun played = RunProgram("play '" + level.string() + "' --headless --json" + dir);
    ASSERT_EQ(played.code, 0) << played.out;
    EXPECT_EQ(int64_t(parser.parse(played.out)["best"]), 1000000);
    const std::vector<Row> rows = ReadRows(RunProgram("history '" + level.string() + "' --json" + dir).out);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].miss, 2);
    fs::remove_all(data);
}

} // namespace
} // namespace tovi
