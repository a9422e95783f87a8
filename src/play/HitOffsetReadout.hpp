// The play screen's hit-offset readout (setting "ShowHitOffset", off by default, as the play's
// request has it): the last timed
// hit's offset from its note near the combo, "-12 ms" in the early colour or "+8 ms" in the late
// one, shown for a moment after each hit and then faded out. Its text reuses its storage.
#pragma once

#include "engine/Color.hpp"
#include "engine/Component.hpp"
#include "engine/ui/Graphic.hpp"

#include <cstddef>

namespace tovi {

class LevelController;

class HitOffsetReadout final : public Behaviour {
public:
    static constexpr Color kEarly{0.45f, 0.75f, 1, 1};
    static constexpr Color kLate{1, 0.65f, 0.35f, 1};
    static constexpr float kShown = 0.6f;
    static constexpr float kFade = 0.4f;

    Ref<ui::Text> text;
    // The play whose hits it shows; set by the scene builder.
    Ref<LevelController> level;

    // Off unless the setting is on.
    void Start() override;
    void Update() override;

    // "+8 ms", "-12 ms", "0 ms": whole milliseconds, rounded.
    static int Format(float ms, char* out, size_t size);

private:
    size_t shownHits_{0};
    float age_{0};
};

} // namespace tovi
