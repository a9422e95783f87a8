// Stored best scores across runs of the built program: each play is a process of its own on the
// same data folder, and its JSON result carries the rank and the best stored after it.
#include "PlayFixtures.hpp"
#include "util/SecurityUtils.hpp"

#include <array>
#include <cstdio>
#include <gtest/gtest.h>
#include <simdjson.h>
#include <string>
#include <sys/wait.h>

namespace tovi {
namespace {

using namespace fixtures;

// Runs the built program through a shell, gathers everything it prints, and parses that text as
// one JSON document. The first test makes three plays in a fixed order on one data folder, each
// checked against the best the first one left there. The second test expects a refusal and looks
// for the message in the same joined output.
struct ProgramRun {
    int code{-1};
    std::string out;
};

// The program with its output (stderr joined to it) and exit code.
ProgramRun RunProgram(const std::string& arguments) {
    // A pipe from popen carries standard output only, so the error stream is joined to it for the
    // messages to be seen. The quotes let the path contain spaces.
    const std::string command = std::string("'") + TOVI_PLAYER_BINARY + "' " + arguments + " 2>&1";
    ProgramRun run;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) {
        // The code is still -1 here, so a program that could not be started fails the caller's
        // check.
        return run;
    }
    std::array<char, 4096> chunk{};
    // fread returns 0 at the end of the output, which ends the loop. Only n bytes are appended, as
    // the chunk has no terminator.
    while (size_t n = fread(chunk.data(), 1, chunk.size(), pipe)) {
        run.out.append(chunk.data(), n);
    }
    const int status = pclose(pipe);
    // pclose gives a wait status, not the exit code itself. A program ended by a signal has no
    // exit code and is reported as -1.
    run.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

struct Result {
    int64_t score;
    int64_t best;
    std::string rank;
    bool autoPlay;
    int64_t notes;
    std::string chartMd5;
};

// The strings are copied out because the parsed elements refer to memory of the local parser. A
// missing field or a wrong type throws, which fails the test.
Result ReadResult(const std::string& json) {
    simdjson::dom::parser parser;
    const simdjson::dom::element e = parser.parse(json);
    return {int64_t(e["score"]), int64_t(e["best"]),  std::string(std::string_view(e["rank"])),
            bool(e["auto"]),     int64_t(e["notes"]), std::string(std::string_view(e["chartMd5"]))};
}

TEST(StoredScores, TheBestSurvivesRestartsAndOnlyABetterPlayThatIsNotAutoplayReplacesIt) {
    Chart chart;
    JudgeLineSet line = StillLine(-3);
    for (int i = 0; i < 4; ++i) {
        line.notesAbove.push_back(MakeNote(NoteType::Click, 1.0 + 0.25 * i, 0));
    }
    chart.judgeLineList = {line};
    chart.numOfNotes = 4;
    const fs::path level = MakeLevel("stored", chart, 2.5);
    const fs::path data = TempFolder("stored-data");
    // Two of the four hit: 2 / 4 x 900,000 + a combo of 2 / 4 x 100,000.
    const fs::path twoHits = data / "two-hits.json";
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before the program reads it.
    std::ofstream(twoHits) << R"({"touches":[
        {"time":1.0,"slot":0,"phase":"began","x":0,"y":-3},{"time":1.02,"slot":0,"phase":"ended","x":0,"y":-3},
        {"time":1.25,"slot":0,"phase":"began","x":0,"y":-3},{"time":1.27,"slot":0,"phase":"ended","x":0,"y":-3}]})";
    const std::string play =
        "play '" + level.string() + "' --headless --json --data-dir '" + data.string() + "'";

    const ProgramRun first = RunProgram(play + " --touches '" + twoHits.string() + "'");
    // Stops the test on failure, since the later plays are measured against the best this one
    // stores.
    ASSERT_EQ(first.code, 0) << first.out;
    const Result better = ReadResult(first.out);
    EXPECT_EQ(better.score, 500000);
    EXPECT_EQ(better.best, 500000);
    EXPECT_EQ(better.rank, "f");
    EXPECT_EQ(better.notes, 4);
    EXPECT_EQ(better.chartMd5, SecurityUtils::Md5Sum(ChartWriter::WriteChart(chart)));

    // Without touches all four notes are missed, which gives the score of 0.
    const ProgramRun second = RunProgram(play);
    ASSERT_EQ(second.code, 0) << second.out;
    const Result lower = ReadResult(second.out);
    EXPECT_EQ(lower.score, 0);
    EXPECT_EQ(lower.best, 500000) << "a lower play keeps the best";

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

TEST(StoredScores, AMalformedTouchScriptIsRefusedNamingTheEntry) {
    const fs::path data = TempFolder("bad-script");
    const fs::path script = data / "touches.json";
    std::ofstream(script) << R"({"touches":[{"time":1,"slot":0,"phase":"began","x":0,"y":0},
        {"time":1.5,"slot":0,"phase":"lifted","x":0,"y":0}]})";
    const ProgramRun run = RunProgram("play --builtin --headless --data-dir '" + data.string() +
                                      "' --touches '" + script.string() + "'");
    // The bad phase is in the second entry, which the message counts from zero as touches[1].
    EXPECT_EQ(run.code, 1);
    EXPECT_NE(run.out.find(script.string() + ": touches[1].phase: \"lifted\" is not"), std::string::npos)
        << run.out;
    fs::remove_all(data);
}

} // namespace
} // namespace tovi
