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

namespace tovi {
class WorkingImage;
struct StreamedPicture;
} // namespace tovi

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
    // Kept on one line and cut with an ellipsis where it would not fit, instead of wrapping.
    bool ellipsis{false};
    // The text carries colour, size and bold tags (engine/RichText.hpp), shown as styles.
    bool richText{false};
};

// Sliced: drawn in nine parts by the sprite's border, so rounded corners keep their shape at any
// size (a border pixel is one canvas unit).
enum class ImageType { Simple, Filled, Sliced };
// How a filled image shows its part: from the left, from the bottom, or as the sector that
// starts at the top and turns clockwise (or anticlockwise) round the centre.
enum class FillMethod { Horizontal, Vertical, Radial360 };

class Image final : public Graphic {
public:
    std::shared_ptr<const Sprite> sprite;
    ImageType type{ImageType::Simple};
    // For filled images, the part shown, 0 ... 1.
    float fillAmount{1};
    FillMethod fillMethod{FillMethod::Horizontal};
    bool fillClockwise{true};
    bool preserveAspect{false};
};

class RawImage final : public Graphic {
public:
    std::shared_ptr<const tovi::Image> texture;
    // Shown instead of the picture while set: a working image (a blur as it goes) straight from
    // where it is worked, or a changing picture (a video's frames).
    std::shared_ptr<const WorkingImage> workingImage;
    std::shared_ptr<const StreamedPicture> stream;
    // The part of the texture shown, in fractions of it, y from the bottom.
    Rect uvRect{0, 0, 1, 1};
};

} // namespace tovi::ui
