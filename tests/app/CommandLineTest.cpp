// The command line end to end: what it prints and the exit codes it returns.
#include "app/CommandLine.hpp"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <simdjson.h>
#include <sstream>
#include <string>
#include <vector>

namespace tovi {
namespace {

struct Outcome {
    int code;
    std::string out;
    std::string err;
};

Outcome RunTool(std::vector<std::string> args) {
    args.insert(args.begin(), "toviplayer");
    std::vector<const char*> argv;
    for (const std::string& arg : args) {
        argv.push_back(arg.c_str());
    }
    std::ostringstream out;
    std::ostringstream err;
    const int code = RunCommandLine(static_cast<int>(argv.size()), argv.data(), out, err);
    return {code, out.str(), err.str()};
}

class TempFiles : public testing::Test {
protected:
    void SetUp() override {
        dir_ = std::filesystem::temp_directory_path() /
               ("tovi-cli-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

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
    EXPECT_EQ(version.out, "toviplayer " TOVI_VERSION_TEXT "\n");

    const Outcome help = RunTool({"--help"});
    EXPECT_EQ(help.code, 0);
    EXPECT_NE(help.out.find("chart"), std::string::npos);

    const Outcome chartHelp = RunTool({"chart", "info", "--help"});
    EXPECT_EQ(chartHelp.code, 0);
    EXPECT_NE(chartHelp.out.find("--json"), std::string::npos);
}

TEST(CommandLine, UsageErrorsFailWithAHint) {
    for (const std::vector<std::string>& args : {std::vector<std::string>{"chart"},
                                                 {"chart", "info"},
                                                 {"bogus"},
                                                 {"chart", "info", "a", "--nope"}}) {
        const Outcome outcome = RunTool(args);
        EXPECT_NE(outcome.code, 0);
        EXPECT_NE(outcome.err.find("toviplayer --help"), std::string::npos) << outcome.err;
    }
}

TEST(CommandLine, ChartInfoAsText) {
    const Outcome outcome = RunTool({"chart", "info", TOVI_SAMPLE_CHART});
    ASSERT_EQ(outcome.code, 0) << outcome.err;
    EXPECT_NE(outcome.out.find("Version: ToviPlayer sample 1\n"), std::string::npos) << outcome.out;
    EXPECT_NE(outcome.out.find("Notes: 8 (real 7, fake 1; declared 8)\n"), std::string::npos) << outcome.out;
    EXPECT_NE(outcome.out.find("Kinds: click 3, drag 2, hold 2, flick 1\n"), std::string::npos)
        << outcome.out;
    EXPECT_NE(outcome.out.find("Last note end: 5.750 s\n"), std::string::npos) << outcome.out;
    EXPECT_NE(outcome.out.find("Events: speed 3, moveX 2, moveY 2, rotate 2, alpha 2\n"), std::string::npos)
        << outcome.out;
}

TEST(CommandLine, ChartInfoAsJson) {
    const Outcome outcome = RunTool({"chart", "info", TOVI_SAMPLE_CHART, "--json"});
    ASSERT_EQ(outcome.code, 0) << outcome.err;
    simdjson::dom::parser parser;
    simdjson::dom::element root;
    ASSERT_EQ(parser.parse(outcome.out).get(root), simdjson::SUCCESS) << outcome.out;
    EXPECT_EQ(std::string_view(root["chartVersion"]), "ToviPlayer sample 1");
    EXPECT_EQ(int64_t(root["lines"]), 2);
    EXPECT_EQ(int64_t(root["notes"]["real"]), 7);
    EXPECT_EQ(int64_t(root["notes"]["fake"]), 1);
    EXPECT_EQ(int64_t(root["notes"]["hold"]), 2);
    EXPECT_EQ(double(root["lastNoteEnd"]), 5.75);
    EXPECT_EQ(int64_t(root["tempoGroups"]), 2);
    EXPECT_EQ(int64_t(root["events"]["rotate"]), 2);
    EXPECT_EQ(int64_t(root["events"]["text"]), 1);
}

struct BadInput {
    std::string name;
    std::string content;
    std::string message;
};

TEST_F(TempFiles, BadChartsFailWithAClearMessage) {
    const BadInput cases[] = {
        {"empty.json", "", "not valid JSON: the text is empty"},
        {"text.json", "hello", "not valid JSON: "},
        {"truncated.json", R"({"judgeLineList":[{"notesAbove":[)", "not valid JSON: "},
        {"kind.json", R"({"judgeLineList":[{"speedEvents":[{"value":"fast"}]}]})",
         "judgeLineList[0].speedEvents[0].value: expected a number"},
        {"huge.json", R"({"numOfNotes":1e20})", "numOfNotes: number out of range"},
    };
    for (const BadInput& c : cases) {
        const std::string path = Write(c.name, c.content);
        const Outcome outcome = RunTool({"chart", "info", path});
        EXPECT_EQ(outcome.code, 1) << c.name;
        EXPECT_TRUE(outcome.err.starts_with("toviplayer: " + path + ": " + c.message)) << outcome.err;
        EXPECT_EQ(outcome.out, "") << c.name;
    }
}

TEST_F(TempFiles, MissingFilesAndFoldersFail) {
    const Outcome missing = RunTool({"chart", "info", (dir_ / "absent.json").string()});
    EXPECT_EQ(missing.code, 1);
    EXPECT_NE(missing.err.find("No such file"), std::string::npos) << missing.err;

    const Outcome folder = RunTool({"chart", "info", dir_.string()});
    EXPECT_EQ(folder.code, 1);
    EXPECT_NE(folder.err.find("it is a folder"), std::string::npos) << folder.err;
}

TEST_F(TempFiles, ReadsTextWithAByteOrderMark) {
    const std::string utf8 = Write("bom8.json", "\xEF\xBB\xBF{\"chartVersion\":\"bom\"}");
    const Outcome outcome = RunTool({"chart", "info", utf8, "--json"});
    EXPECT_EQ(outcome.code, 0) << outcome.err;
    EXPECT_NE(outcome.out.find("\"chartVersion\":\"bom\""), std::string::npos);

    // The same object in UTF-16 little-endian.
    std::string utf16 = "\xFF\xFE";
    for (const char c : std::string("{\"chartVersion\":\"le\"}")) {
        utf16 += c;
        utf16 += '\0';
    }
    const Outcome wide = RunTool({"chart", "info", Write("bom16.json", utf16), "--json"});
    EXPECT_EQ(wide.code, 0) << wide.err;
    EXPECT_NE(wide.out.find("\"chartVersion\":\"le\""), std::string::npos);
}

} // namespace
} // namespace tovi
