// Which file names a chart may name inside its level folder.
#include "chart/FolderPath.hpp"

#include "chart/ChartFiles.hpp"

#include <filesystem>
#include <gtest/gtest.h>
#include <unistd.h>

namespace tovi {
namespace {

TEST(FolderPath, NamesMustStayInside) {
    const struct {
        const char* name;
        bool inside;
    } cases[] = {
        {"bg.png", true},
        {"pics/line.png", true},
        {"./a.png", true},
        {"a/../b.png", true},
        {"a..b.png", true},
        {"..png", true},
        {"", true},
        {"../a.png", false},
        {"a/../../b.png", false},
        {"/etc/passwd", false},
        {"//server/x", false},
        {"..", false},
        {"a/b/../../../c", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(StaysInsideFolder(c.name), c.inside) << c.name;
    }
    EXPECT_EQ(PathInsideFolder("/lv", "//", "bg.jpg", "Illustration"), "/lv//bg.jpg");
    EXPECT_EQ(PathInsideFolder("/lv", "/", "../bg.jpg", "Illustration"), std::nullopt);
}

// A level folder with a picture inside, a file beside it and a link inside that leads out.
class ChartFiles : public testing::Test {
protected:
    void SetUp() override {
        root_ = std::filesystem::temp_directory_path() / ("tovi-chart-files-" + std::to_string(::getpid()));
        std::filesystem::remove_all(root_);
        std::filesystem::create_directories(root_ / "level" / "pics");
        std::filesystem::create_directory_symlink(root_, root_ / "level" / "out");
    }
    void TearDown() override { std::filesystem::remove_all(root_); }

    std::string level() const { return (root_ / "level").string(); }

    // A chart of one line naming `name` as its picture and as a note's hit sound.
    static Chart Naming(const std::string& name) {
        JudgeLineSet line;
        line.customSet = CustomSet{};
        line.customSet->customLineImage = name;
        line.noteStyles = std::vector<NoteStyle>(1);
        line.noteStyles->front().hitsound = name;
        Chart chart;
        chart.judgeLineList = {line};
        return chart;
    }

    std::filesystem::path root_;
};

TEST_F(ChartFiles, AnOwnChartNamesOnlyFilesInsideItsFolder) {
    const struct {
        std::string name;
        std::optional<std::string> used;
    } cases[] = {
        {"pics/line.png", level() + "/pics/line.png"},
        // Written by earlier conversions: a full path inside the folder stays.
        {level() + "/pics/line.png", level() + "/pics/line.png"},
        {level() + "/pics/../pics/line.png", level() + "/pics/../pics/line.png"},
        {"../beside.png", std::nullopt},
        {"/etc/passwd", std::nullopt},
        {level() + "/../beside.png", std::nullopt},
        {level() + "/out/beside.png", std::nullopt},
        {level(), std::nullopt},
    };
    for (const auto& c : cases) {
        Chart chart = Naming(c.name);
        KeepChartFilesInFolder(chart, level());
        const JudgeLineSet& line = chart.judgeLineList[0];
        EXPECT_EQ(line.customSet->customLineImage, c.used) << c.name;
        EXPECT_EQ(line.noteStyles->front().hitsound, c.used) << c.name;
    }
    // Names that pick no file are left alone: the plain line, the default one.
    for (const std::string name : {"", "null"}) {
        Chart chart = Naming(name);
        KeepChartFilesInFolder(chart, level());
        EXPECT_EQ(chart.judgeLineList[0].customSet->customLineImage, name);
    }
}

TEST_F(ChartFiles, AWrittenChartNamesItsFilesFromItsOwnFolder) {
    std::vector<std::string> outside;
    const JudgeLineSet plain;
    EXPECT_EQ(LineWithFilesReferredTo(plain, level(), outside), std::nullopt);

    const JudgeLineSet named = Naming(level() + "/pics/line.png").judgeLineList[0];
    const std::optional<JudgeLineSet> here = LineWithFilesReferredTo(named, level(), outside);
    ASSERT_TRUE(here);
    EXPECT_EQ(here->customSet->customLineImage, "pics/line.png");
    EXPECT_EQ(here->noteStyles->front().hitsound, "pics/line.png");
    EXPECT_TRUE(outside.empty());

    const std::optional<JudgeLineSet> below =
        LineWithFilesReferredTo(named, (root_ / "level" / "pics").string(), outside);
    EXPECT_EQ(below->customSet->customLineImage, "line.png");

    // Written elsewhere, the names stay and are reported, once per file named.
    const std::optional<JudgeLineSet> elsewhere =
        LineWithFilesReferredTo(named, (root_ / "x").string(), outside);
    EXPECT_EQ(elsewhere->customSet->customLineImage, level() + "/pics/line.png");
    EXPECT_EQ(outside.size(), 2u);
}

} // namespace
} // namespace tovi
