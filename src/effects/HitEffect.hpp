// The burst that marks a judged note, alive for 0.5 s. The hit-effect manager reuses these
// objects: Play starts the animation over each time one is shown again.
//
// The burst's picture grows, turns and fades; its sparks (children made with it) fly out and
// fade. The picture may sit on the effect's own object (it then only grows) or on a child (the
// child turns, the sparks do not turn with it).
#pragma once

#include "engine/Color.hpp"
#include "engine/Component.hpp"
#include "engine/SpriteRenderer.hpp"

#include <array>
#include <cstdint>

namespace tovi {

class HitEffect final : public Behaviour {
public:
    static constexpr float kLifetime = 0.5f;
    static constexpr size_t kMaxSparks = 6;

    Ref<SpriteRenderer> renderer;
    // The flying particles; unset entries are left out.
    std::array<Ref<SpriteRenderer>, kMaxSparks> sparks;
    // The scale the effect is shown at (the manager sets it from the note size).
    float scale{1};
    // The picture's size at the start and at the end of its life, times `scale`.
    float growFrom{1};
    float growTo{1.35f};
    // Degrees the picture turns over its life.
    float turn{0};
    // How far the sparks fly, in the effect's own units, and their size at the start.
    float sparkReach{1};
    float sparkSize{1};
    Color tint{1, 1, 1, 1};

    // `seed` picks the sparks' headings, so one hit always looks the same.
    void Play(uint32_t seed = 0);
    void Update() override;
    // Seconds since Play.
    float age() const { return age_; }

private:
    void Pose(float t);

    float age_{0};
    std::array<Vector2, kMaxSparks> heading_{};
};

} // namespace tovi
