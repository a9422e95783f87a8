// Animated GIFs through the picture door: frames and delays of a small fixture, a still picture
// as one frame, and files that are damaged, cut short or over the frame or animation bounds,
// each refused with its message from the blocks alone.
#include "engine/Files.hpp"
#include "engine/ImageFile.hpp"
#include "engine/PngWriter.hpp"

#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace tovi {
namespace {

namespace fs = std::filesystem;

// Four 24 x 6 frames, red, lime, blue and yellow, each with a white 6 x 6 square at x = 6 x its
// index; delays 0.1, 0.2, 0.3 and 0.4 s.
const fs::path kFrames = fs::path(TOVI_ENGINE_FIXTURES) / "frames.gif";

std::string FramesGif() {
    return ReadAllBytes(kFrames);
}

void PutLittle16(std::string& bytes, size_t at, int value) {
    bytes[at] = static_cast<char>(value & 0xFF);
    bytes[at + 1] = static_cast<char>((value >> 8) & 0xFF);
}

// Where each frame's control block starts (the fixture gives every frame one).
std::vector<size_t> FrameStarts(const std::string& bytes) {
    std::vector<size_t> starts;
    for (size_t at = bytes.find("\x21\xF9"); at != std::string::npos; at = bytes.find("\x21\xF9", at + 1)) {
        starts.push_back(at);
    }
    return starts;
}

// The fixture on a screen of width x height.
std::string OnScreen(int width, int height) {
    std::string bytes = FramesGif();
    PutLittle16(bytes, 6, width);
    PutLittle16(bytes, 8, height);
    return bytes;
}

// The fixture with its last frame repeated up to `frames` frames, on a screen of width x height.
std::string WithFrames(int64_t frames, int width, int height) {
    std::string bytes = OnScreen(width, height);
    const size_t last = FrameStarts(bytes).back();
    const std::string frame = bytes.substr(last, bytes.size() - 1 - last);
    std::string repeated;
    for (int64_t i = 4; i < frames; ++i) {
        repeated += frame;
    }
    bytes.insert(bytes.size() - 1, repeated);
    return bytes;
}

std::array<uint8_t, 4> Pixel(const Image& image, int x, int y) {
    const size_t at =
        (static_cast<size_t>(y) * static_cast<size_t>(image.width) + static_cast<size_t>(x)) * 4;
    return {image.pixels[at], image.pixels[at + 1], image.pixels[at + 2], image.pixels[at + 3]};
}

TEST(AnimationFile, EveryFrameWithItsDelay) {
    const std::string bytes = FramesGif();
    EXPECT_EQ(ReadAnimationSize(bytes), (AnimationSize{{24, 6}, 4}));
    const Animation animation = DecodeAnimation(bytes);
    ASSERT_EQ(animation.frames.size(), 4u);
    ASSERT_EQ(animation.delays.size(), 4u);
    const std::array<std::array<uint8_t, 4>, 4> colours{
        {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {255, 255, 0, 255}}};
    for (size_t i = 0; i < 4; ++i) {
        const Image& frame = animation.frames[i];
        ASSERT_EQ(frame.width, 24) << i;
        ASSERT_EQ(frame.height, 6) << i;
        EXPECT_FLOAT_EQ(animation.delays[i], 0.1f * static_cast<float>(i + 1)) << i;
        const int square = 6 * static_cast<int>(i);
        EXPECT_EQ(Pixel(frame, square + 3, 3), (std::array<uint8_t, 4>{255, 255, 255, 255})) << i;
        EXPECT_EQ(Pixel(frame, (square + 12) % 24, 3), colours[i]) << i;
    }

    // A still picture is an animation of one frame.
    Image still;
    still.width = 3;
    still.height = 2;
    still.pixels.assign(3 * 2 * 4, 200);
    const std::string png = EncodePng(still);
    EXPECT_EQ(ReadAnimationSize(png), (AnimationSize{{3, 2}, 1}));
    const Animation one = DecodeAnimation(png);
    ASSERT_EQ(one.frames.size(), 1u);
    EXPECT_EQ(one.frames[0].pixels, still.pixels);
}

// Each frame as rows of letters: R red, B blue, G lime, Y yellow, W white, . transparent.
std::string Letters(const Image& image) {
    std::string rows;
    for (int y = 0; y < image.height; ++y) {
        rows += y > 0 ? " " : "";
        for (int x = 0; x < image.width; ++x) {
            const std::array<uint8_t, 4> p = Pixel(image, x, y);
            const std::array<uint8_t, 3> rgb{p[0], p[1], p[2]};
            const std::pair<std::array<uint8_t, 3>, char> names[] = {{{255, 0, 0}, 'R'},
                                                                     {{0, 0, 255}, 'B'},
                                                                     {{0, 255, 0}, 'G'},
                                                                     {{255, 255, 0}, 'Y'},
                                                                     {{255, 255, 255}, 'W'}};
            char letter = '?';
            for (const auto& [colour, name] : names) {
                letter = colour == rgb ? name : letter;
            }
            rows += p[3] == 0 ? '.' : letter;
        }
    }
    return rows;
}

TEST(AnimationFile, FramesAreComposedAsTheAnimationShowsThem) {
    // An 8 x 4 red frame kept; a blue 4 x 2 at (1, 1) taken away after it; a lime 2 x 2 at (5, 0)
    // cleared after it; a 2 x 1 at (0, 3) whose left pixel is transparent; a white pixel at (7, 3).
    const Animation animation =
        DecodeAnimation(ReadAllBytes(fs::path(TOVI_ENGINE_FIXTURES) / "disposal.gif"));
    ASSERT_EQ(animation.frames.size(), 5u);
    const char* expected[] = {
        "RRRRRRRR RRRRRRRR RRRRRRRR RRRRRRRR", "RRRRRRRR RBBBBRRR RBBBBRRR RRRRRRRR",
        "RRRRRGGR RRRRRGGR RRRRRRRR RRRRRRRR", "RRRRR..R RRRRR..R RRRRRRRR RYRRRRRR",
        "RRRRR..R RRRRR..R RRRRRRRR RYRRRRRW",
    };
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(Letters(animation.frames[i]), expected[i]) << i;
        EXPECT_FLOAT_EQ(animation.delays[i], 0.05f) << i;
    }
}

TEST(AnimationFile, DamagedCutShortAndOverTheBounds) {
    const std::string good = FramesGif();
    const std::vector<size_t> starts = FrameStarts(good);
    ASSERT_EQ(starts.size(), 4u);
    std::string noBlock = good;
    noBlock[starts[1]] = '\x99';
    std::string codeSize = good;
    // Frame 0's image block: 10 bytes of descriptor after its 8-byte control block, then the code size.
    codeSize[good.find('\x2C', starts[0] + 8) + 10] = '\x0F';
    // The screen and every frame 0 wide.
    std::string noSize = OnScreen(0, 6);
    for (const size_t start : starts) {
        PutLittle16(noSize, good.find('\x2C', start + 8) + 5, 0);
    }
    std::string wide = good;
    // Frame 2 moved to x = 16370: the canvas reaches past 16384.
    PutLittle16(wide, good.find('\x2C', starts[2] + 8) + 1, 16370);
    const struct {
        const char* name;
        std::string bytes;
        std::string message;
    } cases[] = {
        {"a block no GIF has", noBlock,
         "the image cannot be decoded: the GIF is damaged: byte " + std::to_string(starts[1]) +
             " starts no block"},
        {"a code size no frame has", codeSize,
         "the image cannot be decoded: the GIF is damaged: frame 0 has a code size of 15"},
        {"cut inside a frame", good.substr(0, starts[2] + 20),
         "the image cannot be decoded: the GIF is cut short"},
        {"cut inside the screen's colours", good.substr(0, 16),
         "the image cannot be decoded: the GIF is cut short"},
        {"no frame at all", good.substr(0, starts[0]) + ";",
         "the image cannot be decoded: the GIF holds no frame"},
        {"a frame over 16384 pixels a side", OnScreen(20000, 6),
         "the picture is 20000 x 6 pixels, more than a picture may have (16384 pixels a side, 67108864 "
         "pixels in all)"},
        {"a frame reaching past 16384", wide,
         "the picture is 16394 x 6 pixels, more than a picture may have (16384 pixels a side, 67108864 "
         "pixels in all)"},
        {"four frames of 4200 x 4200", OnScreen(4200, 4200),
         "the animation has 4 frames of 4200 x 4200 pixels, more than an animation may hold (4096 frames, "
         "67108864 pixels in all)"},
        {"thousands of frames of 256 x 256", WithFrames(1100, 256, 256),
         "the animation has 1100 frames of 256 x 256 pixels, more than an animation may hold (4096 "
         "frames, 67108864 pixels in all)"},
        {"more than 4096 small frames", WithFrames(4097, 24, 6),
         "the animation has 4097 frames of 24 x 6 pixels, more than an animation may hold (4096 frames, "
         "67108864 pixels in all)"},
        {"not a GIF", "GIF90a" + good.substr(6), "not a GIF, PNG, JPEG or BMP image"},
        {"empty", "", "not a GIF, PNG, JPEG or BMP image: the file is empty"},
    };
    for (const auto& c : cases) {
        // The layout alone refuses each; decoding gives the same message.
        try {
            ReadAnimationSize(c.bytes);
            ADD_FAILURE() << c.name << ": its size was read";
        } catch (const ImageError& e) {
            EXPECT_EQ(e.what(), c.message) << c.name;
        }
        try {
            DecodeAnimation(c.bytes);
            ADD_FAILURE() << c.name << ": decoded";
        } catch (const ImageError& e) {
            EXPECT_EQ(e.what(), c.message) << c.name;
        }
    }
    // The largest animation allowed is still only counted, not decoded.
    EXPECT_EQ(ReadAnimationSize(WithFrames(4096, 128, 128)), (AnimationSize{{128, 128}, 4096}));
    // Without its closing byte the frames are all there.
    EXPECT_EQ(DecodeAnimation(good.substr(0, good.size() - 1)).frames.size(), 4u);
}

TEST(AnimationFile, DamagedPixelDataIsReadSafely) {
    // Zeros written over the third frame's pixel codes (a file that crashed SDL_image 2.6's
    // reader): its blocks are whole, so only decoding finds the fault.
    const std::string bytes = ReadAllBytes(fs::path(TOVI_ENGINE_FIXTURES) / "damaged-frame.gif");
    EXPECT_EQ(ReadAnimationSize(bytes), (AnimationSize{{24, 6}, 4}));
    try {
        const Animation animation = DecodeAnimation(bytes);
        ADD_FAILURE() << animation.frames.size() << " frames decoded";
    } catch (const ImageError& e) {
        EXPECT_EQ(std::string(e.what()), "the image cannot be decoded: Image is defective, decoding aborted");
    }
}

TEST(AnimationFile, TheFileIsNamedInItsErrors) {
    const fs::path folder = fs::temp_directory_path() / ("tovi-animation-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    const fs::path cut = folder / "cut.gif";
    std::ofstream(cut, std::ios::binary) << FramesGif().substr(0, 100);
    try {
        LoadAnimationFile(cut);
        ADD_FAILURE() << "a cut file was decoded";
    } catch (const ImageError& e) {
        EXPECT_EQ(e.what(), cut.string() + ": the image cannot be decoded: the GIF is cut short");
    }
    EXPECT_EQ(LoadAnimationFile(kFrames).frames.size(), 4u);
    EXPECT_THROW(LoadAnimationFile(folder / "missing.gif"), FileError);
    fs::remove_all(folder);
}

} // namespace
} // namespace tovi
