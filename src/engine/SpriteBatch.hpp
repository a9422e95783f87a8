// Many sprites drawn as one item of the world's drawing order: each with its own placement
// (relative to the batch's object), sprite and colour, drawn in the order given. For the many
// small things a frame places anew (notes), where an object each would cost a walk of the scene
// and a sort of every frame. The items are asked for only when a frame is drawn.
#pragma once

#include "engine/Color.hpp"
#include "engine/Component.hpp"
#include "engine/Matrix.hpp"
#include "engine/Sprite.hpp"

#include <functional>
#include <vector>

namespace tovi {

class SpriteBatch final : public Behaviour {
public:
    struct Item {
        // Kept alive by whoever fills the batch, for the frame.
        const Sprite* sprite{nullptr};
        AffineMatrix placement;
        Color color{1, 1, 1, 1};
    };

    int sortingLayer{0};
    int sortingOrder{0};
    // Appends this frame's items; called by a renderer just before it draws the batch.
    std::function<void(std::vector<Item>& items)> fill;
};

} // namespace tovi
