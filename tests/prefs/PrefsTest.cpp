// The program-wide store: where it lives and how it carries on past a damaged file.
#include "engine/prefs/Prefs.hpp"

#include "TempFolder.hpp"
#include "engine/DataFolder.hpp"
#include "engine/Log.hpp"
#include "engine/prefs/PrefsError.hpp"

#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace tovi {
namespace {

// Gives each test a data folder of its own, as the store behind Prefs is shared by the whole
// program. The folder is set before UseFile picks the default path, and TearDown calls UseFile
// again while `dir_` still exists.
class PrefsTest : public testing::Test {
protected:
    void SetUp() override {
        DataFolder::Set(dir_.Path());
        Prefs::UseFile();
    }
    void TearDown() override { Prefs::UseFile(); }

    TempFolder dir_;
};

TEST_F(PrefsTest, LivesInTheDataFolderAndKeepsValuesAcrossRuns) {
    EXPECT_EQ(Prefs::DefaultFile(), dir_.Path() / "settings.sqlite");
    Prefs::SetFloat("HitSoundsVolume", 0.25f);
    Prefs::SetString("PlayerName", "Ana");
    Prefs::Save();
    EXPECT_TRUE(std::filesystem::exists(dir_ / "settings.sqlite"));

    Prefs::UseFile(); // as a new run would
    // The default differs from the stored value, so a lost entry cannot pass.
    EXPECT_EQ(Prefs::GetFloat("HitSoundsVolume", 0.6f), 0.25f);
    EXPECT_EQ(Prefs::GetString("PlayerName", "Guest"), "Ana");
    EXPECT_TRUE(Prefs::HasKey("PlayerName"));
    Prefs::DeleteKey("PlayerName");
    EXPECT_EQ(Prefs::GetString("PlayerName", "Guest"), "Guest");
}

TEST_F(PrefsTest, ADamagedFileIsSetAsideAndANewStoreStarts) {
    // Written after SetUp has called UseFile, so the test relies on the file being opened at first
    // use.
    std::ofstream(dir_ / "settings.sqlite", std::ios::binary) << std::string(3000, '#');
    std::vector<std::string> errors;
    LogSubscription capture([&](LogLevel level, std::string_view line) {
        if (level == LogLevel::Error) {
            errors.emplace_back(line);
        }
    });
    // PrefsStore throws on such a file; Prefs answers the default and goes on with a new store.
    EXPECT_EQ(Prefs::GetInt("DspBuffer", 256), 256);
    Prefs::SetInt("DspBuffer", 512);
    EXPECT_EQ(errors.size(), 1u);
    EXPECT_TRUE(std::filesystem::exists(dir_ / "settings.sqlite.corrupt"));

    Prefs::UseFile();
    // Read after another UseFile, so the replacement store is on disk and not just in memory.
    EXPECT_EQ(Prefs::GetInt("DspBuffer", 256), 512);
}

TEST_F(PrefsTest, WithoutAUsableFileSettingsLiveInMemory) {
    std::ofstream(dir_ / "blocker", std::ios::binary) << "a file where a folder should be";
    Prefs::UseFile(dir_ / "blocker" / "settings.sqlite");
    std::vector<std::string> errors;
    LogSubscription capture([&](LogLevel level, std::string_view line) {
        if (level == LogLevel::Error) {
            errors.emplace_back(line);
        }
    });
    // Kept for the run, and said to be not stored; the log says once why.
    EXPECT_THROW(Prefs::SetInt("AutoPlay", 1), PrefsError);
    // The setter threw, yet its value is there to read.
    EXPECT_EQ(Prefs::GetInt("AutoPlay"), 1);
    EXPECT_THROW(Prefs::SetInt("HyperMode", 1), PrefsError);
    // Two writes failed, but the log holds one error.
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors.back().find("in memory"), std::string::npos) << errors.back();
}

} // namespace
} // namespace tovi
