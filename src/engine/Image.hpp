// A decoded picture in memory: 8-bit RGBA pixels, rows from the top. Shared read-only by the
// sprites cut from it; the drawing backend uploads it once and caches the texture.
#pragma once

#include <cstdint>
#include <vector>

namespace tovi {

struct Image {
    int width{0};
    int height{0};
    // width * height * 4 bytes: red, green, blue, alpha.
    std::vector<uint8_t> pixels;
};

// An animated picture: its frames, all of one size, and how long each is shown (seconds).
struct Animation {
    std::vector<Image> frames;
    std::vector<float> delays;
};

} // namespace tovi
