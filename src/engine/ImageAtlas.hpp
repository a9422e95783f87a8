// Pictures laid out side by side on shared pages, so that sprites cut from several pictures draw
// from one texture and batch together. Each picture keeps a border of its own edge pixels around
// it, so sampling at a sprite's edge sees the picture's edge, as on a picture of its own.
#pragma once

#include "engine/Image.hpp"
#include "engine/Sprite.hpp"

#include <memory>
#include <span>
#include <vector>

namespace tovi {

// Where a picture went: its page and its top-left corner on it.
struct AtlasPlace {
    std::shared_ptr<const Image> page;
    int x{0};
    int y{0};
    int width{0};
    int height{0};

    // The sprite of `rect` (pixels of the picture, from its top left) on the page.
    std::shared_ptr<const Sprite> Cut(Rect rect, Vector2 pivot, float pixelsPerUnit) const;
    std::shared_ptr<const Sprite> Whole(float pixelsPerUnit) const {
        return Cut({0, 0, static_cast<float>(width), static_cast<float>(height)}, {0.5f, 0.5f},
                   pixelsPerUnit);
    }
};

// Lays the pictures out in rows on pages at most kMaxAtlasSide pixels a side (a picture larger
// than that gets a page of its own); the places are in the pictures' order.
inline constexpr int kMaxAtlasSide = 4096;
std::vector<AtlasPlace> PackImages(std::span<const std::shared_ptr<const Image>> pictures);

} // namespace tovi
