// The menu's pictures of a level come through the picture door: reduced to the list's and the
// panel's sizes, and a picture over the bounds refused without taking the level or the menu down.
#include "ui/LevelDetails.hpp"

#include "TempFolder.hpp"
#include "engine/Image.hpp"
#include "engine/PngWriter.hpp"

#include <cstdint>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>

namespace tovi {
namespace {

namespace fs = std::filesystem;

fs::path Fixture(const std::string& name) {
    return fs::path(TOVI_PLAY_FIXTURES) / name;
}

fs::path LevelWith(const TempFolder& root, const std::string& name, const fs::path& illustration) {
    const fs::path level = root / name;
    fs::create_directories(level);
    fs::copy_file(Fixture("level_chart.pec"), level / "chart.pec");
    fs::copy_file(illustration, level / "Illustration.png");
    return level;
}

// Wider than 16 : 9 and larger than the panel, so both pictures are reduced and cropped.
fs::path WidePicture(const TempFolder& root) {
    Image picture;
    picture.width = 2400;
    picture.height = 600;
    picture.pixels.assign(static_cast<size_t>(picture.width) * picture.height * 4, 255);
    const fs::path path = root / "wide.png";
    SavePng(picture, path);
    return path;
}

TEST(LevelDetails, TheIllustrationIsReducedToTheListAndPanelSizes) {
    TempFolder root;
    const fs::path level = LevelWith(root, "wide", WidePicture(root));
    const LevelDetails details = ReadLevelDetails(level, true);
    ASSERT_FALSE(details.problem) << *details.problem;
    ASSERT_TRUE(details.thumbnail && details.preview);
    EXPECT_EQ(details.thumbnail->width, kThumbnailWidth);
    EXPECT_EQ(details.thumbnail->height, kThumbnailHeight);
    EXPECT_EQ(details.preview->width, kPreviewWidth);
    EXPECT_EQ(details.preview->height, kPreviewHeight);
    EXPECT_EQ(details.preview->pixels[0], 255);

    ASSERT_TRUE(details.illustrationFile);
    const std::shared_ptr<const Image> preview = ReadLevelPreview(*details.illustrationFile);
    ASSERT_TRUE(preview);
    EXPECT_EQ(preview->width, kPreviewWidth);
    EXPECT_EQ(preview->height, kPreviewHeight);
}

TEST(LevelDetails, APictureOverTheBoundsIsTheLevelsProblemAndNoPreview) {
    TempFolder root;
    const fs::path level = LevelWith(root, "huge", Fixture("images/huge-23171.png"));
    const LevelDetails details = ReadLevelDetails(level, true);
    ASSERT_TRUE(details.problem);
    EXPECT_NE(details.problem->find("23171 x 23171 pixels, more than a picture may have"), std::string::npos)
        << *details.problem;
    EXPECT_FALSE(details.thumbnail);
    EXPECT_FALSE(details.preview);

    EXPECT_EQ(ReadLevelPreview((level / "Illustration.png").string()), nullptr);
}

} // namespace
} // namespace tovi
