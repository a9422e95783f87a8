// The drawn UI elements: texts, images (with a fill amount) and raw images. A graphic with
// raycastTarget takes pointer presses for the control it belongs to.
#pragma once

#include "engine/Color.hpp"
#include "engine/Component.hpp"
#include "engine/Image.hpp"
#include "engine/Sprite.hpp"
#include "engine/TextMesh.hpp"

#include <memory>
#include <string>

namespace tovi::ui {

class Graphic : public Behaviour {
public:
    Color color{1, 1, 1, 1};
    bool raycastTarget{true};
};

class Text final : public Graphic {
public:
    std::string text;
    int fontSize{28};
    TextAnchor alignment{TextAnchor::MiddleCenter};
};

enum class ImageType { Simple, Filled };

class Image final : public Graphic {
public:
    std::shared_ptr<const Sprite> sprite;
    ImageType type{ImageType::Simple};
    // For filled images, the part shown from the left, 0 ... 1.
    float fillAmount{1};
    bool preserveAspect{false};
};

class RawImage final : public Graphic {
public:
    std::shared_ptr<const tovi::Image> texture;
    // The part of the texture shown, in fractions of it.
    Rect uvRect{0, 0, 1, 1};
};

} // namespace tovi::ui
