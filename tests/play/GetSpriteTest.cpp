// Image files into sprites: PNG, JPEG and BMP decoded headless, sizes at 100 pixels per unit,
// and clear errors for files that are not images.
#include "engine/Files.hpp"
#include "engine/ImageFile.hpp"
#include "play/LevelInfo.hpp"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace tovi {
namespace {

// Loads small fixture images through LevelInfo::GetSprite and checks the pixels, the sprite's
// geometry and the errors. DecodeImage is also called directly with bytes in memory, to test
// refusals without a file for each. Unreadable content must give an ImageError and a missing file
// a FileError, so callers can tell the two apart.
std::string FixturePath(const std::string& name) {
    return std::string(TOVI_FIXTURES) + "/images/" + name;
}

TEST(GetSprite, DecodesPngAndBmpPixels) {
    // Rows from the top: red, green, blue; half-transparent white, clear, (10, 20, 30).
    const std::vector<uint8_t> pixels = {255, 0,   0,   255, 0, 255, 0, 255, 0,  0,  255, 255,
                                         255, 255, 255, 128, 0, 0,   0, 0,   10, 20, 30,  255};
    // Both formats must come out alike: top row first, four bytes per pixel in the order red,
    // green, blue, alpha. The alpha of 128 and the clear pixel must survive too.
    for (const char* name : {"pixels.png", "pixels.bmp"}) {
        const std::shared_ptr<const Sprite> sprite = LevelInfo::GetSprite(FixturePath(name));
        ASSERT_TRUE(sprite && sprite->texture) << name;
        EXPECT_EQ(sprite->texture->width, 3) << name;
        EXPECT_EQ(sprite->texture->height, 2) << name;
        EXPECT_EQ(sprite->texture->pixels, pixels) << name;
    }
}

TEST(GetSprite, SpriteCoversTheWholeImage) {
    const std::shared_ptr<const Sprite> line = LevelInfo::GetSprite(FixturePath("line400x20.png"));
    EXPECT_EQ(line->rect, (Rect{0, 0, 400, 20}));
    EXPECT_EQ(line->pivot, (Vector2{0.5f, 0.5f}));
    EXPECT_EQ(line->pixelsPerUnit, 100.0f);
    // Size is the rect divided by pixels per unit: 400 / 100 by 20 / 100.
    EXPECT_EQ(line->size(), (Vector2{4.0f, 0.2f}));

    const std::shared_ptr<const Sprite> photo = LevelInfo::GetSprite(FixturePath("photo.jpg"));
    // The dimensions are asserted first, since the checks below index into the pixel data.
    ASSERT_EQ(photo->texture->width, 8);
    ASSERT_EQ(photo->texture->height, 8);
    // JPEG is lossy: the flat colour (200, 100, 50) comes back close, and opaque.
    const std::vector<uint8_t>& p = photo->texture->pixels;
    EXPECT_NEAR(p[0], 200, 4);
    EXPECT_NEAR(p[1], 100, 4);
    EXPECT_NEAR(p[2], 50, 4);
    EXPECT_EQ(p[3], 255);
}

TEST(GetSprite, FilesThatAreNotImages) {
    // The PNG signature and header chunk take 33 bytes. The first 40 are therefore recognised as
    // PNG but hold no picture data, which gives a different message from an unknown format.
    const std::string png = ReadAllBytes(FixturePath("pixels.png"));
    const struct {
        const char* name;
        std::string bytes;
        std::string message;
    } cases[] = {
        {"empty", "", "not a PNG, JPEG or BMP image"},
        {"text", "hello, not a picture", "not a PNG, JPEG or BMP image"},
        {"gif", "GIF89a\x01\x00\x01\x00\x00\x00\x00;", "not a PNG, JPEG or BMP image"},
        {"truncated png", png.substr(0, 40), "the image cannot be decoded"},
    };
    for (const auto& c : cases) {
        try {
            DecodeImage(c.bytes);
            ADD_FAILURE() << c.name;
        } catch (const ImageError& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << c.name << ": " << e.what();
        }
    }
    try {
        // This fixture lies outside the images folder, so FixturePath cannot be used. The message
        // must name the file as well as the reason.
        LevelInfo::GetSprite(std::string(TOVI_FIXTURES) + "/level_own.json");
        ADD_FAILURE();
    } catch (const ImageError& e) {
        EXPECT_NE(std::string(e.what()).find("level_own.json: not a PNG, JPEG or BMP image"),
                  std::string::npos)
            << e.what();
    }
    EXPECT_THROW(LevelInfo::GetSprite(FixturePath("absent.png")), FileError);
}

} // namespace
} // namespace tovi
