// The play scene's interface animations, fired by the pause controller's triggers: on
// "ExitLevel" and "EndLevel" the heads-up display slides off the edges and fades; leaving for the
// menu also darkens the screen over the last part of the wait before the menu loads.
#pragma once

#include "engine/Component.hpp"
#include "engine/ui/CanvasGroup.hpp"
#include "engine/ui/Graphic.hpp"
#include "engine/ui/RectTransform.hpp"

#include <array>
#include <string_view>

namespace tovi {

class HudExit final : public Behaviour {
public:
    static constexpr size_t kMaxParts = 16;

    // The parts that slide, each by its own offset (up for the top row, down for the bottom).
    void Slide(ui::RectTransform& part, Vector2 by);
    Ref<ui::CanvasGroup> group;
    // Black over the whole screen, clear until leaving.
    Ref<ui::Image> cover;

    void Trigger(std::string_view name);
    void Update() override;

    bool playing() const { return playing_; }

private:
    struct Part {
        Ref<ui::RectTransform> rect;
        Vector2 from;
        Vector2 by;
    };
    std::array<Part, kMaxParts> parts_{};
    size_t count_{0};
    bool playing_{false};
    bool leaving_{false};
    float elapsed_{0};
};

} // namespace tovi
