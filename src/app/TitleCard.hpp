// The card that opens a level: its illustration, title, composer and charter where known, and
// the difficulty. It shows from the scene's first frame and has faded away before the start's
// own wait is over, so it never holds play back.
#pragma once

#include "engine/Component.hpp"
#include "engine/ui/CanvasGroup.hpp"
#include "engine/ui/Graphic.hpp"

#include <memory>

namespace tovi {

class LevelInfo;

class TitleCard final : public Behaviour {
public:
    // Shown whole, then fading: gone 0.9 s after the scene opens, within the start's 1 s wait.
    static constexpr float kHold = 0.45f;
    static constexpr float kFade = 0.45f;

    Ref<ui::CanvasGroup> group;
    Ref<ui::Image> picture;
    Ref<ui::Text> title;
    Ref<ui::Text> credits;
    Ref<ui::Image> badge;
    Ref<ui::Text> difficulty;
    // The level being played; set by the scene builder.
    std::shared_ptr<const LevelInfo> level;

    void Start() override;
    void Update() override;

private:
    float elapsed_{0};
};

} // namespace tovi
