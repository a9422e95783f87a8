// The settings table against a real store: every key once, a fresh store read as the defaults,
// text and typed values stored through each key's rule and read back the same, stored values the
// rules refuse read as the defaults with one warning, and the run's own choices laid over a
// snapshot.
#include "util/SettingTable.hpp"

#include "PlantEntry.hpp"
#include "PrintSettings.hpp"
#include "TempFolder.hpp"
#include "engine/DataFolder.hpp"
#include "engine/Log.hpp"
#include "engine/prefs/Prefs.hpp"
#include "util/RunChoices.hpp"

#include <gtest/gtest.h>
#include <limits>
#include <set>
#include <vector>

namespace tovi {
namespace {

using S = SettingsSnapshot;

// Runs each test against a settings store in a temporary folder of its own, since googletest
// builds a new fixture object, and so a new folder_, for each test. DataFolder and Prefs are set
// through static calls and shared by the whole process, so later reads and writes go to whichever
// file Prefs::UseFile named last. Several tests rely on this: they switch to another file, plant
// an entry in the first one and switch back before reading.
class SettingTableTest : public testing::Test {
protected:
    void SetUp() override {
        DataFolder::Set(folder_.Path());
        Prefs::UseFile(folder_.Path() / "settings.sqlite");
    }
    // Runs before folder_ is destroyed, so Prefs is turned away from the test's file while its
    // folder still exists.
    void TearDown() override { Prefs::UseFile(); }

    TempFolder folder_;
};

TEST(SettingTable, HoldsEachKeyOnceAndFillsEachFieldFromOneRow) {
    std::set<std::string_view> keys;
    for (const SettingRow& row : SettingTable()) {
        EXPECT_TRUE(keys.insert(row.key).second) << row.key;
        // Compares addresses, so the lookup must hand out the table's own row and not an equal
        // copy.
        EXPECT_EQ(FindSetting(row.key), &row);
        // Each kind of rule holds a pointer to the snapshot member it fills. Looking the row up by
        // that member must lead back to the same row, so two rows filling one field would fail
        // here for at least one of them.
        std::visit([&](const auto& rule) { EXPECT_EQ(&SettingRowOf(rule.field), &row) << row.key; },
                   row.rule);
    }
    EXPECT_EQ(FindSetting("Volume"), nullptr);
}

TEST_F(SettingTableTest, AFreshStoreReadsAsTheDefaults) {
    // A plain snapshot lacks two values that a fresh store gives: the tracks folder, which depends
    // on the data folder, and the chart key.
    SettingsSnapshot expected;
    expected.resourcesPath = (folder_.Path() / "Tracks").string();
    const SettingsSnapshot read = ReadSettingsSnapshot();
    EXPECT_EQ(read.encryptChartKey.size(), 32u);
    // The key's text is not known to the test, so only its length is checked and the value is
    // taken over to let the whole snapshots be compared.
    expected.encryptChartKey = read.encryptChartKey;
    EXPECT_EQ(read, expected);
    // The panel shows 512 for the buffer while play takes 256.
    EXPECT_EQ(DefaultSettingText(SettingRowOf(&S::dspBuffer)), "512");
    EXPECT_EQ(read.dspBuffer, 256);
}

TEST_F(SettingTableTest, TextIsStoredThroughEachRuleAndTheSnapshotReadsWhatWasStored) {
    struct Case {
        const char* key;
        const char* text;
        // What was stored, as text; nothing when the rule refuses the text.
        std::optional<std::string> stored;
    };
    // The cases share one store and run in order, so a refused text must leave what an earlier
    // case stored: "0,04" leaves "-0.04", and "-inf" leaves the 20 that "5" was raised to. Buffer
    // sizes off the list are stored as 256 and not as the nearest size, so "1e3" does not become
    // 1024.
    const Case cases[] = {
        {"MusicOffset", " -0.04 ", "-0.04"},
        {"MusicOffset", "0,04", {}},
        {"NoteSize", "1e999", {}},
        {"HitSoundsVolume", "nan", {}},
        {"BackgroundBrightness", "1", "1"},
        {"ShowNoteHeight", "5", "20"},
        {"ShowNoteHeight", "-inf", {}},
        {"DspBuffer", "300", "256"},
        {"DspBuffer", "2048", "2048"},
        {"DspBuffer", "1e3", "256"},
        {"KeyboardPlay", "on", "1"},
        {"ShowHitOffset", "2", {}},
        {"PlayerName", "Ann Lee", "Ann Lee"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " " + c.text);
        const SettingRow& row = *FindSetting(c.key);
        // Taken before the write, to show afterwards that a refused text changed nothing.
        const std::optional<std::string> before = StoredSettingText(row);
        if (c.stored) {
            EXPECT_EQ(StoreSetting(c.key, c.text), *c.stored);
        } else {
            EXPECT_THROW(StoreSetting(c.key, c.text), SettingValueError);
        }
        EXPECT_EQ(StoredSettingText(row), c.stored ? c.stored : before);
        // With nothing stored, as after "1e999" for NoteSize, the snapshot must show the field's
        // initial value. This holds for the keys in the cases; the tracks folder and the chart key
        // would need the values a fresh store gives.
        EXPECT_EQ(SettingText(row, ReadSettingsSnapshot()),
                  StoredSettingText(row).value_or(SettingText(row, S{})));
    }
    // Keys the player is not shown are not the command's to store.
    EXPECT_THROW(StoreSetting("EncryptChartKey", std::string(32, 'k')), std::invalid_argument);
}

TEST_F(SettingTableTest, TypedWritesPassTheSameRules) {
    EXPECT_THROW(WriteSetting(&S::musicOffset, std::numeric_limits<float>::infinity()), SettingValueError);
    EXPECT_THROW(WriteSetting(&S::noteSize, std::numeric_limits<float>::quiet_NaN()), SettingValueError);
    // A refused write must not leave even an empty or default entry behind.
    EXPECT_FALSE(Prefs::HasKey("MusicOffset"));
    WriteSetting(&S::showNoteHeight, 5.0f);
    EXPECT_EQ(ReadSetting(&S::showNoteHeight), 20.0f);
    WriteSetting(&S::dspBuffer, 333);
    EXPECT_EQ(ReadSetting(&S::dspBuffer), 256);
    EXPECT_THROW(WriteSetting(&S::folderPicker, "dolphin"), SettingValueError);
    WriteSetting(&S::folderPicker, "zenity");
    EXPECT_EQ(ReadSetting(&S::folderPicker), "zenity");
    EXPECT_THROW(WriteSetting(&S::encryptChartKey, "too short"), SettingValueError);
    EXPECT_THROW(WriteSetting(&S::resourcesPath, (folder_.Path() / "missing").string()), SettingValueError);
    // The path goes in as the folder followed by "/./" and is read back ending in "/", so the rule
    // normalises it. The folder has to exist, as the line before shows a missing one refused.
    WriteSetting(&S::resourcesPath, (folder_.Path() / "." / "").string());
    EXPECT_EQ(ReadSetting(&S::resourcesPath), (folder_.Path() / "").string());
}

TEST_F(SettingTableTest, AStoredValueItsRuleRefusesReadsAsTheDefaultWithOneWarning) {
    struct Case {
        const char* key;
        int kind;
        const char* value;
    };
    // Reading is stricter than writing: 5 written for ShowNoteHeight becomes 20, but a stored 19.5
    // is refused. 4294967552 is 2^32 + 256, which would pass as the valid size 256 if it were cut
    // to 32 bits.
    const Case cases[] = {
        {"MusicOffset", 1, "1e308"},
        {"MusicOffset", 1, "9e999"},
        {"MusicOffset", 1, "-9e999"},
        {"MusicOffset", 1, "NULL"},
        {"NoteSize", 3, "'big'"},
        {"HitSoundsVolume", 2, "1"},
        {"BackgroundBrightness", 1, "'abc'"},
        {"DspBuffer", 2, "300"},
        {"DspBuffer", 2, "-1"},
        {"DspBuffer", 2, "4294967552"},
        {"DspBuffer", 1, "512.0"},
        {"ShowNoteHeight", 1, "-5"},
        {"ShowNoteHeight", 1, "19.5"},
        {"AutoPlay", 2, "2"},
        {"KeyboardPlay", 3, "'1'"},
        {"ShowHitOffset", 4, "1"},
        {"PlayerName", 2, "5"},
        {"FolderPicker", 3, "'dolphin'"},
        {"EncryptChartKey", 3, "'short'"},
        {"ResourcesPath", 1, "3.5"},
    };
    WriteSetting(&S::playerName, "Ann");
    const SettingsSnapshot defaults = ReadSettingsSnapshot();
    // The last step of each case writes the expected value back through the rules, and the
    // ResourcesPath rule refuses a folder that does not exist.
    std::filesystem::create_directories(defaults.resourcesPath);
    int run = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " " + std::to_string(c.kind) + " " + c.value);
        const SettingRow& row = *FindSetting(c.key);
        // A store of its own, as the warning comes once per key and store.
        const std::filesystem::path file = folder_.Path() / ("case-" + std::to_string(run++) + ".sqlite");
        // What a store without the key reads.
        Prefs::UseFile(folder_.Path() / "empty.sqlite");
        SettingsSnapshot expected = defaults;
        // Replaces only this row's field with its default; the rest stays as read above, including
        // the name "Ann".
        ReadSettingInto(row, expected);
        Prefs::UseFile(file);
        WriteSetting(&S::playerName, "Ann");
        Prefs::UseFile(folder_.Path() / "empty.sqlite");
        PlantEntry(file, c.key, c.kind, c.value);
        Prefs::UseFile(file);
        std::vector<std::string> warnings;
        // Declared after warnings, which it captures by reference, so it is destroyed first at the
        // end of each case.
        const LogSubscription log([&](LogLevel level, std::string_view message) {
            if (level == LogLevel::Warning) {
                warnings.emplace_back(message);
            }
        });
        EXPECT_EQ(ReadSettingsSnapshot(), expected);
        // The second read must give the same values without warning again, which the count below
        // checks.
        EXPECT_EQ(ReadSettingsSnapshot(), expected);
        // The panel and the command show the default, as for a key never stored.
        EXPECT_EQ(StoredSettingText(row), std::nullopt);
        // An assertion that ends the test, as the next checks index warnings[0].
        ASSERT_EQ(warnings.size(), 1u);
        EXPECT_NE(warnings[0].find(c.key), std::string::npos) << warnings[0];
        EXPECT_EQ(warnings[0].find("short"), std::string::npos)
            << "a key stays out of the log: " << warnings[0];
        // Saved again through the rules, it is read as stored.
        WriteSettingFrom(row, expected);
        EXPECT_EQ(StoredSettingText(row), SettingText(row, expected));
    }
}

TEST_F(SettingTableTest, BothExclusiveTogglesStoredOnReadAsNeitherWithOneWarning) {
    const std::filesystem::path file = folder_.Path() / "settings.sqlite";
    // Puts an entry in the store without touching either toggle.
    WriteSetting(&S::keyboardPlay, false);
    Prefs::UseFile(folder_.Path() / "other.sqlite");
    PlantEntry(file, "AutoPlay", 2, "1");
    PlantEntry(file, "HyperMode", 2, "1");
    Prefs::UseFile(file);
    int warnings = 0;
    const LogSubscription log(
        [&](LogLevel level, std::string_view) { warnings += level == LogLevel::Warning; });
    const SettingsSnapshot read = ReadSettingsSnapshot();
    EXPECT_FALSE(read.autoPlay);
    EXPECT_FALSE(read.hyperMode);
    EXPECT_FALSE(ReadSetting(&S::autoPlay));
    EXPECT_EQ(StoredSettingText(SettingRowOf(&S::hyperMode)), std::nullopt);
    EXPECT_EQ(warnings, 1);
    // Turning one off through the rules leaves the other on.
    WriteSetting(&S::autoPlay, false);
    // The planted 1 was still in the store while both read as off, so it counts again once the
    // conflict is gone.
    EXPECT_TRUE(ReadSetting(&S::hyperMode));
}

TEST_F(SettingTableTest, AutoplayAndHyperModeExcludeEachOtherHoweverTheyAreSet) {
    struct Case {
        bool autoPlay;
        bool hyperMode;
        bool storedAuto;
        bool storedHyper;
    };
    // The panel's two toggles, stored together.
    const Case panel[] = {{true, true, false, false},
                          {true, false, true, false},
                          {false, true, false, true},
                          {false, false, false, false}};
    // Each call states both toggles, so no case depends on what the one before it stored.
    for (const Case& c : panel) {
        WriteExclusiveToggles(&S::autoPlay, c.autoPlay, c.hyperMode);
        EXPECT_EQ(ReadSetting(&S::autoPlay), c.storedAuto) << c.autoPlay << c.hyperMode;
        EXPECT_EQ(ReadSetting(&S::hyperMode), c.storedHyper) << c.autoPlay << c.hyperMode;
    }
    // One toggle at a time, as the command sets them: on while the other is on leaves both off.
    WriteSetting(&S::hyperMode, true);
    // Neither the earlier nor the later toggle wins.
    WriteSetting(&S::autoPlay, true);
    EXPECT_FALSE(ReadSetting(&S::autoPlay));
    EXPECT_FALSE(ReadSetting(&S::hyperMode));

    // A run's own choices, over what is stored.
    struct Laid {
        bool storedAuto;
        bool storedHyper;
        RunChoices choices;
        bool autoPlay;
        bool hyperMode;
    };
    // A choice left unset keeps the stored value, as in the last case, where autoplay stays on. In
    // the first case the run turns autoplay on and hyper mode off, so the stored hyper mode gives
    // way; choosing both gives neither.
    const Laid laid[] = {
        {false, true, {.autoPlay = true, .hyperMode = false}, true, false},
        {true, false, {.autoPlay = false, .hyperMode = true}, false, true},
        {false, false, {.autoPlay = true, .hyperMode = true}, false, false},
        {true, false, {.keyboardPlay = true}, true, false},
    };
    for (const Laid& c : laid) {
        // Built in memory, so laying the choices over it needs nothing from the store.
        const S stored{.autoPlay = c.storedAuto, .hyperMode = c.storedHyper};
        const S run = LayRunChoices(stored, c.choices);
        EXPECT_EQ(run.autoPlay, c.autoPlay);
        EXPECT_EQ(run.hyperMode, c.hyperMode);
        EXPECT_EQ(run.keyboardPlay, c.choices.keyboardPlay.value_or(false));
    }
}

} // namespace
} // namespace tovi
