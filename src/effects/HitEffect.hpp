// The burst that marks a judged note, alive for 0.5 s. The hit-effect manager reuses these
// objects: Play starts the animation over each time one is shown again.
#pragma once

#include "engine/Component.hpp"
#include "engine/SpriteRenderer.hpp"

namespace tovi {

class HitEffect final : public Behaviour {
public:
    static constexpr float kLifetime = 0.5f;

    Ref<SpriteRenderer> renderer;
    // The scale the effect is shown at (the manager sets it from the note size).
    float scale{1};

    void Play();
    void Update() override;
    // Seconds since Play.
    float age() const { return age_; }

private:
    float age_{0};
};

} // namespace tovi
