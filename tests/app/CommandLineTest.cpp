// The command line end to end: what it prints and the exit codes it returns.
#include "app/CommandLine.hpp"

#include "RunTool.hpp"
#include "chart/ChartReader.hpp"
#include "engine/Files.hpp"
#include "play/ChartFormat.hpp"
#include "play/EncryptChartKey.hpp"
#include "util/SecurityUtils.hpp"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <optional>
#include <set>
#include <simdjson.h>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace tovi {
namespace {

// The folder name joins the process id and the running test's name, so tests run side by side in
// separate processes do not share files. Tests build whatever levels, charts and outputs they need
// under dir_, and expected messages are put together from the same paths.
class TempFiles : public testing::Test {
protected:
    // create_directories accepts a folder that is already there, so one left over from a run that
    // died before TearDown does not make this fail; whatever it still held would be seen by the
    // test.
    void SetUp() override {
        dir_ = std::filesystem::temp_directory_path() /
               ("tovi-cli-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir_);
    }
    // remove_all deletes a symbolic link itself and not what it points to, and it takes FIFOs and
    // sparse files too, so tests that make those need no cleanup of their own.
    void TearDown() override { std::filesystem::remove_all(dir_); }

    // Binary mode keeps the bytes as given, NULs and line ends included, which matters for the
    // archive, UTF-16 and byte offset tests. The stream is a temporary, so it is flushed and
    // closed at the end of the statement and the tool sees the whole file. A folder within the
    // name must exist already, since opening a stream creates none.
    std::string Write(const std::string& name, const std::string& content) {
        const auto path = dir_ / name;
        std::ofstream(path, std::ios::binary) << content;
        return path.string();
    }

    std::filesystem::path dir_;
};

TEST(CommandLine, VersionAndHelp) {
    const Outcome version = RunTool({"--version"});
    EXPECT_EQ(version.code, 0);
    // The whole output is compared, final newline included. The version is joined in by literal
    // concatenation, so TOVI_VERSION_TEXT has to be a quoted string when the test is compiled.
    EXPECT_EQ(version.out, "ToviPlayer v" TOVI_VERSION_TEXT " - Linux\n");

    const Outcome help = RunTool({"--help"});
    EXPECT_EQ(help.code, 0);
    EXPECT_NE(help.out.find("chart"), std::string::npos);

    const Outcome chartHelp = RunTool({"chart", "info", "--help"});
    EXPECT_EQ(chartHelp.code, 0);
    EXPECT_NE(chartHelp.out.find("--json"), std::string::npos);
}

// The whole command tree, as the man page is made of it: every command of every level with its
// arguments, and each option under it (four spaces in), with what it takes.
TEST(CommandLine, HelpAllListsEveryCommandWithItsOptions) {
    const Outcome all = RunTool({"--help-all"});
    ASSERT_EQ(all.code, 0) << all.err;
    // The leading newline ties each entry to the start of a line, and the four spaces tie an
    // option to its indent. Command entries also end in a newline, so an argument added to one of
    // them fails here. Option entries leave the end open, so a description may follow on the same
    // line.
    for (const char* line :
         {"\ntoviplayer chart info FILE_OR_LEVEL_DIR\n", "\ntoviplayer chart state FILE_OR_LEVEL_DIR\n",
          "\n    --at TEXT", "\ntoviplayer play LEVEL_DIR\n", "\n    --speed FLOAT",
          "\n    --screenshot-at TEXT", "\ntoviplayer import PATH\n", "\ntoviplayer levels\n",
          "\ntoviplayer settings KEY_VALUE\n", "\ntoviplayer render LEVEL_DIR\n", "\n    -o,--output TEXT",
          "\ntoviplayer preview LEVEL_DIR\n", "\n    --paused", "(required)"}) {
        EXPECT_NE(all.out.find(line), std::string::npos) << line << "\n" << all.out;
    }
    EXPECT_EQ(all.out.find("\n    -h,--help"), std::string::npos)
        << "the help flags are the same on every command";
}

// The window commands, with no display to be found: SDL's X11 driver without a DISPLAY.
class NoDisplay {
public:
    // All three values are kept before any is changed, because afterwards the old ones could not
    // be read back. Naming x11 stops SDL from picking another driver, and with DISPLAY gone that
    // driver has nothing to connect to. The environment belongs to the whole process, so the
    // change holds for everything run while this object lives.
    NoDisplay() {
        Keep("DISPLAY");
        Keep("WAYLAND_DISPLAY");
        Keep("SDL_VIDEODRIVER");
        unsetenv("DISPLAY");
        unsetenv("WAYLAND_DISPLAY");
        setenv("SDL_VIDEODRIVER", "x11", 1);
    }
    // An entry without a value was not set at all before, so it is removed again and not set to an
    // empty string; programs can tell the two apart. Doing this in the destructor puts the
    // environment back even when a failed ASSERT leaves the test early.
    ~NoDisplay() {
        for (const auto& [name, value] : kept_) {
            if (value) {
                setenv(name.c_str(), value->c_str(), 1);
            } else {
                unsetenv(name.c_str());
            }
        }
    }

private:
    // getenv returns a pointer into the environment, which a later setenv or unsetenv may
    // invalidate, so the text is copied at once. A null pointer becomes nullopt, which keeps "not
    // set" distinct from "set but empty".
    void Keep(const std::string& name) {
        const char* value = std::getenv(name.c_str());
        kept_.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
    }
    std::vector<std::pair<std::string, std::optional<std::string>>> kept_;
};

// Runs one table of commands and compares exit codes: 0 for success, 1 for input that cannot be
// used, 2 for a command line mistake, 3 for no display. Codes 2 and 3 also have to come with help
// on stderr. The cases share the files made here and run in table order, so levels and settings
// look at a data folder that import was given before them.
TEST_F(TempFiles, EveryCommandEndsWithTheCodeOfItsTable) {
    const std::string chart = TOVI_SAMPLE_CHART;
    // The array is cut off, so the text is not JSON, yet it contains "alphaEvents", the key that
    // marks the own format. The failure therefore comes from reading the chart and not from
    // failing to recognise it.
    const std::string broken = Write("broken.json", "{\"alphaEvents\": [");
    // Valid JSON whose phase the tool refuses. It serves two kinds of case: with --headless the
    // script is read and gives 1, while without --headless, or with --fps 0, the same script gives
    // 2, so command line mistakes are reported ahead of what is in the file.
    const std::string script = Write("touches.json", R"({"touches": [{"time": 1, "phase": "lifted"}]})");
    const std::string out = (dir_ / "out.json").string();
    const std::string missing = (dir_ / "missing").string();
    std::filesystem::create_directories(dir_ / "empty-level");
    const std::string emptyLevel = (dir_ / "empty-level").string();
    const std::string data = (dir_ / "data").string();
    std::filesystem::create_directories(dir_ / "Importable");
    // A folder with nothing but a chart.json is enough for import to succeed. The preview cases
    // use the same folder, so their errors come from the options or the script and not from the
    // level.
    std::filesystem::copy_file(chart, dir_ / "Importable" / "chart.json");
    const std::string importable = (dir_ / "Importable").string();
    constexpr int ok = 0, unplayable = 1, usage = 2, noDisplay = 3;
    // Where a command has more than one thing wrong, the table fixes which one wins. A play of a
    // missing level without --headless gives 1 although there is no display either, so the level
    // is looked at before a window is opened. An empty argument list gives 3, because the bare
    // program goes for a window too.
    const std::pair<std::vector<std::string>, int> cases[] = {
        {{"--version"}, ok},
        {{"--help"}, ok},
        {{"chart", "info", "--help"}, ok},
        {{"chart", "info", chart}, ok},
        {{"chart", "info", chart, "--json"}, ok},
        {{"chart", "convert", chart, "-o", out}, ok},
        {{"chart", "validate", chart}, ok},
        {{"chart", "info", missing}, unplayable},
        {{"chart", "info", broken}, unplayable},
        {{"chart", "convert", broken, "-o", out}, unplayable},
        {{"chart", "validate", broken}, unplayable},
        {{"chart", "validate", emptyLevel}, unplayable},
        {{"play", emptyLevel, "--headless"}, unplayable},
        {{"play", missing, "--headless"}, unplayable},
        {{"play", missing}, unplayable},
        {{"play", "--builtin", "--headless", "--touches", script}, unplayable},
        {{"play", "--builtin", "--headless", "--touches", missing}, unplayable},
        {{"bogus"}, usage},
        {{"--bogus"}, usage},
        {{"chart"}, usage},
        {{"chart", "info"}, usage},
        {{"chart", "info", "--builtin"}, usage},
        {{"chart", "info", chart, "--nope"}, usage},
        {{"chart", "info", chart, "extra"}, usage},
        {{"chart", "convert", chart}, usage},
        {{"chart", "convert", chart, "-o"}, usage},
        {{"chart", "validate"}, usage},
        {{"play", "--headless"}, usage},
        {{"play", "--headless", "--builtin", emptyLevel}, usage},
        {{"play", "--headless", "--builtin", "--fps", "0"}, usage},
        {{"play", "--headless", "--builtin", "--fps", "fast"}, usage},
        {{"play", "--headless", "--builtin", "--screenshot-at", "1"}, usage},
        {{"play", "--headless", "--builtin", "--screenshot-at", "soon", "a.png"}, usage},
        {{"play", "--builtin", "--touches", script}, usage},
        {{"play", "--builtin", "--wav-out", out}, usage},
        {{"play", "--builtin", emptyLevel}, usage},
        {{"preview"}, usage},
        {{"preview", missing}, unplayable},
        {{"preview", emptyLevel}, unplayable},
        {{"preview", importable, "--headless"}, usage},
        {{"preview", importable, "--script", script}, usage},
        {{"preview", importable, "--at", "-1"}, usage},
        {{"preview", importable, "--at", "soon"}, usage},
        {{"preview", importable, "--headless", "--fps", "0", "--script", script}, usage},
        {{"preview", importable, "--headless", "--script", missing}, unplayable},
        {{"preview", importable, "--headless", "--script", script}, unplayable},
        {{"import", importable, "--data-dir", data}, ok},
        {{"import", missing, "--data-dir", data}, unplayable},
        {{"import", "--data-dir", data}, usage},
        {{"import", chart, "--nope"}, usage},
        {{"levels", "--data-dir", data}, ok},
        {{"levels", "--json", "--bogus"}, usage},
        {{"settings", "--data-dir", data}, ok},
        {{"settings", "MusicOffset", "nan", "--data-dir", data}, unplayable},
        {{"settings", "NoteSize", "--data-dir", data}, usage},
        {{"settings", "Volume", "3", "--data-dir", data}, usage},
        {{"play", "--builtin"}, noDisplay},
        {{"play", "--builtin", "--fullscreen"}, noDisplay},
        {{}, noDisplay},
    };
    // This has to be a named object: a temporary would restore the environment at the end of this
    // statement. It covers the whole loop, so any case that got as far as opening a window would
    // end with 3 and not with the code in its row.
    const NoDisplay noDisplayHere;
    for (const auto& [args, code] : cases) {
        const Outcome outcome = RunTool(args);
        std::string command;
        for (const std::string& arg : args) {
            command += " " + arg;
        }
        // The arguments are joined into one line only for the failure message, since the loop runs
        // dozens of commands and the code alone would not tell which one went wrong.
        EXPECT_EQ(outcome.code, code) << "toviplayer" << command << "\n" << outcome.err;
        if (code == usage) {
            EXPECT_NE(outcome.err.find("Run 'toviplayer --help' for usage."), std::string::npos)
                << command << "\n"
                << outcome.err;
        }
        if (code == noDisplay) {
            // It names a command that works here, between backticks.
            const size_t open = outcome.err.find("`toviplayer ");
            // The search starts one past the opening backtick so that it finds the closing one. If
            // the message has no backtick at all, open is npos, open + 1 wraps to 0, the search
            // finds nothing, and the ASSERT below stops the test before substr is called.
            const size_t close = outcome.err.find('`', open + 1);
            ASSERT_NE(close, std::string::npos) << command << "\n" << outcome.err;
            std::vector<std::string> named;
            // The 12 skips a backtick, the ten letters of toviplayer and a space. For `toviplayer
            // levels` with open at 0, close is 18, and the substring starts at 12 and is 6 long:
            // "levels". Words are split at white space alone, so the suggested command must not
            // rely on shell quoting.
            std::istringstream words(outcome.err.substr(open + 12, close - open - 12));
            for (std::string word; words >> word;) {
                named.push_back(word);
            }
            // The suggested command is run for real, with the test's own data folder added so that
            // it does not use the one of whoever runs the tests. noDisplayHere is still alive, so
            // the command has to work without a display, which is what the message promises.
            named.insert(named.end(), {"--data-dir", data});
            const Outcome played = RunTool(named);
            EXPECT_EQ(played.code, ok) << command << ": the named command fails\n" << played.err;
        }
    }
}

TEST(CommandLine, UsageErrorsFailWithAHint) {
    // The first entry spells out its type because a plain braced list gives the compiler nothing
    // to deduce from; the others then convert to it. The file called "a" need not exist: an
    // unknown option or a missing -o is reported before any file is opened.
    for (const std::vector<std::string>& args : {std::vector<std::string>{"chart"},
                                                 {"chart", "info"},
                                                 {"bogus"},
                                                 {"chart", "info", "a", "--nope"},
                                                 {"chart", "convert", "a"},
                                                 {"chart", "validate"},
                                                 {"play", "--builtin", "--fps"}}) {
        const Outcome outcome = RunTool(args);
        EXPECT_EQ(outcome.code, 2) << args.back();
        EXPECT_NE(outcome.err.find("toviplayer --help"), std::string::npos) << outcome.err;
    }
}

TEST(CommandLine, BadOptionValuesAreUsageMistakes) {
    // Values the parser cannot take and values out of range alike; none of them starts a play.
    for (const char* fps : {"0.001", "nan", "inf", "1e9", "abc", "", "0", "-1", "10001"}) {
        const Outcome outcome = RunTool({"play", "--builtin", "--headless", "--fps", fps});
        EXPECT_EQ(outcome.code, 2) << fps << ": " << outcome.err;
        EXPECT_NE(outcome.err.find("--fps"), std::string::npos) << fps << ": " << outcome.err;
        EXPECT_EQ(outcome.out, "") << fps;
    }
}

TEST(CommandLine, PracticeValuesThatMakeNoSectionAreUsageMistakes) {
    // args holds an option followed by its value, at least two entries, because the failure
    // messages print args[1] to say which value went wrong. named is the option the error has to
    // mention, which is not always the first one given.
    struct Case {
        std::vector<std::string> args;
        const char* named;
    };
    // A section must end after it starts: from 5 to 5 is refused just like from 5 to 4, and the
    // blame falls on --to. Speeds of 0.5 and 2 are accepted in the tests below, so 0.45 and 2.05
    // lie just outside, while 0.73 lies between them and is still refused: not each value within
    // the range is a speed on offer.
    const Case cases[] = {
        {{"--from", "-1"}, "--from"},           {{"--from", "nan"}, "--from"},
        {{"--from", "abc"}, "--from"},          {{"--from", "5", "--to", "5"}, "--to"},
        {{"--from", "5", "--to", "4"}, "--to"}, {{"--to", "inf"}, "--to"},
        {{"--speed", "0.45"}, "--speed"},       {{"--speed", "2.05"}, "--speed"},
        {{"--speed", "0.73"}, "--speed"},       {{"--speed", "nan"}, "--speed"},
        {{"--loop", "-1"}, "--loop"},           {{"--loop", "1.5"}, "--loop"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = {"play", "--builtin", "--headless", "--autoplay"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const Outcome outcome = RunTool(args);
        EXPECT_EQ(outcome.code, 2) << c.args[1] << ": " << outcome.err;
        EXPECT_NE(outcome.err.find(c.named), std::string::npos) << c.args[1] << ": " << outcome.err;
        EXPECT_EQ(outcome.out, "");
    }
}

TEST(CommandLine, APracticePrintsItsSectionAndSpeed) {
    const Outcome text =
        RunTool({"play", "--builtin", "--headless", "--autoplay", "--from", "70", "--speed", "2"});
    EXPECT_EQ(text.code, 0) << text.err;
    // Without --to the text says "end" in place of a time. Times and speed are printed with two
    // decimals, so 70 comes out as 70.00 and 2 as x2.00.
    EXPECT_NE(text.out.find("PRACTICE  70.00 s - end  x2.00\n"), std::string::npos) << text.out;
    const Outcome json = RunTool({"play", "--builtin", "--headless", "--autoplay", "--from", "70", "--to",
                                  "72.5", "--speed", "1.25", "--loop", "2", "--json"});
    EXPECT_EQ(json.code, 0) << json.err;
    // The JSON carries the numbers as given, 70 and not 70.00, unlike the text form. Matching the
    // whole object as one string also fixes the order of its keys and that there are no spaces, so
    // a change to either breaks this test.
    EXPECT_NE(json.out.find(R"("practice":{"from":70,"to":72.5,"speed":1.25,"loops":2})"), std::string::npos)
        << json.out;
}

// The built-in level's notes end before 80 s, and none fall between 26.25 and 27.42 s.
TEST(CommandLine, APracticeOfASectionWithoutNotesIsRefused) {
    struct Case {
        std::vector<std::string> section;
        const char* says;
    };
    // The sections miss the notes in three ways: both ends past the last note, an open end past
    // the last note, which has its own wording since there is no second time to name, and a
    // stretch inside the gap. 26.5 to 27.2 lies wholly between the notes at 26.25 and 27.42. Half
    // speed there does not change the times in the message, which are chart times.
    const Case cases[] = {
        {{"--from", "510", "--to", "520"}, "no notes between 510.00 and 520.00 s"},
        {{"--from", "510"}, "no notes after 510.00 s"},
        {{"--from", "26.5", "--to", "27.2", "--speed", "0.5"}, "no notes between 26.50 and 27.20 s"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = {"play", "--builtin", "--headless", "--autoplay", "--json"};
        args.insert(args.end(), c.section.begin(), c.section.end());
        const Outcome outcome = RunTool(args);
        // The code is 1 and not 2: these option values are well formed, and it is the chart that
        // has nothing to play in the section. It takes the chart's notes to find that out.
        EXPECT_EQ(outcome.code, 1) << c.says << ": " << outcome.err;
        EXPECT_NE(outcome.err.find(std::string("toviplayer: ") + c.says + "\n"), std::string::npos)
            << outcome.err;
        EXPECT_EQ(outcome.out, "") << "no result, so no rank";
    }
}

// A chart archive handed to the chart commands is named for what it is, with the command that
// brings it in, whatever its name says (a .pez, a .ZIP, or a zip named like a chart).
TEST_F(TempFiles, TheChartCommandsSayAnArchiveIsOneAndNameImport) {
    // A zip entry starts with a header of 30 bytes, 4 of signature and 26 more, followed by the
    // file name. An archive without entries is only its end record of 22 bytes, 4 plus 18. Both
    // starts must be recognised, or an empty zip would be reported as an unreadable chart.
    const std::string entry = std::string("PK\x03\x04", 4) + std::string(26, '\0') + "chart.json";
    const std::string emptyZip = std::string("PK\x05\x06", 4) + std::string(18, '\0');
    const std::string files[] = {Write("Song.pez", entry), Write("PACK.ZIP", emptyZip),
                                 Write("looks like a chart.json", entry)};
    for (const std::string& file : files) {
        for (const std::vector<std::string>& command :
             {std::vector<std::string>{"chart", "info", file},
              {"chart", "validate", file},
              {"chart", "convert", file, "-o", (dir_ / "out.json").string()}}) {
            const Outcome outcome = RunTool(command);
            EXPECT_EQ(outcome.code, 1) << command[1] << " " << file << ": " << outcome.err;
            EXPECT_NE(outcome.err.find(file + ": a chart archive, not a chart"), std::string::npos)
                << outcome.err;
            // The suggested command is meant to be pasted into a shell, so a path with a space has
            // to stand in single quotes. "looks like a chart.json" tests that. The search covers
            // the full path, so a temp folder with a space in its name changes the expectation as
            // well.
            const std::string word = file.find(' ') == std::string::npos ? file : "'" + file + "'";
            EXPECT_NE(outcome.err.find("`toviplayer import " + word + "`"), std::string::npos) << outcome.err;
        }
    }
}

TEST(CommandLine, ChartInfoAsText) {
    const Outcome outcome = RunTool({"chart", "info", TOVI_SAMPLE_CHART});
    ASSERT_EQ(outcome.code, 0) << outcome.err;
    EXPECT_NE(outcome.out.find("Version: ToviPlayer sample 1\n"), std::string::npos) << outcome.out;
    // The counts check one another: 7 real and 1 fake make 8, and the kinds below, 3 + 2 + 2 + 1,
    // make 8 too, so fake notes are counted among the kinds. "declared" is the number the chart
    // states about itself, shown apart from the number counted.
    EXPECT_NE(outcome.out.find("Notes: 8 (real 7, fake 1; declared 8)\n"), std::string::npos) << outcome.out;
    EXPECT_NE(outcome.out.find("Kinds: click 3, drag 2, hold 2, flick 1\n"), std::string::npos)
        << outcome.out;
    EXPECT_NE(outcome.out.find("Format: own (rule a)\n"), std::string::npos) << outcome.out;
    EXPECT_NE(outcome.out.find("Duration: 5.750 s (last note end)\n"), std::string::npos) << outcome.out;
    EXPECT_NE(outcome.out.find("Layers per line: 1 on 1 line, 2 on 1 line\n"), std::string::npos)
        << outcome.out;
    // The expected sum is worked out here from the file's text and not written down, so editing
    // the sample chart does not break this line. The other numbers in this test would have to be
    // changed by hand.
    EXPECT_NE(outcome.out.find("MD5: " + SecurityUtils::Md5Sum(ReadAllText(TOVI_SAMPLE_CHART)) + "\n"),
              std::string::npos)
        << outcome.out;
    EXPECT_NE(outcome.out.find("Events: speed 3, moveX 2, moveY 2, rotate 2, alpha 2\n"), std::string::npos)
        << outcome.out;
}

TEST(CommandLine, ChartInfoAsJson) {
    const Outcome outcome = RunTool({"chart", "info", TOVI_SAMPLE_CHART, "--json"});
    ASSERT_EQ(outcome.code, 0) << outcome.err;
    // The parsed document belongs to the parser, so the parser must outlive root and must not
    // parse anything else while root is in use. The casts below throw if a key is missing or has
    // another type, and that fails the test as well.
    simdjson::dom::parser parser;
    simdjson::dom::element root;
    ASSERT_EQ(parser.parse(outcome.out).get(root), simdjson::SUCCESS) << outcome.out;
    EXPECT_EQ(std::string_view(root["chartVersion"]), "ToviPlayer sample 1");
    EXPECT_EQ(int64_t(root["lines"]), 2);
    EXPECT_EQ(int64_t(root["notes"]["real"]), 7);
    EXPECT_EQ(int64_t(root["notes"]["fake"]), 1);
    EXPECT_EQ(int64_t(root["notes"]["hold"]), 2);
    // 5.75 is exactly representable in binary, so comparing with plain equality is sound here. A
    // value such as 5.7 would need a tolerance.
    EXPECT_EQ(double(root["lastNoteEnd"]), 5.75);
    EXPECT_EQ(int64_t(root["tempoGroups"]), 2);
    EXPECT_EQ(int64_t(root["events"]["rotate"]), 2);
    EXPECT_EQ(int64_t(root["events"]["text"]), 1);
}

// message is only the start of what follows the path in the error. It may stop before wording that
// comes from the JSON parser, as the truncated case does after "not valid JSON: ".
struct BadInput {
    std::string name;
    std::string content;
    std::string message;
};

TEST_F(TempFiles, BadChartsFailWithAClearMessage) {
    const std::string readError = "Chart read error : ChartFormatError: ";
    // The first two match no format and get the general message. The others contain the marks of a
    // format, so a reader takes them and its error names the place, as in
    // judgeLineList[0].speedEvents[0].value. 1e20 is valid JSON but larger than a 64-bit integer
    // can hold. In the PEC row "bp 0 x" the command word is not counted, so x is field 2.
    const BadInput cases[] = {
        {"empty.json", "", "Loaded chart is not in a correct format."},
        {"text.json", "hello", "Loaded chart is not in a correct format."},
        {"truncated.json", R"({"judgeLineList":[{"alphaEvents":[)", readError + "not valid JSON: "},
        {"kind.json", R"({"judgeLineList":[{"alphaEvents":[],"speedEvents":[{"value":"fast"}]}]})",
         readError + "judgeLineList[0].speedEvents[0].value: expected a number"},
        {"huge.json", R"({"alphaEvents":0,"numOfNotes":1e20})",
         readError + "numOfNotes: number out of range"},
        {"orvane.json", R"({"judgeLineDisappearEvents":0,"judgeLineList":{}})",
         readError + "judgeLineList: expected an array"},
        {"rpe.json", R"({"BPMList":[{"bpm":0}],"META":{}})", readError + "BPMList[0].bpm: a tempo of 0"},
        {"pec.pec", "0\nbp 0 x\n#&", readError + "tempo row 2: field 2 \"x\" is not a number"},
    };
    for (const BadInput& c : cases) {
        const std::string path = Write(c.name, c.content);
        const Outcome outcome = RunTool({"chart", "info", path});
        EXPECT_EQ(outcome.code, 1) << c.name;
        EXPECT_TRUE(outcome.err.starts_with("toviplayer: " + path + ": " + c.message)) << outcome.err;
        EXPECT_EQ(outcome.out, "") << c.name;
    }
}

TEST_F(TempFiles, ValidateSaysWhyAFileIsNoChart) {
    // The text lists, for the four format rules a to d, the marks that were not found. Inputs
    // holding none of the marks share it; cases that hold some of them spell out their own version
    // in the table.
    const std::string noRule =
        "no format rule matches: a (own) lacks \"alphaEvents\"; b (Orvane) lacks "
        "\"judgeLineDisappearEvents\"; c (PEC) lacks \"bp\", \"#\", \"&\"; d (RPE) lacks "
        "\"BPMList\", \"META\"";
    const std::string notAChart = "Loaded chart is not in a correct format.";
    std::string binary = "\x89PNG\r\n";
    // The explicit length of 10 is needed because the bytes begin with NULs: from a plain literal
    // the string would end before the first of them and be empty. The 0x89 in front and the 0xff
    // near the end cannot occur there in valid UTF-8, which is why this is reported as binary
    // data.
    binary += std::string("\0\0\0\rIHDR\xff\xfe", 10);
    // Offsets count from 0, lines and columns from 1: cut.json is 19 bytes long, so its error at
    // the end is byte 19, column 20. In truncated.json the second line starts at byte 21, so byte
    // 39 is column 19. The marks are looked for as plain text with case kept: cut.json has "bp"
    // because of "bpm", while "BPMList" alone, in both.json, does not count.
    const struct {
        std::string name;
        std::string content;
        std::string message;
        std::string detail;
    } cases[] = {
        {"empty.json", "", notAChart, "the text is empty; " + noRule},
        {"blank.json", " \n\t", notAChart, "the text is only white space; " + noRule},
        {"text.json", "hello", notAChart, "not JSON; " + noRule},
        {"binary.json", binary, notAChart, "binary data, not UTF-8 text; " + noRule},
        {"object.json", "{}", notAChart, "valid JSON; " + noRule},
        {"cut.json", "{\"BPMList\": [{\"bpm\"", notAChart,
         "not valid JSON at byte 19 (line 1, column 20): Missing a colon after a name of object member.; "
         "no format rule matches: a (own) lacks \"alphaEvents\"; b (Orvane) lacks "
         "\"judgeLineDisappearEvents\"; "
         "c (PEC) lacks \"#\", \"&\"; d (RPE) lacks \"META\""},
        {"both.json", R"({"alphaEvents": [], "BPMList": []})", notAChart,
         "valid JSON; no format rule matches: a (own) has \"alphaEvents\" but also \"BPMList\"; b (Orvane) "
         "lacks \"judgeLineDisappearEvents\"; c (PEC) lacks \"bp\", \"#\", \"&\"; d (RPE) lacks \"META\""},
        {"truncated.json", "{\"judgeLineList\": [{\n  \"alphaEvents\": [",
         "Chart read error : ChartFormatError: not valid JSON: The JSON document has an improper structure: "
         "missing or superfluous commas, braces, missing keys, etc.",
         "byte 39 (line 2, column 19): Invalid value."},
        // A reader's own error says it all.
        {"kind.json", R"({"alphaEvents":[],"judgeLineList":{}})",
         "Chart read error : ChartFormatError: judgeLineList: expected an array", ""},
    };
    for (const auto& c : cases) {
        const std::string path = Write(c.name, c.content);
        const Outcome outcome = RunTool({"chart", "validate", path});
        EXPECT_EQ(outcome.code, 1) << c.name;
        EXPECT_EQ(outcome.out, "") << c.name;
        // The detail goes on a second line, two spaces in, and an empty detail means no such line
        // at all. Since the whole of stderr is compared, an extra line or a message printed twice
        // fails too.
        const std::string expected = "toviplayer: " + path + ": " + c.message + "\n" +
                                     (c.detail.empty() ? "" : "  " + c.detail + "\n");
        EXPECT_EQ(outcome.err, expected) << c.name;
    }
}

TEST_F(TempFiles, APlayThatCannotStartSaysSoOnce) {
    std::filesystem::create_directories(dir_ / "empty-level");
    const std::string level = (dir_ / "empty-level").string();
    const Outcome outcome = RunTool({"play", level, "--headless", "--data-dir", (dir_ / "data").string()});
    EXPECT_EQ(outcome.code, 1);
    // Comparing all of stderr is what proves the "once": the same reason reported both by the
    // reader and by the command would make the text longer than expected. Unlike the chart
    // commands, play puts no path in front of the message.
    EXPECT_EQ(outcome.err, "toviplayer: Chart read error : FileError: no chart file (ending .json, .pec or "
                           ".bytes) in " +
                               level + "\n");

    // A broken chart: the player's message, and under it where the text breaks.
    std::filesystem::create_directories(dir_ / "broken-level");
    // The comma between 1 and 2 is missing. Counting from 0, the bracket is byte 16, the 1 is byte
    // 17, the space 18 and the 2 is byte 19, which is where the expected error points, as column
    // 20.
    std::ofstream(dir_ / "broken-level" / "chart.json") << "{\"alphaEvents\": [1 2]}";
    const Outcome broken = RunTool(
        {"play", (dir_ / "broken-level").string(), "--headless", "--data-dir", (dir_ / "data").string()});
    EXPECT_EQ(broken.code, 1);
    EXPECT_EQ(broken.err,
              "toviplayer: Chart read error : ChartFormatError: not valid JSON: The JSON document has "
              "an improper structure: missing or superfluous commas, braces, missing keys, etc.\n"
              "  byte 19 (line 1, column 20): Missing a comma or ']' after an array element.\n");
}

TEST_F(TempFiles, AScreenshotThePlayNeverReachesIsAnError) {
    const std::string early = (dir_ / "early.png").string();
    const std::string late = (dir_ / "late.png").string();
    const Outcome outcome =
        RunTool({"play", "--builtin", "--headless", "--autoplay", "--fps", "20", "--data-dir",
                 (dir_ / "data").string(), "--screenshot-at", "2", early, "--screenshot-at", "200", late});
    // The play ends long before 200 s, so the second picture is never taken. That alone turns the
    // exit code into 1, although the result is printed and the picture at 2 s stays on the disk. A
    // script that asks for several pictures can therefore trust a 0 to mean that it got them.
    EXPECT_EQ(outcome.code, 1);
    // The play itself went through: its result is printed.
    EXPECT_NE(outcome.out.find("Rank: tovi"), std::string::npos) << outcome.out;
    EXPECT_TRUE(std::filesystem::exists(early));
    EXPECT_FALSE(std::filesystem::exists(late));
    // Only the start of the message is compared, as far as "the play ended at", because the time
    // that follows depends on the built-in level and on the frame rate.
    EXPECT_TRUE(outcome.err.starts_with("toviplayer: no screenshot at 200 s (" + late +
                                        " not written): the play ended at "))
        << outcome.err;
}

TEST_F(TempFiles, MissingFilesAndFoldersFail) {
    const Outcome missing = RunTool({"chart", "info", (dir_ / "absent.json").string()});
    EXPECT_EQ(missing.code, 1);
    EXPECT_NE(missing.err.find("No such file"), std::string::npos) << missing.err;

    // A folder is a level folder; this one holds no chart.
    const Outcome folder = RunTool({"chart", "info", dir_.string()});
    EXPECT_EQ(folder.code, 1);
    EXPECT_NE(folder.err.find("Chart read error : FileError: no chart file"), std::string::npos)
        << folder.err;
}

TEST_F(TempFiles, ReadsTextWithAByteOrderMark) {
    // The escape for the last byte of the mark ends at the brace, since that is not a hex digit. A
    // letter from a to f or a digit right after it would be taken into the escape. An
    // "alphaEvents" key with the value 0 is enough for the text to be read as a chart of the own
    // format.
    const std::string utf8 = Write("bom8.json", "\xEF\xBB\xBF{\"chartVersion\":\"bom\",\"alphaEvents\":0}");
    const Outcome outcome = RunTool({"chart", "info", utf8, "--json"});
    EXPECT_EQ(outcome.code, 0) << outcome.err;
    EXPECT_NE(outcome.out.find("\"chartVersion\":\"bom\""), std::string::npos);

    // The same object in UTF-16 little-endian.
    std::string utf16 = "\xFF\xFE";
    // FF FE announces little-endian order, low byte first. For ASCII, the character followed by a
    // zero byte is its whole UTF-16 unit, so '{' becomes 7B 00. The loop would give wrong text for
    // any character beyond ASCII.
    for (const char c : std::string("{\"chartVersion\":\"le\",\"alphaEvents\":0}")) {
        utf16 += c;
        utf16 += '\0';
    }
    const Outcome wide = RunTool({"chart", "info", Write("bom16.json", utf16), "--json"});
    EXPECT_EQ(wide.code, 0) << wide.err;
    EXPECT_NE(wide.out.find("\"chartVersion\":\"le\""), std::string::npos);
}

std::string ChartFixture(const std::string& name) {
    return std::string(TOVI_CHART_FIXTURES) + "/" + name;
}

std::string PlayFixture(const std::string& name) {
    return std::string(TOVI_PLAY_FIXTURES) + "/" + name;
}

TEST_F(TempFiles, InfoOnALevelFolder) {
    std::filesystem::create_directories(dir_ / "level");
    std::filesystem::copy_file(PlayFixture("level_chart.pec"), dir_ / "level" / "chart.pec");
    std::filesystem::copy_file(PlayFixture("images/pixels.png"), dir_ / "level" / "bg.png");
    const std::string level = (dir_ / "level").string();

    const Outcome text = RunTool({"chart", "info", level});
    ASSERT_EQ(text.code, 0) << text.err;
    // The expectations are wrapped in std::string so that the list has a single element type, as
    // the concatenated ones are strings already. The illustration is found by looking in the
    // folder, and the bad row is reported while the command still succeeds: a skipped PEC row does
    // not make the chart unreadable.
    for (const std::string& expected : {
             "Chart file: " + level + "/chart.pec\n",
             std::string("Format: PEC (rule c)\n"),
             std::string("Version: PEC\n"),
             std::string("Lines: 2\n"),
             "MD5: " + SecurityUtils::Md5Sum(ReadAllText(PlayFixture("level_chart.pec"))) + "\n",
             "Illustration: " + level + "/bg.png\n",
             std::string("PEC bad rows: 1\n  row 9: Read error at line : cv 0 x 1,Ex : field 2 \"x\" is not "
                         "a number\n"),
         }) {
        EXPECT_NE(text.out.find(expected), std::string::npos) << expected << "\nin:\n" << text.out;
    }

    // The trailing slash must not show in the results: the illustration is expected as level +
    // "/bg.png", with one slash, just as for the path without it.
    const Outcome json = RunTool({"chart", "info", level + "/", "--json"});
    ASSERT_EQ(json.code, 0) << json.err;
    simdjson::dom::parser parser;
    simdjson::dom::element root;
    ASSERT_EQ(parser.parse(json.out).get(root), simdjson::SUCCESS) << json.out;
    EXPECT_EQ(std::string_view(root["format"]), "PEC");
    EXPECT_EQ(std::string_view(root["rule"]), "c");
    EXPECT_EQ(std::string_view(root["illustration"]), level + "/bg.png");
    EXPECT_EQ(int64_t(root["pecBadRows"].at(0)["row"]), 9);
    // The key is a number of layers and the value is how many lines have that many. Here 2 lines
    // have one layer each, which agrees with "Lines: 2" in the text output above.
    EXPECT_EQ(int64_t(root["layersPerLine"]["1"]), 2);
}

TEST(CommandLine, InfoOnAnRpeFile) {
    const Outcome outcome = RunTool({"chart", "info", ChartFixture("basic_rpe.json"), "--json"});
    ASSERT_EQ(outcome.code, 0) << outcome.err;
    simdjson::dom::parser parser;
    simdjson::dom::element root;
    ASSERT_EQ(parser.parse(outcome.out).get(root), simdjson::SUCCESS) << outcome.out;
    EXPECT_EQ(std::string_view(root["format"]), "RPE");
    EXPECT_EQ(std::string_view(root["rule"]), "d");
    // The name that the chart itself states is reported apart from a picture found on disk. Only a
    // level folder is searched for one, so for a single file the first is filled in and the second
    // is null.
    EXPECT_EQ(std::string_view(root["namedIllustration"]), "bg.jpg");
    EXPECT_TRUE(root["illustration"].is_null()) << "a file alone has no illustration search";
    EXPECT_EQ(int64_t(root["layersPerLine"]["3"]), 1);
    EXPECT_EQ(int64_t(root["notes"]["total"]), 4);
    EXPECT_EQ(int64_t(root["tempoGroupsLargest"]), 2);
    EXPECT_EQ(std::string_view(root["md5"]),
              SecurityUtils::Md5Sum(ReadAllText(ChartFixture("basic_rpe.json"))));
}

TEST_F(TempFiles, ConvertWritesTheOwnFormatReadingBackTheSame) {
    // Sources in each of the four formats, the own one included, go through the same output path,
    // so from the second round on the conversion also has to replace an existing file.
    for (const std::string& source : {ChartFixture("orvane_v3.json"), ChartFixture("basic.pec"),
                                      ChartFixture("basic_rpe.json"), std::string(TOVI_SAMPLE_CHART)}) {
        const std::string out = (dir_ / "converted.json").string();
        const Outcome outcome = RunTool({"chart", "convert", source, "-o", out});
        ASSERT_EQ(outcome.code, 0) << source << ": " << outcome.err;
        EXPECT_NE(outcome.out.find("Wrote " + out), std::string::npos) << outcome.out;
        const std::string written = ReadAllText(out);
        EXPECT_EQ(DetectChartFormat(written)->format, ChartFormat::Own) << source;
        const std::string folder = std::filesystem::path(source).parent_path().string();
        // The source is read together with its folder, as the tool does when it works out file
        // names. The fixtures lie in the output's place in neither case, so what has to agree is
        // the chart as read, not the text of the two files.
        EXPECT_EQ(ChartReader::ReadChart(written),
                  ReadChartText(ReadAllText(source), folder, std::nullopt).chart)
            << source;
        EXPECT_FALSE(std::filesystem::exists(out + ".part"));
    }
}

// A level takes its pictures from its own folder: a chart converted into it names them from
// there, one converted elsewhere says which files it cannot name.
TEST_F(TempFiles, ConvertNamesTheLevelsFilesFromWhereItWrites) {
    const std::filesystem::path level = dir_ / "level";
    std::filesystem::create_directories(level);
    std::filesystem::copy_file(ChartFixture("basic_rpe.json"), level / "chart.json");
    const std::string inside = (level / "own.json").string();
    const Outcome here = RunTool({"chart", "convert", (level / "chart.json").string(), "-o", inside});
    ASSERT_EQ(here.code, 0) << here.err;
    EXPECT_EQ(here.err.find("is not in the folder"), std::string::npos) << here.err;
    // The level holds only its chart, not pics/glow.png. The name is thus worked out from the
    // paths alone, and a picture that is absent does not stop the conversion.
    EXPECT_NE(ReadAllText(inside).find(R"("customLineImage":"pics/glow.png")"), std::string::npos);

    // A folder above the level names them inside it; a folder beside it cannot.
    const Outcome above =
        RunTool({"chart", "convert", (level / "chart.json").string(), "-o", (dir_ / "own.json").string()});
    ASSERT_EQ(above.code, 0) << above.err;
    // The name is relative to the folder of the output file, not of the source: written one level
    // up, the same picture gets "level/" in front.
    EXPECT_NE(ReadAllText(dir_ / "own.json").find(R"("customLineImage":"level/pics/glow.png")"),
              std::string::npos);
    std::filesystem::create_directories(dir_ / "beside");
    const std::string elsewhere = (dir_ / "beside" / "own.json").string();
    const Outcome there = RunTool({"chart", "convert", (level / "chart.json").string(), "-o", elsewhere});
    // A picture that cannot be named from the new place is only a warning on stderr. The chart is
    // still written and the code stays 0, so a caller that looks at nothing but the code will not
    // notice.
    ASSERT_EQ(there.code, 0) << there.err;
    EXPECT_NE(there.err.find("glow.png is not in the folder of " + elsewhere), std::string::npos)
        << there.err;
}

TEST_F(TempFiles, ConvertFailuresLeaveNoFile) {
    const std::string out = (dir_ / "never.json").string();
    const Outcome bad = RunTool({"chart", "convert", Write("bad.json", "nothing"), "-o", out});
    EXPECT_EQ(bad.code, 1);
    EXPECT_NE(bad.err.find("Loaded chart is not in a correct format."), std::string::npos) << bad.err;
    EXPECT_FALSE(std::filesystem::exists(out));

    // The folders "no" and "such" do not exist, and convert does not create them for its output: a
    // missing parent folder is a write error.
    const Outcome unwritable =
        RunTool({"chart", "convert", TOVI_SAMPLE_CHART, "-o", (dir_ / "no" / "such" / "dir.json").string()});
    EXPECT_EQ(unwritable.code, 1);
    EXPECT_NE(unwritable.err.find("cannot write"), std::string::npos) << unwritable.err;

    // A chart with no lines writes, with a note that the level loader will not recognise it.
    const Outcome empty = RunTool({"chart", "convert", Write("empty.pec", "0\nbp 0 120\n#&"), "-o", out});
    EXPECT_EQ(empty.code, 0) << empty.err;
}

TEST_F(TempFiles, ValidateListsWhatThePlaySceneCannotRun) {
    const Outcome good = RunTool({"chart", "validate", TOVI_SAMPLE_CHART});
    EXPECT_EQ(good.code, 0) << good.out;
    EXPECT_NE(good.out.find("no problems found (own)"), std::string::npos) << good.out;

    // One small chart sets off each kind of problem expected below: 3 notes declared but 1
    // present, an empty tempo list, a note without a speed event, 5 alpha layers where 4 is the
    // most, a moveX event at 1 s after one at 2 s, a tempo of 0, and a speed event at -1 s after
    // one at 0 s. Lines, layers and events are counted from 0.
    const std::string own = Write("problems.json", R"({"numOfNotes":3,"judgeLineList":[
        {"bpm":[],"notesAbove":[{"time":1}],"alphaEvents":[[],[],[],[],[]],
         "moveXEvents":[[{"startTime":2},{"startTime":1}]]},
        {"bpm":[{"bpm":0}],"speedEvents":[{"startTime":0,"endTime":1},{"startTime":-1,"endTime":0}]}]})");
    const Outcome problems = RunTool({"chart", "validate", own});
    EXPECT_EQ(problems.code, 1);
    // The findings go to stdout, since they are the result of the command, while the code is 1 so
    // that scripts can tell. The order is part of the expectation: first what concerns the whole
    // chart, then line by line.
    EXPECT_EQ(problems.out,
              "numOfNotes is 3 but the lines hold 1 notes\n"
              "line 0: no tempo group\n"
              "line 0: 1 notes but no speed event\n"
              "line 0: moveX layer 0 event 1 starts at 1 s, before the event ahead of it (2 s)\n"
              "line 0: alpha has 5 layers; the play scene sums at most 4\n"
              "line 1: tempo group 0 has a tempo of 0\n"
              "line 1: speed event 1 starts at -1 s, before the event ahead of it (0 s)\n");

    // What the RPE reader reads but the play scene cannot run, and the rows PEC skipped.
    const Outcome rpe = RunTool({"chart", "validate", ChartFixture("basic_rpe.json")});
    EXPECT_EQ(rpe.code, 1);
    EXPECT_EQ(rpe.out, "line 1: 1 notes but no speed event\n");
    const Outcome pec = RunTool({"chart", "validate", PlayFixture("level_chart.pec")});
    EXPECT_EQ(pec.code, 1);
    EXPECT_EQ(pec.out, "row 9 skipped: Read error at line : cv 0 x 1,Ex : field 2 \"x\" is not a number\n");
}

TEST_F(TempFiles, EncryptedCharts) {
    const std::string sealed =
        Write("sealed.bytes", SecurityUtils::AESEncrypt(ReadAllText(TOVI_SAMPLE_CHART), EncryptChartKey()));
    // The same file fails without --encrypted and opens with it, so the tool does not find out by
    // itself that a chart is encrypted, not even from the .bytes ending.
    const Outcome plain = RunTool({"chart", "info", sealed});
    EXPECT_EQ(plain.code, 1);
    const Outcome opened = RunTool({"chart", "info", sealed, "--encrypted"});
    EXPECT_EQ(opened.code, 0) << opened.err;
    EXPECT_NE(opened.out.find("Version: ToviPlayer sample 1\n"), std::string::npos) << opened.out;
    // The reverse mistake: an ordinary chart is opened as an encrypted one. Its braces and quotes
    // are not in the Base64 alphabet, so it is turned down at the decoding step with a message
    // that says so.
    const Outcome wrong = RunTool({"chart", "info", TOVI_SAMPLE_CHART, "--encrypted"});
    EXPECT_EQ(wrong.code, 1);
    EXPECT_NE(wrong.err.find("cannot decrypt: not Base64"), std::string::npos) << wrong.err;
}

// Untrusted inputs and outputs of the tool: each crafted file gives its clear message and exit
// code, and nothing but the intended file changes.
class UntrustedFiles : public TempFiles {
protected:
    // Takes only the names directly in dir_, not those inside its folders; a link is listed under
    // its own name. A set makes two listings comparable, as a directory is read in no particular
    // order.
    std::set<std::string> Names() const {
        std::set<std::string> names;
        for (const std::filesystem::directory_entry& entry : std::filesystem::directory_iterator(dir_)) {
            names.insert(entry.path().filename().string());
        }
        return names;
    }

    // A sparse file: large to look at, nothing on the disk.
    std::string Sparse(const std::string& name, uintmax_t size) {
        // The file is created empty and then extended, so it reads as zero bytes up to its size
        // while a file system that supports holes stores no data for them. That keeps inputs of
        // 300 MB and over 1 GB cheap to make.
        const std::string path = Write(name, "");
        std::filesystem::resize_file(path, size);
        return path;
    }

    // A level that is complete enough to load, so a test can add one faulty file and know that the
    // error comes from it. copy_file fails if the target exists, so a name can be used once per
    // test.
    std::string Level(const std::string& name) {
        const std::filesystem::path level = dir_ / name;
        std::filesystem::create_directories(level);
        std::filesystem::copy_file(TOVI_SAMPLE_CHART, level / "chart.json");
        return level.string();
    }
};

TEST_F(UntrustedFiles, ConvertRefusesTargetsThatAreNotRegularFiles) {
    std::filesystem::create_directory(dir_ / "folder");
    // Opening a FIFO for writing waits until somebody reads from it, and nobody does here. The
    // tool has to look at the kind of the target before it opens it, or this test would hang and
    // not fail.
    ASSERT_EQ(::mkfifo((dir_ / "fifo").c_str(), 0600), 0);
    const std::set<std::string> before = Names();
    const struct {
        const char* target;
        const char* reason;
    } cases[] = {
        {"folder", "it is a folder"},
        {"fifo", "it is a FIFO (named pipe)"},
    };
    for (const auto& c : cases) {
        const std::string target = (dir_ / c.target).string();
        const Outcome outcome = RunTool({"chart", "convert", TOVI_SAMPLE_CHART, "-o", target});
        EXPECT_EQ(outcome.code, 1) << c.target;
        EXPECT_EQ(outcome.err, "toviplayer: cannot write " + target + ": " + c.reason + "\n");
        EXPECT_EQ(outcome.out, "");
    }
    // The listing was taken after the folder and the FIFO were made, so equality means that no
    // temporary file was left beside them. The two checks after it make sure that the targets were
    // not replaced by a file or written into.
    EXPECT_EQ(Names(), before);
    EXPECT_TRUE(std::filesystem::is_fifo(dir_ / "fifo"));
    EXPECT_TRUE(std::filesystem::is_empty(dir_ / "folder"));
}

TEST_F(UntrustedFiles, ConvertNeverFollowsALinkPlantedBesideTheTarget) {
    const std::string victim = Write("victim", "keep");
    const std::string out = (dir_ / "out.json").string();
    // The link sits at the name of the output plus ".part", a natural place for a temporary file.
    // If the tool opened that name and wrote through the link, the chart would end up in victim.
    std::filesystem::create_symlink(victim, out + ".part");
    const Outcome outcome = RunTool({"chart", "convert", TOVI_SAMPLE_CHART, "-o", out});
    ASSERT_EQ(outcome.code, 0) << outcome.err;
    EXPECT_EQ(ReadAllText(victim), "keep");
    // The link has to survive too, because it is not the tool's file to delete. The exact set of
    // names at the end shows that whatever else was used while writing is gone.
    EXPECT_TRUE(std::filesystem::is_symlink(out + ".part"));
    EXPECT_EQ(ChartReader::ReadChart(ReadAllText(out)),
              ChartReader::ReadChart(ReadAllText(TOVI_SAMPLE_CHART)));
    EXPECT_EQ(Names(), (std::set<std::string>{"out.json", "out.json.part", "victim"}));
}

TEST_F(UntrustedFiles, OversizeInputsAreRefusedUnread) {
    const std::string level = Level("big-music");
    // 1 << 30 bytes are exactly 1024 MB, the most that is allowed, so one byte more is the
    // smallest file to be refused. The message gives it as 1025 MB: sizes are rounded up, or it
    // would claim that 1024 is more than 1024.
    Sparse("big-music/music.wav", (uintmax_t{1} << 30) + 1);
    const std::string picture = Level("big-picture");
    // 23171 x 23171 pixels in 86 bytes: a header with a valid checksum and no pixels to speak of.
    std::filesystem::copy_file(PlayFixture("images/huge-23171.png"),
                               dir_ / "big-picture" / "Illustration.png");
    const std::string chart = Sparse("chart.json", uintmax_t{300} << 20);
    std::filesystem::create_directory(dir_ / "big-chart");
    Sparse("big-chart/chart.json", uintmax_t{300} << 20);
    // The notes themselves are empty objects, so the text stays small.
    std::string notes;
    // The loop includes 2,000,000, so it makes 2,000,001 notes, one over the limit. The text takes
    // 2 + 2,000,000 x 3 bytes, about 6 MB and far below the 256 MB for a chart file, so it is the
    // count and not the size that is refused.
    for (int i = 0; i <= 2'000'000; ++i) {
        notes += i == 0 ? "{}" : ",{}";
    }
    const std::string many =
        Write("many.json",
              R"({"numOfNotes":2000001,"judgeLineList":[{"alphaEvents":[],"notesAbove":[)" + notes + "]}]}");
    const std::string data = (dir_ / "data").string();
    const struct {
        const char* name;
        std::vector<std::string> args;
        std::string message;
    } cases[] = {
        {"chart file",
         {"chart", "info", chart},
         "toviplayer: " + chart + " is 300 MB, more than the 256 MB a chart file may have\n"},
        {"chart in a level",
         {"chart", "info", (dir_ / "big-chart").string()},
         "Chart read error : FileTooLargeError: " + (dir_ / "big-chart" / "chart.json").string() +
             " is 300 MB, more than the 256 MB a chart file may have"},
        {"notes",
         {"chart", "convert", many, "-o", (dir_ / "never.json").string()},
         "Chart read error : ChartTooLargeError: the chart holds 2000001 notes, more than the 2000000 a "
         "chart may have"},
        {"picture",
         {"chart", "info", picture},
         "Illustration.png: the picture is 23171 x 23171 pixels, more than a picture may have (16384 pixels "
         "a side, 67108864 pixels in all)"},
        {"picture in play",
         {"play", picture, "--headless", "--data-dir", data},
         "the picture is 23171 x 23171 pixels, more than a picture may have"},
        {"music",
         {"play", level, "--headless", "--data-dir", data},
         "music.wav is 1025 MB, more than the 1024 MB a music file may have"},
    };
    for (const auto& c : cases) {
        const Outcome outcome = RunTool(c.args);
        EXPECT_EQ(outcome.code, 1) << c.name;
        // The message is searched for and not compared whole, because the same limit is reported
        // with different text around it: the path for a single file, "Chart read error" and an
        // error name for a chart inside a level.
        EXPECT_NE(outcome.err.find(c.message), std::string::npos) << c.name << ": " << outcome.err;
    }
    EXPECT_FALSE(std::filesystem::exists(dir_ / "never.json"));
}

TEST_F(UntrustedFiles, PlayOutputsThatAreNotRegularFiles) {
    ASSERT_EQ(::mkfifo((dir_ / "fifo").c_str(), 0600), 0);
    std::filesystem::create_directory(dir_ / "folder");
    const std::string data = (dir_ / "data").string();
    const std::string fifo = (dir_ / "fifo").string();
    const std::string folder = (dir_ / "folder").string();
    const struct {
        std::vector<std::string> args;
        std::string message;
    } cases[] = {
        {{"--wav-out", fifo}, "toviplayer: cannot write " + fifo + ": it is a FIFO (named pipe)\n"},
        {{"--screenshot-at", "0", folder}, "toviplayer: cannot write " + folder + ": it is a folder\n"},
    };
    for (const auto& c : cases) {
        // The command is valid apart from the output target, so the error can only come from
        // there. --headless is needed because --wav-out without it is a usage mistake, with code
        // 2.
        std::vector<std::string> args = {"play", "--builtin", "--headless", "--autoplay", "--data-dir", data};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const Outcome outcome = RunTool(args);
        EXPECT_EQ(outcome.code, 1) << c.args[0];
        EXPECT_NE(outcome.err.find(c.message), std::string::npos) << outcome.err;
    }
    EXPECT_TRUE(std::filesystem::is_fifo(dir_ / "fifo"));
    EXPECT_TRUE(std::filesystem::is_empty(dir_ / "folder"));
}

TEST(CommandLine, ScreenshotTimesMustBeFinite) {
    // nan and the infinities are readable as numbers but not finite, 1e999 is beyond the range of
    // a double, "2s" has text after its number and "" has no number. They share one message,
    // compared in full, which explains both values that the option takes.
    for (const char* time : {"nan", "inf", "-inf", "1e999", "2s", ""}) {
        const Outcome outcome =
            RunTool({"play", "--builtin", "--headless", "--screenshot-at", time, "shot.png"});
        EXPECT_EQ(outcome.code, 2) << time;
        EXPECT_EQ(outcome.err, "toviplayer: --screenshot-at takes SECONDS FILE, SECONDS a finite number\n"
                               "Run 'toviplayer --help' for usage.\n")
            << time;
    }
}

} // namespace
} // namespace tovi
