// Reading level folders and built-in levels: chart file and line file, format detection order,
// decryption, digest, illustration choice, and the failures the player sees (or does not).
#include "play/LevelReading.hpp"

#include "LevelFiles.hpp"
#include "engine/Files.hpp"
#include "engine/ImageFile.hpp"
#include "engine/Log.hpp"
#include "play/EncryptChartKey.hpp"
#include "util/SecurityUtils.hpp"
#include "util/ShortMessage.hpp"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace tovi {
namespace {

namespace fs = std::filesystem;

// Writes small level folders from fixture files, reads them, and compares the filled LevelInfo and
// LevelReadDetails with what the folder's contents call for. Failures are compared by the message
// meant for the player, where an empty one stands for a failure that is not told. The remaining
// tests need no folder: they feed text straight to format detection and to the built-in level
// reader, or check the chart key and the defaults of LevelInfo. The message hook and the key
// provider outlive a test, so whoever sets them has to clear them again.
std::string Fixture(const std::string& name) {
    return ReadAllBytes(std::string(TOVI_FIXTURES) + "/" + name);
}

// Gives a test its own root folder, under which Level makes level folders. Process id and test
// name are both in the root's name, so test processes running side by side do not share files.
class LevelFolder : public testing::Test {
protected:
    void SetUp() override {
        root_ = fs::temp_directory_path() / ("tovi-level-" + std::to_string(::getpid()) + "-" +
                                             ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root_);
        fs::create_directories(root_);
    }
    void TearDown() override {
        // Both settings are global. The hook set by PecLevelWithLineFile holds a reference to a
        // local vector of that test, so leaving it in place would let a later message write to a
        // destroyed object. TearDown also runs after a failed ASSERT, which leaves the test body
        // early.
        Utils::SetShortMessageHook({});
        SetEncryptChartKeyProvider({});
        fs::remove_all(root_);
    }

    // A level folder holding the given files (name, bytes).
    std::string Level(const std::string& name, const testing_levels::LevelFiles& files) {
        return testing_levels::WriteLevel(root_ / name, files);
    }

    // The names as the file system lists them, for the cases whose answer depends on it.
    static std::vector<std::string> Listing(const std::string& folder) {
        // Directory iteration has no specified order, so tests ask for the order here instead of
        // assuming names are sorted. They rely on an unchanged folder being listed the same way
        // twice.
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder)) {
            names.push_back(entry.path().filename().string());
        }
        return names;
    }

    // Lets a LevelLoadError pass to the caller. The details are filled through the pointer, and a
    // null pointer means the test does not look at them.
    static LevelInfo Read(const std::string& folder, LevelReadDetails* details = nullptr,
                          bool encrypted = false) {
        LevelInfo info;
        info.ResourcesPath = folder;
        info.EncryptedChart = encrypted;
        ReadLevelFolder(info, details);
        return info;
    }

    // The player-facing message of a failed read: "" for a silent failure, "(read)" when it reads.
    static std::string Failure(const std::string& folder, bool encrypted = false) {
        // Only LevelLoadError is turned into text; another exception type leaves the function and
        // fails the test. The "(read)" result keeps a successful read apart from a silent failure,
        // which gives "".
        try {
            Read(folder, nullptr, encrypted);
        } catch (const LevelLoadError& e) {
            return e.PlayerMessage().value_or("");
        }
        return "(read)";
    }

    fs::path root_;
};

TEST(ChartFormat, DetectionRulesInOrder) {
    // The rows fix which rule wins when several substrings are present. alphaEvents beats
    // judgeLineDisappearEvents, but beside both BPMList and META the answer is RPE, and beside
    // BPMList with a bpm but no META nothing is detected. The upper-case row shows that letter
    // case matters.
    const struct {
        const char* text;
        std::optional<DetectedFormat> detected;
    } cases[] = {
        {R"({"judgeLineList":[{"alphaEvents":[]}]})", DetectedFormat{ChartFormat::Own, 'a'}},
        {R"({"judgeLineDisappearEvents":[],"alphaEvents":[]})", DetectedFormat{ChartFormat::Own, 'a'}},
        {R"({"judgeLineDisappearEvents":[]})", DetectedFormat{ChartFormat::Orvane, 'b'}},
        {"0\nbp 0 120\nn1 0 0 0 1 0\n# 1\n& 1", DetectedFormat{ChartFormat::PEC, 'c'}},
        {R"({"BPMList":[{"bpm":120}],"META":{}})", DetectedFormat{ChartFormat::RPE, 'd'}},
        {R"({"BPMList":[{"bpm":1}],"META":{},"alphaEvents":[]})", DetectedFormat{ChartFormat::RPE, 'd'}},
        // An RPE chart always holds "bp" (in "bpm"); with a "#" and an "&" anywhere it is PEC.
        {R"({"BPMList":[{"bpm":1}],"META":{"name":"#1 & 2"}})", DetectedFormat{ChartFormat::PEC, 'c'}},
        {R"({"BPMList":[],"META":{}})", DetectedFormat{ChartFormat::RPE, 'd'}},
        {R"({"BPMList":[{"bpm":1}],"alphaEvents":[]})", std::nullopt},
        {"", std::nullopt},
        {"hello", std::nullopt},
        {"ALPHAEVENTS", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DetectChartFormat(c.text), c.detected) << c.text;
        // The same in two pieces cut anywhere (a substring across the cut included), and in
        // pieces of one byte.
        const std::string_view text(c.text);
        // The cut runs from 0 up to and including the length, so an empty first piece and an empty
        // last piece are tried too. "hello" is scanned with six different cuts.
        for (size_t cut = 0; cut <= text.size(); ++cut) {
            ChartFormatScan scan;
            scan.Add(text.substr(0, cut));
            scan.Add(text.substr(cut));
            EXPECT_EQ(scan.Result(), c.detected) << c.text << " cut at " << cut;
        }
        ChartFormatScan bytes;
        for (const char c : text) {
            // The view points at the loop variable and is valid for this pass only, so the scan
            // has to copy whatever it needs to match a substring spread over several calls.
            bytes.Add(std::string_view(&c, 1));
        }
        EXPECT_EQ(bytes.Result(), c.detected) << c.text;
    }
}

TEST_F(LevelFolder, PecLevelWithLineFile) {
    const std::string folder =
        Level("Song.Artist.Charter.12", {{"level_chart.pec", Fixture("level_chart.pec")},
                                         {"line.csv", Fixture("level_line.csv")},
                                         {"line1.png", Fixture("images/line400x20.png")},
                                         {"bg.png", Fixture("images/pixels.png")}});
    std::vector<std::string> shown;
    // The hook has to be in place before Read, because the messages are sent while the level is
    // being read.
    Utils::SetShortMessageHook([&](std::string_view message) { shown.emplace_back(message); });
    LevelReadDetails details;
    const LevelInfo info = Read(folder, &details);

    EXPECT_EQ(details.detected, (DetectedFormat{ChartFormat::PEC, 'c'}));
    EXPECT_EQ(details.chartFile, folder + "/level_chart.pec");
    EXPECT_EQ(details.lineFile, folder + "/line.csv");
    // A PEC chart is read from its file in pieces; its text is not kept, only its digest.
    EXPECT_FALSE(info.chart.has_value());
    EXPECT_EQ(info.levelMd5, SecurityUtils::Md5Sum(Fixture("level_chart.pec")));
    ASSERT_TRUE(info.Chart);
    EXPECT_EQ(info.Chart->numOfNotes, 1);

    // The bad row reaches the player as a short message and the caller as a list.
    ASSERT_EQ(details.pecBadRows.size(), 1u);
    EXPECT_EQ(details.pecBadRows[0].row, 9u);
    // Comparing the whole vector also proves that nothing else was shown: one bad row, one
    // message.
    EXPECT_EQ(shown, (std::vector<std::string>{details.pecBadRows[0].Describe()}));
    EXPECT_TRUE(shown[0].starts_with("Read error at line : cv 0 x 1,Ex : ")) << shown[0];

    // The line picture is decoded for its size: 400 x 20.
    const JudgeLineSet& line = info.Chart->judgeLineList.at(1);
    // Stops the test here if the line has no custom picture, since the next checks go through
    // customSet.
    ASSERT_TRUE(line.useCustom);
    EXPECT_EQ(line.customSet->customLineImage, folder + "/line1.png");
    EXPECT_EQ(line.customSet->scaleYEvents.at(0).start, 51.9375f);

    // line1.png is a line picture, whatever the listing order: the illustration is bg.png.
    EXPECT_EQ(details.illustrationFile, folder + "/bg.png");
    ASSERT_TRUE(info.illustration);
    // A width of 3 belongs to pixels.png, written here as bg.png; the line picture is 400 wide, so
    // the size tells which of the two was loaded.
    EXPECT_EQ(info.illustration->rect.width, 3.0f);
    EXPECT_EQ(info.illustrationBlur, info.illustration);
}

// Goes through the sources of the picture: a file called Illustration.png, the name given inside
// an RPE chart, and otherwise the first image in the listing. A name in the chart that leads to no
// usable file ends the search with no picture, so other.png is not used in its place.
TEST_F(LevelFolder, IllustrationChoice) {
    const std::string png = Fixture("images/pixels.png");
    const std::string rpe = Fixture("level_rpe.json");
    const std::string own = Fixture("level_own.json");
    {
        const std::string folder =
            Level("fixed",
                  {{"c.json", own}, {"cover.jpg", Fixture("images/photo.jpg")}, {"Illustration.png", png}});
        LevelReadDetails details;
        Read(folder, &details);
        // The paths are compared as strings, so the double slash is part of the expected value.
        // Pictures looked up by name have it here, while one found by listing the folder has a
        // single slash.
        EXPECT_EQ(details.illustrationFile, folder + "//Illustration.png") << "whatever the listing order";
    }
    {
        // The RPE chart names bg.jpg, which is missing: no illustration, other images or not.
        const std::string folder = Level("named-missing", {{"c.json", rpe}, {"other.png", png}});
        LevelReadDetails details;
        const LevelInfo info = Read(folder, &details);
        // The name is recorded even though the file is missing, so a caller can tell a chart that
        // names an absent picture from one that names none.
        EXPECT_EQ(details.namedIllustration, "bg.jpg");
        EXPECT_EQ(details.illustrationFile, std::nullopt);
        EXPECT_FALSE(info.illustration);
    }
    {
        const std::string folder =
            Level("named", {{"c.json", rpe}, {"other.png", png}, {"bg.jpg", Fixture("images/photo.jpg")}});
        LevelReadDetails details;
        const LevelInfo info = Read(folder, &details);
        EXPECT_EQ(details.illustrationFile, folder + "//bg.jpg");
        ASSERT_TRUE(info.illustration);
        // photo.jpg is 8 wide and pixels.png is 3, so this shows that bg.jpg was decoded and not
        // other.png.
        EXPECT_EQ(info.illustration->rect.width, 8.0f);
    }
    {
        // A name that climbs out of the level folder is not looked at.
        std::string outside = rpe;
        // The 6 is the length of "bg.jpg", so exactly the name is swapped and the JSON around it
        // stays valid.
        outside.replace(outside.find("bg.jpg"), 6, "../bg.jpg");
        // An empty name writes into the root itself, which is the parent of the level folder. The
        // file at ../bg.jpg therefore exists, and finding no illustration below cannot be
        // explained by a missing file.
        Level("", {{"bg.jpg", Fixture("images/photo.jpg")}});
        const std::string folder = Level("named-outside", {{"c.json", outside}});
        LevelReadDetails details;
        Read(folder, &details);
        EXPECT_EQ(details.namedIllustration, "../bg.jpg");
        EXPECT_EQ(details.illustrationFile, std::nullopt);
    }
    {
        const std::string folder = Level("first-image", {{"c.json", own},
                                                         {"a.bmp", Fixture("images/pixels.bmp")},
                                                         {"b.JPEG", Fixture("images/photo.jpg")},
                                                         {"notes.txt", "x"}});
        LevelReadDetails details;
        Read(folder, &details);
        // Either image may be listed first, so the expected one is worked out from the listing,
        // and the loop stops at the first candidate. The upper-case ending of b.JPEG has to count
        // as an image, and notes.txt has to be passed over.
        for (const std::string& name : Listing(folder)) {
            if (name == "a.bmp" || name == "b.JPEG") {
                EXPECT_EQ(details.illustrationFile, folder + "/" + name) << "the first image listed";
                break;
            }
        }
    }
}

TEST_F(LevelFolder, ChartFileAndFormatComeFromTheText) {
    // A .json file holding PEC text is read as PEC.
    const std::string pecAsJson = Level("pec-as-json", {{"chart.json", Fixture("level_chart.pec")}});
    LevelReadDetails details;
    Read(pecAsJson, &details);
    EXPECT_EQ(details.detected.format, ChartFormat::PEC);

    // With two chart files the first listed is read.
    const std::string two =
        Level("two", {{"a.json", Fixture("level_orvane.json")}, {"b.pec", Fixture("level_chart.pec")}});
    LevelReadDetails twoDetails;
    Read(two, &twoDetails);
    // The folder holds exactly two files and both are charts, so the first name listed is the one
    // that must be read. The expected format follows from that name.
    const std::string first = Listing(two).front();
    EXPECT_EQ(twoDetails.chartFile, two + "/" + first);
    EXPECT_EQ(twoDetails.detected.format, first == "a.json" ? ChartFormat::Orvane : ChartFormat::PEC);

    // Extensions are matched in any case, and .bytes counts.
    const std::string bytes = Level("bytes", {{"CHART.BYTES", Fixture("level_own.json")}});
    // The version string comes from the own-format fixture, so it proves that the .BYTES file was
    // parsed as a chart and not merely found.
    EXPECT_EQ(Read(bytes).Chart->chartVersion, "own level");
}

TEST_F(LevelFolder, DigestOfTheDecodedText) {
    const std::string text = Fixture("level_own.json");
    const std::string plain = Level("plain", {{"c.json", text}});
    const std::string marked = Level("marked", {{"c.json", "\xEF\xBB\xBF" + text}});
    std::string changed = text;
    // Changes the case of one letter inside a string value. The chart still reads, and only its
    // text, and with it the digest, differs.
    changed[changed.find("own level")] = 'O';
    const std::string other = Level("other", {{"c.json", changed}});
    EXPECT_EQ(Read(plain).levelMd5, SecurityUtils::Md5Sum(text));
    EXPECT_EQ(Read(marked).levelMd5, Read(plain).levelMd5) << "a byte-order mark is not part of the text";
    EXPECT_NE(Read(other).levelMd5, Read(plain).levelMd5);
    // An MD5 digest has 16 bytes, written as 32 hexadecimal digits.
    EXPECT_EQ(Read(plain).levelMd5.size(), 32u);
}

TEST_F(LevelFolder, EncryptedCharts) {
    const std::string text = Fixture("level_orvane.json");
    // The sealed text is Base64 with a line break added at its end, so decryption also has to cope
    // with a trailing newline in the file.
    const std::string sealed = SecurityUtils::AESEncrypt(text, EncryptChartKey()) + "\n";
    const std::string folder = Level("sealed", {{"c.bytes", sealed}});
    const LevelInfo info = Read(folder, nullptr, true);
    // Read sets this flag from its third argument, so finding it false shows that the reader
    // itself changed it.
    EXPECT_FALSE(info.EncryptedChart) << "cleared once decrypted";
    EXPECT_EQ(info.chart, text);
    EXPECT_EQ(info.levelMd5, SecurityUtils::Md5Sum(text)) << "the digest is of the decrypted text";
    EXPECT_EQ(info.Chart->chartVersion, "Orvane.v3");

    // The key is a setting: another key does not decrypt, and the player is not told why.
    SetEncryptChartKeyProvider([] { return std::string(32, 'k'); });
    // The folder was sealed with the key in force at the start of the test, and the provider now
    // returns 32 other characters. The empty result means a silent failure; a read that succeeded
    // would give "(read)".
    EXPECT_EQ(Failure(folder, true), "");
    // The default key has to be back before the next case, so that its failure comes from the text
    // not being Base64 and not from a wrong key.
    SetEncryptChartKeyProvider({});
    EXPECT_EQ(Failure(Level("not-base64", {{"c.bytes", "not base64!"}}), true), "");
    // Unencrypted Base64 is not a chart.
    EXPECT_EQ(Failure(folder), "Loaded chart is not in a correct format.");
}

TEST_F(LevelFolder, Failures) {
    const std::string png = Fixture("images/pixels.png");
    // The messages are prefixes, because the full text can go on with details such as the folder
    // path, which differs from run to run. An empty message marks a failure the player is not told
    // about.
    const struct {
        const char* name;
        std::vector<std::pair<std::string, std::string>> files;
        std::string message;
    } cases[] = {
        {"empty", {}, "Chart read error : FileError: no chart file (ending .json, .pec or .bytes) in "},
        {"only-images", {{"bg.png", png}}, "Chart read error : FileError: no chart file"},
        {"not-a-chart", {{"c.json", R"({"hello":1})"}}, "Loaded chart is not in a correct format."},
        {"bad-json",
         {{"c.json", R"({"alphaEvents":)"}},
         "Chart read error : ChartFormatError: not valid JSON"},
        {"bad-kind",
         {{"c.json", R"({"alphaEvents":[],"numOfNotes":"x"})"}},
         "Chart read error : ChartFormatError: numOfNotes: expected a number"},
        {"bad-pec", {{"c.pec", "0\nab\n#&bp"}}, "Chart read error : ChartFormatError: the second row needs"},
        {"bad-line-picture",
         {{"c.pec", Fixture("level_chart.pec")}, {"line.csv", "c.pec,0,missing.png,1,1"}},
         "Chart read error : FileError: cannot open"},
        // Failures the player is not told about.
        {"short-line-file", {{"c.pec", Fixture("level_chart.pec")}, {"line.csv", "c.pec,0"}}, ""},
        {"broken-illustration", {{"c.json", Fixture("level_own.json")}, {"bg.png", "not a picture"}}, ""},
    };
    for (const auto& c : cases) {
        const std::string message = Failure(Level(c.name, c.files));
        // The empty message needs an exact comparison: starts_with("") is true for any string, so
        // a failure that was told, or a read that succeeded, would pass unnoticed.
        if (std::string(c.message).empty()) {
            EXPECT_EQ(message, "") << c.name;
        } else {
            EXPECT_TRUE(message.starts_with(c.message)) << c.name << ": " << message;
        }
    }
    EXPECT_EQ(Failure((root_ / "absent").string()), "");
    // The check before this has shown that the read throws, since it would otherwise have given
    // "(read)". Here the exception's own text is looked at, which carries the cause even when
    // there is no message for the player.
    try {
        Read((root_ / "absent").string());
    } catch (const LevelLoadError& e) {
        EXPECT_NE(std::string(e.what()).find("cannot list"), std::string::npos) << "the log gets the cause";
    }
}

TEST_F(LevelFolder, FolderPathsThatMentionTheLineFile) {
    // Only the file's own name makes it the line file.
    const std::string folder = Level("songs-line.csv-pack/a", {{"c.json", Fixture("level_own.json")}});
    // The parent folder's name contains "line.csv". A search through the whole path would take
    // c.json for the line file, while a comparison of the file name alone does not.
    LevelReadDetails details;
    Read(folder, &details);
    EXPECT_EQ(details.lineFile, std::nullopt);
}

TEST(BuiltinLevel, ReadsByType) {
    // The type is matched without regard to case, as "TOVI" and "Pec" show. For "json" and the
    // empty type no chart is parsed, which the missing version stands for, though the digest is
    // still made.
    const struct {
        const char* type;
        std::string text;
        std::optional<std::string> version;
    } cases[] = {
        {"tovi", Fixture("level_orvane.json"), "Orvane.v3"},
        {"TOVI", Fixture("level_orvane.json"), "Orvane.v3"},
        {"Pec", Fixture("level_chart.pec"), "PEC"},
        {"rpe", Fixture("level_rpe.json"), "RPE"},
        {"json", Fixture("level_own.json"), std::nullopt},
        {"", Fixture("level_own.json"), std::nullopt},
    };
    for (const auto& c : cases) {
        LevelInfo info;
        info.chart = c.text;
        ReadBuiltinLevel(info, c.type);
        EXPECT_EQ(info.levelMd5, SecurityUtils::Md5Sum(c.text)) << c.type;
        // A null Chart is turned into nullopt first, so one comparison covers both the rows with a
        // version and those where no chart may be built.
        EXPECT_EQ(info.Chart ? std::optional(info.Chart->chartVersion) : std::nullopt, c.version) << c.type;
    }
    LevelInfo broken;
    // An opening brace alone is cut-off JSON. The type is given by the caller here, so the failure
    // comes from the RPE parser and not from format detection.
    broken.chart = "{";
    try {
        ReadBuiltinLevel(broken, "rpe");
        ADD_FAILURE();
    } catch (const LevelLoadError& e) {
        EXPECT_TRUE(e.PlayerMessage().value_or("").starts_with(
            "Chart read error : ChartFormatError: not valid JSON"));
    }
}

TEST(EncryptChartKey, ProviderOverridesTheBuildValue) {
    EXPECT_EQ(BuildEncryptChartKey().size(), 32u);
    EXPECT_EQ(EncryptChartKey(), BuildEncryptChartKey());
    // The replacement is 32 characters long, the same size as the build's key.
    SetEncryptChartKeyProvider([] { return std::string("from the settings store, 32 char"); });
    EXPECT_EQ(EncryptChartKey(), "from the settings store, 32 char");
    // This test has no fixture to clean up after it, so it removes the provider itself; otherwise
    // later tests in the same process would get the replaced key.
    SetEncryptChartKeyProvider({});
    EXPECT_EQ(EncryptChartKey(), BuildEncryptChartKey());
}

TEST(LevelInfo, DifficultyNames) {
    EXPECT_EQ(LevelInfo::HarderName(LevelInfo::HarderLV::EZ), "EZ");
    EXPECT_EQ(LevelInfo::HarderName(LevelInfo::HarderLV::SP), "SP");
    // These are the values of a level about which nothing is known. The pack tests rely on the
    // same -1 when an info file gives no difficulty, and on "Unknown" for a charter that is not
    // given.
    const LevelInfo info;
    EXPECT_EQ(info.levelHarder, -1);
    EXPECT_EQ(info.levelInfo, "Unknown,Unknown");
}

} // namespace
} // namespace tovi
