// The settings panel's form against the store: what a fresh install shows, each key's check, and
// a field that stops the save.
#include "ui/SettingsForm.hpp"

#include "TempFolder.hpp"
#include "engine/prefs/Prefs.hpp"
#include "util/SettingTable.hpp"

#include <gtest/gtest.h>
#include <limits>

namespace tovi {
namespace {

// Prefs is reached through static calls, so its store is shared by the whole test program. Giving
// each test a file in a folder of its own keeps the keys one test stores from showing up in
// another.
class SettingsFormTest : public testing::Test {
protected:
    void SetUp() override { Prefs::UseFile(folder_.Path() / "settings.sqlite"); }
    // TearDown runs before the fixture's members are destroyed, so Prefs has left the file by the
    // time folder_ goes.
    void TearDown() override { Prefs::UseFile(); }

    TempFolder folder_;
};

TEST_F(SettingsFormTest, AFreshInstallShowsTheDefaults) {
    const SettingsForm form = ReadSettingsForm();
    // The comparison is on the text itself, so "0.5" must not come back as "0.50". showHitOffset
    // is left out of the list and takes its default here; a test further down expects it to be
    // off.
    EXPECT_EQ(form, (SettingsForm{.musicOffset = "0",
                                  .hitsoundVolume = "0.6",
                                  .playerName = "Guest",
                                  .dspBuffer = "512",
                                  .noteSize = "0.055",
                                  .backgroundBrightness = "0.5",
                                  .showNoteHeight = "50",
                                  .autoPlay = false,
                                  .hyperMode = false,
                                  .keyboardPlay = false}));
    // Play takes 256 while the panel was never saved.
    EXPECT_EQ(Prefs::GetInt("DspBuffer", 256), 256);
}

TEST_F(SettingsFormTest, EachFieldIsStoredThroughItsCheck) {
    struct Case {
        const char* dspBuffer;
        const char* height;
        bool autoPlay;
        bool hyper;
        int storedBuffer;
        float storedHeight;
        int storedAuto;
        int storedHyper;
    };
    // A value that fails its check is replaced, not refused: "300", "abc" and even "128.0" end as
    // a buffer of 256, while " 2048 " loses its spaces and is kept. Heights 5 and -3 become 20,
    // but 75.5 and 1e3 stand. Autoplay and hyper mode both on are stored as both off.
    const Case cases[] = {
        {"300", "5", true, true, 256, 20, 0, 0},         {"1024", "75.5", true, false, 1024, 75.5f, 1, 0},
        {"abc", "20", false, true, 256, 20, 0, 1},       {" 2048 ", "-3", false, false, 2048, 20, 0, 0},
        {"128.0", "1e3", false, false, 256, 1000, 0, 0},
    };
    for (const Case& c : cases) {
        // All rows share one store, so each starts from what the row before left. That gives "abc"
        // its weight: 1024 was stored just before it, and 256 must replace it rather than the old
        // value staying.
        SettingsForm form = ReadSettingsForm();
        form.dspBuffer = c.dspBuffer;
        form.showNoteHeight = c.height;
        form.autoPlay = c.autoPlay;
        form.hyperMode = c.hyper;
        // A replaced value still counts as a complete save; only text that is no number in certain
        // fields stops one, as a later test shows.
        EXPECT_TRUE(StoreSettingsForm(form).complete()) << c.dspBuffer;
        EXPECT_EQ(Prefs::GetInt("DspBuffer"), c.storedBuffer) << c.dspBuffer;
        EXPECT_EQ(Prefs::GetFloat("ShowNoteHeight"), c.storedHeight) << c.height;
        EXPECT_EQ(Prefs::GetInt("AutoPlay"), c.storedAuto) << c.autoPlay << c.hyper;
        EXPECT_EQ(Prefs::GetInt("HyperMode"), c.storedHyper) << c.autoPlay << c.hyper;
    }
    // What the panel shows after saving is what was stored.
    EXPECT_EQ(ReadSettingsForm().dspBuffer, "256");
    // The last row typed "1e3", and the panel must show the number in the store's format, not the
    // text as typed.
    EXPECT_EQ(ReadSettingsForm().showNoteHeight, "1000");
}

TEST_F(SettingsFormTest, KeyboardPlayIsAToggleOfItsOwnBesideAutoplayAndHyperMode) {
    SettingsForm form = ReadSettingsForm();
    // Autoplay together with keyboard play is a permitted pair, unlike autoplay with hyper mode,
    // which clears both.
    form.autoPlay = true;
    form.keyboardPlay = true;
    ASSERT_TRUE(StoreSettingsForm(form).complete());
    EXPECT_EQ(Prefs::GetInt("KeyboardPlay"), 1);
    EXPECT_EQ(Prefs::GetInt("AutoPlay"), 1);
    EXPECT_TRUE(ReadSettingsForm().keyboardPlay);
    // The settings command's path: it takes the toggle words and leaves autoplay alone.
    EXPECT_EQ(StoreSetting("KeyboardPlay", "off"), "0");
    EXPECT_EQ(Prefs::GetInt("AutoPlay"), 1);
    EXPECT_EQ(StoreSetting("KeyboardPlay", " true "), "1");
    EXPECT_THROW(StoreSetting("KeyboardPlay", "yes"), SettingValueError);
    // The refused "yes" must leave the store alone, so the 1 stored by " true " is still there.
    EXPECT_EQ(Prefs::GetInt("KeyboardPlay"), 1);
}

TEST_F(SettingsFormTest, ShowHitOffsetIsAToggleOffByDefault) {
    EXPECT_FALSE(ReadSettingsForm().showHitOffset);
    SettingsForm form = ReadSettingsForm();
    form.showHitOffset = true;
    ASSERT_TRUE(StoreSettingsForm(form).complete());
    EXPECT_EQ(Prefs::GetInt("ShowHitOffset"), 1);
    EXPECT_EQ(StoreSetting("ShowHitOffset", "off"), "0");
    // A toggle takes no number but 0 or 1 here: "2" throws, and the 0 stored by "off" stays.
    EXPECT_THROW(StoreSetting("ShowHitOffset", "2"), SettingValueError);
    EXPECT_EQ(Prefs::GetInt("ShowHitOffset"), 0);
}

TEST_F(SettingsFormTest, AFieldThatIsNotANumberStopsTheSaveThere) {
    SettingsForm form = ReadSettingsForm();
    form.noteSize = "0.07";
    form.hitsoundVolume = "0.3";
    form.musicOffset = "later";
    form.backgroundBrightness = "0.9";
    form.playerName = "Ann";
    const SettingsSave save = StoreSettingsForm(form);
    // The save runs in a fixed order and keeps what it stored before the bad field. Note size and
    // hitsound volume come before the music offset; brightness and player name come after it.
    // stoppedAt holds the key's name, not the form field's.
    EXPECT_EQ(save.stoppedAt, "MusicOffset");
    EXPECT_FLOAT_EQ(Prefs::GetFloat("NoteSize"), 0.07f);
    EXPECT_FLOAT_EQ(Prefs::GetFloat("HitSoundsVolume"), 0.3f);
    // HasKey is asked because a value read back could not tell a key that was never stored from
    // one holding its default.
    EXPECT_FALSE(Prefs::HasKey("MusicOffset"));
    EXPECT_FALSE(Prefs::HasKey("BackgroundBrightness"));
    EXPECT_FALSE(Prefs::HasKey("PlayerName"));

    // The note height comes after the name and the buffer, which are then stored.
    form.musicOffset = "0.1";
    form.showNoteHeight = "tall";
    EXPECT_EQ(StoreSettingsForm(form).stoppedAt, "ShowNoteHeight");
    EXPECT_EQ(Prefs::GetString("PlayerName"), "Ann");
    // The toggles come after the note height, so this second stop leaves them unstored.
    EXPECT_FALSE(Prefs::HasKey("AutoPlay"));
}

TEST(SettingNumbers, ReadAndWrittenInOneFormatAndNeverNonFinite) {
    struct Case {
        const char* text;
        // Empty means that the text is refused.
        std::optional<float> value;
    };
    // The whole text has to be a finite decimal number. "0,5", "1.5.2" and "0x10" are refused
    // rather than read up to the first odd character, and "1e999" is too large for a float. Spaces
    // around the number and a single plus sign are allowed.
    const Case cases[] = {
        {"0.055", 0.055f}, {" -0.04 ", -0.04f}, {"+2", 2.0f},  {"1e-3", 0.001f}, {"5", 5.0f},  {"0,5", {}},
        {"", {}},          {"abc", {}},         {"1e999", {}}, {"nan", {}},      {"-inf", {}}, {"inf", {}},
        {"+-1", {}},       {"0x10", {}},        {"1.5.2", {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ParseSettingNumber(c.text), c.value) << '"' << c.text << '"';
    }
    // The comparison is exact, so the text must carry enough digits to give back the same float.
    // Six significant digits would turn 123456.78 into 123457.
    for (const float value : {0.055f, 0.6f, -0.04f, 1e-7f, 123456.78f, std::numeric_limits<float>::max()}) {
        EXPECT_EQ(ParseSettingNumber(FormatSettingNumber(value)), value) << value;
    }
    EXPECT_EQ(FormatSettingNumber(0.5f), "0.5");
    EXPECT_EQ(FormatSettingNumber(50), "50");
}

} // namespace
} // namespace tovi
