// Stored best scores: where an entry lives, what it holds, and entries that cannot be read.
#include "play/ScoreManager.hpp"

#include "../prefs/TempFolder.hpp"
#include "engine/prefs/Prefs.hpp"
#include "util/SecurityUtils.hpp"

#include <gtest/gtest.h>
#include <string>

namespace tovi {
namespace {

constexpr const char* kDigest = "0123456789abcdef0123456789abcdef";

class ScoreManagerTest : public testing::Test {
protected:
    void SetUp() override { Prefs::UseFile(folder_ / "settings.sqlite"); }
    void TearDown() override { Prefs::UseFile(); }

    TempFolder folder_;
};

TEST_F(ScoreManagerTest, AnEntryIsTheEncryptedScoreUnderTheDigestAndNoteCount) {
    EXPECT_EQ(ScoreManager::GetLevelScore(kDigest, 500), 0) << "no entry reads as 0";
    ScoreManager::SetLevelScore(kDigest, 500, 987654);
    EXPECT_EQ(ScoreManager::GetLevelScore(kDigest, 500), 987654);

    // The key: MD5 of the digest followed by the note count times the build factor; the value:
    // the decimal score under AES with the digest as the key.
    const std::string key =
        SecurityUtils::Md5Sum(std::string(kDigest) + std::to_string(500 * ScoreManager::KeyFactor()));
    EXPECT_EQ(ScoreManager::LevelScoreKey(kDigest, 500), key);
    ASSERT_TRUE(Prefs::HasKey(key));
    EXPECT_EQ(SecurityUtils::AESDecrypt(Prefs::GetString(key), kDigest), "987654");

    // Another note count, or another chart, is another entry.
    EXPECT_EQ(ScoreManager::GetLevelScore(kDigest, 499), 0);
    EXPECT_EQ(ScoreManager::GetLevelScore("fedcba9876543210fedcba9876543210", 500), 0);
    // Lowering is the caller's choice: SetLevelScore does not compare.
    ScoreManager::SetLevelScore(kDigest, 500, 12);
    EXPECT_EQ(ScoreManager::GetLevelScore(kDigest, 500), 12);
}

TEST_F(ScoreManagerTest, AnEntryThatCannotBeReadIsAnErrorAndStaysAsItWas) {
    const std::string key = ScoreManager::LevelScoreKey(kDigest, 10);
    struct Case {
        const char* name;
        void (*write)(const std::string& key);
    };
    const Case cases[] = {
        {"not Base64", [](const std::string& k) { Prefs::SetString(k, "edited by hand"); }},
        {"another key",
         [](const std::string& k) {
             Prefs::SetString(k, SecurityUtils::AESEncrypt("900000", "ffffffffffffffffffffffffffffffff"));
         }},
        {"not a number",
         [](const std::string& k) { Prefs::SetString(k, SecurityUtils::AESEncrypt("lots", kDigest)); }},
        {"a number entry", [](const std::string& k) { Prefs::SetInt(k, 990000); }},
    };
    for (const Case& c : cases) {
        c.write(key);
        EXPECT_THROW(ScoreManager::GetLevelScore(kDigest, 10), ScoreReadError) << c.name;
        EXPECT_TRUE(Prefs::HasKey(key)) << c.name;
    }
    // No digest at all: nothing decrypts under an empty key.
    Prefs::SetString(ScoreManager::LevelScoreKey("", 10), SecurityUtils::AESEncrypt("5", kDigest));
    EXPECT_THROW(ScoreManager::GetLevelScore("", 10), ScoreReadError);
}

} // namespace
} // namespace tovi
