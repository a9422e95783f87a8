// Play-like scenes the drawing benchmarks share: turning lines, notes and a score that changes
// every frame.
#pragma once

#include "engine/Color.hpp"
#include "engine/Component.hpp"
#include "engine/Sprite.hpp"
#include "engine/ui/Graphic.hpp"

#include <memory>

namespace tovi::bench {

// Turns its object back and forth by up to `degrees`.
class Sway final : public Behaviour {
public:
    float phase{0};
    float degrees{20};
    void Update() override;
};

// Writes a new seven-digit score every frame without allocating.
class ScoreTicker final : public Behaviour {
public:
    ui::Text* text{nullptr};
    char digits[16]{};
    void Update() override;
};

// A sprite of one opaque white picture.
std::shared_ptr<const Sprite> SolidSprite(int width, int height);

// A camera, then a canvas with a ticking 56 px score at the top right.
void AddCamera();
void AddTickingScore(SceneObject& canvas);

struct SimpleSceneLook {
    std::shared_ptr<const Sprite> note;
    float noteScale{0.5f};
    Color noteColor{1, 1, 1, 1};
    float swayDegrees{20};
};

// Three turning full-width lines, twenty notes and the score.
void BuildSimpleScene(const SimpleSceneLook& look);

} // namespace tovi::bench
