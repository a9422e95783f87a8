// Asset bundles: zip archives under the data folder, read once and cached with their assets.
#include "engine/DataFolder.hpp"
#include "engine/Error.hpp"
#include "framework/AssetBundleMgr.hpp"

#include <filesystem>
#include <gtest/gtest.h>

namespace tovi {
namespace {

namespace fs = std::filesystem;

// The bundle cache is static and outlives a test, so it is cleared on both sides of each one, and
// every test gets its own empty data folder.
class AssetBundleTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test programs that run at the same time out of each other's
        // folders.
        folder = fs::temp_directory_path() / ("tovi-bundles-" + std::to_string(::getpid()));
        fs::create_directories(folder / "AssetBundles");
        DataFolder::Set(folder);
        AssetBundleMgr::Clear();
    }
    void TearDown() override {
        AssetBundleMgr::Clear();
        fs::remove_all(folder);
    }
    // The installed file name is the name the bundle is requested by; it need not match the
    // fixture's.
    void Install(const std::string& fixture, const std::string& name) {
        fs::copy_file(fs::path(TOVI_FIXTURES) / fixture, folder / "AssetBundles" / name);
    }

    fs::path folder;
};

TEST_F(AssetBundleTest, ABundleIsReadOnceAndItsAssetsAreCached) {
    Install("ui.bundle", "ui");
    const auto bundle = AssetBundleMgr::LoadAssetBundle("ui");
    EXPECT_TRUE(bundle->Contains("menu/title.txt"));
    EXPECT_EQ(bundle->GetAllAssetNames(), (std::vector<std::string>{"menu/title.txt", "menu/version.txt"}));

    fs::remove(folder / "AssetBundles" / "ui"); // a second request must not read the file
    // Compares pointers, so it has to be the same bundle object and not merely an equal one.
    EXPECT_EQ(AssetBundleMgr::LoadAssetBundle("ui"), bundle);
    // The file is already gone, so this entry has to come from what was read before.
    const auto version = AssetBundleMgr::LoadAsset<std::string>("ui", "menu/version.txt");
    EXPECT_EQ(*version, "0.1");
    EXPECT_EQ(AssetBundleMgr::LoadAsset<std::string>("ui", "menu/version.txt"), version);
    EXPECT_EQ(AssetBundleMgr::LoadAsset<std::string>("ui", "menu/title.txt")->size(), 11u * 20);
}

TEST_F(AssetBundleTest, MissingOrBrokenBundlesAndEntriesRaiseFileErrors) {
    EXPECT_THROW(AssetBundleMgr::LoadAssetBundle("ui"), FileError);
    Install("broken.bundle", "broken");
    try {
        AssetBundleMgr::LoadAssetBundle("broken");
        FAIL() << "a broken bundle loaded";
    } catch (const FileError& error) {
        // Only part of the text is compared, as the full message may hold the temporary folder's
        // path.
        EXPECT_NE(std::string(error.what()).find("broken is not a readable zip archive"), std::string::npos)
            << error.what();
    }
    // A bundle that failed to load must not stay in the cache, or later requests would be given
    // it.
    EXPECT_TRUE(AssetBundleMgr::loadedAssetbundles().empty());

    Install("ui.bundle", "ui"); // a failed load cached nothing: the file is read now
    try {
        AssetBundleMgr::LoadAsset<std::string>("ui", "menu/missing.txt");
        FAIL() << "a missing entry loaded";
    } catch (const FileError& error) {
        // The message names both the entry and the bundle, so the whole text can be compared.
        EXPECT_STREQ(error.what(), "cannot read menu/missing.txt from the asset bundle ui: no such entry");
    }
}

} // namespace
} // namespace tovi
