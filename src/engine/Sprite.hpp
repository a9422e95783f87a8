// A rectangle of an image with a pivot and a pixels-per-unit scale: what sprite renderers and UI
// images draw. A 400 x 20 pixel sprite at 100 pixels per unit is 4 x 0.2 world units.
#pragma once

#include "engine/Image.hpp"
#include "engine/Vector.hpp"

#include <memory>

namespace tovi {

struct Rect {
    float x{0};
    float y{0};
    float width{0};
    float height{0};

    bool operator==(const Rect&) const = default;
};

// Widths in texture pixels of a sprite's edges that sliced images keep unstretched.
struct SpriteBorder {
    float left{0};
    float bottom{0};
    float right{0};
    float top{0};

    bool operator==(const SpriteBorder&) const = default;
};

struct Sprite {
    std::shared_ptr<const Image> texture;
    // In pixels of the texture; (x, y) is the top-left corner, rows counted from the top like
    // the image's own.
    Rect rect;
    // Fraction of the rectangle, (0.5, 0.5) is the centre.
    Vector2 pivot{0.5f, 0.5f};
    float pixelsPerUnit{100};
    // For sliced images: the corners stay at their size, the edges stretch one way, the middle
    // both ways.
    SpriteBorder border;

    // Size in world units.
    Vector2 size() const { return {rect.width / pixelsPerUnit, rect.height / pixelsPerUnit}; }

    // The whole image, pivot at the centre, 100 pixels per unit unless told otherwise.
    static std::shared_ptr<const Sprite> FromImage(std::shared_ptr<const Image> image,
                                                   float pixelsPerUnit = 100) {
        auto sprite = std::make_shared<Sprite>();
        sprite->pixelsPerUnit = pixelsPerUnit;
        sprite->rect = {0, 0, static_cast<float>(image->width), static_cast<float>(image->height)};
        sprite->texture = std::move(image);
        return sprite;
    }
};

} // namespace tovi
