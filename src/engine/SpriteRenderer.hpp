// Draws a sprite at its object's place in the world, tinted by a colour. Backends draw renderers
// by sorting layer, then sorting order, then hierarchy order.
#pragma once

#include "engine/Color.hpp"
#include "engine/Component.hpp"
#include "engine/Sprite.hpp"
#include "engine/SpriteFrames.hpp"

#include <memory>

namespace tovi {

class SpriteRenderer final : public Behaviour {
public:
    std::shared_ptr<const Sprite> sprite;
    // An animated picture whose frame `sprite` is; their textures are all made with the first.
    std::shared_ptr<const SpriteFrames> frames;
    Color color{1, 1, 1, 1};
    int sortingLayer{0};
    int sortingOrder{0};
};

} // namespace tovi
