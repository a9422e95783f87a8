// Chart packs: the two info file layouts, what a level read takes from them, and info files that
// are broken or point outside their folder.
#include "play/PackInfo.hpp"

#include "../prefs/TempFolder.hpp"
#include "LevelFiles.hpp"
#include "engine/Files.hpp"
#include "play/LevelReading.hpp"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace tovi {
namespace {

namespace fs = std::filesystem;

// Checks the two kinds of info file a chart pack may have, info.txt with "Key: value" lines and
// info.yml in YAML, first as plain text and then inside level folders. The parsers return optional
// fields and mark whether a file name was written out or is a default. That mark decides what an
// absent file means when ReadLevelFolder uses the fields: a written chart name must lead to a file
// inside the folder, while an absent default leaves the choice to the folder's own files.
std::string Fixture(const std::string& name) {
    return ReadAllBytes(std::string(TOVI_FIXTURES) + "/" + name);
}

using Files = testing_levels::LevelFiles;

// Reads packs from folders below a temporary root. Unlike the fixture for plain level folders, it
// presets a title, so a test can see whether the info file replaced it.
class PackFolder : public testing::Test {
protected:
    std::string Level(const std::string& name, const Files& files) {
        return testing_levels::WriteLevel(root_ / name, files);
    }

    static LevelInfo Read(const std::string& folder, LevelReadDetails* details = nullptr) {
        LevelInfo info;
        info.ResourcesPath = folder;
        info.musicName = "from the folder name";
        ReadLevelFolder(info, details, BadRows::ListOnly);
        return info;
    }

    // A failure without a player message becomes "(silent)", which matches none of the expected
    // prefixes. A test that expects a message therefore also fails when the player would not be
    // told.
    static std::string Failure(const std::string& folder) {
        try {
            Read(folder);
        } catch (const LevelLoadError& e) {
            return e.PlayerMessage().value_or("(silent)");
        }
        return "(read)";
    }

    TempFolder temp_;

    // Has to stay declared after temp_: members are initialised in the order of their declaration,
    // and this one calls temp_.Path().
    const fs::path root_ = temp_.Path();
};

TEST(PackInfoText, KeysOfTheEditorsInfoFile) {
    // The lines end in \r\n, so the carriage return must not stay in the values. The tags hold an
    // empty entry and a trailing space: "vocal, ,remix " becomes the two tags vocal and remix. An
    // unknown key and a line without a colon are passed over without an error.
    const PackInfoFields fields = ParsePackInfoText("#\r\n"
                                                    "Name: Re:Start 新的开始\r\n"
                                                    "Path: 1234567\r\n"
                                                    "Song: 1234567.ogg\r\n"
                                                    "Picture: 1234567.jpg\r\n"
                                                    "Chart: 1234567.json\r\n"
                                                    "Level: HD Lv.13\r\n"
                                                    "Composer: 作曲家\r\n"
                                                    "Charter: someone\r\n"
                                                    "Tags: vocal, ,remix \r\n"
                                                    "Unknown: ignored\r\n"
                                                    "no colon here\r\n");
    EXPECT_EQ(fields.title, "Re:Start 新的开始") << "split at the first colon only";
    EXPECT_EQ(fields.levelText, "HD Lv.13");
    EXPECT_EQ(fields.composer, "作曲家");
    EXPECT_EQ(fields.charter, "someone");
    EXPECT_EQ(fields.tags, (std::vector<std::string>{"vocal", "remix"}));
    // Stops the test if one of the three is absent, as the checks after it dereference them.
    ASSERT_TRUE(fields.chart && fields.music && fields.illustration);
    EXPECT_EQ(fields.chart->name, "1234567.json");
    EXPECT_TRUE(fields.chart->named);
    EXPECT_EQ(fields.music->name, "1234567.ogg");
    EXPECT_EQ(fields.illustration->name, "1234567.jpg");
    EXPECT_EQ(fields.offset, 0);

    const PackInfoFields empty = ParsePackInfoText("#\nName:\n");
    EXPECT_FALSE(empty.title) << "an empty value is no value";
    EXPECT_FALSE(empty.chart) << "info.txt has no default files";
    // With only the id 1234567 given, the chart name is built as 1234567.json. It is not marked as
    // named, because the info file did not write that name itself.
    const PackInfoFields byId = ParsePackInfoText("#\nPath: 1234567\n");
    ASSERT_TRUE(byId.chart);
    EXPECT_EQ(byId.chart->name, "1234567.json") << "the chart's id names it";
    EXPECT_FALSE(byId.chart->named);
}

TEST(PackInfoYaml, FieldsAndDefaults) {
    // There is no illustration key in this text, so that field shows the default while chart and
    // music show names taken from the file. The numbers can be compared exactly, because the
    // parser and the C++ literal give the same nearest double.
    const PackInfoFields fields = ParsePackInfoYaml("name: 春の歌\n"
                                                    "level: IN Lv.15\n"
                                                    "difficulty: 15.7\n"
                                                    "composer: A\n"
                                                    "charter: B\n"
                                                    "chart: charts/in.json\n"
                                                    "music: audio.ogg\n"
                                                    "offset: -0.25\n"
                                                    "previewStart: 40.5\n"
                                                    "previewEnd: 52\n"
                                                    "tags: [a, b]\n"
                                                    "intro: |\n  two\n  lines\n");
    EXPECT_EQ(fields.title, "春の歌");
    EXPECT_EQ(fields.levelText, "IN Lv.15");
    EXPECT_EQ(fields.difficulty, 15.7);
    EXPECT_EQ(fields.chart->name, "charts/in.json");
    EXPECT_TRUE(fields.chart->named);
    EXPECT_EQ(fields.music->name, "audio.ogg");
    EXPECT_EQ(fields.illustration->name, "background.png");
    EXPECT_FALSE(fields.illustration->named);
    EXPECT_EQ(fields.offset, -0.25);
    EXPECT_EQ(fields.previewStart, 40.5);
    EXPECT_EQ(fields.previewEnd, 52);
    EXPECT_EQ(fields.tags, (std::vector<std::string>{"a", "b"}));
    // Tags may also be one text with commas, which is split and trimmed like the Tags line of
    // info.txt. A mapping is neither a list nor a text, so it is refused.
    EXPECT_EQ(ParsePackInfoYaml("tags: vocal, , remix \n").tags,
              (std::vector<std::string>{"vocal", "remix"}));
    EXPECT_THROW(ParsePackInfoYaml("tags: {a: b}\n"), PackInfoError);

    const PackInfoFields defaults = ParsePackInfoYaml("name: 1984\n");
    EXPECT_EQ(defaults.title, "1984") << "a number is text where text is wanted";
    EXPECT_EQ(defaults.chart->name, "chart.json");
    EXPECT_EQ(defaults.music->name, "song.mp3");
    EXPECT_FALSE(defaults.music->named);
    // Empty text is accepted and gives the defaults, unlike text that holds a word or a list,
    // which is an error.
    EXPECT_EQ(ParsePackInfoYaml("").chart->name, "chart.json") << "an empty file holds no keys";
}

TEST(PackInfoYaml, KeysThatChangePlayAndThoseNotHonoured) {
    const PackInfoFields fields = ParsePackInfoYaml("name: Keys\n"
                                                    "tip: Look up\n"
                                                    "aspectRatio: 1.3333\n"
                                                    "backgroundDim: 0.2\n"
                                                    "lineLength: 9\n"
                                                    "holdPartialCover: true\n"
                                                    "unlockVideo: intro.mp4\n"
                                                    "illustrator: C\n"
                                                    "someoneElses: 1\n");
    EXPECT_EQ(fields.aspectRatio, 1.3333);
    EXPECT_EQ(fields.backgroundDim, 0.2);
    EXPECT_EQ(fields.lineLength, 9);
    EXPECT_EQ(fields.holdPartialCover, true);
    EXPECT_EQ(fields.notHonoured, (std::vector<std::string>{"tip", "unlockVideo", "illustrator"}))
        << "known keys in the file's order; unknown ones are not listed";
    // Absent keys stay nullopt, so "not given" can be told from a value such as false or 0.
    const PackInfoFields none = ParsePackInfoYaml("name: x\n");
    EXPECT_EQ(none.aspectRatio, std::nullopt);
    EXPECT_EQ(none.holdPartialCover, std::nullopt);

    PackInfo pack;
    // Without a pack, or with a pack that gives no length, the factor is 1 and the line is left as
    // it is. A length of 9 gives 1.5.
    EXPECT_EQ(LineLengthFactor(nullptr), 1);
    EXPECT_EQ(LineLengthFactor(&pack), 1);
    pack.lineLength = 9;
    EXPECT_EQ(LineLengthFactor(&pack), 1.5f);
    EXPECT_EQ(LevelBackgroundDim(&pack, 0.4f), 0.4f) << "the player's setting where the pack says nothing";
    pack.backgroundDim = 0;
    // Zero is a value the pack has set, so it wins over the player's 0.4. A test for a non-zero
    // number instead of a present one would lose it.
    EXPECT_EQ(LevelBackgroundDim(&pack, 0.4f), 0);
}

TEST(PackInfoYaml, TextsThatAreNotAnInfoFile) {
    // Positions count from 1 and point at the value, not at the key: "name: " takes six
    // characters, so the mapping after it begins in column 7. YAML itself knows .nan and .inf as
    // numbers, but they are refused like any other text that is not a number.
    const struct {
        const char* text;
        const char* message;
    } cases[] = {
        {"name: [unclosed\n", "info.yml is not YAML: "},
        {"name: a\n  bad: indent\n", "info.yml is not YAML: "},
        {"\t- tab", "info.yml is not YAML: "},
        {"just some words", "info.yml is not a YAML mapping of keys to values"},
        {"- a\n- b\n", "info.yml is not a YAML mapping of keys to values"},
        {"name: {a: 1}\n", "info.yml: name is not a text (line 1, column 7)"},
        {"chart: [a.json]\n", "info.yml: chart is not a text (line 1, column 8)"},
        {"previewStart: soon\n", "info.yml: previewStart is not a number (line 1, column 15)"},
        {"offset: .nan\n", "info.yml: offset is not a number (line 1, column 9)"},
        {"offset: .inf\n", "info.yml: offset is not a number"},
        {"holdPartialCover: maybe\n", "info.yml: holdPartialCover is not true or false (line 1, column 19)"},
        {"lineLength: long\n", "info.yml: lineLength is not a number"},
    };
    // Nesting deep enough to exhaust a recursive parser's stack.
    try {
        // The 100000 open brackets must end in a PackInfoError. A stack overflow could not be
        // caught here and would end the whole test program.
        ParsePackInfoYaml("name: " + std::string(100000, '['));
        ADD_FAILURE() << "no error for deep nesting";
    } catch (const PackInfoError& e) {
        EXPECT_TRUE(std::string(e.what()).starts_with("info.yml is not YAML: ")) << e.what();
    }
    for (const auto& c : cases) {
        try {
            ParsePackInfoYaml(c.text);
            // Reached only when the parser accepts the text. Without it, a row that wrongly parses
            // would pass unnoticed.
            ADD_FAILURE() << "no error for " << c.text;
        } catch (const PackInfoError& e) {
            EXPECT_TRUE(std::string(e.what()).starts_with(c.message)) << c.text << ": " << e.what();
        }
    }
}

TEST_F(PackFolder, InfoTxtLayoutAsTheEditorExportsIt) {
    const std::string png = Fixture("images/pixels.png");
    // The pack's chart is read even where another chart file is listed first, and its picture
    // wins over Illustration.png.
    const std::string folder =
        Level("1234567", {{"a.json", R"({"hello":1})"},
                          {"1234567.json", Fixture("level_own.json")},
                          {"1234567.ogg", "OggS"},
                          {"Illustration.png", png},
                          {"1234567.jpg", Fixture("images/photo.jpg")},
                          {"info.txt", "#\nName: 夜の歌\nPath: 1234567\nSong: 1234567.ogg\n"
                                       "Picture: 1234567.jpg\nChart: 1234567.json\n"
                                       "Level: HD Lv.13\nComposer: C\nCharter: D\n"}});
    LevelReadDetails details;
    const LevelInfo info = Read(folder, &details);
    // a.json holds no chart, so reading it would fail. The level reads whatever the listing order
    // because the info file names the chart.
    EXPECT_EQ(details.chartFile, folder + "/1234567.json");
    EXPECT_EQ(details.illustrationFile, folder + "/1234567.jpg");
    EXPECT_EQ(info.musicName, "夜の歌");
    EXPECT_EQ(info.levelInfo, "C,D");
    // info.txt gives no difficulty number here, so the 13 is taken from the level text "HD Lv.13".
    EXPECT_EQ(info.levelHarder, 13);
    ASSERT_TRUE(info.pack);
    EXPECT_EQ(info.pack->musicFile, folder + "/1234567.ogg");
    EXPECT_EQ(info.pack->levelText, "HD Lv.13");
    EXPECT_EQ(info.pack->offset, 0);
    EXPECT_EQ(info.pack->previewStart, 0);
    // With neither preview time given, the preview starts at 0 and lasts the default 15.
    EXPECT_EQ(info.pack->previewEnd, 15);
}

TEST_F(PackFolder, InfoYmlLayoutWithFilesInSubfolders) {
    // Puts several rules into one folder: both info files are present, the chart path uses a
    // backslash, the picture is left to its default, and the preview ends before it starts.
    const std::string folder =
        Level("pack", {{"charts/in.json", Fixture("level_own.json")},
                       {"audio/song.ogg", "OggS"},
                       {"background.png", Fixture("images/pixels.png")},
                       {"info.txt", "#\nName: ignored when info.yml is there\n"},
                       {"info.yml", "name: 春の歌\nlevel: IN Lv.15\ndifficulty: 15.7\n"
                                    "composer: A\nchart: charts\\in.json\n"
                                    "music: audio/song.ogg\noffset: 0.5\n"
                                    "previewStart: 40\npreviewEnd: 30\n"
                                    "aspectRatio: 0\nholdPartialCover: yes\ntags: [a]\n"}});
    LevelReadDetails details;
    const LevelInfo info = Read(folder, &details);
    EXPECT_EQ(details.chartFile, folder + "/charts/in.json") << "a Windows separator is a separator";
    EXPECT_EQ(details.illustrationFile, folder + "/background.png") << "the default picture";
    EXPECT_EQ(info.musicName, "春の歌");
    // Composer and charter are joined with a comma, and the charter that was not given becomes
    // "Unknown".
    EXPECT_EQ(info.levelInfo, "A,Unknown");
    // Cutting 15.7 down gives 15, where rounding would give 16.
    EXPECT_EQ(info.levelHarder, 15) << "the difficulty number, truncated";
    ASSERT_TRUE(info.pack);
    EXPECT_EQ(info.pack->musicFile, folder + "/audio/song.ogg");
    EXPECT_EQ(info.pack->offset, 0.5);
    EXPECT_EQ(info.pack->previewStart, 40);
    // The start of 40 is kept and the default length of 15 added to it, which makes 55; the
    // written end of 30 is dropped.
    EXPECT_EQ(info.pack->previewEnd, 55) << "an end before the start gives the default length";
    EXPECT_EQ(info.pack->aspectRatio, std::nullopt) << "a ratio of 0 is not used";
    EXPECT_TRUE(info.pack->holdPartialCover);
    EXPECT_EQ(info.pack->tags, std::vector<std::string>{"a"});
    // A ratio that is not used does not count as a key that is not honoured. The list is about
    // which keys are supported, not about their values.
    EXPECT_EQ(info.pack->notHonoured, std::vector<std::string>{});
}

TEST_F(PackFolder, DefaultsThatAreAbsentLeaveTheFolderRules) {
    // info.yml's default chart.json and song.mp3 are not there: the folder's own files are used.
    const std::string folder =
        Level("defaults", {{"level.json", Fixture("level_own.json")}, {"info.yml", "name: Plain\n"}});
    LevelReadDetails details;
    const LevelInfo info = Read(folder, &details);
    // No chart.json exists in this folder, and since that name is only the default, level.json is
    // read and no error is raised.
    EXPECT_EQ(details.chartFile, folder + "/level.json");
    ASSERT_TRUE(info.pack);
    EXPECT_FALSE(info.pack->musicFile);
    EXPECT_FALSE(info.pack->missingMusic) << "a default name is not a promise";
    // The info file gives neither a difficulty nor a level text, so the value LevelInfo starts
    // with is kept.
    EXPECT_EQ(info.levelHarder, -1);

    // Without an info file nothing changes.
    const std::string plain = Level("plain", {{"level.json", Fixture("level_own.json")}});
    // Without a pack the title set before the read has to survive, which is why Read presets it.
    LevelInfo before = Read(plain);
    EXPECT_FALSE(before.pack);
    EXPECT_EQ(before.musicName, "from the folder name");
}

TEST_F(PackFolder, BrokenInfoFilesAreToldAndNothingOutsideIsRead) {
    // A chart beside the level folders, which no pack may reach.
    Level("", {{"secret.json", Fixture("level_own.json")}});
    // The cases keep a readable c.json in the folder, so falling back to it would give "(read)".
    // The messages show that a bad info file stops the read instead.
    const std::string own = Fixture("level_own.json");
    const struct {
        const char* name;
        Files files;
        const char* message;
    } cases[] = {
        {"not-yaml",
         {{"c.json", own}, {"info.yml", "name: [oops\n"}},
         "Chart read error : PackInfoError: info.yml is not YAML: "},
        {"not-a-mapping",
         {{"c.json", own}, {"info.yml", "hello"}},
         "Chart read error : PackInfoError: info.yml is not a YAML mapping of keys to values"},
        {"climbs",
         {{"c.json", own}, {"info.yml", "chart: ../secret.json\n"}},
         "Chart read error : PackInfoError: info.yml names the chart file \"../secret.json\", which is "
         "outside the level folder"},
        {"climbs-windows",
         {{"c.json", own}, {"info.txt", "#\nChart: ..\\secret.json\n"}},
         "Chart read error : PackInfoError: info.txt names the chart file \"..\\secret.json\", which is "
         "outside the level folder"},
        {"absolute",
         {{"c.json", own}, {"info.yml", "music: /etc/passwd\n"}},
         "Chart read error : PackInfoError: info.yml names the music file \"/etc/passwd\", which is outside "
         "the level folder"},
        {"deep-climb",
         {{"c.json", own}, {"info.yml", "illustration: a/../../secret.json\n"}},
         "Chart read error : PackInfoError: info.yml names the illustration \"a/../../secret.json\""},
        {"named-missing",
         {{"c.json", own}, {"info.txt", "#\nChart: gone.json\n"}},
         "Chart read error : FileError: info.txt names the chart file \"gone.json\", which is not in the "
         "level folder"},
    };
    // The quoted names keep their original spelling, backslash included, although that backslash
    // is treated as a separator. In deep-climb, "a/.." cancels out and the remaining
    // "../secret.json" leaves the folder, so looking only at the start of a path is not enough.
    for (const auto& c : cases) {
        const std::string message = Failure(Level(c.name, c.files));
        EXPECT_TRUE(message.starts_with(c.message)) << c.name << ": " << message;
    }

    // The two megabytes of # are a single YAML comment after a valid key, so the content is
    // correct and it is the size that gets the file refused.
    const std::string huge =
        Level("huge", {{"c.json", own}, {"info.yml", "name: x\n" + std::string(2 << 20, '#')}});
    EXPECT_TRUE(Failure(huge).starts_with("Chart read error : PackInfoError: info.yml cannot be read: "))
        << Failure(huge);

    // A link inside the folder that leads out of it is refused too.
    const std::string linked = Level("linked", {{"c.json", own}, {"info.yml", "chart: inner/secret.json\n"}});
    // The link points at the root, where secret.json lies. The path inner/secret.json has no ".."
    // in it, so its spelling looks fine and only following the link shows where it ends, hence
    // "leads outside" instead of "is outside".
    fs::create_directory_symlink(root_, fs::path(linked) / "inner");
    EXPECT_EQ(Failure(linked), "Chart read error : PackInfoError: info.yml names the chart file "
                               "\"inner/secret.json\", which leads outside the level folder");
    const std::string linkedInfo = Level("linked-info", {{"c.json", own}});
    // Here the info file itself is the link. It is refused as a whole, before any of its text
    // could be reported as bad YAML.
    fs::create_symlink(root_ / "secret.json", fs::path(linkedInfo) / "info.yml");
    EXPECT_EQ(Failure(linkedInfo),
              "Chart read error : PackInfoError: info.yml is not a file inside the level folder");
}

TEST_F(PackFolder, AMissingPictureOrSongIsNotAChartError) {
    // Both names are written in info.txt and both files are absent. For a chart that would be an
    // error, but the level can be played without these two, so the read goes on.
    const std::string folder = Level("missing", {{"c.json", Fixture("level_own.json")},
                                                 {"bg.png", Fixture("images/pixels.png")},
                                                 {"info.txt", "#\nPicture: gone.jpg\nSong: gone.ogg\n"}});
    LevelReadDetails details;
    const LevelInfo info = Read(folder, &details);
    EXPECT_EQ(details.illustrationFile, folder + "/bg.png") << "the folder's own picture instead";
    ASSERT_TRUE(info.pack);
    // The name is kept because the info file wrote it. The absent default song.mp3 of an info.yml
    // leaves this field empty instead.
    EXPECT_EQ(info.pack->missingMusic, "gone.ogg") << "the play scene says the music is missing";
}

} // namespace
} // namespace tovi
