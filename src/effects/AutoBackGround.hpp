// Scales a background laid out for a 16:9 frame so that it covers any screen shape while the
// illustration keeps its proportions: wider screens scale it up, a 5 % margin is added unless
// noFix, and it is stretched along the axis in which the illustration is relatively longer.
// The picture is the object's image (or raw image); without one delta stays 1.
#pragma once

#include "engine/Component.hpp"
#include "engine/Object.hpp"

namespace tovi {
namespace ui {
class Image;
class RawImage;
class RectTransform;
} // namespace ui

class AutoBackGround final : public Behaviour {
public:
    static constexpr float FixedNum = 1.05f;

    Ref<ui::RectTransform> rect;
    Ref<ui::Image> image;
    Ref<ui::RawImage> rawImage;
    // The illustration's aspect ratio divided by 16/9.
    float delta{1};
    bool noFix{false};

    void Awake() override;
    void Start() override;
    void Update() override;
};

} // namespace tovi
