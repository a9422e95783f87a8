// The frames of an animated picture as sprites, and how long each is shown. A sprite renderer
// that carries them has every frame's texture made the first time it is drawn, so showing
// another frame later makes nothing.
#pragma once

#include "engine/Image.hpp"
#include "engine/Sprite.hpp"

#include <memory>
#include <vector>

namespace tovi {

struct SpriteFrames {
    std::vector<std::shared_ptr<const Sprite>> frames;
    // Seconds, one per frame.
    std::vector<float> delays;

    // Each frame a whole picture, pivot at its centre.
    static std::shared_ptr<const SpriteFrames> FromAnimation(Animation&& animation,
                                                             float pixelsPerUnit = 100) {
        auto made = std::make_shared<SpriteFrames>();
        made->frames.reserve(animation.frames.size());
        for (Image& frame : animation.frames) {
            made->frames.push_back(
                Sprite::FromImage(std::make_shared<const Image>(std::move(frame)), pixelsPerUnit));
        }
        made->delays = std::move(animation.delays);
        return made;
    }
};

} // namespace tovi
