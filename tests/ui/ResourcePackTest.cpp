// Reading resource packs: the info file's keys and their defaults, the pack's pictures and
// sounds from a folder, a wrapped folder or a zip archive, and the library of skins that lists
// them and takes them in.
#include "ui/ResourcePack.hpp"

#include "SkinFixture.hpp"
#include "ZipBuilder.hpp"
#include "engine/audio/AudioDecoder.hpp"
#include "engine/audio/AudioSettings.hpp"
#include "ui/SkinLibrary.hpp"

#include <filesystem>
#include <gtest/gtest.h>
#include <unistd.h>

namespace tovi {
namespace {

namespace fs = std::filesystem;

constexpr const char* kMinimal = "name: Neon\nauthor: someone\nhitFx: [4, 4]\nholdAtlas: [40, 40]\n"
                                 "holdAtlasMH: [40, 90]\n";

// The minimal info with the key of `line` given by that line instead.
std::string With(const std::string& line) {
    // The colon is kept in the key so that "holdAtlas:" does not also match the holdAtlasMH line.
    // A line without a colon would give an empty key, which matches every line and drops them all.
    const std::string key = line.substr(0, line.find(':') + 1);
    std::string text;
    std::string_view rest = kMinimal;
    while (!rest.empty()) {
        // Each piece includes its newline. The text must end in one: without it find gives npos,
        // adding 1 wraps to 0, and the loop would never advance.
        const std::string_view own = rest.substr(0, rest.find('\n') + 1);
        rest.remove_prefix(own.size());
        if (!own.starts_with(key)) {
            text += own;
        }
    }
    // The given line goes last, not where the old one stood, and a key that the minimal info lacks
    // is simply added.
    return text + line + "\n";
}

TEST(ResourcePackInfo, LeftOutKeysTakeTheirDefaults) {
    const ResourcePackInfo info = ParseResourcePackInfo(kMinimal, "neon");
    EXPECT_EQ(info.name, "Neon");
    EXPECT_EQ(info.author, "someone");
    EXPECT_EQ(info.description, "");
    EXPECT_EQ(info.hitFx, (std::array<int, 2>{4, 4}));
    EXPECT_EQ(info.holdAtlas, (std::array<int, 2>{40, 40}));
    EXPECT_EQ(info.holdAtlasMH, (std::array<int, 2>{40, 90}));
    EXPECT_FLOAT_EQ(info.hitFxDuration, 0.5f);
    EXPECT_FLOAT_EQ(info.hitFxScale, 1.0f);
    EXPECT_FALSE(info.hitFxRotate);
    EXPECT_TRUE(info.hitFxTinted);
    EXPECT_FALSE(info.hideParticles);
    EXPECT_FALSE(info.holdKeepHead);
    EXPECT_FALSE(info.holdRepeat);
    EXPECT_FALSE(info.holdCompact);
    // The top byte is the alpha, so both default colours are partly transparent.
    EXPECT_EQ(info.colorPerfect, 0xe1ffec9fU);
    EXPECT_EQ(info.colorGood, 0xebb4e1ffU);
    EXPECT_TRUE(info.warnings.empty());
}

// Each value differs from its default, so a key that was ignored would show. The colours come once
// as a plain number and once as quoted text, "yes" counts as true, and an unknown key does not
// stop the parsing.
TEST(ResourcePackInfo, EveryKeyIsRead) {
    const ResourcePackInfo info = ParseResourcePackInfo(
        std::string(kMinimal) +
            "description: thin\nhitFxDuration: 0.4\nhitFxScale: 1.2\nhitFxRotate: true\n"
            "hitFxTinted: false\nhideParticles: yes\nholdKeepHead: true\nholdRepeat: true\n"
            "holdCompact: true\ncolorPerfect: 0xE8FFE27A\ncolorGood: \"0xE89ED8FF\"\n"
            "unknown: [1, 2, 3]\n",
        "neon");
    EXPECT_EQ(info.description, "thin");
    EXPECT_FLOAT_EQ(info.hitFxDuration, 0.4f);
    EXPECT_FLOAT_EQ(info.hitFxScale, 1.2f);
    EXPECT_TRUE(info.hitFxRotate);
    EXPECT_FALSE(info.hitFxTinted);
    EXPECT_TRUE(info.hideParticles);
    EXPECT_TRUE(info.holdKeepHead);
    EXPECT_TRUE(info.holdRepeat);
    EXPECT_TRUE(info.holdCompact);
    EXPECT_EQ(info.colorPerfect, 0xE8FFE27AU);
    EXPECT_EQ(info.colorGood, 0xE89ED8FFU);
}

// A colour whose top byte is zero is kept as written but warned about: 0xffec9f reads as
// 0x00ffec9f, which has no alpha. Decimal works as well, 4294967295 being 0xffffffff, and so does
// quoted text with a capital 0X.
TEST(ResourcePackInfo, ColoursWithoutAlphaAndMissingCreditsWarn) {
    const struct {
        const char* line;
        uint32_t colour;
        bool warns;
    } cases[] = {
        {"colorPerfect: 0xffec9f", 0x00ffec9fU, true},
        {"colorPerfect: 4294967295", 0xffffffffU, false},
        {"colorPerfect: '0XFF000000'", 0xff000000U, false},
        {"colorPerfect: 0", 0, true},
    };
    for (const auto& c : cases) {
        const ResourcePackInfo info = ParseResourcePackInfo(With(c.line), "neon");
        EXPECT_EQ(info.colorPerfect, c.colour) << c.line;
        // Stops the test here on a wrong count, since the first warning is read below.
        ASSERT_EQ(info.warnings.size(), c.warns ? 1U : 0U) << c.line;
        if (c.warns) {
            EXPECT_NE(info.warnings[0].find("invisible"), std::string::npos) << info.warnings[0];
        }
    }
    // Without a name the second argument stands in, while the author stays empty; each of the two
    // gaps brings one warning.
    const ResourcePackInfo anonymous = ParseResourcePackInfo("hitFx: [1, 1]\nholdAtlas: [1, 1]\n"
                                                             "holdAtlasMH: [1, 1]\n",
                                                             "folder-name");
    EXPECT_EQ(anonymous.name, "folder-name");
    EXPECT_EQ(anonymous.author, "");
    EXPECT_EQ(anonymous.warnings.size(), 2U);
}

// Each text is wrong in one way, and its row holds a part of the message that must come out. The
// rows go from text that is no mapping, through missing keys, to values of the wrong kind or
// range: 0x1FFFFFFFF needs 33 bits, one more than a colour has.
TEST(ResourcePackInfo, BadInfoFilesNameThePackAndTheField) {
    const struct {
        std::string text;
        const char* says;
    } cases[] = {
        {"- a\n- list\n", "neon: info.yml is not a YAML mapping"},
        {"just text", "neon: info.yml is not a YAML mapping"},
        {"name: [unclosed", "neon: info.yml is not YAML"},
        {"name: Neon\nholdAtlas: [40, 40]\nholdAtlasMH: [40, 90]\n", "neon: info.yml has no hitFx"},
        {"name: Neon\nhitFx: [4, 4]\nholdAtlasMH: [40, 90]\n", "neon: info.yml has no holdAtlas"},
        {With("hitFx: [0, 7]"), "hitFx needs at least one column and one row"},
        {"hitFx: [4]\nholdAtlas: [40, 40]\nholdAtlasMH: [40, 90]\n", "hitFx is not a pair of whole numbers"},
        {"hitFx: [4, 2.5]\nholdAtlas: [40, 40]\nholdAtlasMH: [40, 90]\n", "hitFx is not a pair"},
        {"hitFx: [4, 4]\nholdAtlas: [-1, 40]\nholdAtlasMH: [40, 90]\n", "holdAtlas gives a negative height"},
        {std::string(kMinimal) + "hitFxScale: big\n", "hitFxScale is not a number (line 6"},
        {std::string(kMinimal) + "hitFxDuration: 0\n", "hitFxDuration must be a number above 0"},
        {std::string(kMinimal) + "holdRepeat: maybe\n", "holdRepeat is not true or false"},
        {std::string(kMinimal) + "colorGood: blue\n", "colorGood is not a colour"},
        {std::string(kMinimal) + "colorGood: 0x1FFFFFFFF\n", "colorGood is not a colour"},
        {With("author: {a: b}"), "author is not a text"},
    };
    for (const auto& c : cases) {
        try {
            ParseResourcePackInfo(c.text, "neon");
            ADD_FAILURE() << c.text;
        } catch (const ResourcePackError& e) {
            // Only a part is compared, so a row can leave out the end of a message, such as what
            // follows the line number.
            EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
            // Rows that give only the field's message still have to name the pack, so the prefix
            // is checked for each of them.
            EXPECT_TRUE(std::string(e.what()).starts_with("neon: ")) << e.what();
        }
    }
}

// One skin key is enough, even when required ones are missing, but a chart key outweighs it. Text
// that cannot be parsed gives false and throws nothing, so the check can be put to any info file.
TEST(ResourcePackInfo, ASkinIsToldFromAChartPackByItsKeys) {
    EXPECT_TRUE(IsResourcePackInfo(kMinimal));
    EXPECT_TRUE(IsResourcePackInfo("hitFx: [1, 1]\n"));
    EXPECT_FALSE(IsResourcePackInfo("name: Song\nchart: chart.json\nmusic: song.mp3\n"));
    EXPECT_FALSE(IsResourcePackInfo("name: Song\nlevel: HD Lv.3\n"));
    EXPECT_FALSE(IsResourcePackInfo("hitFx: [1, 1]\nchart: chart.json\n"));
    EXPECT_FALSE(IsResourcePackInfo("[unclosed"));
}

class ResourcePackFolder : public ::testing::Test {
protected:
    void SetUp() override {
        // The test's name and the process id keep tests that run side by side in separate
        // processes out of each other's folders.
        root_ =
            fs::temp_directory_path() /
            ("tovi-skins-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) +
             "-" + std::to_string(::getpid()));
        // Process ids are reused, so a run that was killed may have left a folder of this name
        // behind.
        fs::remove_all(root_);
        fs::create_directories(root_);
    }
    // GoogleTest calls this even after a failed ASSERT has ended the test body.
    void TearDown() override { fs::remove_all(root_); }

    // The pack's files as zip entries, under `prefix`.
    std::vector<test::ZipEntrySpec> Entries(const fs::path& pack, const std::string& prefix) const {
        std::vector<test::ZipEntrySpec> entries;
        // Goes one level deep and reads each entry as a file, so the pack must be flat. The order
        // is whatever the file system gives.
        for (const auto& file : fs::directory_iterator(pack)) {
            entries.emplace_back(prefix + file.path().filename().string(), test::ReadBytes(file.path()));
        }
        return entries;
    }

    fs::path root_;
};

// The same skin is laid out in four ways: bare in a folder, one folder further down, at the root
// of an archive, and under a single folder in an archive. The checks are shared, so a layout that
// loads differently fails under its own name.
TEST_F(ResourcePackFolder, APackReadsTheSameFromAFolderAWrappedFolderAndAZip) {
    const fs::path pack = root_ / "plain";
    test::WriteSkin(pack);
    fs::create_directories(root_ / "wrapped");
    test::WriteSkin(root_ / "wrapped" / "inner");
    test::WriteZip(root_ / "flat.zip", Entries(pack, ""));
    test::WriteZip(root_ / "wrapped.zip", Entries(pack, "Test Skin/"));
    for (const char* name : {"plain", "wrapped", "flat.zip", "wrapped.zip"}) {
        SCOPED_TRACE(name);
        const ResourcePack loaded = LoadResourcePack(root_ / name);
        EXPECT_EQ(loaded.info.name, "Test Skin");
        EXPECT_TRUE(loaded.info.warnings.empty());
        // The picture must be there before its width is read through the pointer.
        ASSERT_TRUE(loaded.notes[0]);
        EXPECT_EQ(loaded.notes[0]->width, test::kNoteWidth);
        // The MH picture has a rim on both sides, hence twice the rim's width on top of the plain
        // note.
        EXPECT_EQ(loaded.notesMH[0]->width, test::kNoteWidth + 2 * test::kRimWidth);
        EXPECT_EQ(loaded.notes[2]->height, test::kHoldHeight);
        EXPECT_EQ(loaded.hitFx->width, test::kFrameSize * test::kSheetColumns);
        // Every sound at the output's rate, whatever it was recorded at.
        for (size_t id = 0; id < 3; ++id) {
            ASSERT_TRUE(loaded.hitSounds[id]) << id;
            EXPECT_EQ(loaded.hitSounds[id]->SampleRate(), AudioSettings::SampleRate());
            EXPECT_NEAR(loaded.hitSounds[id]->Length(), test::kToneSeconds, 0.01);
        }
        // The result music under its old name holds Ogg: the content decides.
        ASSERT_TRUE(loaded.endingBytes);
        // The type is passed as Unknown so that the old name cannot settle the format.
        const AudioClipPtr ending =
            DecodeAudioClip(loaded.endingName, *loaded.endingBytes, AudioType::Unknown, 0);
        EXPECT_NEAR(ending->Length(), 1.0, 0.01);
    }
}

TEST_F(ResourcePackFolder, PackFilesAreFoundRegardlessOfCaseAndOptionalOnesMayBeMissing) {
    const fs::path pack = root_ / "pack";
    // Writes a skin with neither hit sounds nor result music, the parts a pack may leave out.
    test::SkinOptions silent;
    silent.sounds = false;
    silent.ending = false;
    test::WriteSkin(pack, silent);
    // On a file system that tells case apart, an exact lookup of click.png would now fail.
    fs::rename(pack / "click.png", pack / "Click.PNG");
    const ResourcePack loaded = LoadResourcePack(pack);
    EXPECT_EQ(loaded.notes[0]->width, test::kNoteWidth);
    // A missing sound leaves its slot empty and does not fail the load.
    for (const AudioClipPtr& sound : loaded.hitSounds) {
        EXPECT_FALSE(sound);
    }
    EXPECT_FALSE(loaded.endingBytes);
}

TEST_F(ResourcePackFolder, NothingOutsideThePackIsRead) {
    const fs::path pack = root_ / "pack";
    test::WriteSkin(pack);
    // A complete second skin, so the link below leads to a picture that would load. Only its place
    // outside the pack can be the reason for refusing it.
    test::WriteSkin(root_ / "elsewhere");
    fs::remove(pack / "click.png");
    fs::create_symlink(root_ / "elsewhere" / "click.png", pack / "click.png");
    try {
        LoadResourcePack(pack);
        ADD_FAILURE() << "a link out of the pack was followed";
    } catch (const ResourcePackError& e) {
        EXPECT_EQ(std::string(e.what()), "pack: click.png leads outside the pack");
    }
    // A link inside an archive is never followed, wherever it points.
    std::vector<test::ZipEntrySpec> entries = Entries(root_ / "elsewhere", "");
    // The real picture has to go first, so that the link is the only entry with this name.
    std::erase_if(entries, [](const test::ZipEntrySpec& entry) { return entry.name == "drag.png"; });
    entries.push_back(test::ZipEntrySpec::Link("drag.png", "../../etc/passwd"));
    test::WriteZip(root_ / "linked.zip", entries);
    try {
        LoadResourcePack(root_ / "linked.zip");
        ADD_FAILURE() << "a link in an archive was followed";
    } catch (const ResourcePackError& e) {
        EXPECT_NE(std::string(e.what()).find("linked.zip: drag.png is a link"), std::string::npos)
            << e.what();
    }
}

// Follows one skins folder through two good imports and then four refused ones; the counts at the
// end show that the refusals left nothing behind.
TEST_F(ResourcePackFolder, ImportTakesSkinsInAndLeavesTheOriginalsAndChartPacksAlone) {
    const fs::path skins = root_ / "Skins";
    test::WriteSkin(root_ / "neon", test::Named("Neon"));
    test::WriteSkin(root_ / "zipped", test::Named("Zipped"));
    test::WriteZip(root_ / "zipped.zip", Entries(root_ / "zipped", ""));
    fs::create_directories(root_ / "song");
    // It has an info.yml as a skin does, so only the keys inside can tell it apart.
    test::WriteFile(root_ / "song" / "info.yml", "name: Song\nchart: chart.json\n");

    EXPECT_TRUE(IsResourcePack(root_ / "neon"));
    EXPECT_TRUE(IsResourcePack(root_ / "zipped.zip"));
    EXPECT_FALSE(IsResourcePack(root_ / "song"));
    // A path that does not exist is answered with false, not with an error.
    EXPECT_FALSE(IsResourcePack(root_ / "nothing-here"));

    // The skins folder does not exist yet, so the first import has to create it.
    EXPECT_EQ(ImportSkin(root_ / "neon", skins), skins / "neon");
    // An archive is taken in as it is and keeps its file name; it is not unpacked.
    EXPECT_EQ(ImportSkin(root_ / "zipped.zip", skins), skins / "zipped.zip");
    EXPECT_TRUE(fs::exists(root_ / "neon" / "info.yml"));
    EXPECT_TRUE(fs::exists(root_ / "zipped.zip"));
    const std::vector<SkinEntry> listed = ListSkins(skins);
    ASSERT_EQ(listed.size(), 2U);
    EXPECT_EQ(listed[0].info->name, "Neon");
    EXPECT_TRUE(listed[0].usable());
    EXPECT_EQ(listed[1].info->name, "Zipped");
    EXPECT_TRUE(listed[1].usable());

    // Taken names, by folder or by pack name, change nothing.
    EXPECT_THROW(ImportSkin(root_ / "neon", skins), SkinExistsError);
    test::WriteSkin(root_ / "other" / "neon-again", test::Named("Neon"));
    // The folder name is free here, but the pack inside is called Neon like the one already taken
    // in.
    EXPECT_THROW(ImportSkin(root_ / "other" / "neon-again", skins), SkinExistsError);
    // No imported pack is called Default; the name is refused because the program's own look has
    // it.
    test::WriteSkin(root_ / "own", test::Named("Default"));
    EXPECT_THROW(ImportSkin(root_ / "own", skins), SkinExistsError);
    // A pack that cannot be used is refused whole.
    test::WriteSkin(root_ / "broken", test::Named("Broken"));
    // The info file is still valid, so the import must look at the pictures as well to notice
    // this.
    fs::remove(root_ / "broken" / "hit_fx.png");
    EXPECT_THROW(ImportSkin(root_ / "broken", skins), ResourcePackError);
    EXPECT_EQ(ListSkins(skins).size(), 2U);
    // Counts what is really in the folder, so a half-made copy would show even if the listing
    // passed over it.
    EXPECT_EQ(std::distance(fs::directory_iterator(skins), fs::directory_iterator()), 2);
}

// The packs are written straight into the skins folder, past the checks an import makes, so the
// listing has to settle the clash itself. The letters in front of the folder names fix the order
// and with it which pack comes first.
TEST_F(ResourcePackFolder, TheFirstPackOfANameClaimsIt) {
    const fs::path skins = root_ / "Skins";
    test::WriteSkin(skins / "a-first", test::Named("Same"));
    test::WriteSkin(skins / "b-second", test::Named("Same"));
    test::WriteSkin(skins / "c-own", test::Named("Default"));
    const std::vector<SkinEntry> listed = ListSkins(skins);
    ASSERT_EQ(listed.size(), 3U);
    EXPECT_TRUE(listed[0].usable());
    // A pack that lost its name is still listed, with the reason, so it does not vanish without a
    // word.
    ASSERT_TRUE(listed[1].problem);
    EXPECT_EQ(*listed[1].problem, "b-second: the name Same is already the pack in a-first");
    ASSERT_TRUE(listed[2].problem);
    EXPECT_EQ(*listed[2].problem, "c-own: the name Default is already the program's own look");
    // Two packs carry this name; the search must return the one that may use it.
    const std::optional<SkinEntry> found = FindSkin(skins, "Same");
    ASSERT_TRUE(found);
    EXPECT_EQ(found->file, "a-first");
    EXPECT_FALSE(FindSkin(skins, "Nobody"));
    // A skins folder that was never made counts as an empty one.
    EXPECT_TRUE(ListSkins(root_ / "not-there").empty());
}

} // namespace
} // namespace tovi
