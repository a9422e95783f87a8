// A picture that changes while it is shown (a background video's current frame): the renderer
// keeps one texture for it and uploads the pixels again whenever `frame` moves on.
#pragma once

#include <atomic>
#include <cstdint>

namespace tovi {

struct StreamedPicture {
    // RGBA, rows from the top, width * 4 bytes each; valid until the next frame is set.
    const uint8_t* pixels{nullptr};
    int width{0};
    int height{0};
    // A new number means new pixels.
    int64_t frame{-1};
    // Tells pictures apart for the renderer, whatever memory they take.
    uint64_t id{NextId()};

    static uint64_t NextId() {
        static std::atomic<uint64_t> next{1};
        return next++;
    }
};

} // namespace tovi
